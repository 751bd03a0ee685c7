#include "fileio/fbxfileversion.h"

#include <array>

namespace vkfbx {
namespace {

struct VersionNumber {
    std::string_view mVersion;
    int mNumber;
};

// Strings of older releases keep the numbers they always had, even where the number does not
// follow from the text ("FBX60_MB60" is 6000, "FBX200508_MB70" 2005).
constexpr std::array<VersionNumber, 15> kVersionNumbers{{
    {"FBX202000", 202000},
    {"FBX201900", 201900},
    {"FBX201800", 201800},
    {"FBX201600", 201600},
    {"FBX201400", 201400},
    {"FBX201300", 201300},
    {"FBX201200", 201200},
    {"FBX201100", 201100},
    {"FBX201000", 201000},
    {"FBX200900", 200900},
    {"FBX200611", 200611},
    {"FBX200608", 200608},
    {"FBX200602_MB75", 200602},
    {"FBX60_MB60", 6000},
    {"FBX200508_MB70", 2005},
}};

// An unknown string means "the newest format this table knows of but one": callers that pass
// a string from a newer release still get a file every current reader opens.
constexpr int kUnknownVersionNumber = 201900;

}  // namespace

int FbxFileVersionStrToInt(std::string_view pVersion) {
    if (pVersion.empty()) {
        return -1;
    }
    for (const VersionNumber& entry : kVersionNumbers) {
        if (entry.mVersion == pVersion) {
            return entry.mNumber;
        }
    }
    return kUnknownVersionNumber;
}

}  // namespace vkfbx
