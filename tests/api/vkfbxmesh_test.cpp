// The mesh calls, through the files they lead to: meshes built with the C calls, exported in
// every FBX 7 version and both encodings, and read back with the project's record reader.
// The cases are the placements that the call order decides (which layer gets which element)
// and the records each placement writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "fbxreader.h"
#include "scene/fbxnode.h"
#include "scene/geometry/fbxmesh.h"
#include "scratchfolder.h"

namespace vkfbx {
namespace {

using reader::Record;

// One run of the file tests: a version and an encoding. The label takes no part in the export; it
// ends up in the name of the test.
struct Version {
    int mIndex;  // the version index of VkFbxInitializeContext
    bool mAscii;
    const char* mLabel;
};

// Five version indices times two encodings give ten entries, binary before ASCII for each index.
// Label 0 is empty because the loop starts at 1, so that kLabels can be read with the version
// index itself: index 4 gives "7.4".
std::vector<Version> AllVersions() {
    std::vector<Version> versions;
    static const char* const kLabels[] = {"", "7.1", "7.2", "7.3", "7.4", "7.5"};
    for (int index = 1; index <= 5; ++index) {
        versions.push_back({index, false, kLabels[index]});
        versions.push_back({index, true, kLabels[index]});
    }
    return versions;
}

// Gives for example "7.4 ascii". The instantiation of the tests replaces the dot and the space,
// because GoogleTest accepts no such characters in a parameter name.
std::string Describe(const Version& pVersion) {
    return std::string(pVersion.mLabel) + (pVersion.mAscii ? " ascii" : " binary");
}

// A context with one frame "Body" under the root, exported once the test has built its mesh.
class MeshExport {
public:
    // The checks in here are EXPECT and not ASSERT: a failed ASSERT returns from the function,
    // which a constructor cannot do. A failure is therefore recorded and the construction goes on.
    MeshExport(const std::string& pPath, const Version& pVersion) : mPath(pPath) {
        mContext = VkFbxCreateContext();
        const char* error = nullptr;
        EXPECT_TRUE(VkFbxInitializeContext(mContext, pPath.c_str(), pVersion.mIndex,
                                           pVersion.mAscii ? 1 : 0, 0, &error, 1.0f))
            << error;
        // The frame's name matters to the tests: the mesh takes it over, and the file must then
        // hold "Geometry::Body".
        mFrame = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), "Body", "Body",
                                        0, 0, 0, 0, 0, 0, 1, 1, 1);
        mMesh = VkFbxMeshCreateMesh(mContext, mFrame);
        EXPECT_NE(mMesh, nullptr);
    }
    // The context is disposed of here, so the mesh and frame handles must not be used once the
    // MeshExport is gone.
    ~MeshExport() { VkFbxDisposeContext(&mContext); }
    // Two copies would hold the same context, and both destructors would dispose of it.
    MeshExport(const MeshExport&) = delete;
    MeshExport& operator=(const MeshExport&) = delete;

    VkFbxMesh* Mesh() const { return mMesh; }
    VkFbxContext* Context() const { return mContext; }
    VkFbxNode* Frame() const { return mFrame; }

    // Exports and reads the file back; the test fails when either goes wrong.
    reader::File Export() {
        // This can be called several times on one scene. The path stays the same, so each call
        // reads back the state that the mesh has at that moment.
        EXPECT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);
        reader::File file;
        std::string error;
        EXPECT_TRUE(reader::ReadFile(mPath, file, error)) << error;
        return file;
    }

private:
    std::string mPath;
    VkFbxContext* mContext = nullptr;
    VkFbxNode* mFrame = nullptr;
    VkFbxMesh* mMesh = nullptr;
};

const Record* ObjectsRecord(const reader::File& pFile) {
    return pFile.Find("Objects");
}

// Takes the first geometry, which is enough because a MeshExport builds a single mesh. Null stands
// for a missing "Objects" as well as a missing "Geometry", so callers assert on the result before
// they use it.
const Record* GeometryOf(const reader::File& pFile) {
    const Record* objects = ObjectsRecord(pFile);
    return objects != nullptr ? objects->Find("Geometry") : nullptr;
}

// Keeps the order of the file and any duplicates, so comparing the result with a list checks the
// order and the number of the records too.
std::vector<std::string> ChildNames(const Record& pRecord) {
    std::vector<std::string> names;
    for (const Record& child : pRecord.mChildren) {
        names.push_back(child.mName);
    }
    return names;
}

// The body of a geometry record: its children after "Properties70".
std::vector<std::string> BodyNames(const Record& pGeometry) {
    std::vector<std::string> names = ChildNames(pGeometry);
    // The record is dropped just when it comes first. Anywhere else it stays in the list, and the
    // comparison with the expected names fails.
    if (!names.empty() && names.front() == "Properties70") {
        names.erase(names.begin());
    }
    return names;
}

// The children named pName with their first values: "LayerElementUV 1".
std::vector<std::string> Numbered(const Record& pRecord, const std::string& pPrefix) {
    std::vector<std::string> names;
    for (const Record& child : pRecord.mChildren) {
        // Searching backwards from position 0 can match at position 0 alone, which makes this a
        // prefix test. "Layer" therefore collects "LayerElementUV" and "Layer" records alike.
        if (child.mName.rfind(pPrefix, 0) == 0) {
            // A record without values is listed with "-" in place of the number, so it shows up in
            // a failed comparison and is not lost.
            names.push_back(
                child.mName + " " +
                (child.mValues.empty() ? std::string("-") : std::to_string(child.mValues[0].mInt)));
        }
    }
    return names;
}

// The layer element record of that name and number; null when absent.
const Record* Element(const Record& pGeometry, const std::string& pName, int pIndex) {
    // Records of one name are told apart by their first value, not by their position in the file.
    // Records without values are passed over.
    for (const Record* record : pGeometry.FindAll(pName)) {
        if (!record->mValues.empty() && record->mValues[0].mInt == pIndex) {
            return record;
        }
    }
    return nullptr;
}

// A missing child gives "<missing>" and not an empty string, because an empty "Name" is a valid
// result that the tests expect for normals.
std::string Text(const Record& pRecord, const std::string& pChild) {
    const Record* child = pRecord.Find(pChild);
    return child != nullptr && !child->mValues.empty() ? child->mValues[0].Text() : "<missing>";
}

// The fallback equals no number that the tests expect, so a missing child fails the comparison
// without a null pointer being read.
long long Int(const Record& pRecord, const std::string& pChild) {
    const Record* child = pRecord.Find(pChild);
    return child != nullptr && !child->mValues.empty() ? child->mValues[0].mInt : -99999;
}

// An array record holds its numbers together in its first value. A missing child gives an empty
// list, the same as an empty array would; tests for which the difference matters ask Find as well.
std::vector<double> Reals(const Record& pRecord, const std::string& pChild) {
    const Record* child = pRecord.Find(pChild);
    return child != nullptr && !child->mValues.empty() ? child->mValues[0].mReals
                                                       : std::vector<double>{};
}

// The "Type TypedIndex" pairs of the "LayerElement" entries of layer record pLayer.
std::vector<std::string> LayerEntries(const Record& pGeometry, int pLayer) {
    // An empty result means either a layer without entries or no such layer. The placement test
    // tells them apart because it also compares the "Layer" records themselves.
    std::vector<std::string> entries;
    for (const Record* layer : pGeometry.FindAll("Layer")) {
        if (layer->mValues.empty() || layer->mValues[0].mInt != pLayer) {
            continue;
        }
        for (const Record* entry : layer->FindAll("LayerElement")) {
            entries.push_back(Text(*entry, "Type") + " " +
                              std::to_string(Int(*entry, "TypedIndex")));
        }
    }
    return entries;
}

// Equal within the 15 significant digits that ASCII files keep of a double; binary files
// keep them exactly.
::testing::AssertionResult Near(const std::vector<double>& pActual,
                                const std::vector<double>& pExpected) {
    // The sizes come first because the loop below indexes both lists by the length of pActual.
    if (pActual.size() != pExpected.size()) {
        return ::testing::AssertionFailure()
               << pActual.size() << " values where " << pExpected.size() << " were expected";
    }
    for (std::size_t i = 0; i < pActual.size(); ++i) {
        // The tolerance is relative above 1 and absolute below: 7.25 may be off by 7.25e-13, while
        // 0.1 may be off by 1e-13. A purely relative one would leave no room at an expected 0.
        if (std::fabs(pActual[i] - pExpected[i]) > 1e-13 * std::max(1.0, std::fabs(pExpected[i]))) {
            return ::testing::AssertionFailure()
                   << "value " << i << " is " << pActual[i] << ", expected " << pExpected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// The mesh calls take floats and the file holds doubles, so expected values must go through float
// as well. 0.1f widens to about 0.1000000015, which is 1.5e-9 away from the double 0.1 and far
// outside the tolerance of Near.
std::vector<double> Widened(std::initializer_list<float> pValues) {
    std::vector<double> values;
    for (const float value : pValues) {
        values.push_back(static_cast<double>(value));
    }
    return values;
}

// Four points, two triangles 0 1 2 and 2 1 3.
void AddQuad(VkFbxMesh* pMesh, int pMaterial0 = 0, int pMaterial1 = 1) {
    // The control points must be there before this is called, since a triangle with a corner
    // outside them is not added. Whether the material indices reach the file depends on when the
    // material element is created.
    VkFbxMeshAddPolygon(pMesh, pMaterial0, 0, 1, 2);
    VkFbxMeshAddPolygon(pMesh, pMaterial1, 2, 1, 3);
}

// Some coordinates, such as 1.5 and 7.25, are exact in binary and others, 0.1 and -0.3, are not,
// so the comparison also covers the widening to double and the ASCII digits.
void InitQuadPoints(VkFbxMesh* pMesh) {
    VkFbxMeshInitControlPoints(pMesh, 4);
    VkFbxMeshSetControlPoint(pMesh, 0, 0.0f, 0.0f, 0.0f);
    VkFbxMeshSetControlPoint(pMesh, 1, 1.5f, 0.0f, 0.1f);
    VkFbxMeshSetControlPoint(pMesh, 2, 0.0f, 2.0f, -0.3f);
    VkFbxMeshSetControlPoint(pMesh, 3, 1.5f, 2.0f, 7.25f);
}

// Each test runs once for every entry of AllVersions. The folder is a member of the fixture, so it
// outlives the MeshExport that a test body creates in it.
class MeshFileTest : public ::testing::TestWithParam<Version> {
protected:
    std::string Path(const std::string& pName) const {
        return mScratch.Path() + "/" + pName + ".fbx";
    }
    testing::ScratchFolder mScratch;
};

TEST_P(MeshFileTest, ElementsOfLayerZeroAreWrittenInWriterOrderWithTheirValues) {
    const Version version = GetParam();
    // From index 4 on, that is 7.4 and 7.5, normals and tangents are written with a separate array
    // for their fourth component and with a higher record version. The checks below branch on
    // this.
    const bool wArrays = version.mIndex >= 4;
    MeshExport scene(Path("layer0"), version);
    VkFbxMesh* mesh = scene.Mesh();
    InitQuadPoints(mesh);
    // The elements are created in an order that matches neither the order of the records in the
    // file nor that of the entries in the layer, so both orders must come from the writer.
    VkFbxMeshCreateElementNormal(mesh);
    VkFbxMeshCreateElementTangent(mesh);
    VkFbxMeshCreateElementVertexColor(mesh);
    VkFbxMeshCreateElementMaterial(mesh);
    VkFbxMeshCreateDiffuseUV(mesh, 0);
    // One value for each control point, as the elements are mapped by control point. The sign of
    // the tangent alternates so that the fourth components come out as 1, -1, 1, -1.
    for (int i = 0; i < 4; ++i) {
        const float f = static_cast<float>(i);
        VkFbxMeshElementNormalAdd(mesh, 0, 0.1f * f, 0.0f, 1.0f);
        VkFbxMeshElementTangentAdd(mesh, 0, 1.0f, 0.2f * f, 0.0f, i % 2 == 0 ? 1.0f : -1.0f);
        VkFbxMeshElementVertexColorAdd(mesh, 0, 1.5f, -0.25f, 0.3f * f, 0.5f);
        VkFbxMeshElementUVAdd(mesh, 0, 0.25f * f, 1.0f - 0.25f * f);
    }
    // The material element already exists at this point. That is why the two indices are stored in
    // it and the file holds "Materials" 0 and 1.
    AddQuad(mesh, 0, 1);
    const reader::File file = scene.Export();
    const Record* geometry = GeometryOf(file);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->mValues[1].Text(), "Geometry::Body");
    EXPECT_EQ(geometry->mValues[2].Text(), "Mesh");

    // The whole list is compared, so an additional record fails the test just as a missing one
    // does.
    EXPECT_EQ(
        BodyNames(*geometry),
        (std::vector<std::string>{"Vertices", "PolygonVertexIndex", "GeometryVersion",
                                  "LayerElementNormal", "LayerElementTangent", "LayerElementColor",
                                  "LayerElementUV", "LayerElementMaterial", "Layer"}));
    EXPECT_TRUE(Near(Reals(*geometry, "Vertices"),
                     Widened({0, 0, 0, 1.5f, 0, 0.1f, 0, 2, -0.3f, 1.5f, 2, 7.25f})));
    // The last corner of a polygon is stored as minus the index minus one, which marks the end of
    // the polygon. Triangle 0 1 2 becomes 0, 1, -3 and triangle 2 1 3 becomes 2, 1, -4.
    EXPECT_TRUE(
        Near(Reals(*geometry, "PolygonVertexIndex"), (std::vector<double>{0, 1, -3, 2, 1, -4})));
    EXPECT_EQ(Int(*geometry, "GeometryVersion"), 124);

    const Record* normal = Element(*geometry, "LayerElementNormal", 0);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(ChildNames(*normal),
              wArrays
                  ? (std::vector<std::string>{"Version", "Name", "MappingInformationType",
                                              "ReferenceInformationType", "Normals", "NormalsW"})
                  : (std::vector<std::string>{"Version", "Name", "MappingInformationType",
                                              "ReferenceInformationType", "Normals"}));
    EXPECT_EQ(Int(*normal, "Version"), wArrays ? 102 : 101);
    EXPECT_EQ(Text(*normal, "Name"), "");
    EXPECT_EQ(Text(*normal, "MappingInformationType"), "ByVertice");
    EXPECT_EQ(Text(*normal, "ReferenceInformationType"), "Direct");
    // The values were computed as 0.1f * f in float. For f = 3 the product rounds to the same
    // float as 0.3f, so the literals can stand for them.
    EXPECT_TRUE(
        Near(Reals(*normal, "Normals"), Widened({0, 0, 1, 0.1f, 0, 1, 0.2f, 0, 1, 0.3f, 0, 1})));
    if (wArrays) {
        // The call that adds a normal takes three components; the fourth is 0 for each of the four
        // normals.
        EXPECT_TRUE(Near(Reals(*normal, "NormalsW"), (std::vector<double>{0, 0, 0, 0})));
    }

    const Record* tangent = Element(*geometry, "LayerElementTangent", 0);
    ASSERT_NE(tangent, nullptr);
    EXPECT_EQ(Int(*tangent, "Version"), wArrays ? 102 : 101);
    EXPECT_TRUE(
        Near(Reals(*tangent, "Tangents"), Widened({1, 0, 0, 1, 0.2f, 0, 1, 0.4f, 0, 1, 0.6f, 0})));
    // Comparing with wArrays checks both directions: the array must be present from index 4 on and
    // absent before.
    EXPECT_EQ(tangent->Find("TangentsW") != nullptr, wArrays);
    if (wArrays) {
        EXPECT_TRUE(Near(Reals(*tangent, "TangentsW"), (std::vector<double>{1, -1, 1, -1})));
    }

    const Record* color = Element(*geometry, "LayerElementColor", 0);
    ASSERT_NE(color, nullptr);
    // Unlike normals and tangents, colours keep the same record version in all the versions
    // tested.
    EXPECT_EQ(Int(*color, "Version"), 101);
    EXPECT_EQ(color->Find("ColorIndex"), nullptr);
    const std::vector<double> colors = Reals(*color, "Colors");
    // Four points with four channels each. This is an ASSERT because the loop below indexes the
    // list up to 15.
    ASSERT_EQ(colors.size(), 16u);
    for (int i = 0; i < 4; ++i) {
        // 1.5 and -0.25 are clamped to 1 and 0.
        EXPECT_EQ(colors[4 * i + 0], 1.0);
        EXPECT_EQ(colors[4 * i + 1], 0.0);
        // Blue runs from 0 to about 0.9, inside the range, so it is not clamped. It is not exact
        // in decimal and needs a tolerance for the ASCII files, while 1, 0 and 0.5 can be compared
        // exactly.
        EXPECT_NEAR(colors[4 * i + 2], static_cast<double>(0.3f * static_cast<float>(i)), 1e-12);
        EXPECT_EQ(colors[4 * i + 3], 0.5);
    }

    const Record* uv = Element(*geometry, "LayerElementUV", 0);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(Text(*uv, "Name"), "UV0");
    EXPECT_EQ(Text(*uv, "MappingInformationType"), "ByVertice");
    EXPECT_TRUE(Near(Reals(*uv, "UV"), Widened({0, 1, 0.25f, 0.75f, 0.5f, 0.5f, 0.75f, 0.25f})));
    // The values are referenced directly, one pair for each control point, so there is no index
    // array.
    EXPECT_EQ(uv->Find("UVIndex"), nullptr);

    const Record* material = Element(*geometry, "LayerElementMaterial", 0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Text(*material, "MappingInformationType"), "ByPolygon");
    EXPECT_EQ(Text(*material, "ReferenceInformationType"), "IndexToDirect");
    EXPECT_TRUE(Near(Reals(*material, "Materials"), (std::vector<double>{0, 1})));

    // The number after each name is the record's first value. With one layer all of them are 0.
    EXPECT_EQ(Numbered(*geometry, "Layer"),
              (std::vector<std::string>{"LayerElementNormal 0", "LayerElementTangent 0",
                                        "LayerElementColor 0", "LayerElementUV 0",
                                        "LayerElementMaterial 0", "Layer 0"}));
    const Record* layer = geometry->Find("Layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Int(*layer, "Version"), 100);
    // The entries inside the layer follow an order of their own: the material comes before the
    // colour and the UV set here, but after both among the records above.
    EXPECT_EQ(LayerEntries(*geometry, 0),
              (std::vector<std::string>{"LayerElementNormal 0", "LayerElementTangent 0",
                                        "LayerElementMaterial 0", "LayerElementColor 0",
                                        "LayerElementUV 0"}));
}

TEST_P(MeshFileTest, MeshIsDefinedWithItsTemplateAndLinkedToItsFrame) {
    MeshExport scene(Path("definition"), GetParam());
    InitQuadPoints(scene.Mesh());
    const reader::File file = scene.Export();
    const Record* definitions = file.Find("Definitions");
    ASSERT_NE(definitions, nullptr);
    const Record* geometryType = nullptr;
    // The definitions hold one "ObjectType" for each kind of object, told apart by the first
    // value, so the one for geometry has to be searched for.
    for (const Record* type : definitions->FindAll("ObjectType")) {
        if (type->mValues[0].Text() == "Geometry") {
            geometryType = type;
        }
    }
    ASSERT_NE(geometryType, nullptr);
    // The count is the number of geometry objects in the scene, here the one mesh.
    EXPECT_EQ(Int(*geometryType, "Count"), 1);
    const Record* propertyTemplate = geometryType->Find("PropertyTemplate");
    ASSERT_NE(propertyTemplate, nullptr);
    EXPECT_EQ(propertyTemplate->mValues[0].Text(), "FbxMesh");
    std::vector<std::string> names;
    // The order of the properties is checked along with their names, as the list is compared
    // element by element.
    for (const Record& p : propertyTemplate->Find("Properties70")->mChildren) {
        names.push_back(p.mValues[0].Text());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Color", "BBoxMin", "BBoxMax", "Primary Visibility",
                                               "Casts Shadows", "Receive Shadows"}));

    const Record* geometry = GeometryOf(file);
    ASSERT_NE(geometry, nullptr);
    // Nothing of the mesh differs from the template.
    EXPECT_EQ(geometry->Find("Properties70"), nullptr);
    const Record* model = ObjectsRecord(file)->Find("Model");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mValues[2].Text(), "Mesh");
    bool linked = false;
    // A "C" record with "OO" links two objects: the second value is the id of the child and the
    // third the id of the parent. The mesh must be the child and the model the parent, and one
    // such record is enough.
    for (const Record* c : file.Find("Connections")->FindAll("C")) {
        linked = linked ||
                 (c->mValues[0].Text() == "OO" && c->mValues[1].mInt == geometry->mValues[0].mInt &&
                  c->mValues[2].mInt == model->mValues[0].mInt);
    }
    EXPECT_TRUE(linked) << "no link from the mesh to its model";
}

// One placement case: calls on a fresh mesh with four points, then what the file must hold.
struct PlacementCase {
    const char* mName;
    std::function<void(VkFbxMesh*)> mCalls;
    std::vector<std::string> mRecords;              // the numbered layer element and layer records
    std::vector<std::vector<std::string>> mLayers;  // the entries of each layer
    std::function<void(const Record&)> mCheck;      // further checks on the geometry record
};

// The UV calls name a set by its index and not by its layer, whereas normals and colours are
// addressed by their element number. Several cases depend on this difference.
std::vector<PlacementCase> PlacementCases() {
    return {
        {"two diffuse UV sets make two layers",
         [](VkFbxMesh* m) {
             // A layer has one place for each UV channel. The first diffuse set takes the one in
             // layer 0, so the second opens layer 1.
             VkFbxMeshCreateDiffuseUV(m, 0);
             VkFbxMeshCreateDiffuseUV(m, 1);
             VkFbxMeshElementUVAdd(m, 1, 0.5f, 0.25f);
         },
         {"LayerElementUV 0", "LayerElementUV 1", "Layer 0", "Layer 1"},
         {{"LayerElementUV 0"}, {"LayerElementUV 1"}},
         [](const Record& g) {
             EXPECT_EQ(Text(*Element(g, "LayerElementUV", 1), "Name"), "UV1");
             EXPECT_TRUE(Near(Reals(*Element(g, "LayerElementUV", 1), "UV"),
                              (std::vector<double>{0.5, 0.25})));
             // No value was added to set 0, and its array is then left out altogether instead of
             // being written empty.
             EXPECT_EQ(Element(g, "LayerElementUV", 0)->Find("UV"), nullptr);
         }},
        {"a normal-map set shares layer 0 with the diffuse set",
         [](VkFbxMesh* m) {
             VkFbxMeshCreateDiffuseUV(m, 0);
             // The normal-map channel has its own place in layer 0, which is still free. The
             // record is therefore numbered 0, although the set is named after index 1.
             VkFbxMeshCreateNormalMapUV(m, 1);
             VkFbxMeshElementUVAdd(m, 1, 0.75f, 0.5f);
         },
         {"LayerElementUV 0", "LayerElementNormalMapUV 0", "Layer 0"},
         {{"LayerElementUV 0", "LayerElementNormalMapUV 0"}},
         [](const Record& g) {
             const Record* normalMap = Element(g, "LayerElementNormalMapUV", 0);
             EXPECT_EQ(Text(*normalMap, "Name"), "UV1");
             EXPECT_TRUE(Near(Reals(*normalMap, "UV"), (std::vector<double>{0.75, 0.5})));
         }},
        {"normals after two UV sets fill both layers, modes only in the upper one",
         [](VkFbxMesh* m) {
             // Two layers exist before the normals come. The one call leaves a normal element in
             // both but sets the modes on the upper, while the value goes to element 0, the lower.
             // So the lower has a value and no mapping, and the upper a mapping and no value.
             VkFbxMeshCreateDiffuseUV(m, 0);
             VkFbxMeshCreateDiffuseUV(m, 1);
             VkFbxMeshCreateElementNormal(m);
             VkFbxMeshElementNormalAdd(m, 0, 0.0f, 1.0f, 0.0f);
         },
         {"LayerElementNormal 0", "LayerElementNormal 1", "LayerElementUV 0", "LayerElementUV 1",
          "Layer 0", "Layer 1"},
         {{"LayerElementNormal 0", "LayerElementUV 0"},
          {"LayerElementNormal 1", "LayerElementUV 1"}},
         [](const Record& g) {
             const Record* lower = Element(g, "LayerElementNormal", 0);
             const Record* upper = Element(g, "LayerElementNormal", 1);
             EXPECT_EQ(Text(*lower, "MappingInformationType"), "NoMappingInformation");
             EXPECT_TRUE(Near(Reals(*lower, "Normals"), (std::vector<double>{0, 1, 0})));
             EXPECT_EQ(Text(*upper, "MappingInformationType"), "ByVertice");
             EXPECT_EQ(Text(*upper, "ReferenceInformationType"), "Direct");
             EXPECT_EQ(upper->Find("Normals"), nullptr);
         }},
        {"a material element before the triangles indexes every triangle",
         [](VkFbxMesh* m) {
             // With the element in place first, each triangle adds its material index: 0, 1 and 0
             // for the three triangles.
             VkFbxMeshCreateElementMaterial(m);
             VkFbxMeshAddPolygon(m, 0, 0, 1, 2);
             VkFbxMeshAddPolygon(m, 1, 2, 1, 3);
             VkFbxMeshAddPolygon(m, 0, 0, 2, 3);
         },
         {"LayerElementMaterial 0", "Layer 0"},
         {{"LayerElementMaterial 0"}},
         [](const Record& g) {
             EXPECT_TRUE(Near(Reals(*Element(g, "LayerElementMaterial", 0), "Materials"),
                              (std::vector<double>{0, 1, 0})));
             EXPECT_TRUE(Near(Reals(g, "PolygonVertexIndex"),
                              (std::vector<double>{0, 1, -3, 2, 1, -4, 0, 2, -4})));
         }},
        {"a material element after the triangles holds no index",
         [](VkFbxMesh* m) {
             // With material -1 the first triangle makes no material element, so the one created
             // next still finds layer 0 free. The case further down passes 1 instead and ends up
             // with the element in layer 1.
             VkFbxMeshAddPolygon(m, -1, 0, 1, 2);
             VkFbxMeshCreateElementMaterial(m);
         },
         {"LayerElementMaterial 0", "Layer 0"},
         {{"LayerElementMaterial 0"}},
         [](const Record& g) {
             const Record* material = Element(g, "LayerElementMaterial", 0);
             EXPECT_EQ(Text(*material, "MappingInformationType"), "ByPolygon");
             EXPECT_EQ(material->Find("Materials"), nullptr);
         }},
        {"a material element between triangles gives the earlier ones index 0",
         [](VkFbxMesh* m) {
             // The first triangle was added before there was an element to hold its index. Once
             // the second brings index 3, the first is filled in with 0, and the array keeps one
             // entry for each triangle.
             VkFbxMeshAddPolygon(m, -1, 0, 1, 2);
             VkFbxMeshCreateElementMaterial(m);
             VkFbxMeshAddPolygon(m, 3, 2, 1, 3);
         },
         {"LayerElementMaterial 0", "Layer 0"},
         {{"LayerElementMaterial 0"}},
         [](const Record& g) {
             EXPECT_TRUE(Near(Reals(*Element(g, "LayerElementMaterial", 0), "Materials"),
                              (std::vector<double>{0, 3})));
         }},
        // The first triangle's material makes an unmapped element in layer 0, whose record is
        // skipped; the layer must not name the record of the element created afterwards.
        {"a first triangle with a material takes layer 0 from the material element",
         [](VkFbxMesh* m) {
             VkFbxMeshAddPolygon(m, 1, 0, 1, 2);
             VkFbxMeshCreateElementMaterial(m);
             VkFbxMeshAddPolygon(m, 1, 2, 1, 3);
         },
         {"LayerElementMaterial 1", "Layer 0", "Layer 1"},
         {{}, {"LayerElementMaterial 1"}},
         [](const Record& g) {
             // The triangle added after this element still leaves it empty: a material index does
             // not go to the element in layer 1.
             EXPECT_EQ(Element(g, "LayerElementMaterial", 1)->Find("Materials"), nullptr);
         }},
        {"colours created after a second UV set",
         [](VkFbxMesh* m) {
             VkFbxMeshCreateDiffuseUV(m, 0);
             VkFbxMeshCreateDiffuseUV(m, 1);
             VkFbxMeshCreateElementVertexColor(m);
             // The value names element 1, the upper one, which also has the modes. The normals
             // case above fills element 0 instead and so splits value and modes between the
             // layers.
             VkFbxMeshElementVertexColorAdd(m, 1, 1.0f, 0.0f, 0.0f, 0.5f);
         },
         {"LayerElementColor 0", "LayerElementColor 1", "LayerElementUV 0", "LayerElementUV 1",
          "Layer 0", "Layer 1"},
         {{"LayerElementColor 0", "LayerElementUV 0"}, {"LayerElementColor 1", "LayerElementUV 1"}},
         [](const Record& g) {
             EXPECT_TRUE(Near(Reals(*Element(g, "LayerElementColor", 1), "Colors"),
                              (std::vector<double>{1, 0, 0, 0.5})));
             EXPECT_EQ(Text(*Element(g, "LayerElementColor", 0), "MappingInformationType"),
                       "NoMappingInformation");
         }},
        {"control points without polygons",
         [](VkFbxMesh* m) { VkFbxMeshCreateElementNormal(m); },
         {"LayerElementNormal 0", "Layer 0"},
         {{"LayerElementNormal 0"}},
         [](const Record& g) {
             // Without triangles there is no "PolygonVertexIndex" record, but the points, the
             // elements and the layer are still written.
             EXPECT_EQ(BodyNames(g), (std::vector<std::string>{"Vertices", "GeometryVersion",
                                                               "LayerElementNormal", "Layer"}));
         }},
    };
}

TEST_P(MeshFileTest, CallOrderDecidesTheLayersOfTheElements) {
    int caseNumber = 0;
    for (const PlacementCase& c : PlacementCases()) {
        SCOPED_TRACE(c.mName);
        // The case names contain spaces and commas, so the files are numbered instead. Each case
        // gets its own scene and file.
        MeshExport scene(Path("placement" + std::to_string(caseNumber++)), GetParam());
        // The points come first because a triangle is accepted only if its corners are among them.
        InitQuadPoints(scene.Mesh());
        c.mCalls(scene.Mesh());
        const reader::File file = scene.Export();
        const Record* geometry = GeometryOf(file);
        ASSERT_NE(geometry, nullptr);
        // "Layer" also matches the "LayerElement..." records, in file order.
        EXPECT_EQ(Numbered(*geometry, "Layer"), c.mRecords);
        // Only the layers that a case lists are compared here. A surplus layer is caught by the
        // list of records above.
        for (std::size_t layer = 0; layer < c.mLayers.size(); ++layer) {
            EXPECT_EQ(LayerEntries(*geometry, static_cast<int>(layer)), c.mLayers[layer])
                << "layer " << layer;
        }
        // A case may leave out its check; calling an empty function would throw.
        if (c.mCheck) {
            c.mCheck(*geometry);
        }
    }
}

// Triangles are checked against the control points the mesh has when it is written: those
// naming a point the mesh gave up are left out with their material index, and the scene keeps
// them, so that they are written again once the mesh has the points again.
TEST_P(MeshFileTest, TrianglesNamingPointsTheMeshGaveUpAreLeftOutOfTheFile) {
    MeshExport scene(Path("fewer_points"), GetParam());
    VkFbxMesh* mesh = scene.Mesh();
    InitQuadPoints(mesh);
    // Created before the triangles, so that the indices 0, 1 and 2 are stored, one for each
    // triangle.
    VkFbxMeshCreateElementMaterial(mesh);
    VkFbxMeshAddPolygon(mesh, 0, 0, 1, 2);
    VkFbxMeshAddPolygon(mesh, 1, 3, 1, 0);
    VkFbxMeshAddPolygon(mesh, 2, 2, 1, 0);
    // With three points the valid indices are 0 to 2, so the triangle 3 1 0 drops out together
    // with its material 1. With four all three are back. With two, each triangle names point 2 or
    // 3 and none is left. The closing corner 0 is written as -1.
    const struct {
        int mPoints;
        std::vector<double> mCorners;
        std::vector<double> mMaterials;
    } exports[] = {
        {3, {0, 1, -3, 2, 1, -1}, {0, 2}},
        {4, {0, 1, -3, 3, 1, -1, 2, 1, -1}, {0, 1, 2}},
        {2, {}, {}},
    };
    for (const auto& expected : exports) {
        SCOPED_TRACE(expected.mPoints);
        // The same mesh is shrunk, grown and shrunk again, and exported each time. The order shows
        // that an export with triangles left out does not remove them from the scene.
        VkFbxMeshInitControlPoints(mesh, expected.mPoints);
        const reader::File file = scene.Export();
        const Record* geometry = GeometryOf(file);
        ASSERT_NE(geometry, nullptr);
        if (expected.mCorners.empty()) {
            EXPECT_EQ(geometry->Find("PolygonVertexIndex"), nullptr);
        } else {
            EXPECT_EQ(Reals(*geometry, "PolygonVertexIndex"), expected.mCorners);
        }
        // The material record is there even when no triangle is written. Its index array is then
        // empty or absent, which Reals reports alike.
        const Record* material = Element(*geometry, "LayerElementMaterial", 0);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(Reals(*material, "Materials"), expected.mMaterials);
        // Read from the scene and not from the file: the count stays at three whatever was left
        // out.
        EXPECT_EQ(FromHandle(mesh)->GetPolygonCount(), 3);
    }
}

TEST_P(MeshFileTest, MeshWithoutControlPointsHasNoBody) {
    MeshExport scene(Path("empty"), GetParam());
    InitQuadPoints(scene.Mesh());
    AddQuad(scene.Mesh());
    VkFbxMeshCreateElementNormal(scene.Mesh());
    // Polygons and elements stay; only the points go.
    VkFbxMeshInitControlPoints(scene.Mesh(), 0);
    const reader::File file = scene.Export();
    const Record* geometry = GeometryOf(file);
    ASSERT_NE(geometry, nullptr);
    // Not even "GeometryVersion" or the layer is written, although the mesh still has its
    // triangles and normals.
    EXPECT_TRUE(BodyNames(*geometry).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, MeshFileTest, ::testing::ValuesIn(AllVersions()),
                         [](const ::testing::TestParamInfo<Version>& pInfo) {
                             // "7.4 ascii" becomes "7_4_ascii". The names must also differ from
                             // each other, which version and encoding together ensure.
                             std::string name = Describe(pInfo.param);
                             for (char& c : name) {
                                 if (c == '.' || c == ' ') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// --- The calls themselves --------------------------------------------------------------------

class MeshCallsTest : public ::testing::Test {
protected:
    // ASSERT works here since SetUp returns void. If it fails, GoogleTest skips the test body but
    // still runs TearDown.
    void SetUp() override {
        mContext = VkFbxCreateContext();
        const char* error = nullptr;
        ASSERT_TRUE(VkFbxInitializeContext(mContext, (mScratch.Path() + "/calls.fbx").c_str(), 4, 0,
                                           0, &error, 1.0f));
    }
    void TearDown() override { VkFbxDisposeContext(&mContext); }

    // Puts a new frame under the root at each call, so a test can take as many as it needs.
    VkFbxNode* Frame(const char* pName) {
        return VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), pName, pName, 0, 0,
                                      0, 0, 0, 0, 1, 1, 1);
    }

    // Destroyed with the fixture, after TearDown, so the folder is still there while the context
    // is disposed of.
    testing::ScratchFolder mScratch;
    VkFbxContext* mContext = nullptr;
};

TEST_F(MeshCallsTest, MeshTakesTheFrameNameAndBecomesItsAttribute) {
    // The name is taken over unchanged, also when it contains a colon or is empty.
    for (const char* name : {"Body", "rig:Body", ""}) {
        VkFbxNode* frame = Frame(name);
        FbxMesh* mesh = FromHandle(VkFbxMeshCreateMesh(mContext, frame));
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetName(), name);
        EXPECT_EQ(FromHandle(frame)->GetNodeAttribute(), mesh);
        EXPECT_EQ(FromHandle(frame)->GetMesh(), mesh);
    }
    EXPECT_EQ(VkFbxMeshCreateMesh(nullptr, Frame("A")), nullptr);
    EXPECT_EQ(VkFbxMeshCreateMesh(mContext, nullptr), nullptr);
    // A frame of another context is no frame of this one.
    VkFbxContext* other = VkFbxCreateContext();
    const char* error = nullptr;
    ASSERT_TRUE(VkFbxInitializeContext(other, (mScratch.Path() + "/other.fbx").c_str(), 4, 0, 0,
                                       &error, 1.0f));
    EXPECT_EQ(VkFbxMeshCreateMesh(other, Frame("Foreign")), nullptr);
    VkFbxDisposeContext(&other);
    VkFbxContext* uninitialised = VkFbxCreateContext();
    // Creating a context is not enough; before it is initialised the call gives null even for a
    // valid frame.
    EXPECT_EQ(VkFbxMeshCreateMesh(uninitialised, Frame("B")), nullptr);
    VkFbxDisposeContext(&uninitialised);
}

TEST_F(MeshCallsTest, CallsThatNameNothingTheHostCreatedChangeNothing) {
    VkFbxMesh* handle = VkFbxMeshCreateMesh(mContext, Frame("Body"));
    FbxMesh& mesh = *FromHandle(handle);
    VkFbxMeshInitControlPoints(handle, 3);
    VkFbxMeshSetControlPoint(handle, 2, 1.5f, 2.0f, 3.0f);
    // With three points the last valid index is 2, so 3 and -1 are the nearest ones outside on
    // either side. The count below shows that writing past the end does not grow the mesh.
    VkFbxMeshSetControlPoint(handle, 3, 9.0f, 9.0f, 9.0f);
    VkFbxMeshSetControlPoint(handle, -1, 9.0f, 9.0f, 9.0f);
    ASSERT_EQ(mesh.GetControlPointsCount(), 3);
    const FbxVector4 point = mesh.GetControlPointAt(2);
    EXPECT_EQ(point[0], 1.5);
    EXPECT_EQ(point[1], 2.0);
    EXPECT_EQ(point[2], 3.0);
    // The fourth component of a control point is 0, not 1.
    EXPECT_EQ(point[3], 0.0);

    // Corners outside the points: the whole triangle is left out.
    VkFbxMeshAddPolygon(handle, 0, 0, 1, 3);
    VkFbxMeshAddPolygon(handle, 0, -1, 1, 2);
    EXPECT_EQ(mesh.GetPolygonCount(), 0);
    VkFbxMeshAddPolygon(handle, 0, 0, 1, 2);
    EXPECT_EQ(mesh.GetPolygonCount(), 1);

    // Values for elements that do not exist go nowhere.
    VkFbxMeshElementNormalAdd(handle, 0, 1, 0, 0);
    VkFbxMeshElementTangentAdd(handle, 0, 1, 0, 0, 1);
    VkFbxMeshElementVertexColorAdd(handle, 0, 1, 0, 0, 1);
    VkFbxMeshElementUVAdd(handle, 0, 1, 0);
    VkFbxMeshCreateElementNormal(handle);
    VkFbxMeshElementNormalAdd(handle, 1, 1, 0, 0);
    VkFbxMeshElementNormalAdd(handle, -1, 1, 0, 0);
    // The array is still empty: values sent before the element existed are not kept for it, and
    // the numbers 1 and -1 are not bent to the element that exists.
    EXPECT_EQ(mesh.GetElementNormal(0)->GetDirectArray().GetCount(), 0);

    // A UV index used before gives no second set, of either channel, and sets no modes.
    VkFbxMeshCreateDiffuseUV(handle, 0);
    // Taken after the first set, so that the comparison below shows whether the repeated calls
    // open a layer.
    const int layers = mesh.GetLayerCount();
    VkFbxMeshCreateDiffuseUV(handle, 0);
    // The normal-map channel of the layer is free, but the index is already taken by the diffuse
    // set. Both channels share the names "UV0", "UV1" and so on.
    VkFbxMeshCreateNormalMapUV(handle, 0);
    EXPECT_EQ(mesh.GetLayerCount(), layers);
    EXPECT_EQ(mesh.GetElementUVCount(), 1);

    // UV names: negative and large indices.
    VkFbxMeshCreateNormalMapUV(handle, -1);
    // The largest 32-bit int. Its name has to hold all ten digits.
    VkFbxMeshCreateDiffuseUV(handle, 2147483647);
    EXPECT_NE(mesh.GetElementUV("UV-1"), nullptr);
    EXPECT_NE(mesh.GetElementUV("UV2147483647"), nullptr);
    // For a UV set -1 is an index like any other, because it is turned into the name "UV-1". For
    // normals the same number names no element.
    VkFbxMeshElementUVAdd(handle, -1, 0.5f, 0.5f);
    EXPECT_EQ(mesh.GetElementUV("UV-1")->GetDirectArray().GetCount(), 1);
    EXPECT_EQ(mesh.GetElementUV("UV-1")->GetMappingMode(), FbxLayerElement::eByControlPoint);

    // Null meshes are ignored by every call.
    VkFbxMeshInitControlPoints(nullptr, 3);
    VkFbxMeshSetControlPoint(nullptr, 0, 1, 2, 3);
    VkFbxMeshAddPolygon(nullptr, 0, 0, 1, 2);
    VkFbxMeshCreateElementNormal(nullptr);
    VkFbxMeshCreateDiffuseUV(nullptr, 0);
    VkFbxMeshCreateNormalMapUV(nullptr, 0);
    VkFbxMeshCreateElementTangent(nullptr);
    VkFbxMeshCreateElementVertexColor(nullptr);
    VkFbxMeshCreateElementMaterial(nullptr);
    VkFbxMeshElementNormalAdd(nullptr, 0, 1, 2, 3);
    VkFbxMeshElementUVAdd(nullptr, 0, 1, 2);
    VkFbxMeshElementTangentAdd(nullptr, 0, 1, 2, 3, 4);
    VkFbxMeshElementVertexColorAdd(nullptr, 0, 1, 2, 3, 4);
    // The mesh of this test is unchanged by the calls without a mesh.
    EXPECT_EQ(mesh.GetControlPointsCount(), 3);
}

// Values go to the element their call names, also when the calls switch between elements
// and when elements are created between two values.
TEST_F(MeshCallsTest, ValuesReachTheElementTheyNameWhileElementsAreAdded) {
    VkFbxMesh* handle = VkFbxMeshCreateMesh(mContext, Frame("Body"));
    FbxMesh& mesh = *FromHandle(handle);
    VkFbxMeshInitControlPoints(handle, 4);
    VkFbxMeshCreateElementNormal(handle);
    VkFbxMeshCreateDiffuseUV(handle, 0);
    VkFbxMeshElementNormalAdd(handle, 0, 1, 0, 0);
    VkFbxMeshElementNormalAdd(handle, 1, 9, 9, 9);  // no second element yet
    VkFbxMeshElementUVAdd(handle, 0, 0.5f, 0.5f);
    VkFbxMeshElementUVAdd(handle, 1, 9, 9);  // no set "UV1" yet
    VkFbxMeshCreateElementNormal(handle);    // in layer 1
    VkFbxMeshCreateNormalMapUV(handle, 1);   // in layer 0, beside UV0
    // Each round switches back and forth between the two normal elements and the two UV sets. An
    // add call that kept using the element of the call before would put values into the wrong
    // array.
    for (int i = 0; i < 3; ++i) {
        VkFbxMeshElementNormalAdd(handle, 1, 0, 0, static_cast<float>(i));
        VkFbxMeshElementNormalAdd(handle, 0, 0, static_cast<float>(i), 0);
        VkFbxMeshElementUVAdd(handle, 1, static_cast<float>(i), 0);
        VkFbxMeshElementUVAdd(handle, 0, 0, static_cast<float>(i));
    }
    ASSERT_EQ(mesh.GetElementNormalCount(), 2);
    // Flattens the values of an element into one list. It serves normals and UV sets alike, since
    // the number of components is derived from the size of mData: four for a normal and two for a
    // UV.
    const auto values = [](const auto* pElement) {
        const auto& array = pElement->GetDirectArray();
        std::vector<double> components;
        for (int i = 0; i < array.GetCount(); ++i) {
            // The value is a local copy, so both pointers into mData stay valid during the insert.
            const auto value = array.GetAt(i);
            components.insert(components.end(), value.mData,
                              value.mData + (sizeof value.mData / sizeof(double)));
        }
        return components;
    };
    // The first four numbers are the normal added before the second element existed; the loop then
    // adds 0 i 0 with a fourth component of 0. The 9s sent too early appear in none of the lists.
    EXPECT_EQ(values(mesh.GetElementNormal(0)),
              (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(values(mesh.GetElementNormal(1)),
              (std::vector<double>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0}));
    // One pair from before the loop and three from inside it. The set made later has just the
    // three.
    EXPECT_EQ(values(mesh.GetElementUV("UV0")), (std::vector<double>{0.5, 0.5, 0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(values(mesh.GetElementUV("UV1")), (std::vector<double>{0, 0, 1, 0, 2, 0}));
}

TEST_F(MeshCallsTest, ElementModesAndValueWidening) {
    VkFbxMesh* handle = VkFbxMeshCreateMesh(mContext, Frame("Body"));
    FbxMesh& mesh = *FromHandle(handle);
    VkFbxMeshCreateElementNormal(handle);
    VkFbxMeshCreateElementTangent(handle);
    VkFbxMeshCreateElementVertexColor(handle);
    VkFbxMeshCreateElementMaterial(handle);
    VkFbxMeshCreateDiffuseUV(handle, 0);
    VkFbxMeshCreateNormalMapUV(handle, 1);
    // Every element is of a different kind or channel, so all six fit into layer 0.
    ASSERT_EQ(mesh.GetLayerCount(), 1);
    const FbxLayer& layer = *mesh.GetLayer(0);
    // The getters return pointers to different classes. The casts bring them to the common base,
    // as the list needs a single element type.
    for (const FbxLayerElement* element :
         {static_cast<const FbxLayerElement*>(layer.GetNormals()),
          static_cast<const FbxLayerElement*>(layer.GetTangents()),
          static_cast<const FbxLayerElement*>(layer.GetVertexColors()),
          static_cast<const FbxLayerElement*>(layer.GetUVs(FbxLayerElement::eTextureDiffuse)),
          static_cast<const FbxLayerElement*>(layer.GetUVs(FbxLayerElement::eTextureNormalMap))}) {
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetMappingMode(), FbxLayerElement::eByControlPoint);
        EXPECT_EQ(element->GetReferenceMode(), FbxLayerElement::eDirect);
    }
    // Materials differ from the rest: one index for each polygon instead of one value for each
    // control point.
    EXPECT_EQ(layer.GetMaterials()->GetMappingMode(), FbxLayerElement::eByPolygon);
    EXPECT_EQ(layer.GetMaterials()->GetReferenceMode(), FbxLayerElement::eIndexToDirect);

    VkFbxMeshElementNormalAdd(handle, 0, 0.1f, 0.2f, 0.3f);
    const FbxVector4 normal = mesh.GetElementNormal()->GetDirectArray().GetAt(0);
    // Compared with the widened float, not with 0.1. The value is stored with the float's exact
    // value, so no tolerance is needed.
    EXPECT_EQ(normal[0], static_cast<double>(0.1f));
    EXPECT_EQ(normal[2], static_cast<double>(0.3f));
    EXPECT_EQ(normal[3], 0.0);
    VkFbxMeshElementTangentAdd(handle, 0, 0.0f, 1.0f, 0.0f, -1.0f);
    EXPECT_EQ(mesh.GetElementTangent()->GetDirectArray().GetAt(0)[3], -1.0);
    VkFbxMeshElementVertexColorAdd(handle, 0, 1.0f, 0.0f, 0.0f, 0.5f);
    VkFbxMeshElementVertexColorAdd(handle, 0, 1.5f, -0.25f, 0.7f, 2.0f);
    const FbxColor first = mesh.GetElementVertexColor()->GetDirectArray().GetAt(0);
    const FbxColor clamped = mesh.GetElementVertexColor()->GetDirectArray().GetAt(1);
    EXPECT_EQ(first, FbxColor(1.0, 0.0, 0.0, 0.5));
    // Each channel is clamped on its own: 1.5 and 2.0 become 1, -0.25 becomes 0, and 0.7 stays as
    // the float gave it. Alpha is clamped like the colours.
    EXPECT_EQ(clamped, FbxColor(1.0, 0.0, static_cast<double>(0.7f), 1.0));
    // Both sets lie in layer 0, so the index has to pick the set by its name. UV0 must stay empty.
    VkFbxMeshElementUVAdd(handle, 1, 0.25f, 0.5f);
    EXPECT_EQ(mesh.GetElementUV("UV1")->GetDirectArray().GetAt(0)[1], 0.5);
    EXPECT_EQ(mesh.GetElementUV("UV0")->GetDirectArray().GetCount(), 0);
}

}  // namespace
}  // namespace vkfbx
