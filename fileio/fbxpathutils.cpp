/*
 * Splits, joins, cleans and compares paths as plain text; the file system is asked only for the
 * current working folder. Clean is the centre: Bind, BindToCurrentWorkPath and GetRelativeFilePath
 * pass their results through it, so these come out with "/" separators and resolved "..".
 * GetRelativeFilePath makes its target absolute, splits both folders into names and joins what
 * remains after their common start. The functions keep no state between calls.
 */
#include "fileio/fbxpathutils.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace vkfbx {

namespace {

bool IsSeparator(char pChar) {
    return pChar == '/' || pChar == '\\';
}

std::string_view::size_type LastSeparator(std::string_view pPath) {
    return pPath.find_last_of("/\\");
}

}  // namespace

std::string FbxGetCurrentWorkPath() {
    // glibc sizes the buffer itself, so deep working folders are read in full.
    std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
    // getcwd allocates with malloc, hence the free deleter. It returns null on failure, and a
    // string must not be built from null.
    return path ? std::string(path.get()) : std::string();
}

// Only a leading "/" makes a path absolute here, so an empty path counts as relative, and so does
// one that begins with "\".
bool FbxPathUtils::IsRelative(const char* pPath) {
    return pPath != nullptr && pPath[0] != '/';
}

// Binding "../b" to "/a/" gives "/a/../b", or "/b" with pClean.
std::string FbxPathUtils::Bind(std::string_view pRoot, std::string_view pName, bool pClean) {
    std::string result;
    if (!pName.empty() && pName.front() == '/') {
        result = pName;
    } else {
        result = pRoot;
        if (result.empty() || !IsSeparator(result.back())) {
            result += '/';
        }
        result += pName;
    }
    return pClean ? Clean(result) : result;
}

bool FbxPathUtils::BindToCurrentWorkPath(std::string_view pName, std::string& pPath) {
    if (!pName.empty() && pName.front() == '/') {
        pPath = Clean(pName);
        return true;
    }
    const std::string workPath = FbxGetCurrentWorkPath();
    if (workPath.empty()) {
        return false;
    }
    pPath = Bind(workPath, pName, true);
    return true;
}

// Components go on a stack and ".." takes the last one off. With "a/b/../../../c" the first two
// ".." remove b and a, the third finds the stack empty and is counted in unresolved, and c is
// pushed, so the result is "../c".
std::string FbxPathUtils::Clean(std::string_view pPath) {
    const bool absolute = !pPath.empty() && pPath.front() == '/';
    std::vector<std::string_view> stack;
    std::size_t unresolved = 0;
    std::size_t start = 0;
    // "<=" lets a path that ends in a separator have one last, empty component, which is skipped.
    // The start is then the path's size, which substr still accepts; the next step moves it past
    // the size and ends the loop.
    while (start <= pPath.size()) {
        std::size_t end = start;
        while (end < pPath.size() && !IsSeparator(pPath[end])) {
            ++end;
        }
        const std::string_view component = pPath.substr(start, end - start);
        if (component.empty() || component == ".") {
            // Doubled, leading and trailing separators and "." say nothing.
        } else if (component == "..") {
            if (!stack.empty()) {
                stack.pop_back();
            } else {
                ++unresolved;
            }
        } else {
            stack.push_back(component);
        }
        start = end + 1;
    }

    std::string result;
    // An absolute path has nothing above its root, so a leftover ".." makes it invalid, while
    // "/a/.." has an empty stack and no leftover and gives "/".
    if (absolute) {
        if (unresolved != 0) {
            return std::string();
        }
        if (stack.empty()) {
            return "/";
        }
        for (std::string_view component : stack) {
            result += '/';
            result += component;
        }
        return result;
    }
    // Leftover ".." can only stand in front: one that follows a name removes that name instead.
    for (std::size_t i = 0; i < unresolved; ++i) {
        result += "../";
    }
    for (std::string_view component : stack) {
        result += component;
        result += '/';
    }
    // Both loops end each piece with "/", so one is too many. A relative path that cancels out,
    // such as "a/..", has no pieces and stays empty.
    if (!result.empty()) {
        result.pop_back();
    }
    return result;
}

namespace {

// The folder names of an absolute folder, "." and ".." resolved.
std::vector<std::string> FolderNames(std::string_view pFolder) {
    std::vector<std::string> names;
    const std::string clean = FbxPathUtils::Clean(pFolder);
    std::size_t start = 0;
    while (start < clean.size()) {
        std::size_t end = clean.find('/', start);
        if (end == std::string::npos) {
            end = clean.size();
        }
        // The leading "/" of a clean absolute path gives an empty piece, which is no folder name.
        if (end > start) {
            names.emplace_back(clean.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

// pFolder below "/". Appended piece by piece: GCC 12 at -O3 takes "/" + std::string for an
// overlapping copy (-Wrestrict).
std::string Rooted(std::string_view pFolder) {
    std::string rooted;
    rooted.reserve(pFolder.size() + 1);
    rooted += '/';
    rooted += pFolder;
    return rooted;
}

}  // namespace

std::string FbxPathUtils::GetRelativeFilePath(std::string_view pBaseFolder,
                                              std::string_view pPath) {
    // Both sides must be absolute for their folders to be compared; a relative image path
    // names a file below the working folder, as it does when the host opens it.
    std::string target = Clean(pPath);
    if (IsRelative(target.c_str())) {
        const std::string workPath = FbxGetCurrentWorkPath();
        // Without a working folder nothing better than the path as given is known.
        if (workPath.empty()) {
            return target;
        }
        // The target was cleaned before binding, but any ".." left in front can be resolved only
        // now, against the working folder.
        target = Bind(workPath, target, true);
    }
    // The added "/" turns an empty folder into the root, which has no names. In front of a folder
    // that is already absolute it is a doubled separator, which Clean drops.
    const std::vector<std::string> base = FolderNames(Rooted(pBaseFolder));
    const std::vector<std::string> folder = FolderNames(Rooted(GetFolderName(target)));
    std::size_t common = 0;
    // For base "/a/b/c" and path "/a/b/x/t.png" the names a and b are common. One base folder
    // remains, giving "../", then "x/" and the file name follow: "../x/t.png".
    while (common < base.size() && common < folder.size() && base[common] == folder[common]) {
        ++common;
    }
    std::string relative;
    for (std::size_t i = common; i < base.size(); ++i) {
        relative += "../";
    }
    for (std::size_t i = common; i < folder.size(); ++i) {
        relative += folder[i];
        relative += '/';
    }
    // The file name is kept out of the folder comparison, so base "/a/b" with path "/a/b" gives
    // "../b".
    relative += GetFileName(target, true);
    return Clean(relative);
}

std::string FbxPathUtils::GetFolderName(std::string_view pPath) {
    const auto separator = LastSeparator(pPath);
    return separator == std::string_view::npos ? std::string()
                                               : std::string(pPath.substr(0, separator));
}

std::string FbxPathUtils::GetFileName(std::string_view pPath, bool pWithExtension) {
    const auto separator = LastSeparator(pPath);
    std::string_view name =
        separator == std::string_view::npos ? pPath : pPath.substr(separator + 1);
    if (!pWithExtension) {
        const auto dot = name.find_last_of('.');
        // Only the last dot counts: "a.tar.gz" becomes "a.tar", and ".profile" becomes empty.
        if (dot != std::string_view::npos) {
            name = name.substr(0, dot);
        }
    }
    return std::string(name);
}

std::string FbxPathUtils::GetExtensionName(std::string_view pPath) {
    const auto dot = pPath.find_last_of('.');
    const auto separator = LastSeparator(pPath);
    // A dot in a folder name is no extension: in "/a.b/c" the dot stands before the last
    // separator, so the result is empty.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) {
        return std::string();
    }
    return std::string(pPath.substr(dot + 1));
}

}  // namespace vkfbx
