// Meshes in FBX 6.1 files: the whole geometry inside the "Model" of its node, with the values
// the scene holds (control points, polygons with their complemented last corners, normals,
// colours, UV sets, material indices) and the "Layer" records naming each element written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fbx6testing.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxlayer.h"
#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxshape.h"
#include "scene/geometry/fbxskin.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacephong.h"
#include "scene/shading/fbxvideo.h"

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

// Gives a braced list the type NumbersOf returns, so that integers and fractions can be listed
// side by side in an EXPECT_EQ. The comparison is exact; none of the lists holds a value that
// binary floating point would round.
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
        // The steps of 0.125 give each point its own normal, so a mixed-up order would show.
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
        // V runs against y: the four points give (0, 1), (1, 1), (0, 0) and (1, 0).
        uvs->GetDirectArray().Add(FbxVector2(points[i][0], 1.0 - points[i][1]));
    }
    FbxLayerElementMaterial* materials = mesh->CreateElementMaterial();
    materials->SetMappingMode(Element::eByPolygon);
    materials->SetReferenceMode(Element::eIndexToDirect);
    const int triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (int t = 0; t < 2; ++t) {
        // The polygon number doubles as its material index, which is where Materials 0, 1 in the
        // file comes from.
        mesh->BeginPolygon(t);
        for (const int corner : triangles[t]) {
            // The second argument is the UV index. Each corner uses the UV of its own point, so
            // UVIndex reads 0, 1, 2, 2, 1, 3, the corners without the complement of the last one.
            mesh->AddPolygon(corner, corner);
        }
        mesh->EndPolygon();
    }
    // Without a node the mesh is only created in the scene, which the test of loose meshes needs.
    if (pNode != nullptr) {
        pNode->SetNodeAttribute(mesh);
    }
    return mesh;
}

// Find that also reports the missing name. It returns null after the failure, and takes null too,
// so nested calls fail one by one rather than crash.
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
        // ChildNames is compared in order, so this fixes the order of the records as well as their
        // presence: geometry after the node's own fields, Layer after the elements it names, the
        // mesh's name last.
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
        // The last corner of a polygon is stored as -(index + 1): 2 becomes -3 and 3 becomes -4,
        // which marks where each triangle ends without a separate count.
        EXPECT_EQ(NumbersOf(model->Find("PolygonVertexIndex")), Doubles({0, 1, -3, 2, 1, -4}));
        // Six values in the record itself, where FBX 7 files hold one array value, as the reader
        // tests show with mValues[0].mInts.
        EXPECT_EQ(model->Find("PolygonVertexIndex")->mValues.size(), 6u);
        EXPECT_EQ(model->Find("GeometryVersion")->mValues.at(0).mInt, 124);

        const Record* normals = model->Find("LayerElementNormal");
        // The record's own value is the number that TypedIndex in the Layer refers to.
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
        // Direct colours are in point order already, so no index list is written.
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
        // Type and number together name a record of this model. The list has its own order, with
        // materials before colours, unlike the records above.
        for (const Record* entry : layer->FindAll("LayerElement")) {
            entries.push_back(TextOf(Child(entry, "Type")) + ":" +
                              std::to_string(Child(entry, "TypedIndex")->mValues.at(0).mInt));
        }
        EXPECT_EQ(entries,
                  (std::vector<std::string>{"LayerElementNormal:0", "LayerElementMaterial:0",
                                            "LayerElementColor:0", "LayerElementUV:0"}));
        // The mesh still hangs on its node after the export.
        EXPECT_EQ(mesh->GetNode(0), body);
    }
}

// One point at the origin and elements without values: the records must still appear, with empty
// lists, so that a reader finds the values list of each element.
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
    // Unlike the normals, UVs write their index list even when it is empty.
    EXPECT_TRUE(Child(uv, "UVIndex")->mValues.empty());
}

// A mesh that no node uses is shown by readers as a model of its own, which the host never
// made: it stays out of the file, and the mesh of a node beside it is written as before.
TEST(FbxWriterFbx6Geometry, AMeshWithoutNodeIsLeftOut) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    // The loose mesh is created first, so leaving it out must not disturb what follows it.
    AddQuadMesh(scene, nullptr, "Loose");
    AddQuadMesh(scene, scene.AddNode("Body"), "BodyMesh");
    const reader::File file = scene.ExportAndRead(scratch.File("loose.fbx"));
    ExpectConsistentNames(file);
    EXPECT_EQ(FindObject(file, "Geometry::Loose"), nullptr);
    EXPECT_TRUE(file.Find("Objects")->FindAll("Geometry").empty());
    const Record* body = FindObject(file, "Model::Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(NumbersOf(body->Find("PolygonVertexIndex")), Doubles({0, 1, -3, 2, 1, -4}));
    // The mesh is left as it was for the next export.
    EXPECT_TRUE(scene.Scene()->GetSrcObject<FbxMesh>(0)->GetObjectFlags(FbxObject::eSavable));
}

// Elements the form cannot hold get no record, and their layer does not list them: an entry
// with a record number of another layer's element would hand importers the wrong values.
TEST(FbxWriterFbx6Geometry, ElementsWithoutARecordAreNotListedInTheirLayer) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    FbxNode* node = scene.AddNode("Skipped");
    FbxMesh* mesh = AddQuadMesh(scene, node, "SkippedMesh");
    FbxLayer* second = mesh->GetLayer(mesh->CreateLayer());
    // The second layer gets two elements whose modes have no record: a polygon group with eDirect
    // and, below, vertex colours with eIndex.
    auto* groups = static_cast<FbxLayerElementPolygonGroup*>(
        second->CreateLayerElementOfType(Element::ePolygonGroup));
    groups->SetMappingMode(Element::eByPolygon);
    groups->SetReferenceMode(Element::eDirect);
    FbxLayerElementVertexColor* colors = mesh->CreateElementVertexColor();
    colors->SetMappingMode(Element::eByControlPoint);
    colors->SetReferenceMode(Element::eIndex);
    // The first layer already has colours, so the new ones must have gone to another; the test
    // would prove nothing if they had not.
    ASSERT_EQ(mesh->GetLayerCount(Element::eVertexColor), 2);

    const reader::File file = scene.ExportAndRead(scratch.File("skipped.fbx"));
    const Record* model = FindObject(file, "Model::Skipped");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Find("LayerElementPolygonGroup"), nullptr);
    EXPECT_EQ(model->FindAll("LayerElementColor").size(), 1u);
    const std::vector<const Record*> layers = model->FindAll("Layer");
    // The second Layer record is still written, only without entries.
    ASSERT_EQ(layers.size(), 2u);
    std::vector<std::string> entries;
    for (const Record* layer : layers) {
        for (const Record* entry : layer->FindAll("LayerElement")) {
            // The layer number goes in front, so an entry from layer 1 would stand out; all
            // expected ones begin with 0.
            entries.push_back(std::to_string(layer->mValues.at(0).mInt) + ":" +
                              TextOf(Child(entry, "Type")) + ":" +
                              std::to_string(Child(entry, "TypedIndex")->mValues.at(0).mInt));
        }
    }
    EXPECT_EQ(entries,
              (std::vector<std::string>{"0:LayerElementNormal:0", "0:LayerElementMaterial:0",
                                        "0:LayerElementColor:0", "0:LayerElementUV:0"}));
}

// Points move by the pivot unless it is exactly the identity, as in FBX 7 files: a pivot a
// hair away from it still moves them.
TEST(FbxWriterFbx6Geometry, APivotCloseToTheIdentityStillMovesThePoints) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    FbxMesh* mesh = AddQuadMesh(scene, scene.AddNode("Moved"), "MovedMesh");
    FbxAMatrix pivot;
    // Tiny, yet not the identity: a comparison with a coarser tolerance would take it for one and
    // skip the move.
    pivot.SetT(FbxVector4(0.0, 0.0, 1e-7));
    mesh->SetPivot(pivot);
    const reader::File file = scene.ExportAndRead(scratch.File("pivot.fbx"));
    const Record* model = FindObject(file, "Model::Moved");
    ASSERT_NE(model, nullptr);
    const std::vector<double> points = NumbersOf(model->Find("Vertices"));
    ASSERT_EQ(points.size(), 12u);
    // Every third number from the third on is a height: 0.5 plus the 1e-7 of the pivot.
    for (std::size_t i = 2; i < points.size(); i += 3) {
        EXPECT_DOUBLE_EQ(points[i], 0.5 + 1e-7) << i;
    }
}

}  // namespace
}  // namespace vkfbx

namespace vkfbx {
namespace {

// The quad mesh on "Body", skinned to two bones and with one blend shape channel whose
// target moves point 1 by a hair and point 3 by a unit.
struct SkinnedScene {
    // Builds bones, skin and shape in the order the links need: a bone must exist before its
    // cluster, and a deformer is added to the mesh that AddQuadMesh made. The skin and clusters
    // are left without names, so the export has to give them some.
    explicit SkinnedScene(Fbx6Scene& pScene) {
        hips = pScene.AddNode("Hips");
        spine = pScene.AddNode("Spine", hips);
        body = pScene.AddNode("Body");
        mesh = AddQuadMesh(pScene, body, "BodyMesh");
        skin = FbxSkin::Create(pScene.Scene(), "");
        mesh->AddDeformer(skin);
        const struct {
            FbxNode* mBone;
            std::vector<std::pair<int, double>> mWeights;
            double mY;
        } bones[] = {{hips, {{0, 1.0}, {1, 0.75}}, 90.0}, {spine, {{1, 0.25}, {3, 1.0}}, 100.0}};
        // Point 1 is shared, 0.75 and 0.25, so its weights add up to 1. Points 0 and 3 follow one
        // bone and point 2 none, which gives the clusters different index lists.
        for (const auto& bone : bones) {
            FbxCluster* cluster = FbxCluster::Create(pScene.Scene(), "");
            cluster->SetLink(bone.mBone);
            cluster->SetLinkMode(FbxCluster::eTotalOne);
            for (const auto& [index, weight] : bone.mWeights) {
                cluster->AddControlPointIndex(index, weight);
            }
            FbxAMatrix link;
            link.SetT(FbxVector4(0.0, bone.mY, 0.0));
            cluster->SetTransformLinkMatrix(link);
            // With the identity here, the Transform written later is just the inverse of the link:
            // a height of 90 gives -90.
            cluster->SetTransformMatrix(FbxAMatrix());
            skin->AddCluster(cluster);
            clusters.push_back(cluster);
        }
        blendShape = FbxBlendShape::Create(pScene.Scene(), "Faces");
        mesh->AddDeformer(blendShape);
        channel = FbxBlendShapeChannel::Create(pScene.Scene(), "SmileChannel");
        blendShape->AddBlendShapeChannel(channel);
        smile = FbxShape::Create(pScene.Scene(), "Smile");
        smile->InitControlPoints(4);
        for (int i = 0; i < 4; ++i) {
            // The target starts as an exact copy of the mesh; only points 1 and 3 are changed
            // afterwards, so only they may appear in the file.
            smile->SetControlPointAt(mesh->GetControlPointAt(i), i);
        }
        FbxVector4 hair = mesh->GetControlPointAt(1);
        // Small enough to be lost under a tolerance, to show that such a move is kept.
        hair[0] += 0.0000005;
        smile->SetControlPointAt(hair, 1);
        FbxVector4 lifted = mesh->GetControlPointAt(3);
        // The height goes from 0.5 to 1.5, a difference of exactly 1.
        lifted[2] += 1.0;
        smile->SetControlPointAt(lifted, 3);
        channel->AddTargetShape(smile);
        channel->DeformPercent.Set(25.0);
    }

    // Plain pointers to objects made in the scene passed to the constructor. Nothing is freed
    // here, so they are to be used only while that scene exists.
    FbxNode* hips;
    FbxNode* spine;
    FbxNode* body;
    FbxMesh* mesh;
    FbxSkin* skin;
    std::vector<FbxCluster*> clusters;
    FbxBlendShape* blendShape;
    FbxBlendShapeChannel* channel;
    FbxShape* smile;
};

// Skins and clusters become objects of their own and are tied together by name in Connections,
// while the blend shape beside them must leave no link.
TEST(FbxWriterFbx6Geometry, SkinsAndClustersAreDeformersLinkedByName) {
    ScratchFolder scratch;
    for (const int writer : {testing::kFbx6BinaryWriter, testing::kFbx6AsciiWriter}) {
        SCOPED_TRACE(writer);
        Fbx6Scene scene;
        SkinnedScene skinned(scene);
        const reader::File file = scene.ExportAndRead(scratch.File("skin.fbx"), writer);
        ExpectConsistentNames(file);

        // Nameless deformers are named after their mesh's node and their bones.
        const Record* skin = FindObject(file, "Deformer::Skin Body");
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->mName, "Deformer");
        EXPECT_EQ(skin->mValues.at(1).Text(), "Skin");
        EXPECT_EQ(ChildNames(*skin),
                  (std::vector<std::string>{"Version", "Properties60", "Link_DeformAcuracy"}));
        EXPECT_EQ(NumbersOf(skin->Find("Link_DeformAcuracy")), Doubles({50.0}));

        const struct {
            const char* mName;
            std::vector<double> mIndexes;
            std::vector<double> mWeights;
            double mY;
        } expected[] = {{"SubDeformer::Cluster Hips", {0, 1}, {1.0, 0.75}, 90.0},
                        {"SubDeformer::Cluster Spine", {1, 3}, {0.25, 1.0}, 100.0}};
        for (const auto& cluster : expected) {
            SCOPED_TRACE(cluster.mName);
            const Record* record = FindObject(file, cluster.mName);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->mValues.at(1).Text(), "Cluster");
            EXPECT_EQ(ChildNames(*record),
                      (std::vector<std::string>{"Version", "Properties60", "Mode", "UserData",
                                                "Indexes", "Weights", "Transform", "TransformLink",
                                                "TransformAssociateModel"}));
            EXPECT_EQ(TextOf(record->Find("Mode")), "Total1");
            EXPECT_EQ(NumbersOf(record->Find("Indexes")), cluster.mIndexes);
            EXPECT_EQ(NumbersOf(record->Find("Weights")), cluster.mWeights);
            const std::vector<double> link = NumbersOf(record->Find("TransformLink"));
            ASSERT_EQ(link.size(), 16u);
            // A matrix is written as 16 numbers with the translation in the last four, so its y is
            // at 12 + 1 = 13.
            EXPECT_EQ(link[13], cluster.mY);
            // The inverse of the link times the identity transform.
            const std::vector<double> transform = NumbersOf(record->Find("Transform"));
            ASSERT_EQ(transform.size(), 16u);
            EXPECT_EQ(transform[13], -cluster.mY);
        }

        // Definitions: skins and clusters are both "Deformer"; the blend shape is none.
        const Record* definitions = file.Find("Definitions");
        for (const Record* type : definitions->FindAll("ObjectType")) {
            if (type->mValues.at(0).Text() == "Deformer") {
                // One skin and two clusters make 3; a counted blend shape or channel would raise
                // it.
                EXPECT_EQ(type->Find("Count")->mValues.at(0).mInt, 3);
            }
        }
        std::vector<std::vector<std::string>> links;
        for (const Record& c : file.Find("Connections")->mChildren) {
            links.push_back(TextsOf(c));
        }
        // A link names the child first and its parent second: clusters hang on the skin, the skin
        // on the model, and each bone on its cluster.
        const std::vector<std::vector<std::string>> deformerLinks = {
            {"OO", "Deformer::Skin Body", "Model::Body"},
            {"OO", "SubDeformer::Cluster Hips", "Deformer::Skin Body"},
            {"OO", "SubDeformer::Cluster Spine", "Deformer::Skin Body"},
            {"OO", "Model::Hips", "SubDeformer::Cluster Hips"},
            {"OO", "Model::Spine", "SubDeformer::Cluster Spine"},
        };
        for (const std::vector<std::string>& link : deformerLinks) {
            // Searched anywhere in the list, since only the presence of the links is checked, not
            // their order.
            EXPECT_NE(std::find(links.begin(), links.end(), link), links.end()) << link[1];
        }
        for (const std::vector<std::string>& link : links) {
            // link[1] is the child's name. A search for part of it lets Smile cover SmileChannel
            // as well.
            EXPECT_EQ(link[1].find("Faces"), std::string::npos) << "blend shape linked";
            EXPECT_EQ(link[1].find("Smile"), std::string::npos) << "shape linked";
        }
    }
    // The given names are the write's only.
    Fbx6Scene scene;
    SkinnedScene skinned(scene);
    ASSERT_EQ(scene.Export(scratch.File("again.fbx"), testing::kFbx6BinaryWriter), "");
    // Left in place, Skin Body and Cluster Hips would look like names given by the host at the
    // next export.
    EXPECT_STREQ(skinned.skin->GetName(), "");
    EXPECT_STREQ(skinned.clusters[0]->GetName(), "");
}

// The blend shape, its channel and its target turn into a Shape record within the model and a
// property holding the weight.
TEST(FbxWriterFbx6Geometry, BlendShapeTargetsAreShapesOfTheMeshWithTheirWeightAsProperty) {
    ScratchFolder scratch;
    for (const int writer : {testing::kFbx6BinaryWriter, testing::kFbx6AsciiWriter}) {
        SCOPED_TRACE(writer);
        Fbx6Scene scene;
        SkinnedScene skinned(scene);
        const reader::File file = scene.ExportAndRead(scratch.File("shape.fbx"), writer);
        EXPECT_EQ(FindObject(file, "Deformer::Faces"), nullptr);
        EXPECT_EQ(FindObject(file, "SubDeformer::SmileChannel"), nullptr);
        EXPECT_EQ(FindObject(file, "Geometry::Smile"), nullptr);

        const Record* model = FindObject(file, "Model::Body");
        ASSERT_NE(model, nullptr);
        const std::vector<std::string> children = ChildNames(*model);
        const auto layer = std::find(children.begin(), children.end(), "Layer");
        const auto shape = std::find(children.begin(), children.end(), "Shape");
        ASSERT_NE(shape, children.end());
        // The iterators are compared as positions: Layer must come first. A missing Layer fails as
        // well, because its iterator would be the end.
        EXPECT_LT(layer, shape);
        const Record* smile = model->Find("Shape");
        EXPECT_EQ(TextOf(smile), "Smile");
        EXPECT_EQ(ChildNames(*smile), (std::vector<std::string>{"Indexes", "Vertices", "Normals"}));
        // Even the move of 0.0000005 counts.
        EXPECT_EQ(NumbersOf(smile->Find("Indexes")), Doubles({1, 3}));
        // Three numbers per listed point, as moves from the mesh and not as positions: 0 to 2
        // belong to point 1, 3 to 5 to point 3. So [0] is the small move in x and [5] the lift in
        // z.
        const std::vector<double> vertices = NumbersOf(smile->Find("Vertices"));
        ASSERT_EQ(vertices.size(), 6u);
        // 1 + 0.0000005 is rounded when stored, so subtracting 1 again need not give the exact
        // number back; 1.5 - 0.5 does give 1.
        EXPECT_NEAR(vertices[0], 0.0000005, 1e-12);
        EXPECT_EQ(vertices[5], 1.0);
        // The shape has no normals of its own: zeros.
        EXPECT_EQ(NumbersOf(smile->Find("Normals")), Doubles({0, 0, 0, 0, 0, 0}));

        // The channel weight is a property of the mesh, inside the model.
        const Record* weight = testing::FindProperty60(*model, "Smile");
        ASSERT_NE(weight, nullptr);
        EXPECT_EQ(weight->mValues.at(2).Text(), "AN");
        // The weight stays in percent, as set on the channel.
        EXPECT_EQ(weight->mValues.at(3).mReal, 25.0);

        // Afterwards the scene is as before: no weight property, the objects savable.
        EXPECT_FALSE(skinned.mesh->FindProperty("Smile").IsValid());
        // The casts give the list one element type, which could not be deduced from three
        // different pointer types.
        for (const FbxObject* object : {static_cast<const FbxObject*>(skinned.blendShape),
                                        static_cast<const FbxObject*>(skinned.channel),
                                        static_cast<const FbxObject*>(skinned.smile)}) {
            EXPECT_TRUE(object->GetObjectFlags(FbxObject::eSavable)) << object->GetName();
        }
    }
}

}  // namespace
}  // namespace vkfbx

namespace vkfbx {
namespace {

// The skinned scene with two materials on the mesh's node, the first with a diffuse texture.
struct ShadedScene : SkinnedScene {
    // The base is built first, so body and mesh are ready. The order of the two AddMaterial calls
    // matters: polygon 0 uses material 0, Skin, and polygon 1 material 1, Cloth, so only polygon 0
    // is textured.
    explicit ShadedScene(Fbx6Scene& pScene) : SkinnedScene(pScene) {
        skinMaterial = FbxSurfacePhong::Create(pScene.Scene(), "Skin");
        skinMaterial->Diffuse.Set(FbxDouble3(0.75, 0.5, 0.25));
        cloth = FbxSurfacePhong::Create(pScene.Scene(), "Cloth");
        texture = FbxFileTexture::Create(pScene.Scene(), "SkinMap");
        texture->SetFileName("maps/skin.png");
        skinMaterial->Diffuse.ConnectSrcObject(texture);
        body->AddMaterial(skinMaterial);
        body->AddMaterial(cloth);
    }
    FbxSurfacePhong* skinMaterial;
    FbxSurfacePhong* cloth;
    FbxFileTexture* texture;
};

// What an export may change and must give back: layers and their slots, node sources,
// channel textures, member count, names and flags.
std::vector<std::string> StateOf(const Fbx6Scene& pScene, const ShadedScene& pShaded) {
    // Turns the scene into lines of text, so that two states compare with EXPECT_EQ and a
    // difference is printed. The order of the sources and members is part of it: an object taken
    // out and put back elsewhere counts as a change.
    std::vector<std::string> state;
    state.push_back("layers " + std::to_string(pShaded.mesh->GetLayerCount()));
    for (int l = 0; l < pShaded.mesh->GetLayerCount(); ++l) {
        const FbxLayer* layer = pShaded.mesh->GetLayer(l);
        for (int type = Element::eNormal; type < Element::eTypeCount; ++type) {
            // A layer can hold a texture and a UV set of the same texture type, so both are asked
            // for; the uv mark keeps their lines apart.
            for (const bool uv : {false, true}) {
                if (const Element* element =
                        layer->GetLayerElementOfType(static_cast<Element::EType>(type), uv)) {
                    state.push_back(std::to_string(l) + ":" + std::to_string(type) +
                                    (uv ? "uv " : " ") + element->GetNameString() + " ref " +
                                    std::to_string(element->GetReferenceMode()) + " indices " +
                                    std::to_string(element->GetIndexArray().GetCount()));
                }
            }
        }
    }
    for (int i = 0; i < pShaded.body->GetSrcObjectCount(); ++i) {
        state.push_back(std::string("source ") + pShaded.body->GetSrcObject(i)->GetName());
    }
    // Only the number of textures is kept for the channel, not which they are.
    state.push_back("channel textures " +
                    std::to_string(pShaded.skinMaterial->Diffuse.GetSrcObjectCount()));
    for (int i = 0; i < pScene.Scene()->GetSrcObjectCount(); ++i) {
        const FbxObject* member = pScene.Scene()->GetSrcObject(i);
        // The flags show an object that was left marked as not savable, which its name alone would
        // not.
        state.push_back(std::string("member ") + member->GetName() + " " +
                        std::to_string(member->GetAllObjectFlags()));
    }
    return state;
}

// First one export per fresh scene gives the expected bytes, then a single scene goes through 6.1,
// 6.1, 7 and 6.1 again. A change left behind by one export that matters to a later one shows in
// the later bytes.
TEST(FbxWriterFbx6Geometry, MixedExportsOfAShadedSkinnedSceneWriteWhatSingleExportsWould) {
    ScratchFolder scratch;
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const int six = binary ? testing::kFbx6BinaryWriter : testing::kFbx6AsciiWriter;
        const int seven = binary ? 0 : 1;
        // Each format keeps one path for all its exports, because the file name is part of the
        // content and would make the bytes differ.
        const std::string sixPath = scratch.File("six.fbx");
        const std::string sevenPath = scratch.File("seven.fbx");
        std::string sixAlone;
        std::string sevenAlone;
        {
            // Its own scene, so the reference comes from a scene no other export has touched.
            Fbx6Scene scene;
            ShadedScene shaded(scene);
            ASSERT_EQ(scene.Export(sixPath, six), "");
            sixAlone = testing::ReadBytes(sixPath);
            // The texture element was there: the diffuse texture of triangle 0.
            const reader::File file = testing::ReadBack(sixPath);
            const Record* model = FindObject(file, "Model::Body");
            ASSERT_NE(model, nullptr);
            // One entry per polygon: texture 0 for triangle 0, and -1 for triangle 1, whose
            // material Cloth has no texture.
            EXPECT_EQ(NumbersOf(Child(Child(model, "LayerElementTexture"), "TextureId")),
                      Doubles({0, -1}));
        }
        {
            Fbx6Scene scene;
            ShadedScene shaded(scene);
            ASSERT_EQ(scene.Export(sevenPath, seven, "FBX201400"), "");
            sevenAlone = testing::ReadBytes(sevenPath);
        }

        Fbx6Scene scene;
        ShadedScene shaded(scene);
        ASSERT_EQ(scene.Export(sixPath, six), "");
        EXPECT_EQ(testing::ReadBytes(sixPath), sixAlone);
        // Taken after the first export and compared after the second: from then on a further 6.1
        // export must change nothing.
        const std::vector<std::string> afterSix = StateOf(scene, shaded);
        ASSERT_EQ(scene.Export(sixPath, six), "");
        EXPECT_EQ(testing::ReadBytes(sixPath), sixAlone);
        EXPECT_EQ(StateOf(scene, shaded), afterSix);
        // FBX 7 writes the same scene straight after a 6.1 export, so a texture still moved from
        // its channel to a layer would show up in these bytes.
        ASSERT_EQ(scene.Export(sevenPath, seven, "FBX201400"), "");
        EXPECT_EQ(testing::ReadBytes(sevenPath), sevenAlone);
        ASSERT_EQ(scene.Export(sixPath, six), "");
        EXPECT_EQ(testing::ReadBytes(sixPath), sixAlone);
        // The texture is back on its channel.
        EXPECT_EQ(shaded.skinMaterial->Diffuse.GetSrcObjectCount(), 1);
    }
}

// Here the state is taken before the first export, so the comparison covers what the writer adds
// for the write and has to remove again.
TEST(FbxWriterFbx6Geometry, TheTextureMoveIsTakenBackCompletely) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    ShadedScene shaded(scene);
    // A second texture on the same channel needs no layer; a normal map does when every
    // layer has a normal-map UV set.
    FbxLayerElementUV* normalUV =
        shaded.mesh->CreateElementUV("NormalUV", Element::eTextureNormalMap);
    ASSERT_NE(normalUV, nullptr);
    FbxFileTexture* normalMap = FbxFileTexture::Create(scene.Scene(), "NormalMap");
    normalMap->SetFileName("maps/skin_n.png");
    shaded.skinMaterial->NormalMap.ConnectSrcObject(normalMap);
    // The scene state the host made, before any export.
    const std::vector<std::string> before = StateOf(scene, shaded);

    ASSERT_EQ(scene.Export(scratch.File("moved.fbx"), testing::kFbx6AsciiWriter), "");
    const reader::File file = testing::ReadBack(scratch.File("moved.fbx"));
    const Record* model = FindObject(file, "Model::Body");
    ASSERT_NE(model, nullptr);
    // The normal map skips layer 0, whose normal-map UV set is not its UV set, and lands in
    // a layer of its own.
    const std::vector<const Record*> layers = model->FindAll("Layer");
    // Two Layer records, although the scene's own layer is only number 0: the second is there for
    // the write only.
    ASSERT_EQ(layers.size(), 2u);
    const Record* normalElement = Child(model, "LayerElementNormalMapTextures");
    // The diffuse map is texture 0 and the normal map 1; triangle 1 again has none.
    EXPECT_EQ(NumbersOf(Child(normalElement, "TextureId")), Doubles({1, -1}));

    // Layer count, slots and names must match exactly, so the added layer and both texture
    // elements are gone.
    EXPECT_EQ(StateOf(scene, shaded), before);
    // StateOf does not look at the NormalMap channel, so it is checked separately.
    EXPECT_EQ(shaded.skinMaterial->NormalMap.GetSrcObjectCount(), 1);
}

}  // namespace
}  // namespace vkfbx

namespace vkfbx {
namespace {

// Keys pValues at 0, 1, 2 ... seconds on pCurve.
void AddKeys(FbxAnimCurve* pCurve, const std::vector<float>& pValues) {
    // A failed ASSERT ends this helper but not the calling test.
    ASSERT_NE(pCurve, nullptr);
    pCurve->KeyModifyBegin();
    for (std::size_t i = 0; i < pValues.size(); ++i) {
        FbxTime time;
        time.SetSecondDouble(static_cast<double>(i));
        // KeyAdd gives the index of the new key, which is what KeySetValue needs; the value itself
        // is stored as a separate step.
        const int index = pCurve->KeyAdd(time);
        pCurve->KeySetValue(index, pValues[i]);
    }
    pCurve->KeyModifyEnd();
}

// The weight is keyed on the blend shape channel, which has no object in the file, so its curve
// must turn up under the model that holds the mesh.
TEST(FbxWriterFbx6Geometry, AnimatedShapeWeightsAreChannelsOfTheMeshInTheTake) {
    ScratchFolder scratch;
    for (const int writer : {testing::kFbx6BinaryWriter, testing::kFbx6AsciiWriter}) {
        SCOPED_TRACE(writer);
        Fbx6Scene scene;
        SkinnedScene skinned(scene);
        FbxAnimStack* stack = FbxAnimStack::Create(scene.Scene(), "Smiling");
        FbxAnimLayer* layer = FbxAnimLayer::Create(scene.Scene(), "Base Layer");
        stack->AddMember(layer);
        AddKeys(skinned.channel->DeformPercent.GetCurve(layer, true), {0.0f, 100.0f, 40.0f});
        // Counted after the stack, layer and curve are made, so a difference would be what the
        // export alone leaves behind.
        const int membersBefore = scene.Scene()->GetSrcObjectCount();

        const reader::File file = scene.ExportAndRead(scratch.File("smile.fbx"), writer);
        ExpectConsistentNames(file);
        const Record* take = Child(file.Find("Takes"), "Take");
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(TextOf(take), "Smiling");
        // The mesh's node carries the weight channel after its own (here: none).
        const Record* model = Child(take, "Model");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(TextOf(model), "Model::Body");
        const Record* smile = Child(model, "Channel");
        ASSERT_NE(smile, nullptr);
        EXPECT_EQ(TextOf(smile), "Smile");
        EXPECT_EQ(smile->Find("LayerType"), nullptr);
        EXPECT_EQ(Child(smile, "KeyCount")->mValues.at(0).mInt, 3);
        const std::vector<reader::Value>& keys = Child(smile, "Key")->mValues;
        // Five numbers per key: 3 * 5 = 15. Counting from 0, key n has its time at 5n and its
        // value at 5n + 1, so 6 and 11 are the values of the second and third key.
        ASSERT_EQ(keys.size(), 15u);
        EXPECT_EQ(keys[1].mReal, 0.0);
        EXPECT_EQ(keys[6].mReal, 100.0);
        // One second is 46186158000 file ticks; the third key lies at 2 seconds.
        EXPECT_EQ(keys[10].mInt, 2 * 46186158000);
        EXPECT_EQ(keys[11].mReal, 40.0);
        // The span comes from the copied curve: 0 to 2 seconds.
        EXPECT_EQ(Child(take, "LocalTime")->mValues.at(1).mInt, 2 * 46186158000);

        // The copy, its curve node and the weight property are gone again.
        EXPECT_EQ(scene.Scene()->GetSrcObjectCount(), membersBefore);
        EXPECT_FALSE(skinned.mesh->FindProperty("Smile").IsValid());
        EXPECT_TRUE(stack->GetObjectFlags(FbxObject::eSavable));
        EXPECT_TRUE(layer->GetObjectFlags(FbxObject::eSavable));
    }
}

}  // namespace
}  // namespace vkfbx

namespace vkfbx {
namespace {

// The material is no node, so its keys do not go under a Model; the take gets a record named after
// the material.
TEST(FbxWriterFbx6Geometry, AKeyedMaterialPropertyIsAMaterialRecordInTheTake) {
    ScratchFolder scratch;
    for (const int writer : {testing::kFbx6BinaryWriter, testing::kFbx6AsciiWriter}) {
        SCOPED_TRACE(writer);
        Fbx6Scene scene;
        ShadedScene shaded(scene);
        FbxAnimStack* stack = FbxAnimStack::Create(scene.Scene(), "Fading");
        FbxAnimLayer* layer = FbxAnimLayer::Create(scene.Scene(), "Base Layer");
        stack->AddMember(layer);
        // Only this property of Skin is keyed; Cloth has no curve and so must have no record.
        AddKeys(shaded.skinMaterial->TransparencyFactor.GetCurve(layer, true), {0.0f, 0.5f});

        const reader::File file = scene.ExportAndRead(scratch.File("fade.fbx"), writer);
        const Record* take = Child(file.Find("Takes"), "Take");
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(TextOf(take), "Fading");
        // Only the keyed material has a record; no node is animated.
        EXPECT_EQ(take->Find("Model"), nullptr);
        const std::vector<const Record*> materials = take->FindAll("Material");
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(TextOf(materials[0]), "Material::Skin");
        // This version is a fraction, read through mReal, unlike the integer versions of the layer
        // elements.
        EXPECT_EQ(Child(materials[0], "Version")->mValues.at(0).mReal, 1.1);
        const Record* fade = Child(materials[0], "Channel");
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(TextOf(fade), "TransparencyFactor");
        EXPECT_EQ(Child(fade, "KeyCount")->mValues.at(0).mInt, 2);
        const std::vector<reader::Value>& keys = Child(fade, "Key")->mValues;
        // Two keys of five numbers, laid out as in the shape test: the second key has its time, 1
        // second, at 5 and its value at 6.
        ASSERT_EQ(keys.size(), 10u);
        EXPECT_EQ(keys[1].mReal, 0.0);
        EXPECT_EQ(keys[5].mInt, 46186158000);
        EXPECT_EQ(keys[6].mReal, 0.5);
    }
}

}  // namespace
}  // namespace vkfbx
