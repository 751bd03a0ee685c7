// The 16-byte "FileId" value and the footer code of binary files, both derived from the
// creation time so that files of this family can be recognised.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fileio/fbxcreationtime.h"

namespace vkfbx {

using FbxFileIdBytes = std::array<std::uint8_t, 16>;

// The 16 digits second, month, hour, day, millisecond / 10 (two digits each), year (four
// digits), minute (two digits) of the clamped creation time.
std::string FbxFileIdTimeDigits(const FbxCreationTime& pTime);

// The "FileId" value for a creation time.
FbxFileIdBytes FbxMakeFileId(const FbxCreationTime& pTime);

// The footer code for a creation time.
FbxFileIdBytes FbxMakeFooterCode(const FbxCreationTime& pTime);

}  // namespace vkfbx
