// A 16-bit IEEE 754 binary16 floating-point value, the storage of half-float properties.
#pragma once

#include <cstdint>

namespace vkfbx {

class FbxHalfFloat {
public:
    constexpr FbxHalfFloat() = default;
    // Rounds to the nearest representable value, ties to even; values beyond the range
    // become infinities and NaN stays NaN.
    explicit FbxHalfFloat(float value) : mBits(FromFloat(value)) {}

    float Value() const { return ToFloat(mBits); }
    explicit operator float() const { return Value(); }

    constexpr std::uint16_t Bits() const { return mBits; }
    static constexpr FbxHalfFloat FromBits(std::uint16_t bits) {
        FbxHalfFloat half;
        half.mBits = bits;
        return half;
    }

    // Bit equality: the storage compares exactly, like every other property value.
    constexpr bool operator==(const FbxHalfFloat& other) const = default;

private:
    static std::uint16_t FromFloat(float value);
    static float ToFloat(std::uint16_t bits);

    std::uint16_t mBits = 0;
};

}  // namespace vkfbx
