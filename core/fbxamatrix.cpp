/*
 * Builds affine transforms from translation, rotation and scale and takes them apart again, with
 * the sixteen doubles as the state. SetT, SetR and SetS decompose through GetT, GetR and GetS and
 * recompose through SetTRS, while SetTOnly, SetROnly and SetQOnly write their rows directly. GetR
 * divides by the signed scale from GetS, whose sign comes from IsRightHand, so a mirrored matrix
 * still yields a proper rotation. Products apply the right-hand operand first, which is why
 * scaling from the right multiplies whole rows.
 */
#include "core/fbxamatrix.h"

#include <cmath>

#include "core/fbxmathconstants.h"

namespace vkfbx {

namespace {

// GetR(order) has a fixed, much tighter gimbal bound than GetROnly: 2^-48.
constexpr double kOrderedDegenerateThreshold = 3.552713678800501e-15;

double RowLength(const double* row) {
    return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
}

// Quaternion of a pure rotation given as rows (row-vector convention).
FbxQuaternion QuaternionFromRows(const FbxAMatrix& m) {
    FbxQuaternion q;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    // For a pure rotation the trace is 4w^2 - 1, so root is 2w and s is 1 / (4w). The identity has
    // trace 3, giving root 2 and w 1.
    if (trace > 0.0) {
        const double root = std::sqrt(trace + 1.0);
        const double s = 0.5 / root;
        q.Set((m[1][2] - m[2][1]) * s, (m[2][0] - m[0][2]) * s, (m[0][1] - m[1][0]) * s,
              root * 0.5);
        return q;
    }
    // The largest diagonal element gives the best-conditioned component; on ties the
    // earlier axis wins.
    int a = 0;
    if (m[1][1] > m[0][0]) {
        a = 1;
    }
    if (m[2][2] > m[a][a]) {
        a = 2;
    }
    // b and c follow a in cyclic order, which keeps the sign of the difference in q[3] right for
    // each axis.
    const int b = (a + 1) % 3;
    const int c = (b + 1) % 3;
    // Here root is twice q[a]. A half turn about X has diagonal (1, -1, -1), so a = 0, root = 2,
    // q[0] = 1 and w = 0.
    const double root = std::sqrt(m[a][a] - m[b][b] - m[c][c] + 1.0);
    const double s = 0.5 / root;
    q[a] = root * 0.5;
    q[3] = (m[b][c] - m[c][b]) * s;
    q[b] = (m[a][b] + m[b][a]) * s;
    q[c] = (m[a][c] + m[c][a]) * s;
    return q;
}

// SetROnly leaves row 3 alone, so the result keeps the identity's zero translation.
FbxAMatrix RotationMatrix(const FbxVector4& r) {
    FbxAMatrix m;
    m.SetROnly(r);
    return m;
}

}  // namespace

FbxAMatrix::FbxAMatrix(const FbxVector4& t, const FbxVector4& r, const FbxVector4& s)
    : FbxAMatrix() {
    SetTRS(t, r, s);
}

FbxVector4 FbxAMatrix::GetT() const {
    return {mData[3][0], mData[3][1], mData[3][2], 0.0};
}

FbxVector4 FbxAMatrix::GetS() const {
    // The rows cannot tell which axis was mirrored, so all three lengths take the sign. Scale (-1,
    // 1, 1) reads back as (-1, -1, -1), and GetR makes up the difference with a half turn about X.
    const double sign = IsRightHand() ? 1.0 : -1.0;
    return {sign * RowLength(mData[0]), sign * RowLength(mData[1]), sign * RowLength(mData[2]),
            0.0};
}

FbxVector4 FbxAMatrix::GetR() const {
    FbxAMatrix rotation(*this);
    const FbxVector4 scale = GetS();
    for (int r = 0; r < 3; ++r) {
        // A collapsed axis has no direction to recover. Dividing it by its zero length
        // would fill the angles, and every matrix recomposed from them, with NaN; left as
        // it is, the row stays zero and the angles stay finite.
        if (scale[r] == 0.0) {
            continue;
        }
        // Dividing by a negative scale flips all three rows of a mirrored matrix, which makes it
        // right-handed as GetROnly needs.
        for (int c = 0; c < 3; ++c) {
            rotation.mData[r][c] /= scale[r];
        }
    }
    return rotation.GetROnly();
}

// The detour through GetR strips scale and mirroring before the rows are read as a quaternion.
FbxQuaternion FbxAMatrix::GetQ() const {
    return QuaternionFromRows(RotationMatrix(GetR()));
}

FbxQuaternion FbxAMatrix::GetUnnormalizedQ() const {
    return QuaternionFromRows(*this);
}

FbxVector4 FbxAMatrix::GetROnly() const {
    // Row 0 is (cz*cy, sz*cy, -sy), so n is |cos y| and y lands between -90 and 90. Angles beyond
    // that return as an equivalent triple: (0, 120, 0) gives y = 60 with half turns in x and z.
    const double n = std::sqrt(mData[0][0] * mData[0][0] + mData[0][1] * mData[0][1]);
    double x, z;
    if (n > FbxEuler::GetDegenerateThreshold()) {
        x = std::atan2(mData[1][2], mData[2][2]);
        z = std::atan2(mData[0][1], mData[0][0]);
    } else {
        // Gimbal lock: the X and Z rotations act about the same axis, so Z is taken as 0
        // and X carries what remains.
        x = std::atan2(-mData[2][1], mData[1][1]);
        // At y = 90 the rows hold only x - z, so (30, 90, 10) comes back as (20, 90, 0).
        z = 0.0;
    }
    const double y = std::atan2(-mData[0][2], n);
    return {x * kFbx180DivPi, y * kFbx180DivPi, z * kFbx180DivPi, 0.0};
}

FbxVector4 FbxAMatrix::GetR(FbxEuler::EOrder order) const {
    const int* axes = FbxEuler::AxisTable[FbxEuler::EulerOrder(order)];
    const int i = axes[0], j = axes[1], k = axes[2];
    // M(a, b) is the column-vector matrix: element [b][a] of the stored rows.
    const auto M = [this](int a, int b) { return mData[b][a]; };
    // With the axes X, Y, Z these are the formulas of GetROnly, apart from the threshold.
    const double n = std::sqrt(M(i, i) * M(i, i) + M(j, i) * M(j, i));
    double x, z;
    if (n > kOrderedDegenerateThreshold) {
        x = std::atan2(M(k, j), M(k, k));
        z = std::atan2(M(j, i), M(i, i));
    } else {
        x = std::atan2(-M(j, k), M(j, j));
        z = 0.0;
    }
    const double y = std::atan2(-M(k, i), n);
    FbxVector4 angles(x * kFbx180DivPi, y * kFbx180DivPi, z * kFbx180DivPi, 0.0);
    // Mirrors the negation that SetR(v, order) applies to its input angles, so both agree on odd
    // orders.
    if (FbxEuler::IsParityOdd(order)) {
        angles = -angles;
    }
    return angles;
}

// The old angles and scale are read before SetTRS overwrites the rows. Shear has no place in them
// and is not carried over.
void FbxAMatrix::SetT(const FbxVector4& t) {
    SetTRS(t, GetR(), GetS());
}

void FbxAMatrix::SetR(const FbxVector4& r) {
    SetTRS(GetT(), r, GetS());
}

void FbxAMatrix::SetS(const FbxVector4& s) {
    SetTRS(GetT(), GetR(), s);
}

void FbxAMatrix::SetQ(const FbxQuaternion& q) {
    // Both must be read first, because SetQOnly overwrites the rows that hold the scale.
    const FbxVector4 translation = GetT();
    const FbxVector4 scale = GetS();
    SetQOnly(q);
    MultSM(scale);
    SetT(translation);
}

void FbxAMatrix::SetTRS(const FbxVector4& t, const FbxVector4& r, const FbxVector4& s) {
    SetTRS(t, RotationMatrix(r), s);
}

// Writes all sixteen elements, so nothing of the former matrix remains.
void FbxAMatrix::SetTRS(const FbxVector4& t, const FbxAMatrix& rotation, const FbxVector4& s) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            mData[r][c] = rotation.mData[r][c] * s[r];
        }
        mData[r][3] = 0.0;
    }
    mData[3][0] = t[0];
    mData[3][1] = t[1];
    mData[3][2] = t[2];
    mData[3][3] = 1.0;
}

// SetQOnly replaces the rows, so the scale has to follow it. SetT then recomposes those rows
// through Euler angles.
void FbxAMatrix::SetTQS(const FbxVector4& t, const FbxQuaternion& q, const FbxVector4& s) {
    SetQOnly(q);
    MultSM(s);
    SetT(t);
}

void FbxAMatrix::SetTOnly(const FbxVector4& t) {
    mData[3][0] = t[0];
    mData[3][1] = t[1];
    mData[3][2] = t[2];
}

// Example: (0, 0, 90) makes row 0 (0, 1, 0), so X turns onto Y.
void FbxAMatrix::SetROnly(const FbxVector4& r) {
    const double ax = r[0] * kFbxPiDiv180, ay = r[1] * kFbxPiDiv180, az = r[2] * kFbxPiDiv180;
    const double cx = std::cos(ax), sx = std::sin(ax);
    const double cy = std::cos(ay), sy = std::sin(ay);
    const double cz = std::cos(az), sz = std::sin(az);
    const double rows[3][3] = {
        {cz * cy, sz * cy, -sy},
        {cz * sy * sx - sz * cx, sz * sy * sx + cz * cx, cy * sx},
        {cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx},
    };
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            mData[row][c] = rows[row][c];
        }
        mData[row][3] = 0.0;
    }
}

void FbxAMatrix::SetQOnly(const FbxQuaternion& q) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double d = x * x + y * y + z * z + w * w;
    // 2 / |q|^2 makes any non-zero quaternion a pure rotation.
    const double s = d == 0.0 ? 0.0 : 2.0 / d;
    // Example: q = (0, 0, 2, 2) has d = 8 and s = 0.25, so row 0 is (0, 1, 0), a quarter turn
    // about Z despite the length.
    const double rows[3][3] = {
        {1.0 - s * (y * y + z * z), s * (x * y + z * w), s * (x * z - y * w)},
        {s * (x * y - z * w), 1.0 - s * (x * x + z * z), s * (y * z + x * w)},
        {s * (x * z + y * w), s * (y * z - x * w), 1.0 - s * (x * x + y * y)},
    };
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            mData[row][c] = rows[row][c];
        }
        mData[row][3] = 0.0;
    }
}

void FbxAMatrix::SetR(const FbxVector4& v, FbxEuler::EOrder order) {
    // Clears the translation too, unlike SetROnly.
    SetIdentity();
    const int* axes = FbxEuler::AxisTable[FbxEuler::EulerOrder(order)];
    const int i = axes[0], j = axes[1], k = axes[2];
    // Odd orders run against the cyclic axis sense; negated angles make the same formulas
    // serve them.
    const double sign = FbxEuler::IsParityOdd(order) ? -1.0 : 1.0;
    const double ai = sign * v[0] * kFbxPiDiv180;
    const double aj = sign * v[1] * kFbxPiDiv180;
    const double ah = sign * v[2] * kFbxPiDiv180;
    const double ci = std::cos(ai), si = std::sin(ai);
    const double cj = std::cos(aj), sj = std::sin(aj);
    const double ch = std::cos(ah), sh = std::sin(ah);
    const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    // M(a, b) is the column-vector matrix: element [b][a] of the stored rows.
    const auto M = [this](int a, int b) -> double& { return mData[b][a]; };
    M(i, i) = cj * ch;
    M(i, j) = sj * sc - cs;
    M(i, k) = sj * cc + ss;
    M(j, i) = cj * sh;
    M(j, j) = sj * ss + cc;
    M(j, k) = sj * cs - sc;
    M(k, i) = -sj;
    M(k, j) = cj * si;
    M(k, k) = cj * ci;
}

// The triple product is the determinant of rows 0 to 2. Zero counts as right-handed, so a
// collapsed matrix gets no negative scale.
bool FbxAMatrix::IsRightHand() const {
    const FbxVector4 x = GetRow(0), y = GetRow(1), z = GetRow(2);
    return x.CrossProduct(y).DotProduct(z) >= 0.0;
}

FbxAMatrix FbxAMatrix::Inverse() const {
    const double d = Determinant();
    FbxAMatrix inverse;
    // The bound is absolute, so small scales reach it: a uniform 1e-6 has determinant 1e-18 and
    // yields the identity.
    if (d >= -kFbxDoubleEpsilon && d <= kFbxDoubleEpsilon) {
        return inverse;
    }
    const auto& m = mData;
    const double rd = 1.0 / d;
    inverse.mData[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * rd;
    inverse.mData[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * rd;
    inverse.mData[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * rd;
    inverse.mData[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * rd;
    inverse.mData[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * rd;
    inverse.mData[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * rd;
    inverse.mData[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * rd;
    inverse.mData[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * rd;
    inverse.mData[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * rd;
    // The inverse translation is -t times the inverted rows, so those must be complete by now.
    for (int c = 0; c < 3; ++c) {
        inverse.mData[3][c] = -(m[3][0] * inverse.mData[0][c] + m[3][1] * inverse.mData[1][c] +
                                m[3][2] * inverse.mData[2][c]);
    }
    return inverse;
}

// Row 3 is added whatever p's w is; operator* relies on this, since GetT returns w = 0.
FbxVector4 FbxAMatrix::MultT(const FbxVector4& p) const {
    FbxVector4 result(0.0, 0.0, 0.0, p[3]);
    for (int c = 0; c < 3; ++c) {
        result[c] = p[0] * mData[0][c] + p[1] * mData[1][c] + p[2] * mData[2][c] + mData[3][c];
    }
    return result;
}

FbxVector4 FbxAMatrix::MultR(const FbxVector4& r) const {
    return (*this * RotationMatrix(r)).GetR();
}

FbxVector4 FbxAMatrix::MultS(const FbxVector4& s) const {
    FbxAMatrix scaling;
    scaling.MultSM(s);
    return (*this * scaling).GetS();
}

// Equals this * scaling(s) done in place; row 3 stays, as scaling about the origin comes first.
FbxAMatrix& FbxAMatrix::MultSM(const FbxVector4& s) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            mData[r][c] *= s[r];
        }
    }
    return *this;
}

FbxAMatrix& FbxAMatrix::MultRM(const FbxVector4& r) {
    return *this *= RotationMatrix(r);
}

FbxAMatrix FbxAMatrix::operator*(const FbxAMatrix& other) const {
    // Row vectors: p * other * this, so the axes of `other` are mapped through this.
    FbxAMatrix product;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            product.mData[r][c] = other.mData[r][0] * mData[0][c] +
                                  other.mData[r][1] * mData[1][c] + other.mData[r][2] * mData[2][c];
        }
    }
    const FbxVector4 t = MultT(other.GetT());
    product.mData[3][0] = t[0];
    product.mData[3][1] = t[1];
    product.mData[3][2] = t[2];
    return product;
}

bool FbxAMatrix::IsIdentity(double tolerance) const {
    return Compare(FbxIdentityMatrix, tolerance) == 0;
}

FbxAMatrix FbxAMatrix::Slerp(const FbxAMatrix& other, double t) const {
    FbxAMatrix result;
    // GetQ removes scale from both ends first, and row 3 of the result stays at zero translation.
    result.SetQOnly(GetQ().Slerp(other.GetQ(), t));
    return result;
}

}  // namespace vkfbx
