/*
 * Keeps a table with one row per listed layer element type and answers from it how an element is
 * written. A caller gets a row from FbxLayerElementRecordOf, or walks them all, then asks it
 * whether an element is written, under which name and version, and whether indices go with it.
 */
#include "fileio/fbxlayerelementrecords.h"

#include <array>

#include "fileio/fbxformatprofile.h"

namespace vkfbx {
namespace {

using E = FbxLayerElement;
using R = FbxLayerElementRecord;

// Modes have to lie between 0 and 31 to fit an unsigned of 32 bits.
constexpr unsigned Bit(int pMode) {
    return 1u << pMode;
}

constexpr unsigned kAnyReference = Bit(E::eDirect) | Bit(E::eIndex) | Bit(E::eIndexToDirect);
constexpr unsigned kIndexed = Bit(E::eIndex) | Bit(E::eIndexToDirect);
constexpr unsigned kWithValues = Bit(E::eDirect) | Bit(E::eIndexToDirect);
constexpr unsigned kAnyMapping = Bit(E::eNone) | Bit(E::eByControlPoint) |
                                 Bit(E::eByPolygonVertex) | Bit(E::eByPolygon) | Bit(E::eByEdge) |
                                 Bit(E::eAllSame);

// A mark, not a version: Version replaces 0 by the profile's mVectorElementVersion, while 101 and
// 102 are returned as they are.
constexpr int kVector = 0;
constexpr int kElement = 101;
constexpr int kSmoothing = 102;

// The user data row must stay at index 7, because FbxLayerElementRecordOf falls back to it by
// number.
constexpr std::array<R, 13> kRows{{
    {E::eNormal, R::eVectors, "Normals", "NormalsW", "NormalsIndex", kVector, kAnyReference,
     kAnyMapping, true},
    {E::eBiNormal, R::eVectors, "Binormals", "BinormalsW", "BinormalsIndex", kVector, kAnyReference,
     kAnyMapping, true},
    {E::eTangent, R::eVectors, "Tangents", "TangentsW", "TangentsIndex", kVector, kAnyReference,
     kAnyMapping, true},
    // Polygon groups and materials are indices only: a direct element says nothing.
    {E::ePolygonGroup, R::eIndices, "PolygonGroup", nullptr, nullptr, kElement, kIndexed,
     kAnyMapping, true},
    // Colors and UVs without their values cannot be read.
    {E::eVertexColor, R::eColors, "Colors", nullptr, "ColorIndex", kElement, kWithValues,
     kAnyMapping, true},
    {E::eUV, R::eUVs, "UV", nullptr, "UVIndex", kElement, kWithValues, kAnyMapping, true},
    // Smoothing is one flag per polygon or per edge.
    {E::eSmoothing, R::eDirectValues, "Smoothing", nullptr, nullptr, kSmoothing, Bit(E::eDirect),
     Bit(E::eByPolygon) | Bit(E::eByEdge), true},
    {E::eUserData, R::eNoRecord, nullptr, nullptr, nullptr, kElement, 0, 0, false},
    {E::eVisibility, R::eDirectValues, "Visibility", nullptr, nullptr, kElement, kAnyReference,
     kAnyMapping, false},
    {E::eEdgeCrease, R::eDirectValues, "EdgeCrease", nullptr, nullptr, kElement, kAnyReference,
     kAnyMapping, false},
    {E::eVertexCrease, R::eDirectValues, "VertexCrease", nullptr, nullptr, kElement, kAnyReference,
     kAnyMapping, false},
    {E::eHole, R::eDirectValues, "Hole", nullptr, nullptr, kElement, kAnyReference, kAnyMapping,
     false},
    {E::eMaterial, R::eMaterialIndices, "Materials", nullptr, nullptr, kElement, kIndexed,
     kAnyMapping, true},
}};

}  // namespace

const char* FbxLayerElementRecord::RecordName() const {
    // Needs a non-texture mType, as its distance from the first such type is the index into the
    // names.
    return E::sNonTextureNames[mType - E::sTypeNonTextureStartIndex];
}

int FbxLayerElementRecord::Version(const FbxFormatProfile& pProfile) const {
    return mVersion == kVector ? pProfile.mVectorElementVersion : mVersion;
}

bool FbxLayerElementRecord::Writes(const FbxLayerElement& pElement) const {
    // Both modes must be in the row's masks: direct smoothing by control point is refused, since
    // that row allows only by polygon and by edge.
    return mForm != eNoRecord && (mReferenceModes & Bit(pElement.GetReferenceMode())) != 0 &&
           (mMappingModes & Bit(pElement.GetMappingMode())) != 0;
}

bool FbxLayerElementRecord::WritesIndices(const FbxLayerElement& pElement) const {
    // Materials and polygon groups have no index name, so they give false in every reference mode.
    return mIndexName != nullptr && pElement.GetReferenceMode() != E::eDirect;
}

std::span<const FbxLayerElementRecord> FbxLayerElementRecords() {
    return kRows;
}

const FbxLayerElementRecord& FbxLayerElementRecordOf(FbxLayerElement::EType pType) {
    // Texture types have no rows of their own and share the one for UVs.
    const FbxLayerElement::EType type = pType >= E::sTypeTextureStartIndex ? E::eUV : pType;
    for (const R& row : kRows) {
        if (row.mType == type) {
            return row;
        }
    }
    // The user data row has the form eNoRecord, so for a type without a row Writes returns false.
    return kRows[7];
}

}  // namespace vkfbx
