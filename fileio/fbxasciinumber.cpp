#include "fileio/fbxasciinumber.h"

namespace vkfbx {

namespace {

template <typename... Arguments>
FbxNumberText Format(Arguments... pArguments) {
    FbxNumberText text;
    const auto result = std::to_chars(text.mText, text.mText + sizeof text.mText, pArguments...);
    text.mLength = static_cast<std::size_t>(result.ptr - text.mText);
    return text;
}

}  // namespace

FbxNumberText FbxFormatDouble(double pValue) {
    return Format(pValue, std::chars_format::general, 15);
}

FbxNumberText FbxFormatFloat(float pValue) {
    return Format(static_cast<double>(pValue), std::chars_format::fixed, 6);
}

FbxNumberText FbxFormatFloatShortest(float pValue) {
    return Format(pValue, std::chars_format::general);
}

}  // namespace vkfbx
