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

constexpr std::array<FbxWritableVersion, 8> kFbx7Versions{{
    {"FBX202000", "FBX 2020",
     "FBX 2020 (file version 7.7): for readers released in 2020 or later."},
    {"FBX201900", "FBX 2019",
     "FBX 2019 (file version 7.7): for readers released in 2019 or later."},
    {"FBX201800", "FBX 2018",
     "FBX 2018 (file version 7.5): for readers released in 2018 or later."},
    {"FBX201600", "FBX 2016/2017",
     "FBX 2016/2017 (file version 7.5): for readers released in 2016 or later."},
    {"FBX201400", "FBX 2014/2015",
     "FBX 2014/2015 (file version 7.4): for readers released in 2014 or later."},
    {"FBX201300", "FBX 2013",
     "FBX 2013 (file version 7.3): for readers released in 2013 or later."},
    {"FBX201200", "FBX 2012",
     "FBX 2012 (file version 7.2): for readers released in 2012 or later."},
    {"FBX201100", "FBX 2011",
     "FBX 2011 (file version 7.1): for readers released in 2011 or later."},
}};

constexpr std::array<FbxWritableVersion, 3> kFbx6Versions{{
    {"FBX201000", "FBX 2010",
     "FBX 2010 (file version 6.1): for readers released in 2010 or later."},
    {"FBX200900", "FBX 2009",
     "FBX 2009 (file version 6.1): for readers released in 2009 or later."},
    {"FBX200611", "FBX 2006",
     "FBX 2006 (file version 6.1): for readers released in 2006 or later."},
}};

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

std::span<const FbxWritableVersion> FbxFbx7WritableVersions() {
    return kFbx7Versions;
}

std::span<const FbxWritableVersion> FbxFbx6WritableVersions() {
    return kFbx6Versions;
}

}  // namespace vkfbx
