// A four-component vector of doubles: points, directions and Euler angles, with w carried
// along. Geometric operations use x, y and z only.
#pragma once

#include <cmath>

#include "core/fbxdoublecompare.h"
#include "core/fbxvectortemplate.h"

namespace vkfbx {

class FbxVector4 {
public:
    double mData[4] = {0.0, 0.0, 0.0, 0.0};

    constexpr FbxVector4() = default;
    constexpr FbxVector4(double x, double y, double z, double w = 1.0) : mData{x, y, z, w} {}
    // A three-double property value is a point: w is 1.
    constexpr FbxVector4(const FbxDouble3& value) : mData{value[0], value[1], value[2], 1.0} {}
    constexpr FbxVector4(const FbxDouble4& value) : mData{value[0], value[1], value[2], value[3]} {}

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
    constexpr FbxDouble3 ToDouble3() const { return {mData[0], mData[1], mData[2]}; }

    // Element-wise, on all four components.
    constexpr FbxVector4 operator+(const FbxVector4& v) const {
        return {mData[0] + v[0], mData[1] + v[1], mData[2] + v[2], mData[3] + v[3]};
    }
    constexpr FbxVector4 operator-(const FbxVector4& v) const {
        return {mData[0] - v[0], mData[1] - v[1], mData[2] - v[2], mData[3] - v[3]};
    }
    constexpr FbxVector4 operator*(const FbxVector4& v) const {
        return {mData[0] * v[0], mData[1] * v[1], mData[2] * v[2], mData[3] * v[3]};
    }
    constexpr FbxVector4 operator/(const FbxVector4& v) const {
        return {mData[0] / v[0], mData[1] / v[1], mData[2] / v[2], mData[3] / v[3]};
    }
    constexpr FbxVector4 operator+(double s) const {
        return {mData[0] + s, mData[1] + s, mData[2] + s, mData[3] + s};
    }
    constexpr FbxVector4 operator-(double s) const {
        return {mData[0] - s, mData[1] - s, mData[2] - s, mData[3] - s};
    }
    constexpr FbxVector4 operator*(double s) const {
        return {mData[0] * s, mData[1] * s, mData[2] * s, mData[3] * s};
    }
    constexpr FbxVector4 operator/(double s) const {
        return {mData[0] / s, mData[1] / s, mData[2] / s, mData[3] / s};
    }
    constexpr FbxVector4 operator-() const { return {-mData[0], -mData[1], -mData[2], -mData[3]}; }
    constexpr FbxVector4& operator+=(const FbxVector4& v) { return *this = *this + v; }
    constexpr FbxVector4& operator-=(const FbxVector4& v) { return *this = *this - v; }
    constexpr FbxVector4& operator*=(const FbxVector4& v) { return *this = *this * v; }
    constexpr FbxVector4& operator/=(const FbxVector4& v) { return *this = *this / v; }
    constexpr FbxVector4& operator*=(double s) { return *this = *this * s; }
    constexpr FbxVector4& operator/=(double s) { return *this = *this / s; }

    constexpr double DotProduct(const FbxVector4& v) const {
        return mData[0] * v[0] + mData[1] * v[1] + mData[2] * v[2];
    }
    // The cross product of the xyz parts; the result is a direction with w = 1 whatever the
    // inputs' w.
    constexpr FbxVector4 CrossProduct(const FbxVector4& v) const {
        return {mData[1] * v[2] - mData[2] * v[1], mData[2] * v[0] - mData[0] * v[2],
                mData[0] * v[1] - mData[1] * v[0], 1.0};
    }
    constexpr double SquareLength() const { return DotProduct(*this); }
    double Length() const { return std::sqrt(SquareLength()); }
    double Distance(const FbxVector4& v) const { return (*this - v).Length(); }
    // Scales xyz to unit length, leaving w; a zero vector stays zero. Returns the length
    // before normalisation.
    double Normalize() {
        const double length = Length();
        if (length == 0.0) {
            mData[0] = mData[1] = mData[2] = 0.0;
        } else {
            mData[0] /= length;
            mData[1] /= length;
            mData[2] /= length;
        }
        return length;
    }

    // 0 when the xyz parts agree, 1 otherwise. A tolerance of exactly 0 compares the bits,
    // so that -0.0 and 0.0 differ and a NaN equals the same NaN.
    int Compare(const FbxVector4& v, double tolerance = 1e-6) const {
        return FbxCompareDoubles(mData, v.mData, 3, tolerance);
    }
    bool operator==(const FbxVector4& v) const { return Compare(v) == 0; }
    bool operator!=(const FbxVector4& v) const { return Compare(v) != 0; }
};

}  // namespace vkfbx
