/*
 * Turns a creation time into 16 digits and mixes them into a fixed identifier with a chained xor.
 * The file id takes one pass with the digits, the footer code three: digits, fixed key, digits
 * again. Equal clamped times therefore give equal bytes.
 */
#include "fileio/fbxfileid.h"

#include "core/fbxasciitext.h"

namespace vkfbx {

namespace {

constexpr FbxFileIdBytes kIdentifier = {0x58, 0xAB, 0xA9, 0xF0, 0x6C, 0xA2, 0xD8, 0x3F,
                                        0x4D, 0x47, 0x49, 0xA3, 0xB4, 0xB2, 0xE7, 0x3D};
constexpr FbxFileIdBytes kFooterKey = {0xE2, 0x4F, 0x7B, 0x5F, 0xCD, 0xE4, 0xC8, 0x6D,
                                       0xDB, 0xD8, 0xFB, 0xD7, 0x40, 0x58, 0xC6, 0x78};

// Chained xor: every output byte feeds the next one, so each key byte changes all that follow.
template <typename Key>
void Scramble(FbxFileIdBytes& pData, const Key& pKey) {
    // The start value reaches every output byte through the chain, so changing it changes the
    // whole result.
    std::uint8_t chain = 64;
    for (std::size_t i = 0; i < pData.size(); ++i) {
        pData[i] =
            static_cast<std::uint8_t>(pData[i] ^ (chain ^ static_cast<std::uint8_t>(pKey[i])));
        chain = pData[i];
    }
}

}  // namespace

std::string FbxFileIdTimeDigits(const FbxCreationTime& pTime) {
    // Clamping keeps each field within its width, so the text has exactly the 16 characters that
    // Scramble indexes. For 2024-03-05 14:07:09:128 it is "0903140512202407".
    const FbxCreationTime time = pTime.Clamped();
    std::string digits;
    digits.reserve(16);
    FbxAppendZeroPadded(digits, time.mSecond, 2);
    FbxAppendZeroPadded(digits, time.mMonth, 2);
    FbxAppendZeroPadded(digits, time.mHour, 2);
    FbxAppendZeroPadded(digits, time.mDay, 2);
    FbxAppendZeroPadded(digits, time.mMillisecond / 10, 2);
    FbxAppendZeroPadded(digits, time.mYear, 4);
    FbxAppendZeroPadded(digits, time.mMinute, 2);
    return digits;
}

FbxFileIdBytes FbxMakeFileId(const FbxCreationTime& pTime) {
    const std::string digits = FbxFileIdTimeDigits(pTime);
    FbxFileIdBytes id = kIdentifier;
    Scramble(id, digits);
    return id;
}

FbxFileIdBytes FbxMakeFooterCode(const FbxCreationTime& pTime) {
    const std::string digits = FbxFileIdTimeDigits(pTime);
    FbxFileIdBytes code = kIdentifier;
    Scramble(code, digits);
    Scramble(code, kFooterKey);
    Scramble(code, digits);
    return code;
}

}  // namespace vkfbx
