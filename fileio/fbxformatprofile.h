// What each file version writes differently, in one place: a constant row per version string
// the writers accept (FbxFormatProfile) and a row per record layout the field stream writes
// (FbxRecordLayout). A writer takes its row once, when the file is created, and hands it to
// the code that writes records; that code asks the row and never compares version numbers.
//
// A new file version is a new row here (and its version string in fbxfileversion.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "fileio/fbxfileversion.h"

namespace vkfbx {

// How the field stream lays out a file of one file version number.
struct FbxRecordLayout {
    int mFileVersion;                    // e.g. 7400.
    bool m64BitRecords;                  // Record offsets and counts of 8 bytes, not 4.
    std::uint32_t mBinaryHeaderVersion;  // The version number after the binary magic.
    int mHeaderExtensionVersion;         // "FBXHeaderVersion".
    bool mTimeDefinition;                // "OtherFlags" says the time definition ("TCDefinition").
    bool mTimesAsStored;                 // Times are written as they are, never made legacy.
    const char* mAsciiTitle;             // First comment line of an ASCII file.
};

// The layout of a file version: 5800, 6100 and 7100 to 7700 in steps of 100 have their own
// rows; 7000 and 7099 write as 7100 and any other number as 7700.
const FbxRecordLayout& FbxRecordLayoutOf(int pFileVersion);

// Everything the writers write differently for one version string. The defaults are the
// newest form; a row names what its version writes otherwise.
struct FbxFormatProfile {
    FbxWritableVersion mName;  // The version string, its label and its description.
    int mReleaseNumber = 0;    // The integer of the version string, e.g. 201400.
    int mFileVersion = 0;      // The file version number, e.g. 7400 (see FbxRecordLayoutOf).

    // FBX 7 forms.
    int mAnimationKeyVersion = 4009;     // "KeyVer" (FbxAnimCurveStore's key formats).
    bool mProgressiveClampKeys = true;   // Keys may keep the progressive clamp, or are converted.
    int mVectorElementVersion = 102;     // "Version" of normal, binormal and tangent elements.
    bool mVectorWArrays = true;          // Those elements carry "NormalsW" and the like.
    bool mTargetsInsideMeshes = false;   // Blend shape targets sit inside their mesh's body.
    bool mVisibilityInheritance = true;  // Node records have "Visibility Inheritance".
    bool mShapeStyles = true;            // Shapes have "AbsoluteMode" and "LegacyStyle".
    bool mSkinningType = true;           // Skins have "SkinningType", "Indexes", "BlendWeights".

    // FBX 6.1 forms.
    bool mCompoundProperties = true;      // Compound, Double2, Blob, Distance, DateTime.
    bool mSmallIntegerProperties = true;  // Short, unsigned and 8-bit integer properties.

    const FbxRecordLayout& Layout() const { return FbxRecordLayoutOf(mFileVersion); }
};

// The rows of the FBX 7 writer, newest first ("FBX202000" to "FBX201100").
std::span<const FbxFormatProfile> FbxFbx7Profiles();
// The rows of the FBX 6.1 writer, newest first ("FBX201000", "FBX200900", "FBX200611").
std::span<const FbxFormatProfile> FbxFbx6Profiles();

// The FBX 7 row of a version string; the empty string gives the newest row ("FBX202000"),
// and a string the FBX 7 writer does not write gives the "FBX201900" row.
const FbxFormatProfile& FbxFbx7ProfileOf(std::string_view pVersion);
// The FBX 6.1 row of a version string; the empty string and any string the FBX 6.1 writer
// does not write give the "FBX201000" row.
const FbxFormatProfile& FbxFbx6ProfileOf(std::string_view pVersion);

}  // namespace vkfbx
