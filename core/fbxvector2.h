// A two-component vector of doubles (texture coordinates).
#pragma once

#include <cmath>

#include "core/fbxvectortemplate.h"

namespace vkfbx {

// Adds arithmetic and a tolerant comparison to a pair of doubles. The operators return new vectors
// and leave their operands alone, and length and equality are built on DotProduct and Compare.
class FbxVector2 {
public:
    double mData[2] = {0.0, 0.0};

    constexpr FbxVector2() = default;
    constexpr FbxVector2(double x, double y) : mData{x, y} {}
    // Not explicit, so an FbxDouble2 property value can be passed wherever this vector is
    // expected.
    constexpr FbxVector2(const FbxDouble2& value) : mData{value[0], value[1]} {}

    // The index is not checked; it must be 0 or 1.
    constexpr double& operator[](int index) { return mData[index]; }
    constexpr const double& operator[](int index) const { return mData[index]; }
    constexpr void Set(double x, double y) {
        mData[0] = x;
        mData[1] = y;
    }
    constexpr double* Buffer() { return mData; }
    constexpr const double* Buffer() const { return mData; }

    constexpr FbxVector2 operator+(const FbxVector2& v) const {
        return {mData[0] + v.mData[0], mData[1] + v.mData[1]};
    }
    constexpr FbxVector2 operator-(const FbxVector2& v) const {
        return {mData[0] - v.mData[0], mData[1] - v.mData[1]};
    }
    constexpr FbxVector2 operator*(double s) const { return {mData[0] * s, mData[1] * s}; }
    constexpr double DotProduct(const FbxVector2& v) const {
        return mData[0] * v.mData[0] + mData[1] * v.mData[1];
    }
    // For (3, 4) the dot product with itself is 25, so the length is 5.
    double Length() const { return std::sqrt(DotProduct(*this)); }

    // 0 when equal within `tolerance` in both components, 1 otherwise.
    int Compare(const FbxVector2& v, double tolerance = 1e-6) const {
        // A difference of exactly the tolerance still counts as equal. With the default, 0.5 and
        // 0.5000005 match, while 0.5 and 0.500002 do not.
        return std::fabs(mData[0] - v.mData[0]) > tolerance ||
                       std::fabs(mData[1] - v.mData[1]) > tolerance
                   ? 1
                   : 0;
    }
    // Equality within a tolerance is not transitive: x values 0, 0.8e-6 and 1.6e-6 match pairwise
    // in sequence, but the first and last differ. Do not rely on it for sorting or hashing.
    bool operator==(const FbxVector2& v) const { return Compare(v) == 0; }
    bool operator!=(const FbxVector2& v) const { return Compare(v) != 0; }
};

}  // namespace vkfbx
