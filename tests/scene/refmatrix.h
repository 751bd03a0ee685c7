// Reference transform arithmetic for the scene tests, written independently of the
// library's matrix classes: ordinary column-vector 4x4 matrices (p' = M * p, translation in
// the last column). The library stores the transpose (row 3 is the translation), so its
// element [r][c] is element [c][r] here.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

namespace reftest {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

struct Mat4 {
    // m[row][column], column-vector convention.
    std::array<std::array<double, 4>, 4> m{};

    static Mat4 Identity() {
        Mat4 r;
        for (int i = 0; i < 4; ++i) {
            r.m[i][i] = 1.0;
        }
        return r;
    }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double s = 0.0;
                for (int k = 0; k < 4; ++k) {
                    s += m[i][k] * o.m[k][j];
                }
                r.m[i][j] = s;
            }
        }
        return r;
    }
    Vec3 Apply(const Vec3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    Vec3 Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    // The upper-left 3x3 block with the translation removed.
    Mat4 Linear() const {
        Mat4 r = *this;
        r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0;
        return r;
    }
};

inline double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

inline Mat4 Translate(const Vec3& t) {
    Mat4 r = Mat4::Identity();
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

inline Mat4 Scale(const Vec3& s) {
    Mat4 r = Mat4::Identity();
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

// Rotation by `degrees` about axis 0 (X), 1 (Y) or 2 (Z), right-handed.
inline Mat4 RotateAxis(int axis, double degrees) {
    const double c = std::cos(Radians(degrees));
    const double s = std::sin(Radians(degrees));
    Mat4 r = Mat4::Identity();
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    r.m[a][a] = c;
    r.m[a][b] = -s;
    r.m[b][a] = s;
    r.m[b][b] = c;
    return r;
}

// Euler rotation with per-axis angles (x about X, y about Y, z about Z), the first axis of
// `sequence` applied first, all about fixed axes.
inline Mat4 EulerRotation(const Vec3& angles, std::array<int, 3> sequence = {0, 1, 2}) {
    return RotateAxis(sequence[2], angles[sequence[2]]) *
           RotateAxis(sequence[1], angles[sequence[1]]) *
           RotateAxis(sequence[0], angles[sequence[0]]);
}

// The axis sequences of the rotation orders 0 (XYZ) to 5 (ZYX).
inline std::array<int, 3> OrderSequence(int order) {
    static constexpr std::array<std::array<int, 3>, 6> kSequences = {
        {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}}};
    return kSequences[order];
}

// Inverse of an affine matrix (3x3 cofactors, then the translation); the caller keeps the
// matrix invertible.
inline Mat4 Inverse(const Mat4& a) {
    const auto& m = a.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat4 r = Mat4::Identity();
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    const Vec3 t = a.Translation();
    for (int i = 0; i < 3; ++i) {
        r.m[i][3] = -(r.m[i][0] * t.x + r.m[i][1] * t.y + r.m[i][2] * t.z);
    }
    return r;
}

}  // namespace reftest
