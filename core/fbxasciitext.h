// Small pieces of text handling that never consult the process locale: the classification,
// comparison and number formatting that names and value texts need, for ASCII only.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace vkfbx {

// The white space of isspace in the "C" locale.
constexpr bool FbxIsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr char FbxAsciiToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equality with the letters A to Z matching their lower-case forms; other bytes as they are.
constexpr bool FbxEqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FbxAsciiToLower(a[i]) != FbxAsciiToLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Appends the decimal digits of `value` (not negative), with leading zeros up to
// `minDigits`.
inline void FbxAppendZeroPadded(std::string& text, long long value, int minDigits) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(result.ptr - digits);
    if (minDigits > length) {
        text.append(static_cast<std::size_t>(minDigits - length), '0');
    }
    text.append(digits, result.ptr);
}

}  // namespace vkfbx
