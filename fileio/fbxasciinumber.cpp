#include "fileio/fbxasciinumber.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace vkfbx {

namespace {

template <typename... Arguments>
FbxNumberText Format(Arguments... pArguments) {
    FbxNumberText text;
    const auto result = std::to_chars(text.mText, text.mText + sizeof text.mText, pArguments...);
    text.mLength = static_cast<std::size_t>(result.ptr - text.mText);
    return text;
}

constexpr int kSignificantDigits = 15;
constexpr std::uint64_t kSmallestFifteenDigits = 100000000000000ull;  // 10^14

// Lays out a positive 15-digit significand pDigits (10^14 to 10^15 - 1) with the decimal
// exponent pExponent of its first digit as printf's "%.15g" does: trailing zeros dropped,
// the exponent form for exponents below -4 or from 15 on.
void LayOutFifteenDigits(bool pNegative, std::uint64_t pDigits, int pExponent,
                         FbxNumberText& pText) {
    char digits[24];
    std::to_chars(digits, digits + sizeof digits, pDigits);
    int count = kSignificantDigits;
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }
    char* out = pText.mText;
    if (pNegative) {
        *out++ = '-';
    }
    if (pExponent < -4 || pExponent >= kSignificantDigits) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
            out += count - 1;
        }
        *out++ = 'e';
        *out++ = pExponent < 0 ? '-' : '+';
        const int magnitude = pExponent < 0 ? -pExponent : pExponent;
        if (magnitude < 10) {
            *out++ = '0';
        }
        out = std::to_chars(out, pText.mText + sizeof pText.mText, magnitude).ptr;
    } else if (pExponent >= 0) {
        const int whole = pExponent + 1;
        for (int i = 0; i < whole; ++i) {
            *out++ = i < count ? digits[i] : '0';
        }
        if (count > whole) {
            *out++ = '.';
            std::memcpy(out, digits + whole, static_cast<std::size_t>(count - whole));
            out += count - whole;
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -pExponent - 1; ++i) {
            *out++ = '0';
        }
        std::memcpy(out, digits, static_cast<std::size_t>(count));
        out += count;
    }
    pText.mLength = static_cast<std::size_t>(out - pText.mText);
}

// "%.15g" of a double that holds a float exactly and lies in [1e-5, 2^24), by integer
// arithmetic: the value is m / 2^s with m below 2^24, so its 15 significant digits are
// m * 10^p / 2^s rounded half to even (as printf rounds), computed exactly in 128 bits.
// FbxWriteDouble handles such values from 2^-13 on itself; the smaller ones, some in exponent
// notation, come here. False for every other value.
bool FormatWidenedFloat(double pValue, FbxNumberText& pText) {
    // Read from the bits: a float round trip in the source may be folded away by compilers.
    const auto bits = std::bit_cast<std::uint64_t>(pValue);
    constexpr std::uint64_t kBitsBeyondFloat = (std::uint64_t{1} << 29) - 1;
    if ((bits & kBitsBeyondFloat) != 0) {
        return false;  // more significant bits than a float holds
    }
    const double magnitude = std::fabs(pValue);
    if (!(magnitude >= 1e-5 && magnitude < 16777216.0)) {
        return false;
    }
    const std::uint64_t mantissa = ((bits >> 29) & 0x7fffffu) | 0x800000u;
    // value = mantissa / 2^shift
    const int shift = 1046 - static_cast<int>((bits >> 52) & 0x7ffu);
    if (shift < 0 || shift > 64) {
        return false;
    }
    static constexpr double kPowers[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1,
                                         1e2,  1e3,  1e4,  1e5,  1e6,  1e7};
    int exponent = 7;
    while (exponent > -5 && magnitude < kPowers[exponent + 5]) {
        --exponent;
    }
    // The estimate may be one too high where a power of ten is not exact; the significand's
    // range decides.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int power = kSignificantDigits - 1 - exponent;  // 7 to 19
        if (power < 0 || power > 19) {
            return false;
        }
        const unsigned __int128 scaled =
            static_cast<unsigned __int128>(mantissa) * ascii_number_detail::kPowersOfTen[power];
        std::uint64_t digits = static_cast<std::uint64_t>(scaled >> shift);
        if (digits < kSmallestFifteenDigits) {
            --exponent;
            continue;
        }
        if (shift > 0) {
            const unsigned __int128 remainder =
                scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            if (remainder > half || (remainder == half && (digits & 1u) != 0)) {
                ++digits;
            }
        }
        if (digits >= 10 * kSmallestFifteenDigits) {
            digits /= 10;  // 999...9 rounded up to 10^15: one digit more, all zeros
            ++exponent;
        }
        LayOutFifteenDigits(std::signbit(pValue), digits, exponent, pText);
        return true;
    }
    return false;
}

FbxNumberText FormatDoubleSlow(double pValue) {
    FbxNumberText text;
    if (FormatWidenedFloat(pValue, text)) {
        return text;
    }
    // Fifteen digits round the doubles nearest the largest one up past it
    // (1.79769313486232e+308), which readers cannot take back; those get the shortest text
    // that reads back exactly.
    if (std::fabs(pValue) > 1.79769313486231e+308 && std::isfinite(pValue)) {
        return Format(pValue, std::chars_format::general);
    }
    return Format(pValue, std::chars_format::general, kSignificantDigits);
}

}  // namespace

namespace ascii_number_detail {

char* WriteDoubleSlow(double pValue, char* pOut) {
    const auto bits = std::bit_cast<std::uint64_t>(pValue);
    const int binaryExponent = static_cast<int>((bits >> 52) & 0x7ffu) - 1023;
    if (binaryExponent >= kFixedLowestExponent && binaryExponent <= kFixedHighestExponent) {
        *pOut = '-';
        const std::uint64_t mantissa =
            (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        return WriteFifteenDigits<53>(mantissa, binaryExponent, pOut + (bits >> 63));
    }
    const FbxNumberText text = FormatDoubleSlow(pValue);
    std::memcpy(pOut, text.mText, text.mLength);
    return pOut + text.mLength;
}

}  // namespace ascii_number_detail

FbxNumberText FbxFormatDouble(double pValue) {
    FbxNumberText text;
    text.mLength = static_cast<std::size_t>(FbxWriteDouble(pValue, text.mText) - text.mText);
    return text;
}

FbxNumberText FbxFormatFloat(float pValue) {
    return Format(static_cast<double>(pValue), std::chars_format::fixed, 6);
}

FbxNumberText FbxFormatFloatShortest(float pValue) {
    FbxNumberText text;
    text.mLength = static_cast<std::size_t>(FbxWriteFloatShortest(pValue, text.mText) - text.mText);
    return text;
}

}  // namespace vkfbx
