/*
 * Pins down which operations of the four-component vector use w. Dot and cross products, lengths,
 * distance and comparison look only at x, y and z, whereas the arithmetic operators work on all
 * four components. A short test of the two-component vector comes last.
 */
#include "core/fbxvector4.h"

#include <gtest/gtest.h>

#include "core/fbxvector2.h"

namespace vkfbx {
namespace {

// Checks the four components one by one, since == on FbxVector4 ignores w and would hide an error
// there.
void ExpectVector(const FbxVector4& v, double x, double y, double z, double w) {
    EXPECT_DOUBLE_EQ(v[0], x);
    EXPECT_DOUBLE_EQ(v[1], y);
    EXPECT_DOUBLE_EQ(v[2], z);
    EXPECT_DOUBLE_EQ(v[3], w);
}

TEST(FbxVector4, ConstructionDefaults) {
    ExpectVector(FbxVector4(), 0, 0, 0, 0);
    ExpectVector(FbxVector4(FbxDouble3(1, 2, 3)), 1, 2, 3, 1);
    ExpectVector(FbxVector4(FbxDouble4(1, 2, 3, 4)), 1, 2, 3, 4);
    const FbxDouble3 back = FbxVector4(5, 6, 7, 8).ToDouble3();
    EXPECT_EQ(back, FbxDouble3(5, 6, 7));
}

// For (1, 2, 3) and (4, 5, 6) the result is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
// Parallel inputs give zero, and the w values of the inputs have no effect.
TEST(FbxVector4, CrossProductIsADirectionWithWOne) {
    struct Case {
        FbxVector4 a, b, expected;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}},
        {{0, 1, 0, 7}, {1, 0, 0, -3}, {0, 0, -1, 1}},
        {{1, 2, 3, 0}, {4, 5, 6, 0}, {-3, 6, -3, 1}},
        {{2, 2, 2, 5}, {4, 4, 4, 5}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const FbxVector4 cross = c.a.CrossProduct(c.b);
        ExpectVector(cross, c.expected[0], c.expected[1], c.expected[2], 1.0);
    }
}

TEST(FbxVector4, MetricsIgnoreW) {
    const FbxVector4 a(3, 4, 12, 100), b(0, 0, 0, -100);
    EXPECT_DOUBLE_EQ(a.DotProduct(FbxVector4(1, 1, 1, 1000)), 19.0);
    EXPECT_DOUBLE_EQ(a.SquareLength(), 169.0);
    EXPECT_DOUBLE_EQ(a.Length(), 13.0);
    EXPECT_DOUBLE_EQ(a.Distance(b), 13.0);
}

TEST(FbxVector4, NormalizeKeepsWAndZeroStaysZero) {
    FbxVector4 v(0, 3, 4, 9);
    // Normalize returns the length from before the scaling, here sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(v.Normalize(), 5.0);
    ExpectVector(v, 0, 0.6, 0.8, 9);
    FbxVector4 zero(0, 0, 0, 2);
    // A zero length must not be divided by, or x, y and z would become NaN.
    zero.Normalize();
    ExpectVector(zero, 0, 0, 0, 2);
}

TEST(FbxVector4, ElementWiseOperationsUseAllFour) {
    const FbxVector4 a(1, 2, 3, 4), b(2, 4, 6, 8);
    ExpectVector(a + b, 3, 6, 9, 12);
    ExpectVector(b - a, 1, 2, 3, 4);
    ExpectVector(a * b, 2, 8, 18, 32);
    ExpectVector(b / a, 2, 2, 2, 2);
    ExpectVector(a * 2.0, 2, 4, 6, 8);
    ExpectVector(b / 2.0, 1, 2, 3, 4);
    ExpectVector(a + 1.0, 2, 3, 4, 5);
    ExpectVector(-a, -1, -2, -3, -4);
}

// Compare returns 0 for equal and 1 for different. The rows with 0.9e-6 and 2e-6 bracket the
// default tolerance.
TEST(FbxVector4, Compare) {
    const FbxVector4 a(1, 2, 3, 4);
    EXPECT_EQ(a.Compare(FbxVector4(1, 2, 3, -4)), 0);  // w is not compared
    EXPECT_EQ(a.Compare(FbxVector4(1, 2, 3 + 0.9e-6, 4)), 0);
    EXPECT_EQ(a.Compare(FbxVector4(1, 2 + 2e-6, 3, 4)), 1);
    EXPECT_EQ(a.Compare(FbxVector4(1.05, 2, 3, 4), 0.1), 0);
    EXPECT_TRUE(a == FbxVector4(1, 2, 3 + 1e-7, 0));
    EXPECT_TRUE(a != FbxVector4(1, 2, 3.1, 4));
    // A tolerance of exactly zero compares bits: -0 differs from 0, w still ignored.
    EXPECT_EQ(FbxVector4(0, 0, 0, 1).Compare(FbxVector4(0, -0.0, 0, 2), 0.0), 1);
    EXPECT_EQ(FbxVector4(1, 2, 3, 1).Compare(FbxVector4(1, 2, 3, 2), 0.0), 0);
    // Even the double right next to 3.0 counts as different at zero tolerance.
    EXPECT_EQ(FbxVector4(1, 2, 3, 1).Compare(FbxVector4(1, 2, std::nextafter(3.0, 4.0), 1), 0.0),
              1);
}

TEST(FbxVector2, BasicArithmetic) {
    const FbxVector2 a(3, 4), b(1, 2);
    EXPECT_DOUBLE_EQ(a.Length(), 5.0);
    EXPECT_DOUBLE_EQ(a.DotProduct(b), 11.0);
    EXPECT_TRUE(a + b == FbxVector2(4, 6));
    EXPECT_TRUE(a - b == FbxVector2(2, 2));
    EXPECT_TRUE(a * 0.5 == FbxVector2(1.5, 2));
    EXPECT_TRUE(FbxVector2(FbxDouble2(7, 8)) == FbxVector2(7, 8));
    // Only y differs here, so the comparison has to look past the first component.
    EXPECT_TRUE(a != FbxVector2(3, 4.01));
}

}  // namespace
}  // namespace vkfbx
