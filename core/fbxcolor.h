// A colour of four doubles (red, green, blue, alpha), each kept within 0 to 1: every way of
// giving it components clamps them, so a colour read back is always a valid one.
#pragma once

#include "core/fbxvector4.h"
#include "core/fbxvectortemplate.h"

namespace vkfbx {

class FbxColor {
public:
    double mRed = 1.0;
    double mGreen = 1.0;
    double mBlue = 1.0;
    double mAlpha = 1.0;

    constexpr FbxColor() = default;
    constexpr FbxColor(double red, double green, double blue, double alpha = 1.0) {
        Set(red, green, blue, alpha);
    }
    constexpr FbxColor(const FbxDouble3& rgb, double alpha = 1.0) {
        Set(rgb[0], rgb[1], rgb[2], alpha);
    }
    constexpr explicit FbxColor(const FbxDouble4& rgba) { Set(rgba[0], rgba[1], rgba[2], rgba[3]); }
    constexpr explicit FbxColor(const FbxVector4& rgba) { Set(rgba[0], rgba[1], rgba[2], rgba[3]); }

    constexpr FbxColor& operator=(const FbxDouble3& rgb) {
        Set(rgb[0], rgb[1], rgb[2], mAlpha);
        return *this;
    }
    constexpr FbxColor& operator=(const FbxDouble4& rgba) {
        Set(rgba[0], rgba[1], rgba[2], rgba[3]);
        return *this;
    }

    constexpr void Set(double red, double green, double blue, double alpha = 1.0) {
        mRed = Clamp(red);
        mGreen = Clamp(green);
        mBlue = Clamp(blue);
        mAlpha = Clamp(alpha);
    }

    // Component i: 0 red, 1 green, 2 blue, 3 alpha.
    constexpr double operator[](int index) const {
        return index == 0 ? mRed : index == 1 ? mGreen : index == 2 ? mBlue : mAlpha;
    }

    constexpr bool operator==(const FbxColor& other) const = default;

    // Below 0 gives 0, above 1 gives 1; NaN, which compares false both ways, gives 0 so that no
    // colour component outside the range can be stored.
    static constexpr double Clamp(double value) {
        if (value >= 1.0) {
            return 1.0;
        }
        return value > 0.0 ? value : 0.0;
    }
};

}  // namespace vkfbx
