// File version strings: the names a caller picks a file version by, their integer form, and the
// versions each of the library's writers can write.
#pragma once

#include <span>
#include <string_view>

namespace vkfbx {

// One writable version of a writer: the string callers pass to SetFileExportVersion, the short
// label a user interface shows, and one sentence on which readers open such files.
struct FbxWritableVersion {
    const char* mVersion;      // e.g. "FBX201400".
    const char* mLabel;        // e.g. "FBX 2014/2015".
    const char* mDescription;  // Compatibility sentence.
};

// The integer of a version string: "FBX201400" gives 201400, "FBX200611" 200611,
// "FBX200602_MB75" 200602, "FBX60_MB60" 6000, "FBX200508_MB70" 2005; the empty string gives -1
// and any string not in the table 201900.
int FbxFileVersionStrToInt(std::string_view pVersion);

// The versions of the FBX 7 writer, newest first ("FBX202000" to "FBX201100").
std::span<const FbxWritableVersion> FbxFbx7WritableVersions();

// The versions of the FBX 6 writer, newest first ("FBX201000", "FBX200900", "FBX200611").
std::span<const FbxWritableVersion> FbxFbx6WritableVersions();

}  // namespace vkfbx
