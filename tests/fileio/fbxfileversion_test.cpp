/*
 * Pins the table that turns version strings into numbers and the two lists of versions the writers
 * offer. The lists are run through the same conversion, so a change to the table can break the
 * checks on their order.
 */
#include "fileio/fbxfileversion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vkfbx {
namespace {

struct VersionCase {
    const char* mVersion;
    int mNumber;
};

// A string counts only as an exact match. Others give 201900, not the newest entry 202000, and the
// empty string alone gives -1.
TEST(FbxFileVersionStrToInt, MapsEveryKnownStringAndFallsBackForOthers) {
    const VersionCase cases[] = {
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
        // Not in the table: a newer release, a near miss, other case, a prefix.
        {"FBX202100", 201900},
        {"FBX20140", 201900},
        {"fbx201400", 201900},
        {"FBX201400 ", 201900},
        {"FBX", 201900},
        {"", -1},
    };
    for (const VersionCase& c : cases) {
        // The quotes in the message make a trailing blank visible, as in "FBX201400 ".
        EXPECT_EQ(FbxFileVersionStrToInt(c.mVersion), c.mNumber) << '"' << c.mVersion << '"';
    }
}

TEST(FbxWritableVersions, AreNewestFirstUniqueAndMapToThemselves) {
    for (auto versions : {FbxFbx7WritableVersions(), FbxFbx6WritableVersions()}) {
        ASSERT_FALSE(versions.empty());
        std::set<std::string> labels;
        // Larger than any version number, so the first entry passes. It starts anew for each list,
        // so the order is checked within a list, not across the two.
        int previous = 1 << 30;
        for (const FbxWritableVersion& version : versions) {
            const int number = FbxFileVersionStrToInt(version.mVersion);
            // Strictly smaller, so two entries with the same number fail as well.
            EXPECT_LT(number, previous) << version.mVersion;
            previous = number;
            // insert reports false in second when the label is already in the set.
            EXPECT_TRUE(labels.insert(version.mLabel).second) << version.mLabel;
            EXPECT_NE(std::string(version.mDescription).find(version.mLabel), std::string::npos);
        }
    }
    // The ends of both lists are pinned: FBX 7 stops at 201100 and FBX 6 goes on from 201000.
    EXPECT_STREQ(FbxFbx7WritableVersions().front().mVersion, "FBX202000");
    EXPECT_STREQ(FbxFbx7WritableVersions().back().mVersion, "FBX201100");
    EXPECT_STREQ(FbxFbx6WritableVersions().front().mVersion, "FBX201000");
    EXPECT_STREQ(FbxFbx6WritableVersions().back().mVersion, "FBX200611");
}

}  // namespace
}  // namespace vkfbx
