/*
 * Checks the general 4x4 matrix against plain reference arithmetic on arrays of values. FromValues
 * turns such an array into an FbxMatrix, and the reference helpers multiply arrays and compare the
 * elements within a tolerance. Two fixed matrices with a non-trivial fourth column serve the
 * product tests, and the first of them also the inverse, transpose and determinant tests. The
 * inverse is checked further on a permuted and on singular input.
 */
#include "core/fbxmatrix.h"

#include <gtest/gtest.h>

#include "rotationreference.h"

namespace vkfbx {
namespace {

using reference::Mat4;

// Indices are row first, then column, in both forms, so the values are copied without a transpose.
FbxMatrix FromValues(const Mat4& values) {
    FbxMatrix m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m.Set(r, c, values[r][c]);
        }
    }
    return m;
}

// A projective matrix: its fourth column is not (0, 0, 0, 1).
const Mat4 kProjective = {{{2, -1, 0, 0.5}, {1, 3, 4, -1}, {0, 5, -2, 2}, {10, 11, 12, 3}}};
// This fourth column isn't (0, 0, 0, 1) either, so neither order of the product can pass by
// treating one factor as affine.
const Mat4 kOther = {{{1, 0, 2, 0}, {0.5, -1, 0, 1}, {3, 2, 1, 0}, {-2, 0, 4, 1}}};

TEST(FbxMatrix, CopiesAnAffineMatrix) {
    const FbxAMatrix affine(FbxVector4(1, 2, 3), FbxVector4(10, 20, 30), FbxVector4(1, 2, 3));
    const FbxMatrix m(affine);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(m.Get(r, c), affine.Get(r, c));
        }
    }
    EXPECT_TRUE(m == affine);
    FbxAMatrix moved = affine;
    // A shift of 2e-6 in the translation row must count as different, so the tolerance of the
    // comparison operators lies below it. Compare with 0.0 asks for exact equality and returns 0
    // for it.
    moved[3][0] += 2e-6;
    EXPECT_TRUE(m != moved);
    EXPECT_EQ(m.Compare(FbxMatrix(affine), 0.0), 0);
    EXPECT_TRUE(FbxMatrix() == FbxMatrix(FbxIdentityMatrix));
    EXPECT_EQ(FbxMatrix(m.ToDouble4x4()).Compare(m, 0.0), 0);
}

TEST(FbxMatrix, ProductUsesAllFourColumns) {
    const FbxMatrix a = FromValues(kProjective), b = FromValues(kOther);
    // Applying b first and then a is the stored product b * a.
    reference::ExpectElements(a * b, reference::Multiply(kOther, kProjective), 1e-12);
    reference::ExpectElements(b * a, reference::Multiply(kProjective, kOther), 1e-12);
}

TEST(FbxMatrix, InverseOfAProjectiveMatrix) {
    const FbxMatrix m = FromValues(kProjective);
    const FbxMatrix inverse = m.Inverse();
    Mat4 identity{};
    for (int i = 0; i < 4; ++i) {
        identity[i][i] = 1.0;
    }
    // The default matrix is the identity and serves as the actual value here. The reference
    // product checks the inverse on one side, and the library's own product below checks the
    // other.
    reference::ExpectElements(FbxMatrix(),
                              reference::Multiply(kProjective,
                                                  [&] {
                                                      Mat4 values{};
                                                      for (int r = 0; r < 4; ++r) {
                                                          for (int c = 0; c < 4; ++c) {
                                                              values[r][c] = inverse.Get(r, c);
                                                          }
                                                      }
                                                      return values;
                                                  }()),
                              1e-12);
    reference::ExpectElements(inverse * m, identity, 1e-12);
    // A zero on the first pivot position needs the row exchange.
    const Mat4 permuted = {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 2}, {0, 0, 4, 0}}};
    // The entries 2 and 4 swap places as their reciprocals: 4 at row 3, column 2 becomes 0.25 at
    // row 2, column 3, and 2 becomes 0.5.
    const Mat4 permutedInverse = {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0.25}, {0, 0, 0.5, 0}}};
    reference::ExpectElements(FromValues(permuted).Inverse(), permutedInverse, 1e-15);
}

TEST(FbxMatrix, InverseOfASingularMatrixIsTheIdentity) {
    // The last row is the sum of the first two.
    const Mat4 singular = {{{1, 2, 3, 4}, {0, 1, 0, 1}, {5, 6, 7, 8}, {1, 3, 3, 5}}};
    // Failure isn't reported separately: the caller gets an exact identity, hence the comparison
    // with tolerance 0.
    EXPECT_EQ(FromValues(singular).Inverse().Compare(FbxMatrix(), 0.0), 0);
    Mat4 zero{};
    EXPECT_EQ(FromValues(zero).Inverse().Compare(FbxMatrix(), 0.0), 0);
}

TEST(FbxMatrix, TransposeAndDeterminant) {
    const FbxMatrix m = FromValues(kProjective);
    const FbxMatrix t = m.Transpose();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(t.Get(r, c), kProjective[c][r]);
        }
    }
    // Of the upper-left 3x3 block only: 2(3*-2 - 4*5) - (-1)(1*-2 - 4*0) = -54.
    EXPECT_DOUBLE_EQ(m.Determinant(), -54.0);
}

TEST(FbxMatrix, MultNormalizeDividesByW) {
    Mat4 values{};
    values[0][0] = values[1][1] = values[2][2] = 1.0;
    // Rows belong to input components and columns to output ones, so this entry feeds z into w'.
    values[2][3] = 1.0;  // w' = z
    // w' is 2, so (2, 4, 2) becomes (1, 2, 1) and the returned fourth component is 1. The input's
    // own fourth component of 0 plays no part, as the last row is zero.
    const FbxVector4 p = FromValues(values).MultNormalize(FbxVector4(2, 4, 2, 0));
    EXPECT_DOUBLE_EQ(p[0], 1.0);
    EXPECT_DOUBLE_EQ(p[1], 2.0);
    EXPECT_DOUBLE_EQ(p[2], 1.0);
    EXPECT_DOUBLE_EQ(p[3], 1.0);
}

}  // namespace
}  // namespace vkfbx
