/*
 * Turns the version and build macros into the texts that identify the library; the build must
 * define both, and the longer creator text extends the shorter one.
 */
#include "fileio/fbxlibraryinfo.h"

#ifndef VKFBX_VERSION_TEXT
#error "VKFBX_VERSION_TEXT must be defined by the build"
#endif
#ifndef VKFBX_BUILD_ID
#error "VKFBX_BUILD_ID must be defined by the build"
#endif

namespace vkfbx {

const char* FbxLibraryVersionText() {
    return VKFBX_VERSION_TEXT;
}

const char* FbxLibraryBuildId() {
    return VKFBX_BUILD_ID;
}

std::string FbxCreatorText() {
    return std::string("Velkor FBX Native version ") + FbxLibraryVersionText();
}

std::string FbxCreatorTextWithBuild() {
    return FbxCreatorText() + " build=" + FbxLibraryBuildId();
}

}  // namespace vkfbx
