/*
 * Checks FbxAMatrix by building matrices from translations, angles, scales or quaternions and
 * comparing their elements with results of the separate arithmetic in rotationreference.h. Two
 * conventions run through the tests: the matrix stores each rotated axis as a row while a
 * reference Mat3 holds it as a column, and a * b in the class equals Multiply(b, a) on the stored
 * arrays. Decomposition is tested by reading angles and scales back, or, where several sets of
 * angles describe one rotation, by rebuilding the rotation from them. The gimbal tests depend on
 * the degenerate threshold that FbxEuler holds as shared state, so a test that changes it has to
 * put the default back.
 */
#include "core/fbxamatrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/fbxeuler.h"
#include "rotationreference.h"

namespace vkfbx {
namespace {

using reference::Mat3;
using reference::Mat4;

// Looks at x, y and z only; tests that care about the fourth component check it separately. A
// tolerance of 0 demands equal values.
void ExpectVector(const FbxVector4& v, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}

// Rows of a translation-rotation-scale matrix worked out by hand in the reference
// convention: rows are the rotated axes scaled by s, row 3 the translation.
Mat4 ReferenceTrs(const double t[3], const Mat3& rotation, const double s[3]) {
    // Zero-initialised, so the fourth column of rows 0 to 2 stays 0 without being written.
    Mat4 m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The indices are swapped because the reference keeps the image of axis r in column r.
            // For 90 degrees about Z, rotation[1][0] = 1 lands in m[0][1], so row 0 becomes (0,
            // s[0], 0): X turned onto Y, then scaled.
            m[r][c] = rotation[c][r] * s[r];
        }
        m[3][r] = t[r];
    }
    m[3][3] = 1.0;
    return m;
}

// Shared by the rotation, decomposition and Euler order tests. Apart from the gimbal entry {0, 90,
// 0}, each middle angle is below 90 degrees in size and the outer two below 180, so a
// decomposition can return the very same numbers. A new entry with a middle angle beyond 90 would
// come back as a different but equivalent triple and fail the direct comparisons.
const double kAngles[][3] = {
    {0, 0, 0},     {90, 0, 0},     {0, 90, 0},   {0, 0, 90},      {30, -45, 60},
    {-170, 20, 5}, {10, -89, 170}, {45, 45, 45}, {120, 10, -100}, {-5, 80, 179},
};

TEST(FbxAMatrix, DefaultIsIdentity) {
    const FbxAMatrix m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(m.Get(r, c), r == c ? 1.0 : 0.0);
        }
    }
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(m.Compare(FbxIdentityMatrix, 0.0), 0);
}

TEST(FbxAMatrix, StorageAccessors) {
    FbxAMatrix m;
    // The 8 goes into the fourth column and is then overwritten by SetColumn, which is why
    // Buffer()[7] is expected to be 0. Swapping the two calls would leave 8 there.
    m.SetRow(1, FbxVector4(5, 6, 7, 8));
    m.SetColumn(3, FbxVector4(0, 0, 0, 1));
    // The buffer is row by row, element (r, c) at 4 * r + c, so index 4 is the start of row 1.
    EXPECT_EQ(m.Buffer()[4], 5.0);
    EXPECT_EQ(m.Buffer()[6], 7.0);
    EXPECT_EQ(m.Buffer()[7], 0.0);
    const FbxVector4 column = m.GetColumn(1);
    ExpectVector(column, 0, 6, 0, 0);
    EXPECT_EQ(column[3], 0.0);
    m.SetTOnly(FbxVector4(1, 2, 3));
    const FbxVector4 t = m.GetT();
    ExpectVector(t, 1, 2, 3, 0);
    // The stored corner element is 1, yet GetT reports 0 as its fourth component.
    EXPECT_EQ(t[3], 0.0);
    const FbxDouble4x4 value = m.ToDouble4x4();
    EXPECT_EQ(value[1][2], 7.0);
    EXPECT_EQ(value[3][0], 1.0);
    EXPECT_EQ(FbxAMatrix(value).Compare(m, 0.0), 0);
}

TEST(FbxAMatrix, SetROnlyIsRzRyRx) {
    for (const auto& a : kAngles) {
        SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2]);
        FbxAMatrix m;
        m.SetTOnly(FbxVector4(7, 8, 9));
        m.SetROnly(FbxVector4(a[0], a[1], a[2]));
        reference::ExpectRotationRows(m, reference::XyzRotation(a[0], a[1], a[2]), 1e-14);
        ExpectVector(m.GetT(), 7, 8, 9, 0.0);  // the translation row is left alone
    }
    FbxAMatrix m;
    m.SetROnly(FbxVector4(90, 0, 0));
    ExpectVector(m.GetRow(1), 0, 0, 1, 1e-15);  // Y maps to Z
}

TEST(FbxAMatrix, ProductAppliesTheRightHandMatrixFirst) {
    FbxAMatrix rotateZ, moveX;
    rotateZ.SetROnly(FbxVector4(0, 0, 90));
    moveX.SetTOnly(FbxVector4(1, 0, 0));
    // Move, then rotate: the origin ends on +Y. Rotate, then move: on +X.
    ExpectVector((rotateZ * moveX).GetT(), 0, 1, 0, 1e-15);
    ExpectVector((moveX * rotateZ).GetT(), 1, 0, 0, 1e-15);

    FbxAMatrix rotateX;
    rotateX.SetROnly(FbxVector4(90, 0, 0));
    // X rotation first takes Y to Z, which the Z rotation keeps.
    ExpectVector((rotateZ * rotateX).GetRow(1), 0, 0, 1, 1e-15);

    // Against the stored product of the reference: applying B then A is B * A.
    const double t1[3] = {1, -2, 3}, s1[3] = {2, 1, 0.5};
    // The negative Z scale makes b a mirroring matrix, so the product is also checked for a change
    // of handedness.
    const double t2[3] = {-4, 5, 0.25}, s2[3] = {1, 3, -1};
    const FbxAMatrix a(FbxVector4(1, -2, 3), FbxVector4(30, -45, 60), FbxVector4(2, 1, 0.5));
    const FbxAMatrix b(FbxVector4(-4, 5, 0.25), FbxVector4(-170, 20, 5), FbxVector4(1, 3, -1));
    const Mat4 ra = ReferenceTrs(t1, reference::XyzRotation(30, -45, 60), s1);
    const Mat4 rb = ReferenceTrs(t2, reference::XyzRotation(-170, 20, 5), s2);
    // Both factors are checked first, so that a failure further down points at the multiplication
    // and not at the constructor.
    reference::ExpectElements(a, ra, 1e-14);
    reference::ExpectElements(b, rb, 1e-14);
    reference::ExpectElements(a * b, reference::Multiply(rb, ra), 1e-13);
    reference::ExpectElements(b * a, reference::Multiply(ra, rb), 1e-13);
    // The compound form multiplies on the right: c becomes c * b, not b * c.
    FbxAMatrix c = a;
    c *= b;
    EXPECT_EQ(c.Compare(a * b, 0.0), 0);
}

TEST(FbxAMatrix, MultTTransformsAPoint) {
    const FbxAMatrix m(FbxVector4(10, 20, 30), FbxVector4(0, 0, 90), FbxVector4(2, 2, 2));
    // (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 22, 30). The fourth component 5 is
    // carried through and does not weight the translation, which would otherwise give 50 in x.
    const FbxVector4 p = m.MultT(FbxVector4(1, 0, 0, 5));
    ExpectVector(p, 10, 22, 30, 1e-14);  // X scaled by 2, turned onto +Y, moved
    EXPECT_EQ(p[3], 5.0);
}

TEST(FbxAMatrix, GetROnlyRecoversTheAngles) {
    for (const auto& a : kAngles) {
        if (std::fabs(a[1]) == 90) {
            continue;  // gimbal lock, below
        }
        FbxAMatrix m;
        m.SetROnly(FbxVector4(a[0], a[1], a[2]));
        const FbxVector4 r = m.GetROnly();
        ExpectVector(r, a[0], a[1], a[2], 1e-12);
        EXPECT_EQ(r[3], 0.0);
    }
}

TEST(FbxAMatrix, GetROnlyInGimbalLockPutsEverythingIntoX) {
    struct Case {
        double x, y, z;
        double expectedX;  // with z = 0 and the same y
    };
    // At y = 90 only x - z is defined, at y = -90 only x + z.
    const Case cases[] = {{0, 90, 30, -30}, {50, 90, 20, 30}, {10, -90, 25, 35}, {0, -90, 0, 0}};
    // With y = 90 the expected X is x - z, as in 50 - 20 = 30; with y = -90 it is x + z, as in 10
    // + 25 = 35.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        FbxAMatrix m;
        m.SetROnly(FbxVector4(c.x, c.y, c.z));
        const FbxVector4 r = m.GetROnly();
        ExpectVector(r, c.expectedX, c.y, 0.0, 1e-6);
        EXPECT_EQ(r[2], 0.0);
        // The angles differ from those put in, so the rotation is rebuilt from them to show that
        // it is still the same one.
        reference::ExpectRotationRows(m, reference::XyzRotation(r[0], r[1], r[2]), 1e-12);
    }
}

// A matrix whose first-row xy length lies between the two gimbal bounds (2^-48 and 2^-19).
FbxAMatrix NearGimbalMatrix(double x, double z, double n) {
    // y just short of 90 degrees, so that cos(y) = n.
    const double y = std::atan2(1.0, n) * 180.0 / reference::kPi;
    // The first row of an XYZ rotation is (cos y cos z, cos y sin z, -sin y), so its xy length is
    // cos(y) = n whatever x and z are.
    FbxAMatrix m;
    m.SetROnly(FbxVector4(x, y, z));
    return m;
}

TEST(FbxAMatrix, GimbalThresholdsDifferBetweenXyzAndOrderedDecomposition) {
    const FbxAMatrix m = NearGimbalMatrix(10, 20, 1e-9);
    const double n = std::hypot(m.Get(0, 0), m.Get(0, 1));
    // Guards the premise: outside this window both decompositions would take the same branch and
    // the comparison below would show nothing.
    ASSERT_GT(n, 3.552713678800501e-15);
    ASSERT_LT(n, 1.9073486328125e-06);
    // GetROnly uses the wider bound and treats 1e-9 as locked, folding z into x: 10 - 20 = -10.
    // GetR with an order uses the narrower bound and still separates 10 from 20.
    const FbxVector4 xyzOnly = m.GetROnly();
    EXPECT_EQ(xyzOnly[2], 0.0);
    EXPECT_NEAR(xyzOnly[0], -10.0, 1e-5);
    const FbxVector4 ordered = m.GetR(FbxEuler::eOrderXYZ);
    EXPECT_NEAR(ordered[0], 10.0, 1e-5);
    EXPECT_NEAR(ordered[2], 20.0, 1e-5);

    // Below 2^-48 both take the degenerate branch.
    FbxAMatrix locked;
    // The cosine of 90 degrees comes out near 6e-17 in double arithmetic rather than 0, which is
    // still below the narrower bound.
    locked.SetROnly(FbxVector4(10, 90, 20));
    EXPECT_EQ(locked.GetR(FbxEuler::eOrderXYZ)[2], 0.0);
}

TEST(FbxAMatrix, DegenerateThresholdIsAdjustable) {
    const FbxAMatrix m = NearGimbalMatrix(10, 20, 1e-9);
    // The threshold is shared by the whole process, so this also fails if an earlier test left it
    // changed.
    ASSERT_EQ(FbxEuler::GetDegenerateThreshold(), 1.9073486328125e-06);
    FbxEuler::SetDegenerateThreshold(1e-12);
    const FbxVector4 r = m.GetROnly();
    // Restored straight after the one call that needs the small value. The matrix does not
    // remember the threshold: the last check decomposes the same m again and finds it locked.
    FbxEuler::SetDegenerateThreshold(FbxEuler::kDefaultDegenerateThreshold);
    EXPECT_NEAR(r[0], 10.0, 1e-5);
    EXPECT_NEAR(r[2], 20.0, 1e-5);
    EXPECT_EQ(m.GetROnly()[2], 0.0);
}

TEST(FbxAMatrix, DecomposesTranslationRotationScale) {
    const double t[3] = {1, 2, 3}, s[3] = {2, 3, 4};
    const FbxAMatrix m(FbxVector4(1, 2, 3), FbxVector4(30, -45, 60), FbxVector4(2, 3, 4));
    reference::ExpectElements(m, ReferenceTrs(t, reference::XyzRotation(30, -45, 60), s), 1e-14);
    ExpectVector(m.GetT(), 1, 2, 3, 0.0);
    ExpectVector(m.GetS(), 2, 3, 4, 1e-14);
    ExpectVector(m.GetR(), 30, -45, 60, 1e-12);
    EXPECT_TRUE(m.IsRightHand());
    // A rotation has determinant 1, so only the scales remain: 2 * 3 * 4 = 24.
    EXPECT_NEAR(m.Determinant(), 24.0, 1e-13);

    FbxAMatrix edited = m;
    edited.SetT(FbxVector4(-1, -2, -3));
    ExpectVector(edited.GetT(), -1, -2, -3, 0.0);
    ExpectVector(edited.GetR(), 30, -45, 60, 1e-12);
    // SetR without an order replaces the rotation and keeps translation and scale, unlike the
    // overload with an order, which resets the matrix.
    edited.SetR(FbxVector4(5, 6, 7));
    ExpectVector(edited.GetR(), 5, 6, 7, 1e-12);
    ExpectVector(edited.GetS(), 2, 3, 4, 1e-14);
    edited.SetS(FbxVector4(1, 1, 0.5));
    ExpectVector(edited.GetS(), 1, 1, 0.5, 1e-14);
    ExpectVector(edited.GetT(), -1, -2, -3, 0.0);

    FbxAMatrix rotation;
    rotation.SetROnly(FbxVector4(30, -45, 60));
    FbxAMatrix fromRotation;
    // The rotation is handed over as a matrix here, and the result must equal the one built from
    // angles with no tolerance at all.
    fromRotation.SetTRS(FbxVector4(1, 2, 3), rotation, FbxVector4(2, 3, 4));
    EXPECT_EQ(fromRotation.Compare(m, 0.0), 0);
}

TEST(FbxAMatrix, MirroredScaleIsNegativeOnAllThreeAxes) {
    FbxAMatrix m(FbxVector4(0, 0, 0), FbxVector4(20, 30, 40), FbxVector4(2, 3, 4));
    for (int c = 0; c < 3; ++c) {
        m[1][c] = -m[1][c];  // mirror: negate the Y axis
    }
    EXPECT_FALSE(m.IsRightHand());
    // The elements alone cannot tell which axis was mirrored, so the sign goes to all three. The
    // product -2 * -3 * -4 = -24 keeps the sign of the determinant, although only Y was negated.
    ExpectVector(m.GetS(), -2, -3, -4, 1e-14);
    EXPECT_EQ(m.GetS()[3], 0.0);
    EXPECT_LT(m.Determinant(), 0.0);

    // GetR divides every row by its negative length: the rotation that remains is the
    // original with the X and Z axes reversed.
    const Mat3 original = reference::XyzRotation(20, 30, 40);
    Mat3 expected{};
    for (int axis = 0; axis < 3; ++axis) {
        const double sign = axis == 1 ? 1.0 : -1.0;
        for (int c = 0; c < 3; ++c) {
            // Y was negated above and is negated again by its negative length, so it returns to
            // the original; X and Z are negated once.
            expected[c][axis] = sign * original[c][axis];
        }
    }
    const FbxVector4 r = m.GetR();
    reference::ExpectRotationRows(FbxAMatrix(FbxVector4(0, 0, 0), r, FbxVector4(1, 1, 1)), expected,
                                  1e-12);

    // A plain mirror of the identity: X and Z reversed is a half turn about Y.
    FbxAMatrix mirror;
    mirror[1][1] = -1.0;
    ExpectVector(mirror.GetS(), -1, -1, -1, 0.0);
    const FbxVector4 halfTurn = mirror.GetR();
    // +180 and -180 are the same turn, and which one comes out hangs on the sign of a zero, so
    // only the size is checked.
    EXPECT_EQ(std::fabs(halfTurn[0]), 180.0);
    EXPECT_EQ(halfTurn[1], 0.0);
    EXPECT_EQ(std::fabs(halfTurn[2]), 180.0);
}

TEST(FbxAMatrix, ZeroScaleKeepsTheOtherAxesUsable) {
    // A zero Y scale leaves row 1 all zero, with no length to divide by. The angles must still be
    // finite, and SetT must not spread NaN into the other rows.
    FbxAMatrix m(FbxVector4(1, 2, 3), FbxVector4(0, 0, 30), FbxVector4(2, 0, 1));
    const FbxVector4 r = m.GetR();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(r[i])) << i;
    }
    m.SetT(FbxVector4(4, 5, 6));
    ExpectVector(m.GetT(), 4, 5, 6, 0.0);
    ExpectVector(m.GetRow(0), 2 * std::cos(reference::Radians(30)),
                 2 * std::sin(reference::Radians(30)), 0, 1e-14);
    ExpectVector(m.GetRow(1), 0, 0, 0, 0.0);
}

TEST(FbxAMatrix, Inverse) {
    const FbxAMatrix m(FbxVector4(1, -2, 3), FbxVector4(30, -45, 60), FbxVector4(2, -3, 0.5));
    const FbxAMatrix inverse = m.Inverse();
    // In stored order this is the same product as inverse * m below, worked out first without the
    // class's own operator.
    const Mat4 product = reference::Multiply(reference::Stored(m), reference::Stored(inverse));
    const Mat4 identity = reference::Stored(FbxAMatrix());
    reference::ExpectElements(FbxAMatrix(), product, 1e-13);
    reference::ExpectElements(inverse * m, identity, 1e-13);

    // Moved by (2, 4, 6) after a uniform scale of 2: undo by halving, then moving back.
    const FbxAMatrix scaled(FbxVector4(2, 4, 6), FbxVector4(0, 0, 0), FbxVector4(2, 2, 2));
    const Mat4 expected = {{{0.5, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 0.5, 0}, {-1, -2, -3, 1}}};
    reference::ExpectElements(scaled.Inverse(), expected, 1e-15);
}

TEST(FbxAMatrix, InverseOfASingularMatrixIsTheIdentity) {
    // A singular matrix gives the identity and not an error, so a caller cannot tell from the
    // result alone that the inversion failed.
    const FbxAMatrix flat(FbxVector4(1, 2, 3), FbxVector4(10, 20, 30), FbxVector4(1, 0, 1));
    EXPECT_EQ(flat.Inverse().Compare(FbxIdentityMatrix, 0.0), 0);
    // A determinant within the double epsilon of zero counts as singular too.
    const FbxAMatrix tiny(FbxVector4(0, 0, 0), FbxVector4(0, 0, 0), FbxVector4(1e-6, 1e-6, 1e-6));
    ASSERT_LT(std::fabs(tiny.Determinant()), 2.220446049250313e-16);
    EXPECT_EQ(tiny.Inverse().Compare(FbxIdentityMatrix, 0.0), 0);
    // The determinant decides, not the scale itself: 1e-6 cubed is 1e-18, below the epsilon of
    // about 2.2e-16, while 1e-5 cubed is 1e-15, above it, so this one is inverted to 1 / 1e-5 =
    // 1e5.
    const FbxAMatrix small(FbxVector4(0, 0, 0), FbxVector4(0, 0, 0), FbxVector4(1e-5, 1e-5, 1e-5));
    EXPECT_NEAR(small.Inverse().Get(0, 0), 1e5, 1e-6);
}

TEST(FbxAMatrix, DeterminantAndTransposeOfAGeneralMatrix) {
    FbxAMatrix m;
    const double values[16] = {2, -1, 0, 7, 1, 3, 4, 8, 0, 5, -2, 9, 10, 11, 12, 1};
    for (int i = 0; i < 16; ++i) {
        m[i / 4][i % 4] = values[i];
    }
    // Of the upper-left 3x3 block only: 2(3*-2 - 4*5) - (-1)(1*-2 - 4*0) + 0 = -54.
    EXPECT_DOUBLE_EQ(m.Determinant(), -54.0);
    const FbxAMatrix t = m.Transpose();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The transpose covers all sixteen elements, including the fourth row and column that
            // the determinant ignores.
            EXPECT_EQ(t.Get(r, c), values[c * 4 + r]);
        }
    }
}

// Writes the elements directly, swapping rows and columns, so the quaternion tests do not depend
// on the class's own rotation setters. Row 3 and column 3 keep their identity values.
FbxAMatrix FromReference(const Mat3& rotation) {
    FbxAMatrix m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = rotation[c][r];
        }
    }
    return m;
}

// Compares component by component and does not accept the negated quaternion, though it describes
// the same rotation, because the callers test the sign as well.
void ExpectQuaternion(const FbxQuaternion& q, const double (&expected)[4]) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q[i], expected[i], 1e-12) << "component " << i;
    }
}

TEST(FbxAMatrix, MatrixToQuaternionBranches) {
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        double axis[3];
        double degrees;
        double q[4];  // the sign of the result is part of the rule
    };
    // The trace of a rotation is 1 + 2 cos(angle): 1 for the quarter turn, -1 for the half turns,
    // where w is 0 and the largest component must be used instead. Half turns about X and -X are
    // the same rotation, so both expect +1.
    const Case cases[] = {
        {"trace positive", {0, 0, 1}, 90, {0, 0, h, h}},
        {"half turn about X", {1, 0, 0}, 180, {1, 0, 0, 0}},
        {"half turn about Y", {0, 1, 0}, 180, {0, 1, 0, 0}},
        {"half turn about Z", {0, 0, 1}, 180, {0, 0, 1, 0}},
        {"half turn about -X", {-1, 0, 0}, 180, {1, 0, 0, 0}},
        {"half turn about -Z", {0, 0, -1}, 180, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FbxAMatrix m = FromReference(
            reference::AxisAngleRotation({c.axis[0], c.axis[1], c.axis[2]}, c.degrees));
        ExpectQuaternion(m.GetUnnormalizedQ(), c.q);
        ExpectQuaternion(m.GetQ(), c.q);
    }

    // Axis permutations have trace 0 and three equal diagonal elements: the X component is
    // taken and comes out positive. X -> Y -> Z -> X is 120 degrees about (1, 1, 1).
    FbxAMatrix cycle;
    cycle.SetRow(0, FbxVector4(0, 1, 0, 0));
    cycle.SetRow(1, FbxVector4(0, 0, 1, 0));
    cycle.SetRow(2, FbxVector4(1, 0, 0, 0));
    ExpectQuaternion(cycle.GetUnnormalizedQ(), {0.5, 0.5, 0.5, 0.5});
    // The inverse of the cycle above, usually written (-0.5, -0.5, -0.5, 0.5). Keeping X positive
    // flips all four signs, which makes w negative.
    FbxAMatrix backwards;
    backwards.SetRow(0, FbxVector4(0, 0, 1, 0));
    backwards.SetRow(1, FbxVector4(1, 0, 0, 0));
    backwards.SetRow(2, FbxVector4(0, 1, 0, 0));
    ExpectQuaternion(backwards.GetUnnormalizedQ(), {0.5, 0.5, 0.5, -0.5});

    // A near half turn about an axis close to Y: the Y component is the positive one.
    const double length = std::sqrt(1.01);
    const FbxAMatrix nearY =
        FromReference(reference::AxisAngleRotation({0.1 / length, 1 / length, 0}, 170));
    const FbxQuaternion q = nearY.GetQ();
    // Only the sign of the dominant component is pinned; the remaining values are checked through
    // the rotation they produce.
    EXPECT_GT(q[1], 0.0);
    reference::ExpectRotationRows(nearY, reference::QuaternionRotation(q[0], q[1], q[2], q[3]),
                                  1e-12);
}

TEST(FbxAMatrix, SetQOnlyTakesAnyLengthAndZeroIsIdentity) {
    FbxAMatrix m;
    // A zero quaternion has no direction to normalise, so it must give the exact identity instead
    // of a division by zero.
    m.SetQOnly(FbxQuaternion(0, 0, 0, 0));
    EXPECT_TRUE(m.IsIdentity(0.0));
    const double x = 0.1, y = -0.5, z = 0.3, w = 0.8;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    const Mat3 expected =
        reference::QuaternionRotation(x / length, y / length, z / length, w / length);
    // Even the factor 1 is not of unit length, since the squares add up to 0.99. All three lengths
    // must lead to the same rotation.
    for (double factor : {1.0, 2.0, 0.01}) {
        m.SetQOnly(FbxQuaternion(x * factor, y * factor, z * factor, w * factor));
        reference::ExpectRotationRows(m, expected, 1e-14);
    }
}

TEST(FbxAMatrix, SetQKeepsTranslationAndScale) {
    const double h = std::sqrt(0.5);
    FbxAMatrix pure;
    pure.SetQ(FbxQuaternion(0, 0, 2 * h, 2 * h));  // length 2: still a pure rotation
    reference::ExpectRotationRows(pure, reference::AxisRotation(2, 90), 1e-14);
    ExpectVector(pure.GetT(), 0, 0, 0, 0.0);

    FbxAMatrix m(FbxVector4(1, 2, 3), FbxVector4(10, 20, 30), FbxVector4(2, 3, 4));
    // This is 90 degrees about X. It replaces the earlier rotation instead of being combined with
    // it, so the angles read back as (90, 0, 0).
    m.SetQ(FbxQuaternion(h, 0, 0, h));
    ExpectVector(m.GetT(), 1, 2, 3, 0.0);
    ExpectVector(m.GetS(), 2, 3, 4, 1e-14);
    ExpectVector(m.GetR(), 90, 0, 0, 1e-12);

    FbxAMatrix tqs;
    tqs.SetTQS(FbxVector4(1, 2, 3), FbxQuaternion(h, 0, 0, h), FbxVector4(2, 3, 4));
    EXPECT_EQ(tqs.Compare(m, 1e-14), 0);
}

TEST(FbxAMatrix, ComposingHelpers) {
    const FbxAMatrix m(FbxVector4(1, 2, 3), FbxVector4(0, 0, 90), FbxVector4(2, 2, 2));
    // Rotating 90 degrees about X in the local frame first, then the Z turn.
    ExpectVector(m.MultR(FbxVector4(90, 0, 0)), 90, 0, 90, 1e-12);
    // MultR and MultS return the combined angles or scales and leave the matrix alone; MultRM and
    // MultSM below change the matrix itself. The scales multiply per axis: 2 * 1, 2 * 3, 2 * 0.5.
    ExpectVector(m.MultS(FbxVector4(1, 3, 0.5)), 2, 6, 1, 1e-14);

    FbxAMatrix scaled = m;
    scaled.MultSM(FbxVector4(1, 3, 0.5));
    ExpectVector(scaled.GetS(), 2, 6, 1, 1e-14);
    ExpectVector(scaled.GetT(), 1, 2, 3, 0.0);

    FbxAMatrix turned = m;
    turned.MultRM(FbxVector4(90, 0, 0));
    ExpectVector(turned.GetR(), 90, 0, 90, 1e-12);
    ExpectVector(turned.GetT(), 1, 2, 3, 1e-15);
}

TEST(FbxAMatrix, CompareAndIdentity) {
    FbxAMatrix m;
    // The default tolerance of IsIdentity and the comparison operators accepts 5e-7, and the
    // operators reject 2e-6. Compare returns 0 for a match and 1 for a difference.
    m[3][2] = 5e-7;
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_FALSE(m.IsIdentity(1e-7));
    EXPECT_TRUE(m == FbxIdentityMatrix);
    EXPECT_EQ(m.Compare(FbxIdentityMatrix, 0.0), 1);
    m[0][3] = 2e-6;  // the fourth column counts
    EXPECT_TRUE(m != FbxIdentityMatrix);
}

TEST(FbxAMatrix, SlerpBetweenRotations) {
    FbxAMatrix from, to;
    to.SetROnly(FbxVector4(0, 0, 90));
    // Halfway between no turn and 90 degrees about Z is 45 degrees about Z.
    const FbxAMatrix half = from.Slerp(to, 0.5);
    reference::ExpectRotationRows(half, reference::AxisRotation(2, 45), 1e-12);
}

// The rotation of SetR(v, order) is: about the order's first axis by v.x, then its second
// by v.y, then its third by v.z; GetR(order) gives the angles back.
TEST(FbxAMatrix, EulerOrdersComposeAndDecompose) {
    for (int order = 0; order < FbxEuler::AxisTableSize; ++order) {
        const int* axes = FbxEuler::AxisTable[order];
        for (const auto& a : kAngles) {
            SCOPED_TRACE(testing::Message()
                         << "order " << order << ": " << a[0] << " " << a[1] << " " << a[2]);
            // Starts with a translation, rotation and scale that are not neutral, so that the
            // reset done by SetR with an order can be seen.
            FbxAMatrix m(FbxVector4(4, 5, 6), FbxVector4(1, 2, 3), FbxVector4(2, 2, 2));
            m.SetR(FbxVector4(a[0], a[1], a[2]), static_cast<FbxEuler::EOrder>(order));
            const Mat3 expected =
                reference::SequenceRotation(axes[0], a[0], axes[1], a[1], axes[2], a[2]);
            reference::ExpectRotationRows(m, expected, 1e-14);
            ExpectVector(m.GetT(), 0, 0, 0, 0.0);  // the whole matrix was reset
            EXPECT_EQ(m.Get(3, 3), 1.0);

            const FbxVector4 r = m.GetR(static_cast<FbxEuler::EOrder>(order));
            if (std::fabs(a[1]) != 90) {
                ExpectVector(r, a[0], a[1], a[2], 1e-12);
            } else {
                // Gimbal lock: the third angle is dropped and the first carries it.
                EXPECT_EQ(r[2], 0.0);
                EXPECT_NEAR(r[1], a[1], 1e-6);
            }
            // Holds in gimbal lock too: the angles may differ from the input, but applied in the
            // same axis order they must give the same rotation.
            reference::ExpectRotationRows(
                m, reference::SequenceRotation(axes[0], r[0], axes[1], r[1], axes[2], r[2]), 1e-12);
        }
    }
}

TEST(FbxAMatrix, OrdersOutsideTheSixCountAsXyz) {
    FbxAMatrix xyz, spheric, bad;
    xyz.SetR(FbxVector4(10, 20, 30), FbxEuler::eOrderXYZ);
    spheric.SetR(FbxVector4(10, 20, 30), FbxEuler::eOrderSphericXYZ);
    bad.SetR(FbxVector4(10, 20, 30), static_cast<FbxEuler::EOrder>(42));
    EXPECT_EQ(spheric.Compare(xyz, 0.0), 0);
    EXPECT_EQ(bad.Compare(xyz, 0.0), 0);
    // The fallback to XYZ applies when reading as well as when setting, and to negative values as
    // well as too large ones.
    ExpectVector(xyz.GetR(static_cast<FbxEuler::EOrder>(-3)), 10, 20, 30, 1e-12);
}

}  // namespace
}  // namespace vkfbx
