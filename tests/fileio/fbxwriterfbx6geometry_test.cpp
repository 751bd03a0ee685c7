// Meshes in FBX 6.1 files: the whole geometry inside the "Model" of its node, with the values
// the scene holds (control points, polygons with their complemented last corners, normals,
// colours, UV sets, material indices) and the "Layer" records naming each element written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fbx6testing.h"
#include "scene/geometry/fbxlayer.h"
#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxmesh.h"

namespace vkfbx {
namespace {

using testing::ChildNames;
using testing::ExpectConsistentNames;
using testing::Fbx6Scene;
using testing::FindObject;
using testing::NumbersOf;
using testing::ScratchFolder;
using testing::TextsOf;
using Record = reader::Record;
using Element = FbxLayerElement;

std::vector<double> Doubles(std::initializer_list<double> pValues) {
    return pValues;
}

std::string TextOf(const Record* pRecord) {
    EXPECT_NE(pRecord, nullptr);
    return pRecord != nullptr && !pRecord->mValues.empty() ? pRecord->mValues[0].Text()
                                                           : std::string("<none>");
}

// Two triangles (0, 1, 2) and (2, 1, 3) of a unit square at height 0.5, with per-point
// normals, per-corner UVs through an index, vertex colours and one material per polygon.
FbxMesh* AddQuadMesh(Fbx6Scene& pScene, FbxNode* pNode, const char* pName) {
    FbxMesh* mesh = FbxMesh::Create(pScene.Scene(), pName);
    const double points[4][3] = {{0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}, {1, 1, 0.5}};
    mesh->InitControlPoints(4);
    for (int i = 0; i < 4; ++i) {
        mesh->SetControlPointAt(FbxVector4(points[i][0], points[i][1], points[i][2]), i);
    }
    FbxLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(Element::eByControlPoint);
    normals->SetReferenceMode(Element::eDirect);
    for (int i = 0; i < 4; ++i) {
        normals->GetDirectArray().Add(FbxVector4(0.0, 0.125 * i, 1.0));
    }
    FbxLayerElementVertexColor* colors = mesh->CreateElementVertexColor();
    colors->SetMappingMode(Element::eByControlPoint);
    colors->SetReferenceMode(Element::eDirect);
    for (int i = 0; i < 4; ++i) {
        colors->GetDirectArray().Add(FbxColor(0.25 * i, 0.5, 1.0, 0.75));
    }
    FbxLayerElementUV* uvs = mesh->CreateElementUV("UV0");
    uvs->SetMappingMode(Element::eByPolygonVertex);
    uvs->SetReferenceMode(Element::eIndexToDirect);
    for (int i = 0; i < 4; ++i) {
        uvs->GetDirectArray().Add(FbxVector2(points[i][0], 1.0 - points[i][1]));
    }
    FbxLayerElementMaterial* materials = mesh->CreateElementMaterial();
    materials->SetMappingMode(Element::eByPolygon);
    materials->SetReferenceMode(Element::eIndexToDirect);
    const int triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (int t = 0; t < 2; ++t) {
        mesh->BeginPolygon(t);
        for (const int corner : triangles[t]) {
            mesh->AddPolygon(corner, corner);
        }
        mesh->EndPolygon();
    }
    if (pNode != nullptr) {
        pNode->SetNodeAttribute(mesh);
    }
    return mesh;
}

const Record* Child(const Record* pRecord, const char* pName) {
    EXPECT_NE(pRecord, nullptr);
    const Record* child = pRecord != nullptr ? pRecord->Find(pName) : nullptr;
    EXPECT_NE(child, nullptr) << pName;
    return child;
}

TEST(FbxWriterFbx6Geometry, AMeshIsWrittenInsideTheModelOfItsNode) {
    ScratchFolder scratch;
    for (const int writer : {testing::kFbx6BinaryWriter, testing::kFbx6AsciiWriter}) {
        SCOPED_TRACE(writer);
        Fbx6Scene scene;
        FbxNode* body = scene.AddNode("Body");
        FbxMesh* mesh = AddQuadMesh(scene, body, "BodyMesh");

        const reader::File file = scene.ExportAndRead(scratch.File("mesh.fbx"), writer);
        ExpectConsistentNames(file);
        // No "Geometry" record and no link from the mesh: the model holds it.
        EXPECT_EQ(ChildNames(*file.Find("Objects")),
                  (std::vector<std::string>{"Model", "SceneInfo", "GlobalSettings"}));
        for (const std::vector<std::string>& link :
             {std::vector<std::string>{"OO", "Model::Body", "Model::Scene"}}) {
            EXPECT_EQ(TextsOf(file.Find("Connections")->mChildren.at(0)), link);
        }
        EXPECT_EQ(file.Find("Connections")->mChildren.size(), 1u);

        const Record* model = FindObject(file, "Model::Body");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->mValues.at(1).Text(), "Mesh");
        EXPECT_EQ(ChildNames(*model),
                  (std::vector<std::string>{"Version", "Properties60", "MultiLayer", "MultiTake",
                                            "Shading", "Culling", "Vertices", "PolygonVertexIndex",
                                            "GeometryVersion", "LayerElementNormal",
                                            "LayerElementColor", "LayerElementUV",
                                            "LayerElementMaterial", "Layer", "NodeAttributeName"}));
        EXPECT_EQ(TextOf(model->Find("NodeAttributeName")), "Geometry::BodyMesh");
        // The mesh's properties follow the node's, flagged "N".
        const Record* castShadows = testing::FindProperty60(*model, "Casts Shadows");
        ASSERT_NE(castShadows, nullptr);
        EXPECT_EQ(castShadows->mValues.at(2).Text(), "N");

        EXPECT_EQ(NumbersOf(model->Find("Vertices")),
                  Doubles({0, 0, 0.5, 1, 0, 0.5, 0, 1, 0.5, 1, 1, 0.5}));
        EXPECT_EQ(NumbersOf(model->Find("PolygonVertexIndex")), Doubles({0, 1, -3, 2, 1, -4}));
        EXPECT_EQ(model->Find("PolygonVertexIndex")->mValues.size(), 6u);
        EXPECT_EQ(model->Find("GeometryVersion")->mValues.at(0).mInt, 124);

        const Record* normals = model->Find("LayerElementNormal");
        EXPECT_EQ(normals->mValues.at(0).mInt, 0);
        EXPECT_EQ(ChildNames(*normals),
                  (std::vector<std::string>{"Version", "Name", "MappingInformationType",
                                            "ReferenceInformationType", "Normals"}));
        EXPECT_EQ(Child(normals, "Version")->mValues.at(0).mInt, 101);
        EXPECT_EQ(TextOf(Child(normals, "MappingInformationType")), "ByVertice");
        EXPECT_EQ(TextOf(Child(normals, "ReferenceInformationType")), "Direct");
        EXPECT_EQ(NumbersOf(Child(normals, "Normals")),
                  Doubles({0, 0, 1, 0, 0.125, 1, 0, 0.25, 1, 0, 0.375, 1}));

        const Record* colors = model->Find("LayerElementColor");
        EXPECT_EQ(
            NumbersOf(Child(colors, "Colors")),
            Doubles({0, 0.5, 1, 0.75, 0.25, 0.5, 1, 0.75, 0.5, 0.5, 1, 0.75, 0.75, 0.5, 1, 0.75}));
        EXPECT_EQ(colors->Find("ColorIndex"), nullptr);

        const Record* uv = model->Find("LayerElementUV");
        EXPECT_EQ(TextOf(Child(uv, "Name")), "UV0");
        EXPECT_EQ(TextOf(Child(uv, "MappingInformationType")), "ByPolygonVertex");
        EXPECT_EQ(TextOf(Child(uv, "ReferenceInformationType")), "IndexToDirect");
        EXPECT_EQ(NumbersOf(Child(uv, "UV")), Doubles({0, 1, 1, 1, 0, 0, 1, 0}));
        EXPECT_EQ(NumbersOf(Child(uv, "UVIndex")), Doubles({0, 1, 2, 2, 1, 3}));

        const Record* materials = model->Find("LayerElementMaterial");
        EXPECT_EQ(TextOf(Child(materials, "MappingInformationType")), "ByPolygon");
        EXPECT_EQ(NumbersOf(Child(materials, "Materials")), Doubles({0, 1}));

        const Record* layer = model->Find("Layer");
        EXPECT_EQ(layer->mValues.at(0).mInt, 0);
        std::vector<std::string> entries;
        for (const Record* entry : layer->FindAll("LayerElement")) {
            entries.push_back(TextOf(Child(entry, "Type")) + ":" +
                              std::to_string(Child(entry, "TypedIndex")->mValues.at(0).mInt));
        }
        EXPECT_EQ(entries,
                  (std::vector<std::string>{"LayerElementNormal:0", "LayerElementMaterial:0",
                                            "LayerElementColor:0", "LayerElementUV:0"}));
        EXPECT_EQ(mesh->GetNode(0), body);
    }
}

TEST(FbxWriterFbx6Geometry, ElementsWithoutValuesStillWriteTheirLists) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    FbxNode* node = scene.AddNode("Empty");
    FbxMesh* mesh = FbxMesh::Create(scene.Scene(), "EmptyMesh");
    mesh->InitControlPoints(1);
    FbxLayerElementNormal* normals = mesh->CreateElementNormal();
    normals->SetMappingMode(Element::eByPolygonVertex);
    normals->SetReferenceMode(Element::eIndexToDirect);
    mesh->CreateElementUV("UV0")->SetReferenceMode(Element::eIndexToDirect);
    node->SetNodeAttribute(mesh);

    const reader::File file = scene.ExportAndRead(scratch.File("empty.fbx"));
    const Record* model = FindObject(file, "Model::Empty");
    ASSERT_NE(model, nullptr);
    // No polygon: no "PolygonVertexIndex".
    EXPECT_EQ(model->Find("PolygonVertexIndex"), nullptr);
    EXPECT_EQ(NumbersOf(model->Find("Vertices")), Doubles({0, 0, 0}));
    const Record* normalRecord = Child(model, "LayerElementNormal");
    EXPECT_TRUE(Child(normalRecord, "Normals")->mValues.empty());
    // An empty index array writes no normal index.
    EXPECT_EQ(normalRecord->Find("NormalsIndex"), nullptr);
    const Record* uv = Child(model, "LayerElementUV");
    EXPECT_TRUE(Child(uv, "UV")->mValues.empty());
    EXPECT_TRUE(Child(uv, "UVIndex")->mValues.empty());
}

TEST(FbxWriterFbx6Geometry, AMeshWithoutNodeIsAGeometryOfItsOwnWithoutMaterials) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    AddQuadMesh(scene, nullptr, "Loose");
    const reader::File file = scene.ExportAndRead(scratch.File("loose.fbx"));
    ExpectConsistentNames(file);
    const Record* geometry = FindObject(file, "Geometry::Loose");
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->mName, "Geometry");
    EXPECT_EQ(geometry->mValues.at(1).Text(), "Mesh");
    EXPECT_EQ(NumbersOf(geometry->Find("PolygonVertexIndex")), Doubles({0, 1, -3, 2, 1, -4}));
    EXPECT_EQ(geometry->Find("LayerElementMaterial"), nullptr);
    for (const Record* entry : Child(geometry, "Layer")->FindAll("LayerElement")) {
        EXPECT_NE(TextOf(entry->Find("Type")), "LayerElementMaterial");
    }
}

}  // namespace
}  // namespace vkfbx
