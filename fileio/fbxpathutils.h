// Path helpers on byte strings. Both "/" and "\" count as separators, so names that a host
// built on another platform still split into folder and file the way the host meant.
#pragma once

#include <string>
#include <string_view>

namespace vkfbx {

// The process's current working folder; the empty string when it cannot be read.
std::string FbxGetCurrentWorkPath();

class FbxPathUtils {
public:
    // True when pPath is not null and does not begin with "/".
    static bool IsRelative(const char* pPath);

    // pName when it is absolute, else pRoot + "/" (unless pRoot already ends in a separator)
    // + pName; an empty root puts "/" in front. pClean passes the result through Clean.
    static std::string Bind(std::string_view pRoot, std::string_view pName, bool pClean);

    // Binds a relative pName to the current working folder (cleaned). Fails, leaving pPath
    // untouched, when pName is relative and the working folder cannot be read: binding to an
    // empty root would silently move the file to the file system root.
    static bool BindToCurrentWorkPath(std::string_view pName, std::string& pPath);

    // Drops "." and empty components, resolves "..", and writes every separator as "/". An
    // absolute path that climbs above the root gives the empty string.
    static std::string Clean(std::string_view pPath);

    // pPath relative to the folder pBaseFolder (an absolute folder; "" is the file system
    // root): the common leading folders dropped, "../" for each remaining folder of the base,
    // then the rest of pPath, cleaned. A relative pPath is first taken from the current
    // working folder. Folder names are compared byte for byte: on this platform folders whose
    // names differ only in case are different folders.
    static std::string GetRelativeFilePath(std::string_view pBaseFolder, std::string_view pPath);

    // The text before the last separator; empty when there is none.
    static std::string GetFolderName(std::string_view pPath);

    // The text after the last separator, cut before its last "." unless pWithExtension.
    static std::string GetFileName(std::string_view pPath, bool pWithExtension = true);

    // The text after the last "." when that dot follows the last separator; else empty.
    static std::string GetExtensionName(std::string_view pPath);
};

}  // namespace vkfbx
