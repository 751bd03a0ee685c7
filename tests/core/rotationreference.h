// Reference rotation arithmetic for the tests, written independently of the library in the
// textbook column-vector convention (v' = M * v). The library stores the transpose: row r
// of its matrices is the image of axis r, which is column r here.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/fbxamatrix.h"

namespace vkfbx::reference {

using Mat3 = std::array<std::array<double, 3>, 3>;
using Mat4 = std::array<std::array<double, 4>, 4>;

constexpr double kPi = 3.14159265358979323846;

inline double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

// Right-handed rotation by `degrees` about axis 0 (X), 1 (Y) or 2 (Z).
inline Mat3 AxisRotation(int axis, double degrees) {
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    Mat3 m{};
    m[axis][axis] = 1.0;
    m[a][a] = c;
    m[a][b] = -s;
    m[b][a] = s;
    m[b][b] = c;
    return m;
}

inline Mat3 Multiply(const Mat3& a, const Mat3& b) {
    Mat3 m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) {
                m[r][c] += a[r][k] * b[k][c];
            }
        }
    }
    return m;
}

// Rotate about axis i by a, then about j by b, then about k by c (fixed axes).
inline Mat3 SequenceRotation(int i, double a, int j, double b, int k, double c) {
    return Multiply(AxisRotation(k, c), Multiply(AxisRotation(j, b), AxisRotation(i, a)));
}

// The XYZ convention of every node: X first, then Y, then Z.
inline Mat3 XyzRotation(double x, double y, double z) {
    return SequenceRotation(0, x, 1, y, 2, z);
}

// Rotation by `degrees` about the unit vector `axis` (Rodrigues).
inline Mat3 AxisAngleRotation(const std::array<double, 3>& axis, double degrees) {
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees)), t = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
             {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
             {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

// Rotation matrix of a unit quaternion (x, y, z, w).
inline Mat3 QuaternionRotation(double x, double y, double z, double w) {
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

// Rows 0 to 2 of `m` must be the columns of `expected`.
inline void ExpectRotationRows(const FbxAMatrix& m, const Mat3& expected, double tolerance) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(m.Get(r, c), expected[c][r], tolerance)
                << "element [" << r << "][" << c << "]";
        }
    }
}

inline Mat4 Stored(const FbxAMatrix& m) {
    Mat4 s{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            s[r][c] = m.Get(r, c);
        }
    }
    return s;
}

// Ordinary product of two stored 4x4 arrays. With row vectors, applying B and then A is
// the stored product B * A.
inline Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 m{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k) {
                m[r][c] += a[r][k] * b[k][c];
            }
        }
    }
    return m;
}

template <class Matrix>
inline void ExpectElements(const Matrix& m, const Mat4& expected, double tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(m.Get(r, c), expected[r][c], tolerance)
                << "element [" << r << "][" << c << "]";
        }
    }
}

}  // namespace vkfbx::reference
