// A quaternion x, y, z, w with w the scalar part, as used for rotations.
#pragma once

#include <cmath>

#include "core/fbxdoublecompare.h"
#include "core/fbxmathconstants.h"
#include "core/fbxvector4.h"

namespace vkfbx {

class FbxQuaternion {
public:
    double mData[4] = {0.0, 0.0, 0.0, 1.0};

    // The identity rotation.
    constexpr FbxQuaternion() = default;
    constexpr FbxQuaternion(double x, double y, double z, double w = 1.0) : mData{x, y, z, w} {}

    constexpr double& operator[](int index) { return mData[index]; }
    constexpr const double& operator[](int index) const { return mData[index]; }
    constexpr void Set(double x, double y, double z, double w = 1.0) {
        mData[0] = x;
        mData[1] = y;
        mData[2] = z;
        mData[3] = w;
    }
    constexpr double* Buffer() { return mData; }
    constexpr const double* Buffer() const { return mData; }

    // The Hamilton product this * q: as rotations, q is applied first.
    constexpr FbxQuaternion Product(const FbxQuaternion& q) const {
        const double x = mData[0], y = mData[1], z = mData[2], w = mData[3];
        return {
            w * q[0] + x * q[3] + y * q[2] - z * q[1], w * q[1] - x * q[2] + y * q[3] + z * q[0],
            w * q[2] + x * q[1] - y * q[0] + z * q[3], w * q[3] - x * q[0] - y * q[1] - z * q[2]};
    }
    constexpr FbxQuaternion operator*(const FbxQuaternion& q) const { return Product(q); }
    constexpr FbxQuaternion& operator*=(const FbxQuaternion& q) { return *this = Product(q); }
    constexpr FbxQuaternion operator*(double s) const {
        return {mData[0] * s, mData[1] * s, mData[2] * s, mData[3] * s};
    }
    constexpr FbxQuaternion operator+(const FbxQuaternion& q) const {
        return {mData[0] + q[0], mData[1] + q[1], mData[2] + q[2], mData[3] + q[3]};
    }
    constexpr FbxQuaternion operator-(const FbxQuaternion& q) const {
        return {mData[0] - q[0], mData[1] - q[1], mData[2] - q[2], mData[3] - q[3]};
    }
    constexpr FbxQuaternion operator-() const {
        return {-mData[0], -mData[1], -mData[2], -mData[3]};
    }

    constexpr double DotProduct(const FbxQuaternion& q) const {
        return mData[0] * q[0] + mData[1] * q[1] + mData[2] * q[2] + mData[3] * q[3];
    }
    double Length() const { return std::sqrt(DotProduct(*this)); }
    constexpr void Conjugate() {
        mData[0] = -mData[0];
        mData[1] = -mData[1];
        mData[2] = -mData[2];
    }
    // A quaternion too short to have a direction becomes (0, 0, 0, 0), which the matrix
    // setters take as no rotation.
    void Normalize() {
        const double length = Length();
        if (length <= kFbxDoubleEpsilon) {
            Set(0.0, 0.0, 0.0, 0.0);
            return;
        }
        for (double& component : mData) {
            component /= length;
        }
    }
    // The multiplicative inverse; (0, 0, 0, 0) for a quaternion that has none.
    constexpr void Inverse() {
        const double d = DotProduct(*this);
        if (d <= kFbxDoubleEpsilon) {
            Set(0.0, 0.0, 0.0, 0.0);
        } else if (d == 1.0) {
            Conjugate();
        } else {
            Set(-mData[0] / d, -mData[1] / d, -mData[2] / d, mData[3] / d);
        }
    }
    // The rotation by `degrees` about the unit vector `axis` (xyz used). The result is
    // normalised, so an axis of another length changes the angle.
    void SetAxisAngle(const FbxVector4& axis, double degrees) {
        const double half = degrees * kFbxPiDiv360;
        const double s = std::sin(half);
        Set(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half));
        Normalize();
    }
    // Spherical interpolation from this (t = 0) to `q` (t = 1) along the shorter arc.
    FbxQuaternion Slerp(const FbxQuaternion& q, double t) const;

    // 0 when all four components agree, 1 otherwise. A tolerance of exactly 0 compares the
    // bits.
    int Compare(const FbxQuaternion& q, double tolerance = 1e-6) const {
        return FbxCompareDoubles(mData, q.mData, 4, tolerance);
    }
    bool operator==(const FbxQuaternion& q) const { return Compare(q) == 0; }
    bool operator!=(const FbxQuaternion& q) const { return Compare(q) != 0; }
};

inline FbxQuaternion FbxQuaternion::Slerp(const FbxQuaternion& q, double t) const {
    // q and -q are the same rotation; interpolating towards the nearer one takes the
    // shorter arc.
    double cosAngle = DotProduct(q);
    const FbxQuaternion target = cosAngle < 0.0 ? -q : q;
    cosAngle = std::fabs(cosAngle);
    double from = 1.0 - t, to = t;
    // Close quaternions fall back to linear weights, where sin(angle) would lose precision.
    if (cosAngle < 1.0 - 1e-9) {
        const double angle = std::acos(cosAngle);
        const double sinAngle = std::sin(angle);
        from = std::sin((1.0 - t) * angle) / sinAngle;
        to = std::sin(t * angle) / sinAngle;
    }
    FbxQuaternion result = *this * from + target * to;
    result.Normalize();
    return result;
}

}  // namespace vkfbx
