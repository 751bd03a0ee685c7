/*
 * Checks quaternion arithmetic against hand-computed components and, where a quaternion is turned
 * into a matrix, against independently built reference rotations. Components are ordered x, y, z,
 * w, with the real part last. Most checks go through one helper that compares component by
 * component, so a quaternion and its negative count as different there even though they describe
 * the same rotation.
 */
#include "core/fbxquaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/fbxamatrix.h"
#include "rotationreference.h"

namespace vkfbx {
namespace {

void ExpectQuaternion(const FbxQuaternion& q, double x, double y, double z, double w,
                      double tolerance = 1e-12) {
    EXPECT_NEAR(q[0], x, tolerance);
    EXPECT_NEAR(q[1], y, tolerance);
    EXPECT_NEAR(q[2], z, tolerance);
    EXPECT_NEAR(q[3], w, tolerance);
}

TEST(FbxQuaternion, DefaultIsIdentity) {
    ExpectQuaternion(FbxQuaternion(), 0, 0, 0, 1);
}

TEST(FbxQuaternion, HamiltonProductOfTheUnits) {
    const FbxQuaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), one(0, 0, 0, 1);
    // The last row mixes all components: its w is 4*8 - 1*5 - 2*6 - 3*7 = -6, and its x is 4*5 +
    // 1*8 + 2*7 - 3*6 = 24.
    struct Case {
        FbxQuaternion a, b, expected;
    };
    const Case cases[] = {
        {i, j, k},    {j, i, -k},  {j, k, i},
        {k, j, -i},   {k, i, j},   {i, k, -j},
        {i, i, -one}, {one, k, k}, {{1, 2, 3, 4}, {5, 6, 7, 8}, {24, 48, 48, -6}},
    };
    for (const Case& c : cases) {
        const FbxQuaternion p = c.a * c.b;
        ExpectQuaternion(p, c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
        ExpectQuaternion(c.a.Product(c.b), c.expected[0], c.expected[1], c.expected[2],
                         c.expected[3]);
    }
}

TEST(FbxQuaternion, ProductAppliesTheRightHandRotationFirst) {
    // a: 90 degrees about Z, b: 90 degrees about X. a * b rotates about X first.
    const double h = std::sqrt(0.5);
    const FbxQuaternion a(0, 0, h, h), b(h, 0, 0, h);
    FbxAMatrix m;
    m.SetQOnly(a * b);
    reference::ExpectRotationRows(
        m, reference::Multiply(reference::AxisRotation(2, 90), reference::AxisRotation(0, 90)),
        1e-12);
}

TEST(FbxQuaternion, NormalizeAndInverse) {
    // A zero quaternion has no direction, so normalizing or inverting it must give zero, not the
    // NaN of a division by zero.
    FbxQuaternion q(0, 0, 0, 0);
    q.Normalize();
    ExpectQuaternion(q, 0, 0, 0, 0);
    q.Set(1e-17, 0, 0, 0);  // shorter than the double epsilon
    q.Normalize();
    ExpectQuaternion(q, 0, 0, 0, 0);
    q.Set(0, 3, 0, 4);
    q.Normalize();
    ExpectQuaternion(q, 0, 0.6, 0, 0.8);

    FbxQuaternion zero(0, 0, 0, 0);
    zero.Inverse();
    ExpectQuaternion(zero, 0, 0, 0, 0);
    // The tolerance of 0.0 demands exact components: for unit length, inverting only flips the
    // signs of x, y and z.
    FbxQuaternion unit(0.6, 0, 0, 0.8);
    unit.Inverse();
    ExpectQuaternion(unit, -0.6, 0, 0, 0.8, 0.0);
    const FbxQuaternion general(1, 2, 3, 4);  // |q|^2 = 30
    FbxQuaternion inverse = general;
    inverse.Inverse();
    ExpectQuaternion(inverse, -1.0 / 30, -2.0 / 30, -3.0 / 30, 4.0 / 30);
    ExpectQuaternion(general * inverse, 0, 0, 0, 1);

    FbxQuaternion conjugate(1, -2, 3, 4);
    conjugate.Conjugate();
    ExpectQuaternion(conjugate, -1, 2, -3, 4, 0.0);
    EXPECT_DOUBLE_EQ(FbxQuaternion(1, 2, 3, 4).DotProduct(FbxQuaternion(1, 1, 1, 1)), 10.0);
    EXPECT_DOUBLE_EQ(FbxQuaternion(1, 2, 2, 4).Length(), 5.0);
}

TEST(FbxQuaternion, SetAxisAngleUsesHalfAnglesInDegrees) {
    FbxQuaternion q;
    q.SetAxisAngle(FbxVector4(0, 0, 1, 0), 90.0);
    ExpectQuaternion(q, 0, 0, std::sqrt(0.5), std::sqrt(0.5));
    q.SetAxisAngle(FbxVector4(1, 0, 0, 0), 180.0);
    ExpectQuaternion(q, 1, 0, 0, 0);
    // Half of -60 degrees is -30, whose sine is -0.5 and whose cosine is the square root of 0.75.
    q.SetAxisAngle(FbxVector4(0, 1, 0, 0), -60.0);
    ExpectQuaternion(q, 0, -0.5, 0, std::sqrt(0.75));
}

TEST(FbxQuaternion, Compare) {
    const FbxQuaternion q(0.1, 0.2, 0.3, 0.9);
    // The default tolerance lies between the two offsets used here, 5e-7 and 5e-6.
    EXPECT_TRUE(q == FbxQuaternion(0.1, 0.2, 0.3, 0.9 + 5e-7));
    EXPECT_TRUE(q != FbxQuaternion(0.1, 0.2, 0.3, 0.9 + 5e-6));  // w counts
    EXPECT_EQ(q.Compare(FbxQuaternion(0.1, 0.2, 0.3, 0.9), 0.0), 0);
    EXPECT_EQ(FbxQuaternion(0, 0, 0, 0).Compare(FbxQuaternion(0, 0, 0, -0.0), 0.0), 1);
}

TEST(FbxQuaternion, SlerpFollowsTheShorterArc) {
    const double h = std::sqrt(0.5);
    const FbxQuaternion identity, quarterZ(0, 0, h, h);
    // Halfway to a 90 degree turn is 45 degrees, and the quaternion stores half of that, 22.5.
    const double s = std::sin(reference::Radians(22.5)), c = std::cos(reference::Radians(22.5));
    ExpectQuaternion(identity.Slerp(quarterZ, 0.5), 0, 0, s, c);
    ExpectQuaternion(identity.Slerp(quarterZ, 0.0), 0, 0, 0, 1);
    ExpectQuaternion(identity.Slerp(quarterZ, 1.0), 0, 0, h, h);
    // -quarterZ is the same rotation; the result must not swing the long way round.
    const FbxQuaternion half = identity.Slerp(-quarterZ, 0.5);
    // Either sign of the result is acceptable, so it is flipped to a non-negative w before
    // comparing.
    const double sign = half[3] < 0 ? -1.0 : 1.0;
    ExpectQuaternion(half * sign, 0, 0, s, c);
    // Nearly equal quaternions interpolate without dividing by a vanishing sine.
    const FbxQuaternion close(0, 0, 1e-12, 1);
    const FbxQuaternion mid = identity.Slerp(close, 0.5);
    EXPECT_TRUE(std::isfinite(mid[2]));
    ExpectQuaternion(mid, 0, 0, 0.5e-12, 1, 1e-15);
}

}  // namespace
}  // namespace vkfbx
