/*
 * Keeps the constant tables behind the writers' version choices and answers lookups in them. A
 * version string leads to a profile row, the row's file version number leads to a record layout
 * row, and both come back as references into constants that live as long as the program, so
 * callers may keep them. The public lookups do not fail: what a table does not list falls back to
 * a fixed row. The lists of writable versions are derived from the profile rows at compile time,
 * so a row added to a profile table appears there too.
 */
#include "fileio/fbxformatprofile.h"

#include <array>

#include "fileio/fbxanimcurvestore.h"

namespace vkfbx {
namespace {

// 7.7 alone carries the second number; the other rows of kLayouts share the first.
constexpr int kHeaderVersion = 1003;
constexpr int kHeaderVersion77 = 1004;

// Binary files before 6.0 carry 3000 after the magic, later ones their file version.
constexpr std::array<FbxRecordLayout, 9> kLayouts{{
    {5800, false, 3000, kHeaderVersion, false, false, " FBX 5.8.0 project file"},
    {6100, false, 6100, kHeaderVersion, false, false, " FBX 6.1.0 project file"},
    {7100, false, 7100, kHeaderVersion, false, false, " FBX 7.1.0 project file"},
    {7200, false, 7200, kHeaderVersion, false, false, " FBX 7.2.0 project file"},
    {7300, false, 7300, kHeaderVersion, false, false, " FBX 7.3.0 project file"},
    {7400, false, 7400, kHeaderVersion, false, false, " FBX 7.4.0 project file"},
    {7500, true, 7500, kHeaderVersion, false, false, " FBX 7.5.0 project file"},
    // 7.6 files hold their times as stored.
    {7600, true, 7600, kHeaderVersion, false, true, " FBX 7.6.0 project file"},
    {7700, true, 7700, kHeaderVersion77, true, false, " FBX 7.7.0 project file"},
}};
// Positions, counted from 0, of the two rows FbxRecordLayoutOf falls back to. Nothing ties them to
// the rows themselves, so a row inserted or moved before 7100 or 7700 has to move these numbers
// along.
constexpr std::size_t kLayout71 = 2;
constexpr std::size_t kLayout77 = 8;

constexpr int kKeys71 = FbxAnimCurveStore::kKeyVersion7100;
constexpr int kKeyList = FbxAnimCurveStore::kKeyVersionList;
// The header gives the newest key version as a plain 4009; the build stops here when that number
// and the curve store's own constant drift apart.
static_assert(FbxFormatProfile{}.mAnimationKeyVersion == FbxAnimCurveStore::kKeyVersionLatest);

// Newest first, which is the order callers get. Members a row does not name keep the defaults of
// FbxFormatProfile, so a new member whose default is wrong for older versions needs an entry in
// each older row. 2020 and 2019 differ in name and release number but write the same 7700 file.
constexpr std::array<FbxFormatProfile, 8> kFbx7Profiles{{
    {.mName = {"FBX202000", "FBX 2020",
               "FBX 2020 (file version 7.7): for readers released in 2020 or later."},
     .mReleaseNumber = 202000,
     .mFileVersion = 7700},
    {.mName = {"FBX201900", "FBX 2019",
               "FBX 2019 (file version 7.7): for readers released in 2019 or later."},
     .mReleaseNumber = 201900,
     .mFileVersion = 7700},
    {.mName = {"FBX201800", "FBX 2018",
               "FBX 2018 (file version 7.5): for readers released in 2018 or later."},
     .mReleaseNumber = 201800,
     .mFileVersion = 7500,
     .mShapeStyles = false},
    {.mName = {"FBX201600", "FBX 2016/2017",
               "FBX 2016/2017 (file version 7.5): for readers released in 2016 or later."},
     .mReleaseNumber = 201600,
     .mFileVersion = 7500,
     .mShapeStyles = false},
    {.mName = {"FBX201400", "FBX 2014/2015",
               "FBX 2014/2015 (file version 7.4): for readers released in 2014 or later."},
     .mReleaseNumber = 201400,
     .mFileVersion = 7400,
     .mShapeStyles = false},
    {.mName = {"FBX201300", "FBX 2013",
               "FBX 2013 (file version 7.3): for readers released in 2013 or later."},
     .mReleaseNumber = 201300,
     .mFileVersion = 7300,
     .mVectorElementVersion = 101,
     .mVectorWArrays = false,
     .mShapeStyles = false},
    {.mName = {"FBX201200", "FBX 2012",
               "FBX 2012 (file version 7.2): for readers released in 2012 or later."},
     .mReleaseNumber = 201200,
     .mFileVersion = 7200,
     .mVectorElementVersion = 101,
     .mVectorWArrays = false,
     .mShapeStyles = false},
    // 7.1 keeps blend shape targets inside their mesh and knows no progressive clamp.
    {.mName = {"FBX201100", "FBX 2011",
               "FBX 2011 (file version 7.1): for readers released in 2011 or later."},
     .mReleaseNumber = 201100,
     .mFileVersion = 7100,
     .mAnimationKeyVersion = kKeys71,
     .mProgressiveClampKeys = false,
     .mVectorElementVersion = 101,
     .mVectorWArrays = false,
     .mTargetsInsideMeshes = true,
     .mVisibilityInheritance = false,
     .mShapeStyles = false,
     .mSkinningType = false},
}};
constexpr std::size_t kFbx7Newest = 0;
// The "FBX201900" row, in step with the 201900 that FbxFileVersionStrToInt gives for unknown
// strings; the two have to change together.
constexpr std::size_t kFbx7ForUnknown = 1;

// 6.1 files hold animation as key lists; the other FBX 7 columns say what 7.1 would do.
constexpr std::array<FbxFormatProfile, 3> kFbx6Profiles{{
    {.mName = {"FBX201000", "FBX 2010",
               "FBX 2010 (file version 6.1): for readers released in 2010 or later."},
     .mReleaseNumber = 201000,
     .mFileVersion = 6100,
     .mAnimationKeyVersion = kKeyList,
     .mProgressiveClampKeys = false,
     .mVectorElementVersion = 101,
     .mVectorWArrays = false,
     .mTargetsInsideMeshes = true,
     .mVisibilityInheritance = false,
     .mShapeStyles = false,
     .mSkinningType = false},
    {.mName = {"FBX200900", "FBX 2009",
               "FBX 2009 (file version 6.1): for readers released in 2009 or later."},
     .mReleaseNumber = 200900,
     .mFileVersion = 6100,
     .mAnimationKeyVersion = kKeyList,
     .mProgressiveClampKeys = false,
     .mVectorElementVersion = 101,
     .mVectorWArrays = false,
     .mTargetsInsideMeshes = true,
     .mVisibilityInheritance = false,
     .mShapeStyles = false,
     .mSkinningType = false,
     .mSmallIntegerProperties = false},
    {.mName = {"FBX200611", "FBX 2006",
               "FBX 2006 (file version 6.1): for readers released in 2006 or later."},
     .mReleaseNumber = 200611,
     .mFileVersion = 6100,
     .mAnimationKeyVersion = kKeyList,
     .mProgressiveClampKeys = false,
     .mVectorElementVersion = 101,
     .mVectorWArrays = false,
     .mTargetsInsideMeshes = true,
     .mVisibilityInheritance = false,
     .mShapeStyles = false,
     .mSkinningType = false,
     .mCompoundProperties = false,
     .mSmallIntegerProperties = false},
}};
constexpr std::size_t kFbx6Default = 0;

// Takes the name part of each row in row order, so the list shown to callers cannot differ from
// the table the lookups use.
template <std::size_t N>
constexpr std::array<FbxWritableVersion, N> NamesOf(const std::array<FbxFormatProfile, N>& pRows) {
    std::array<FbxWritableVersion, N> names{};
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = pRows[i].mName;
    }
    return names;
}

// Kept as named constants because the functions below hand out spans, which point at this storage
// and own nothing.
constexpr std::array<FbxWritableVersion, kFbx7Profiles.size()> kFbx7Names = NamesOf(kFbx7Profiles);
constexpr std::array<FbxWritableVersion, kFbx6Profiles.size()> kFbx6Names = NamesOf(kFbx6Profiles);

template <std::size_t N>
const FbxFormatProfile* Find(const std::array<FbxFormatProfile, N>& pRows,
                             std::string_view pVersion) {
    // Compares whole strings, case included: "FBX2014" or "fbx201400" finds nothing and leaves the
    // caller to its fallback row.
    for (const FbxFormatProfile& row : pRows) {
        if (pVersion == row.mName.mVersion) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

const FbxRecordLayout& FbxRecordLayoutOf(int pFileVersion) {
    for (const FbxRecordLayout& layout : kLayouts) {
        if (layout.mFileVersion == pFileVersion) {
            return layout;
        }
    }
    // Files of major version 7 alone are 7.1 files.
    return pFileVersion == 7000 || pFileVersion == 7099 ? kLayouts[kLayout71] : kLayouts[kLayout77];
}

std::span<const FbxFormatProfile> FbxFbx7Profiles() {
    return kFbx7Profiles;
}

std::span<const FbxFormatProfile> FbxFbx6Profiles() {
    return kFbx6Profiles;
}

const FbxFormatProfile& FbxFbx7ProfileOf(std::string_view pVersion) {
    if (pVersion.empty()) {
        return kFbx7Profiles[kFbx7Newest];
    }
    // The empty string was answered above, so what is not found here is an unknown name:
    // "FBX200611", which belongs to the other writer, ends at the 2019 row, not the 2020 one.
    const FbxFormatProfile* row = Find(kFbx7Profiles, pVersion);
    return row != nullptr ? *row : kFbx7Profiles[kFbx7ForUnknown];
}

const FbxFormatProfile& FbxFbx6ProfileOf(std::string_view pVersion) {
    // No row has an empty name, so the empty string takes the same way as an unknown one.
    const FbxFormatProfile* row = Find(kFbx6Profiles, pVersion);
    return row != nullptr ? *row : kFbx6Profiles[kFbx6Default];
}

std::span<const FbxWritableVersion> FbxFbx7WritableVersions() {
    return kFbx7Names;
}

std::span<const FbxWritableVersion> FbxFbx6WritableVersions() {
    return kFbx6Names;
}

}  // namespace vkfbx
