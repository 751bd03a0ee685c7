// The records of layer elements, shared by both writers: one row per kind with the names of
// its lists, its version, the mapping and reference modes that give a record at all and the
// form of its values. The rows are in writing order; the UV row stands for the UV sets of
// every texture channel. A writer keeps only how its document form stores a list.
//
// A new kind of layer element is a new row here (and its kind in FbxLayerElement).
#pragma once

#include <span>

#include "scene/geometry/fbxlayerelement.h"

namespace vkfbx {

struct FbxFormatProfile;

struct FbxLayerElementRecord {
    enum EForm {
        eVectors,          // Three doubles a value (and the w in its own list where written).
        eColors,           // Four doubles a value.
        eUVs,              // Two doubles a value.
        eMaterialIndices,  // The index list as the values; one index for all-same mapping.
        eIndices,          // The index list as the values.
        eDirectValues,     // The direct list as it is typed (integers, doubles, booleans).
        eNoRecord,         // No fixed layout: never written.
    };

    FbxLayerElement::EType mType;
    EForm mForm;
    const char* mValuesName;   // "Normals".
    const char* mWName;        // "NormalsW"; null for kinds without w.
    const char* mIndexName;    // "NormalsIndex"; null when the values are the indices.
    int mVersion;              // The record's "Version"; 0 takes the profile's vector version.
    unsigned mReferenceModes;  // Bit (1 << mode) for every reference mode that gives a record.
    unsigned mMappingModes;    // Bit (1 << mode) for every mapping mode that gives a record.
    bool mInFbx6;              // The 6.1 form has the record.

    // "LayerElementNormal" (the kind's name in FbxLayerElement).
    const char* RecordName() const;
    int Version(const FbxFormatProfile& pProfile) const;
    // Whether pElement gets a record: its modes are among the row's and its values have a form.
    bool Writes(const FbxLayerElement& pElement) const;
    // Whether the record carries the index list: only elements that are not direct do.
    bool WritesIndices(const FbxLayerElement& pElement) const;
};

// Every row, in writing order.
std::span<const FbxLayerElementRecord> FbxLayerElementRecords();
// The row of a kind; texture channels give the UV row.
const FbxLayerElementRecord& FbxLayerElementRecordOf(FbxLayerElement::EType pType);

// "Version" of a "Layer" record.
constexpr int kFbxLayerRecordVersion = 100;

}  // namespace vkfbx
