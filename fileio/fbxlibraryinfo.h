// The library's name, version and build identifier as files record them.
#pragma once

#include <string>

namespace vkfbx {

// The version text, e.g. "1.0.0".
const char* FbxLibraryVersionText();

// The build identifier: a short text without blanks, e.g. "0".
const char* FbxLibraryBuildId();

// "Velkor FBX Native version <version>", as the header extension's "Creator" holds it.
std::string FbxCreatorText();

// FbxCreatorText() + " build=" + the build identifier, as the binary "Creator" record holds it.
std::string FbxCreatorTextWithBuild();

}  // namespace vkfbx
