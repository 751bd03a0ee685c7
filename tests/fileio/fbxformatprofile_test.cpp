/*
 * Checks the tables that tie a writable version name to its release number, file version and
 * record layout. The first two tests work on the profile rows of the FBX 7 and FBX 6 writers:
 * first the rows against the list of version names, then the row a version string leads to. The
 * last test goes one step down, from a file version number to its record layout. The tests write
 * no files and share no state.
 */
#include "fileio/fbxformatprofile.h"

#include <gtest/gtest.h>

#include <string>

#include "fileio/fbxfileversion.h"

namespace vkfbx {
namespace {

TEST(FbxFormatProfile, EveryWritableVersionHasItsOwnRowWithAKnownLayout) {
    const std::pair<std::span<const FbxFormatProfile>, std::span<const FbxWritableVersion>>
        writers[] = {{FbxFbx7Profiles(), FbxFbx7WritableVersions()},
                     {FbxFbx6Profiles(), FbxFbx6WritableVersions()}};
    for (const auto& [rows, names] : writers) {
        // Stops the test on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(rows.size(), names.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const FbxFormatProfile& row = rows[i];
            EXPECT_STREQ(row.mName.mVersion, names[i].mVersion);
            EXPECT_EQ(row.mReleaseNumber, FbxFileVersionStrToInt(row.mName.mVersion));
            // The stream writes the row's file version as it is, not a neighbour's.
            EXPECT_EQ(row.Layout().mFileVersion, row.mFileVersion) << row.mName.mVersion;
        }
    }
}

TEST(FbxFormatProfile, VersionStringsFindTheirWritersRows) {
    const std::pair<const char*, const char*> fbx7[] = {
        {"FBX201100", "FBX201100"}, {"FBX201800", "FBX201800"}, {"", "FBX202000"},
        {"FBX201000", "FBX201900"}, {"FBX209900", "FBX201900"},
    };
    // The two fallbacks differ: "" leads to FBX202000, but a name without a row, such as
    // FBX209900, leads to FBX201900. For FBX 6 below, both end at FBX201000.
    for (const auto& [version, row] : fbx7) {
        EXPECT_STREQ(FbxFbx7ProfileOf(version).mName.mVersion, row) << '"' << version << '"';
    }
    const std::pair<const char*, const char*> fbx6[] = {
        {"FBX200611", "FBX200611"},
        {"FBX200900", "FBX200900"},
        {"", "FBX201000"},
        {"FBX201400", "FBX201000"},
    };
    for (const auto& [version, row] : fbx6) {
        EXPECT_STREQ(FbxFbx6ProfileOf(version).mName.mVersion, row) << '"' << version << '"';
    }
}

TEST(FbxFormatProfile, RecordLayoutsFollowTheFileVersion) {
    struct LayoutCase {
        int mGiven;
        int mWritten;
        bool m64Bit;
        int mHeaderVersion;
        unsigned mBinaryVersion;
    };
    // A given version can differ from the written one: 7000 becomes 7100, and 6000 falls through
    // to 7700.
    const LayoutCase cases[] = {
        {5800, 5800, false, 1003, 3000}, {6100, 6100, false, 1003, 6100},
        {7000, 7100, false, 1003, 7100}, {7400, 7400, false, 1003, 7400},
        {7500, 7500, true, 1003, 7500},  {7600, 7600, true, 1003, 7600},
        {7700, 7700, true, 1004, 7700},  {6000, 7700, true, 1004, 7700},
    };
    for (const LayoutCase& c : cases) {
        const FbxRecordLayout& layout = FbxRecordLayoutOf(c.mGiven);
        EXPECT_EQ(layout.mFileVersion, c.mWritten) << c.mGiven;
        EXPECT_EQ(layout.m64BitRecords, c.m64Bit) << c.mGiven;
        EXPECT_EQ(layout.mHeaderExtensionVersion, c.mHeaderVersion) << c.mGiven;
        EXPECT_EQ(layout.mBinaryHeaderVersion, c.mBinaryVersion) << c.mGiven;
        const std::string title = layout.mAsciiTitle;
        // Character 5 of the title is the major version digit, so 7400 / 1000 = 7 must stand
        // there.
        EXPECT_EQ(title.substr(5, 1), std::to_string(c.mWritten / 1000)) << c.mGiven;
    }
    EXPECT_TRUE(FbxRecordLayoutOf(7600).mTimesAsStored);
    EXPECT_FALSE(FbxRecordLayoutOf(7500).mTimesAsStored);
    EXPECT_TRUE(FbxRecordLayoutOf(7700).mTimeDefinition);
    EXPECT_FALSE(FbxRecordLayoutOf(7500).mTimeDefinition);
}

}  // namespace
}  // namespace vkfbx
