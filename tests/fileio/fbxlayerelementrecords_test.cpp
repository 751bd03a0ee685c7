/*
 * Checks the table of rows, one per non-texture element kind, that says how layer elements go into
 * a file. The first test ties each row to its record name and to the lookup by kind, and shows
 * that the lookup sends a texture kind to the UV row. The other two ask single rows: the modes of
 * an element decide whether a record and its indices are written, and the format profile decides
 * the version of the vector kinds.
 */
#include "fileio/fbxlayerelementrecords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fileio/fbxformatprofile.h"

namespace vkfbx {
namespace {

using E = FbxLayerElement;

// An element with modes only: the rows look at nothing else.
class ModesOnly : public FbxLayerElement {
public:
    ModesOnly() : FbxLayerElement(eUnknown, nullptr, nullptr) {}
};

TEST(FbxLayerElementRecords, EveryNonTextureKindHasOneRowNamedAsTheSceneNamesIt) {
    std::set<int> kinds;
    for (const FbxLayerElementRecord& row : FbxLayerElementRecords()) {
        // A second row of the same kind makes the insert fail; together with the count after the
        // loop, no kind is missing or doubled.
        EXPECT_TRUE(kinds.insert(row.mType).second) << row.mType;
        // Kinds count from 1 while the name array counts from 0.
        EXPECT_STREQ(row.RecordName(), E::sNonTextureNames[row.mType - 1]);
        EXPECT_EQ(&FbxLayerElementRecordOf(row.mType), &row);
        // A kind with a record has a list to put its values in.
        EXPECT_EQ(row.mValuesName == nullptr, row.mForm == FbxLayerElementRecord::eNoRecord)
            << row.mType;
    }
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(E::sTypeNonTextureCount));
    EXPECT_EQ(FbxLayerElementRecordOf(E::eTextureBump).mType, E::eUV);
}

TEST(FbxLayerElementRecords, TheRowsDecideWhichElementsGetARecord) {
    struct ModeCase {
        E::EType mType;
        E::EMappingMode mMapping;
        E::EReferenceMode mReference;
        bool mWritten;
        bool mIndices;
    };
    // The two answers are independent: vertex colours with eIndex get no record, yet their row
    // still says yes to indices.
    const ModeCase cases[] = {
        {E::eNormal, E::eByControlPoint, E::eDirect, true, false},
        {E::eNormal, E::eByPolygonVertex, E::eIndexToDirect, true, true},
        {E::ePolygonGroup, E::eByPolygon, E::eDirect, false, false},
        {E::ePolygonGroup, E::eByPolygon, E::eIndex, true, false},
        {E::eVertexColor, E::eByPolygonVertex, E::eIndex, false, true},
        {E::eVertexColor, E::eByPolygonVertex, E::eIndexToDirect, true, true},
        {E::eUV, E::eByPolygonVertex, E::eIndex, false, true},
        {E::eSmoothing, E::eByPolygon, E::eDirect, true, false},
        {E::eSmoothing, E::eByEdge, E::eDirect, true, false},
        {E::eSmoothing, E::eByControlPoint, E::eDirect, false, false},
        {E::eSmoothing, E::eByPolygon, E::eIndexToDirect, false, false},
        {E::eMaterial, E::eAllSame, E::eDirect, false, false},
        {E::eMaterial, E::eAllSame, E::eIndexToDirect, true, false},
        {E::eUserData, E::eByPolygon, E::eDirect, false, false},
        {E::eVisibility, E::eByEdge, E::eDirect, true, false},
    };
    for (const ModeCase& c : cases) {
        ModesOnly element;
        element.SetMappingMode(c.mMapping);
        element.SetReferenceMode(c.mReference);
        const FbxLayerElementRecord& row = FbxLayerElementRecordOf(c.mType);
        EXPECT_EQ(row.Writes(element), c.mWritten) << c.mType << " " << c.mMapping;
        EXPECT_EQ(row.WritesIndices(element), c.mIndices) << c.mType << " " << c.mReference;
    }
}

TEST(FbxLayerElementRecords, VectorKindsTakeTheirVersionFromTheProfile) {
    const FbxFormatProfile& older = FbxFbx7ProfileOf("FBX201300");
    const FbxFormatProfile& newer = FbxFbx7ProfileOf("FBX201400");
    for (const E::EType type : {E::eNormal, E::eBiNormal, E::eTangent}) {
        EXPECT_EQ(FbxLayerElementRecordOf(type).Version(older), 101);
        EXPECT_EQ(FbxLayerElementRecordOf(type).Version(newer), 102);
    }
    // Asked with the profile that would give a vector kind the other number, these two keep their
    // own: 102 under the older one, 101 under the newer.
    EXPECT_EQ(FbxLayerElementRecordOf(E::eSmoothing).Version(older), 102);
    EXPECT_EQ(FbxLayerElementRecordOf(E::eVertexColor).Version(newer), 101);
}

}  // namespace
}  // namespace vkfbx
