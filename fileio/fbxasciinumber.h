// Number texts of the ASCII encoding. They never depend on the process locale: a host that runs
// with a comma as decimal separator still gets files with decimal points.
//
// Two forms: FbxFormat* returns the text held in place, for single values; FbxWrite* writes the
// text at an output position and returns its end, for arrays, which hold millions of numbers.
// The writers may store scratch bytes beyond the text's end: the output must have
// kFbxNumberRoom bytes free at the position.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace vkfbx {

// Bytes a writer may touch at its output position (the longest text is 24 characters).
inline constexpr std::size_t kFbxNumberRoom = 64;

// A formatted number, held in place so that formatting allocates nothing.
struct FbxNumberText {
    char mText[kFbxNumberRoom];  // The characters, not terminated.
    std::size_t mLength = 0;     // Number of characters in mText.

    std::string_view View() const { return std::string_view(mText, mLength); }
};

namespace ascii_number_detail {

// The decimal digits of pValue (below 10^8) as eight byte values 0 to 9, the first digit in
// the lowest byte (so at the lowest address once stored), by splitting into halves, quarters
// and single digits in parallel lanes of one 64-bit word; the divisions are multiplications
// by reciprocals that are exact in these ranges.
inline std::uint64_t EightDigits(std::uint32_t pValue) {
    const std::uint64_t halves = (pValue / 10000u) | (std::uint64_t{pValue % 10000u} << 32);
    const std::uint64_t hundreds = ((halves * 10486u) >> 20) & 0x0000007F0000007Full;
    const std::uint64_t quarters = hundreds | ((halves - hundreds * 100u) << 16);
    const std::uint64_t tens = ((quarters * 103u) >> 10) & 0x000F000F000F000Full;
    return tens | ((quarters - tens * 10u) << 8);
}

inline constexpr std::uint64_t kZeroCharacters = 0x3030303030303030ull;

inline char* StoreEight(std::uint64_t pCharacters, char* pOut) {
    std::memcpy(pOut, &pCharacters, 8);
    return pOut;
}

// Decimal text of pValue without leading zeros.
inline char* WriteUnsigned32(std::uint32_t pValue, char* pOut) {
    if (pValue >= 100000000u) {
        const std::uint32_t high = pValue / 100000000u;  // 1 to 42
        const std::uint32_t low = pValue % 100000000u;
        if (high >= 10) {
            *pOut++ = static_cast<char>('0' + high / 10);
        }
        *pOut++ = static_cast<char>('0' + high % 10);
        StoreEight(EightDigits(low) + kZeroCharacters, pOut);
        return pOut + 8;
    }
    const std::uint64_t digits = EightDigits(pValue);
    // Leading zero digits are the low zero bytes; the last digit always stays.
    const int leadingZeros = std::countr_zero(digits | (std::uint64_t{1} << 56)) / 8;
    StoreEight((digits + kZeroCharacters) >> (8 * leadingZeros), pOut);
    return pOut + (8 - leadingZeros);
}

// Decimal text of pValue without leading zeros; animation key times have 11 to 15 digits.
inline char* WriteUnsigned64(std::uint64_t pValue, char* pOut) {
    if (pValue < 100000000u) {
        return WriteUnsigned32(static_cast<std::uint32_t>(pValue), pOut);
    }
    if (pValue >= 10000000000000000ull) {
        return std::to_chars(pOut, pOut + kFbxNumberRoom, pValue).ptr;
    }
    pOut = WriteUnsigned32(static_cast<std::uint32_t>(pValue / 100000000u), pOut);
    StoreEight(EightDigits(static_cast<std::uint32_t>(pValue % 100000000u)) + kZeroCharacters,
               pOut);
    return pOut + 8;
}

// The ways of doubles other than widened floats (see FbxWriteDouble).
char* WriteDoubleSlow(double pValue, char* pOut);

}  // namespace ascii_number_detail

// Decimal integers, as printf's "%d", "%u", "%lld" and "%llu" write them.
template <typename Integer>
char* FbxWriteInteger(Integer pValue, char* pOut) {
    static_assert(std::is_integral_v<Integer>);
    using Unsigned = std::conditional_t<sizeof(Integer) <= 4, std::uint32_t, std::uint64_t>;
    auto magnitude = static_cast<Unsigned>(pValue);
    if constexpr (std::is_signed_v<Integer>) {
        *pOut = '-';
        const bool negative = pValue < 0;
        magnitude = negative ? Unsigned{0} - magnitude : magnitude;
        pOut += negative ? 1 : 0;
    }
    if constexpr (sizeof(Integer) <= 4) {
        return ascii_number_detail::WriteUnsigned32(magnitude, pOut);
    } else {
        return ascii_number_detail::WriteUnsigned64(magnitude, pOut);
    }
}

template <typename Integer>
FbxNumberText FbxFormatInteger(Integer pValue) {
    FbxNumberText text;
    text.mLength = static_cast<std::size_t>(FbxWriteInteger(pValue, text.mText) - text.mText);
    return text;
}

namespace ascii_number_detail {

inline constexpr std::uint64_t kPowersOfTen[] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

// The smallest and largest binary exponents of the values that WriteFifteenDigits takes: from
// 2^-13 (above 10^-4) to below 2^49 (below 10^15 even after rounding), the values that
// "%.15g" writes in fixed notation.
inline constexpr int kFixedLowestExponent = -13;
inline constexpr int kFixedHighestExponent = 48;

// "%.15g" of the positive value pMantissa * 2^(pBinaryExponent - kBits + 1), pMantissa having
// its kBits-th bit set, pBinaryExponent within the bounds above, by exact integer arithmetic:
// the value is m / 2^s, so its 15 significant digits are m * 10^p / 2^s rounded half to even
// (as printf rounds). kBits is 24 for floats widened to doubles, whose fraction then fits 64
// bits, and 53 for any other double.
template <int kBits>
char* WriteFifteenDigits(std::uint64_t pMantissa, int pBinaryExponent, char* pOut) {
    using Fraction = std::conditional_t<kBits <= 24, std::uint64_t, unsigned __int128>;
    const int shift = kBits - 1 - pBinaryExponent;  // at most 36 for 24 bits, 65 for 53
    // The decimal exponent of the first digit is this or one more: 2^e lies in [10^low,
    // 10^(low + 1)) with low = floor(e * log10(2)), exact for these e.
    const int lowExponent = (pBinaryExponent * 1233) >> 12;
    // Below 2^113: mantissa * 10^p with p = 14 - low from 0 to 18.
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(pMantissa) * kPowersOfTen[14 - lowExponent];
    const auto whole = static_cast<std::uint64_t>(scaled >> shift);  // 15 or 16 digits
    const Fraction fraction = static_cast<Fraction>(scaled) & ((Fraction{1} << shift) - 1);
    constexpr std::uint64_t kFifteenDigits = 100000000000000ull;  // 10^14
    std::uint64_t digits;
    int exponent;
    if (whole >= 10 * kFifteenDigits) {
        // Sixteen digits: the last one and the fraction decide the rounding of the rest.
        digits = whole / 10;
        const std::uint64_t last = whole % 10;
        const bool up = last > 5 || (last == 5 && (fraction != 0 || (digits & 1) != 0));
        digits += up ? 1 : 0;
        exponent = lowExponent + 1;
    } else {
        const Fraction twiceFraction = fraction << 1;
        const Fraction one = Fraction{1} << shift;
        const bool up = twiceFraction > one || (twiceFraction == one && (whole & 1) != 0);
        digits = whole + (up ? 1 : 0);
        exponent = lowExponent;
    }
    if (digits >= 10 * kFifteenDigits) {
        digits /= 10;  // 999...9 rounded up to 10^15: all zeros, one place higher
        ++exponent;
    }
    // Seven digits and eight digits; the high word's first byte is a zero digit.
    const std::uint64_t high = EightDigits(static_cast<std::uint32_t>(digits / 100000000u));
    const std::uint64_t low = EightDigits(static_cast<std::uint32_t>(digits % 100000000u));
    // Trailing zero digits are high zero bytes.
    const int trailingZeros = low != 0 ? std::countl_zero(low) / 8 : 8 + std::countl_zero(high) / 8;
    const int count = 15 - trailingZeros;  // significant digits kept, 1 to 15
    char text[32];
    StoreEight(high + kZeroCharacters, text);
    StoreEight(low + kZeroCharacters, text + 8);
    const char* first = text + 1;
    if (exponent >= 0) {
        // Fixed notation with exponent + 1 digits before the point (1 to 15).
        const int before = exponent + 1;
        std::memcpy(pOut, first, 16);
        if (count <= before) {
            return pOut + before;
        }
        pOut[before] = '.';
        std::memcpy(pOut + before + 1, first + before, 16);
        return pOut + count + 1;
    }
    // "0." and -exponent - 1 zeros (0 to 3) before the digits.
    std::memcpy(pOut, "0.000000", 8);
    std::memcpy(pOut + 1 - exponent, first, 16);
    return pOut + 1 - exponent + count;
}

}  // namespace ascii_number_detail

// printf "%.15g": doubles. The doubles of meshes are mostly floats widened by the scene, which
// take the shortest way, inline; other doubles from 2^-13 to 2^49 take the same way with
// wider numbers, the rest a general one.
inline char* FbxWriteDouble(double pValue, char* pOut) {
    namespace detail = ascii_number_detail;
    const auto bits = std::bit_cast<std::uint64_t>(pValue);
    *pOut = '-';
    char* out = pOut + (bits >> 63);
    if ((bits << 1) == 0) {
        *out = '0';  // zeros are common in meshes (flat normals, axes): "0" and "-0"
        return out + 1;
    }
    constexpr std::uint64_t kBitsBeyondFloat = (std::uint64_t{1} << 29) - 1;
    const int binaryExponent = static_cast<int>((bits >> 52) & 0x7ffu) - 1023;
    if ((bits & kBitsBeyondFloat) != 0 || binaryExponent < detail::kFixedLowestExponent ||
        binaryExponent > 23) {
        return detail::WriteDoubleSlow(pValue, pOut);
    }
    const std::uint64_t mantissa = ((bits >> 29) & 0x7fffffu) | 0x800000u;
    return detail::WriteFifteenDigits<24>(mantissa, binaryExponent, out);
}

FbxNumberText FbxFormatDouble(double pValue);

// printf "%f" of the value widened to double: scalar floats.
FbxNumberText FbxFormatFloat(float pValue);

// The shortest text that reads back as the same float (at most 9 significant digits), laid
// out as "%g" lays out numbers: floats in arrays.
inline char* FbxWriteFloatShortest(float pValue, char* pOut) {
    return std::to_chars(pOut, pOut + kFbxNumberRoom, pValue, std::chars_format::general).ptr;
}

FbxNumberText FbxFormatFloatShortest(float pValue);

}  // namespace vkfbx
