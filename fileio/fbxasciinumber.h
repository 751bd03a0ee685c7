// Number texts of the ASCII encoding. They never depend on the process locale: a host that runs
// with a comma as decimal separator still gets files with decimal points.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vkfbx {

// A formatted number, held in place so that formatting allocates nothing.
struct FbxNumberText {
    char mText[64];           // The characters, not terminated.
    std::size_t mLength = 0;  // Number of characters in mText.

    std::string_view View() const { return std::string_view(mText, mLength); }
};

// Decimal integers, as printf's "%d", "%u", "%lld" and "%llu" write them.
template <typename Integer>
FbxNumberText FbxFormatInteger(Integer pValue) {
    FbxNumberText text;
    const auto result = std::to_chars(text.mText, text.mText + sizeof text.mText, pValue);
    text.mLength = static_cast<std::size_t>(result.ptr - text.mText);
    return text;
}

// printf "%.15g": scalar doubles.
FbxNumberText FbxFormatDouble(double pValue);

// printf "%f" of the value widened to double: scalar floats.
FbxNumberText FbxFormatFloat(float pValue);

// The shortest text that reads back as the same float (at most 9 significant digits), laid
// out as "%g" lays out numbers: floats in arrays.
FbxNumberText FbxFormatFloatShortest(float pValue);

}  // namespace vkfbx
