// Skins, clusters, blend shapes and channels built through the object model, written to every
// FBX 7 version in both encodings and read back with the record reader: the "Deformer"
// records field by field, their order, definitions and links, and what 7.1 leaves out.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/fbxamatrix.h"
#include "core/fbxmanager.h"
#include "fbx7testing.h"
#include "fileio/fbxexporter.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxlayerelementtemplate.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxshape.h"
#include "scene/geometry/fbxskin.h"

namespace vkfbx {
namespace {

using testing::ChildNames;
using testing::ScratchFolder;
using Record = reader::Record;

// One output form to test: the version string goes to the exporter, while the number lets the
// tests branch on 201100, the 7.1 format.
struct FileKind {
    const char* mVersionString;
    int mVersionNumber;
    int mWriter;  // 0 binary, 1 ASCII
};

// Tests also pick entries by position: index 6 is FBX201400 binary and index 8 is FBX201600
// binary. Append new entries at the end, or those tests change their format unnoticed.
const FileKind kFileKinds[] = {
    {"FBX201100", 201100, 0}, {"FBX201100", 201100, 1}, {"FBX201200", 201200, 0},
    {"FBX201200", 201200, 1}, {"FBX201300", 201300, 0}, {"FBX201300", 201300, 1},
    {"FBX201400", 201400, 0}, {"FBX201400", 201400, 1}, {"FBX201600", 201600, 0},
    {"FBX201600", 201600, 1},
};

// Serves as trace text in loops and, with the space replaced, as the name of the parameterized
// tests, so two entries must not share a label.
std::string Label(const FileKind& pKind) {
    return std::string(pKind.mVersionString) + (pKind.mWriter == 0 ? " binary" : " ascii");
}

// A skinned, morphed mesh built straight on the object model.
class DeformedScene {
public:
    // The default member initializers, the two matrices included, run before this body, so Build()
    // can already use them.
    DeformedScene() : mManager(FbxManager::Create()), mScene(FbxScene::Create(mManager, "")) {
        Build();
    }
    ~DeformedScene() { mManager->Destroy(); }
    DeformedScene(const DeformedScene&) = delete;
    DeformedScene& operator=(const DeformedScene&) = delete;

    reader::File ExportAndRead(const std::string& pPath, const FileKind& pKind) {
        return testing::ExportAndReadScene(*mScene, pPath, pKind.mVersionString, pKind.mWriter);
    }

    FbxManager* mManager;
    FbxScene* mScene;
    FbxMesh* mMesh = nullptr;
    FbxSkin* mSkin = nullptr;
    FbxCluster* mHips = nullptr;
    FbxCluster* mSpine = nullptr;
    FbxBlendShape* mBlendShape = nullptr;
    FbxBlendShapeChannel* mSmile = nullptr;
    FbxBlendShapeChannel* mBlink = nullptr;
    FbxAMatrix mMeshMatrix{FbxVector4(0, 100, 5), FbxVector4(0, 0, 0), FbxVector4(10, 10, 10)};
    FbxAMatrix mSpineMatrix{FbxVector4(0, 110, 5), FbxVector4(5, 0, 0), FbxVector4(1, 1, 1)};

private:
    // Builds the links from the outside in: nodes, mesh, clusters, skin, then the blend shape. The
    // tests depend on the order in which clusters, channels and targets are added, because the
    // records and weights are compared in sequence.
    void Build() {
        FbxNode* body = FbxNode::Create(mScene, "Body");
        FbxNode* hips = FbxNode::Create(mScene, "Hips");
        FbxNode* spine = FbxNode::Create(mScene, "Spine");
        mScene->GetRootNode()->AddChild(body);
        mScene->GetRootNode()->AddChild(hips);
        hips->AddChild(spine);
        mMesh = FbxMesh::Create(mScene, "Body");
        body->SetNodeAttribute(mMesh);
        mMesh->InitControlPoints(4);
        for (int i = 0; i < 4; ++i) {
            mMesh->SetControlPointAt(FbxVector4(i, i * 2.0, 0), i);
        }

        // This cluster gets no matrices, so its record shows what is written for untouched ones:
        // the identity.
        mHips = FbxCluster::Create(mScene, "HipsCluster");
        mHips->SetLink(hips);
        mHips->SetLinkMode(FbxCluster::eTotalOne);
        mHips->AddControlPointIndex(0, 1.0);
        // Point 1 is shared by both clusters, 0.25 here and 0.75 for the spine, which adds up to
        // 1.
        mHips->AddControlPointIndex(1, 0.25);
        mSpine = FbxCluster::Create(mScene, "SpineCluster");
        mSpine->SetLink(spine);
        // No link mode is set on the spine cluster; the tests expect the default to be written as
        // "Additive".
        mSpine->AddControlPointIndex(1, 0.75);
        mSpine->SetTransformMatrix(mMeshMatrix);
        mSpine->SetTransformLinkMatrix(mSpineMatrix);
        // The skin has an empty name, so its record is looked up by the bare prefix "Deformer::".
        mSkin = FbxSkin::Create(mScene, "");
        mSkin->AddCluster(mHips);
        mSkin->AddCluster(mSpine);
        mMesh->AddDeformer(mSkin);

        mBlendShape = FbxBlendShape::Create(mScene, "BodyBlendShape");
        mMesh->AddDeformer(mBlendShape);
        mSmile = FbxBlendShapeChannel::Create(mScene, "Smile");
        mBlink = FbxBlendShapeChannel::Create(mScene, "Blink");
        mBlendShape->AddBlendShapeChannel(mSmile);
        mBlendShape->AddBlendShapeChannel(mBlink);
        // Only the "Smile" channel gets a percentage and targets; "Blink" keeps its defaults to
        // show what an empty channel writes.
        mSmile->DeformPercent.Set(25.0);
        // The second argument is the full weight of the target: SmileHalf is reached at 50 percent
        // and SmileFull at 100, which the record lists as FullWeights 50, 100.
        mSmile->AddTargetShape(FbxShape::Create(mScene, "SmileHalf"), 50.0);
        mSmile->AddTargetShape(FbxShape::Create(mScene, "SmileFull"), 100.0);
    }
};

// A missing record is reported as a failure and then read as an empty list, so the caller's
// comparison fails too instead of following a null pointer. A record without values also gives an
// empty list.
std::vector<double> Reals(const Record* pRecord) {
    EXPECT_NE(pRecord, nullptr);
    return pRecord != nullptr && !pRecord->mValues.empty() ? pRecord->mValues[0].mReals
                                                           : std::vector<double>();
}

// Same handling as Reals() for the integer arrays, such as "Indexes"; the two read different
// members of the value, so the choice must fit the type of the array.
std::vector<std::int64_t> Ints(const Record* pRecord) {
    EXPECT_NE(pRecord, nullptr);
    return pRecord != nullptr && !pRecord->mValues.empty() ? pRecord->mValues[0].mInts
                                                           : std::vector<std::int64_t>();
}

std::string Text(const Record* pRecord, std::size_t pIndex = 0) {
    EXPECT_NE(pRecord, nullptr);
    return pRecord != nullptr && pRecord->mValues.size() > pIndex ? pRecord->mValues[pIndex].Text()
                                                                  : std::string("<none>");
}

// The sixteen numbers in the order they lie in memory, which is also the order expected in the
// file.
std::vector<double> MatrixValues(const FbxAMatrix& pMatrix) {
    return std::vector<double>(pMatrix.Buffer(), pMatrix.Buffer() + 16);
}

// The size check comes first because the loop indexes both lists by one counter. It ends this
// helper and not the calling test, which goes on with its next check. A tolerance of 0 asks for
// equal numbers.
void ExpectNear(const std::vector<double>& pActual, const std::vector<double>& pExpected,
                double pTolerance) {
    ASSERT_EQ(pActual.size(), pExpected.size());
    for (std::size_t i = 0; i < pActual.size(); ++i) {
        EXPECT_NEAR(pActual[i], pExpected[i], pTolerance) << "element " << i;
    }
}

// The "Deformer" records of "Objects" by name (with prefix), in file order.
std::vector<const Record*> Deformers(const reader::File& pFile) {
    // The entries point into pFile, so callers keep the file in a variable for as long as they use
    // the list.
    std::vector<const Record*> found;
    if (const Record* objects = pFile.Find("Objects")) {
        for (const Record& record : objects->mChildren) {
            if (record.mName == "Deformer") {
                found.push_back(&record);
            }
        }
    }
    return found;
}

// Returns the first record of that name or null. The size test keeps records without a name value
// from being indexed; callers assert on null before they look at the fields.
const Record* Named(const std::vector<const Record*>& pRecords, const std::string& pName) {
    for (const Record* record : pRecords) {
        if (record->mValues.size() >= 2 && record->mValues[1].Text() == pName) {
            return record;
        }
    }
    return nullptr;
}

class DeformerRecords : public ::testing::TestWithParam<FileKind> {};

// Compares the records field by field, because the order of the fields is part of what is checked.
// In 7.1 the same skin and cluster fields are expected, but no blend shape records.
TEST_P(DeformerRecords, SkinsAndClustersInEveryVersion) {
    const FileKind& kind = GetParam();
    ScratchFolder scratch;
    DeformedScene scene;
    const reader::File file = scene.ExportAndRead(scratch.File("deformers.fbx"), kind);
    const std::vector<const Record*> deformers = Deformers(file);
    const bool legacy = kind.mVersionNumber == 201100;

    // Skins first, then clusters, then blend shapes and channels (none in 7.1).
    std::vector<std::string> order;
    for (const Record* record : deformers) {
        order.push_back(Text(record, 2));
    }
    const std::vector<std::string> expectedOrder =
        legacy ? std::vector<std::string>{"Skin", "Cluster", "Cluster"}
               : std::vector<std::string>{"Skin",       "Cluster",           "Cluster",
                                          "BlendShape", "BlendShapeChannel", "BlendShapeChannel"};
    EXPECT_EQ(order, expectedOrder);

    const Record* skin = Named(deformers, "Deformer::");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(ChildNames(*skin), (std::vector<std::string>{"Version", "Link_DeformAcuracy"}));
    // Skins carry version 101, while clusters and blend shapes carry 100. The accuracy of 50 is
    // the default, since the fixture does not set one.
    EXPECT_EQ(skin->Find("Version")->mValues.at(0).mInt, 101);
    EXPECT_EQ(skin->Find("Link_DeformAcuracy")->mValues.at(0).mReal, 50.0);

    const Record* hips = Named(deformers, "SubDeformer::HipsCluster");
    ASSERT_NE(hips, nullptr);
    EXPECT_EQ(ChildNames(*hips),
              (std::vector<std::string>{"Version", "Mode", "UserData", "Indexes", "Weights",
                                        "Transform", "TransformLink", "TransformAssociateModel"}));
    EXPECT_EQ(hips->Find("Version")->mValues.at(0).mInt, 100);
    EXPECT_EQ(Text(hips->Find("Mode")), "Total1");
    // The field is there with two values although the fixture sets no user data.
    EXPECT_EQ(hips->Find("UserData")->mValues.size(), 2u);
    EXPECT_EQ(Ints(hips->Find("Indexes")), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(Reals(hips->Find("Weights")), (std::vector<double>{1.0, 0.25}));
    // With neither matrix set, the inverse of the identity times the identity is the identity, so
    // a tolerance of 0 is enough.
    ExpectNear(Reals(hips->Find("Transform")), MatrixValues(FbxAMatrix()), 0.0);

    // "Transform" is the mesh relative to the bone: the inverse link times the transform.
    const Record* spine = Named(deformers, "SubDeformer::SpineCluster");
    ASSERT_NE(spine, nullptr);
    EXPECT_EQ(Text(spine->Find("Mode")), "Additive");
    // The mesh sits at (0, 100, 5) and the bone at (0, 110, 5) with 5 degrees about X. Seen from
    // the bone the mesh is 10 below, and undoing the rotation gives a translation of about (0,
    // -9.96, 0.87). The product in the other order would give a different matrix.
    ExpectNear(Reals(spine->Find("Transform")),
               MatrixValues(scene.mSpineMatrix.Inverse() * scene.mMeshMatrix), 1e-9);
    ExpectNear(Reals(spine->Find("TransformLink")), MatrixValues(scene.mSpineMatrix), 1e-9);

    const Record* definitions = file.Find("Definitions");
    ASSERT_NE(definitions, nullptr);
    std::map<std::string, std::int64_t> counts;
    for (const Record* type : definitions->FindAll("ObjectType")) {
        // Gathers the declared number of objects by type. A type that is not declared reads as 0
        // from the map, so the check below fails without a separate null test.
        counts[Text(type)] = type->Find("Count")->mValues.at(0).mInt;
    }
    // The declared count must equal the records written: 3 in 7.1 and 6 from 7.2 on. A count taken
    // before the blend shapes are left out would still say 6 in 7.1.
    EXPECT_EQ(counts["Deformer"], static_cast<std::int64_t>(expectedOrder.size()));
}

TEST_P(DeformerRecords, BlendShapesAndChannelsFromVersion72) {
    const FileKind& kind = GetParam();
    ScratchFolder scratch;
    DeformedScene scene;
    const reader::File file = scene.ExportAndRead(scratch.File("deformers.fbx"), kind);
    const std::vector<const Record*> deformers = Deformers(file);
    if (kind.mVersionNumber == 201100) {
        // 7.1 keeps the targets inside their mesh: no blend shape, channel or shape objects,
        // and they are all written again by later exports.
        EXPECT_EQ(Named(deformers, "Deformer::BodyBlendShape"), nullptr);
        EXPECT_EQ(Named(deformers, "SubDeformer::Smile"), nullptr);
        const Record* objects = file.Find("Objects");
        ASSERT_NE(objects, nullptr);
        for (const Record& record : objects->mChildren) {
            EXPECT_NE(Text(&record, 2), "Shape") << Text(&record, 1);
        }
        // The list spells out its element type because the pointers have different classes and
        // must be converted to the common base. The flags have to be back after the export, or a
        // later export to 7.2 would lack these objects.
        for (FbxObject* object : std::initializer_list<FbxObject*>{
                 scene.mBlendShape, scene.mSmile, scene.mBlink, scene.mSmile->GetTargetShape(0)}) {
            EXPECT_TRUE(object->GetObjectFlags(FbxObject::eSavable)) << object->GetName();
        }
        // What follows needs the blend shape records, which 7.1 does not have.
        return;
    }

    const Record* blendShape = Named(deformers, "Deformer::BodyBlendShape");
    ASSERT_NE(blendShape, nullptr);
    EXPECT_EQ(ChildNames(*blendShape), std::vector<std::string>{"Version"});
    EXPECT_EQ(blendShape->Find("Version")->mValues.at(0).mInt, 100);

    const Record* smile = Named(deformers, "SubDeformer::Smile");
    ASSERT_NE(smile, nullptr);
    const std::vector<std::string> smileFields = ChildNames(*smile);
    // The fields between the first and the last two are left open, so only those three are pinned
    // down. The size check has to stop the test, since size() - 2 would wrap around on a shorter
    // list.
    ASSERT_GE(smileFields.size(), 3u);
    EXPECT_EQ(smileFields.front(), "Version");
    EXPECT_EQ(smileFields[smileFields.size() - 2], "DeformPercent");
    EXPECT_EQ(smileFields.back(), "FullWeights");
    EXPECT_EQ(smile->Find("DeformPercent")->mValues.at(0).mReal, 25.0);
    // One weight for each target, in the order in which the targets were added to the channel.
    EXPECT_EQ(Reals(smile->Find("FullWeights")), (std::vector<double>{50.0, 100.0}));
    // A channel without targets has no full weights.
    const Record* blink = Named(deformers, "SubDeformer::Blink");
    ASSERT_NE(blink, nullptr);
    // The percentage is written even for a channel without targets; it is the default of 0.
    EXPECT_EQ(blink->Find("DeformPercent")->mValues.at(0).mReal, 0.0);
    EXPECT_EQ(blink->Find("FullWeights"), nullptr);
}

// Test names may hold only letters, digits and underscores here, so "FBX201100 binary" becomes
// "FBX201100_binary".
INSTANTIATE_TEST_SUITE_P(AllVersions, DeformerRecords, ::testing::ValuesIn(kFileKinds),
                         [](const auto& pInfo) {
                             std::string name = Label(pInfo.param);
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

// Runs through the formats with one scene, so the skin settings must come through the earlier
// exports unchanged for the later rounds to pass.
TEST(DeformerRecordsOfSkins, SkinningTypeAndIndexesOnlyAfter71) {
    ScratchFolder scratch;
    DeformedScene scene;
    scene.mSkin->SetSkinningType(FbxSkin::eBlend);
    scene.mSkin->SetDeformAccuracy(12.5);
    // Index and weight pairs on the skin itself, separate from the clusters' own: point 2 blends
    // by 0.5 and point 3 by 0.125. Both weights are exact in binary, so they can be compared
    // without a tolerance.
    scene.mSkin->AddControlPointIndex(2, 0.5);
    scene.mSkin->AddControlPointIndex(3, 0.125);
    for (const FileKind& kind : kFileKinds) {
        SCOPED_TRACE(Label(kind));
        const reader::File file = scene.ExportAndRead(scratch.File("skin.fbx"), kind);
        const Record* skin = Named(Deformers(file), "Deformer::");
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->Find("Link_DeformAcuracy")->mValues.at(0).mReal, 12.5);
        if (kind.mVersionNumber == 201100) {
            EXPECT_EQ(ChildNames(*skin),
                      (std::vector<std::string>{"Version", "Link_DeformAcuracy"}));
            // 7.1 writes neither the type nor the points of the skin, so there is nothing more to
            // compare in this round.
            continue;
        }
        EXPECT_EQ(ChildNames(*skin),
                  (std::vector<std::string>{"Version", "Link_DeformAcuracy", "SkinningType",
                                            "Indexes", "BlendWeights"}));
        EXPECT_EQ(Text(skin->Find("SkinningType")), "Blend");
        EXPECT_EQ(Ints(skin->Find("Indexes")), (std::vector<std::int64_t>{2, 3}));
        EXPECT_EQ(Reals(skin->Find("BlendWeights")), (std::vector<double>{0.5, 0.125}));
    }
    // Types other than blend keep their indices but have no blend weights.
    scene.mSkin->SetSkinningType(FbxSkin::eDualQuaternion);
    // Index 6 is FBX201400 binary, a format that wrote the weights in the loop above; their
    // absence now comes from the skinning type alone.
    const reader::File file = scene.ExportAndRead(scratch.File("skin.fbx"), kFileKinds[6]);
    const Record* skin = Named(Deformers(file), "Deformer::");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(Text(skin->Find("SkinningType")), "DualQuaternion");
    EXPECT_NE(skin->Find("Indexes"), nullptr);
    EXPECT_EQ(skin->Find("BlendWeights"), nullptr);
}

TEST(DeformerRecordsOfSkins, AssociateModelIsRelativeToTheLink) {
    ScratchFolder scratch;
    DeformedScene scene;
    FbxNode* model = FbxNode::Create(scene.mScene, "Associate");
    scene.mScene->GetRootNode()->AddChild(model);
    // Connecting a node here is what brings in the "AssociateModel" block; the cluster test below
    // makes no such link and expects none.
    scene.mSpine->SrcModelReference.ConnectSrcObject(model);
    const FbxAMatrix associate(FbxVector4(3, 0, 0), FbxVector4(0, 0, 45), FbxVector4(1, 1, 1));
    scene.mSpine->SetTransformAssociateModelMatrix(associate);
    const reader::File file = scene.ExportAndRead(scratch.File("associate.fbx"), kFileKinds[6]);
    const Record* spine = Named(Deformers(file), "SubDeformer::SpineCluster");
    ASSERT_NE(spine, nullptr);
    const std::vector<std::string> fields = ChildNames(*spine);
    // Makes sure that back() has an element to return; the block has to come last in the record.
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields.back(), "AssociateModel");
    const Record* block = spine->Find("AssociateModel");
    ASSERT_NE(block, nullptr);
    // Follows the same rule as the cluster's own "Transform", with the associate matrix in the
    // place of the mesh matrix: inverse link times associate.
    ExpectNear(Reals(block->Find("Transform")),
               MatrixValues(scene.mSpineMatrix.Inverse() * associate), 1e-9);
}

TEST(DeformerRecordsOfSkins, ClusterWithParentMatrixAndNormalizeMode) {
    ScratchFolder scratch;
    DeformedScene scene;
    const FbxAMatrix parent(FbxVector4(1, 2, 3), FbxVector4(0, 90, 0), FbxVector4(1, 1, 1));
    scene.mSpine->SetTransformParentMatrix(parent);
    // In this mode the "Mode" field is left out, as the list of expected fields shows; the other
    // two modes tested write "Total1" and "Additive".
    scene.mSpine->SetLinkMode(FbxCluster::eNormalize);
    scene.mSpine->SetUserData("id", "data");
    // A cluster without indices writes its matrices only.
    FbxCluster* empty = FbxCluster::Create(scene.mScene, "Empty");
    // Added after the other two clusters, with no link node, no indices and no matrices.
    scene.mSkin->AddCluster(empty);
    const reader::File file = scene.ExportAndRead(scratch.File("clusters.fbx"), kFileKinds[6]);
    const std::vector<const Record*> deformers = Deformers(file);
    const Record* spine = Named(deformers, "SubDeformer::SpineCluster");
    ASSERT_NE(spine, nullptr);
    EXPECT_EQ(
        ChildNames(*spine),
        (std::vector<std::string>{"Version", "UserData", "Indexes", "Weights", "Transform",
                                  "TransformLink", "TransformAssociateModel", "TransformParent"}));
    // No associate matrix was set: the skeleton counts as hanging from the scene's root.
    ExpectNear(Reals(spine->Find("TransformAssociateModel")), MatrixValues(FbxAMatrix()), 0.0);
    EXPECT_EQ(Text(spine->Find("UserData"), 0), "id");
    EXPECT_EQ(Text(spine->Find("UserData"), 1), "data");
    // Unlike "Transform", the parent matrix is written as it was set, not relative to the link, so
    // it is compared with the input itself.
    ExpectNear(Reals(spine->Find("TransformParent")), MatrixValues(parent), 1e-12);
    // An associate model (a node behind "SrcModelReference") adds its matrix relative to the
    // link.
    const Record* associate = spine->Find("AssociateModel");
    EXPECT_EQ(associate, nullptr);
    const Record* emptyRecord = Named(deformers, "SubDeformer::Empty");
    ASSERT_NE(emptyRecord, nullptr);
    // "Indexes" and "Weights" are missing altogether rather than written as empty arrays, while
    // the mode and user data fields remain.
    EXPECT_EQ(ChildNames(*emptyRecord),
              (std::vector<std::string>{"Version", "Mode", "UserData", "Transform", "TransformLink",
                                        "TransformAssociateModel"}));
}

// --- Shape bodies ------------------------------------------------------------------------------

// A mesh of four points and two triangles, each point's normal (0, 0, 1) unless pNormals is
// false, and one blend shape to hang target shapes on.
struct ShapeMesh {
    // Adds its node, mesh and blend shape to the given scene and keeps plain pointers to them, so
    // a ShapeMesh needs no cleanup and must not be used after the scene is gone.
    ShapeMesh(FbxScene* pScene, const char* pName, bool pNormals,
              FbxLayerElement::EMappingMode pMapping = FbxLayerElement::eByControlPoint) {
        FbxNode* node = FbxNode::Create(pScene, pName);
        pScene->GetRootNode()->AddChild(node);
        mMesh = FbxMesh::Create(pScene, pName);
        node->SetNodeAttribute(mMesh);
        mMesh->InitControlPoints(4);
        for (int i = 0; i < 4; ++i) {
            mMesh->SetControlPointAt(FbxVector4(i, 10.0 * i, -i), i);
        }
        // The corners form the triangles 0, 1, 2 and 2, 1, 3. A new polygon starts whenever the
        // corner count is a multiple of 3. Point 1 is used by corner 1 and again by corner 4,
        // which the test of normals by corner builds on.
        for (const int corner : {0, 1, 2, 2, 1, 3}) {
            if (mMesh->GetPolygonVertexCount() % 3 == 0) {
                mMesh->BeginPolygon();
            }
            mMesh->AddPolygon(corner);
        }
        if (pNormals) {
            FbxLayerElementNormal* normals = mMesh->CreateElementNormal();
            normals->SetMappingMode(pMapping);
            // Six entries for the six corners, otherwise four. The mapping by polygon gets four as
            // well, so that an entry exists for the number of every point and a mix-up of the two
            // would show.
            const int count = pMapping == FbxLayerElement::eByPolygonVertex ? 6 : 4;
            for (int i = 0; i < count; ++i) {
                normals->GetDirectArray().Add(FbxVector4(0, 0, 1, 0));
            }
        }
        mBlendShape = FbxBlendShape::Create(pScene, pName);
        mMesh->AddDeformer(mBlendShape);
    }

    // A target that starts as a copy of the mesh (with its normals when pNormals).
    FbxShape* AddTarget(FbxScene* pScene, const char* pName, bool pNormals = true) {
        // Gives the target a channel of its own with the same name, so the targets do not share
        // full weights.
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(pScene, pName);
        mBlendShape->AddBlendShapeChannel(channel);
        FbxShape* shape = FbxShape::Create(pScene, pName);
        channel->AddTargetShape(shape, 100.0);
        // The points are copied from the mesh, so until a test moves one, the difference from the
        // mesh is zero everywhere.
        shape->InitControlPoints(mMesh->GetControlPointsCount());
        for (int i = 0; i < mMesh->GetControlPointsCount(); ++i) {
            shape->SetControlPointAt(mMesh->GetControlPointAt(i), i);
        }
        // Without this call the target has no normal element, and SetNormal() must not be used on
        // it.
        if (pNormals) {
            shape->InitNormals(mMesh);
        }
        return shape;
    }

    FbxMesh* mMesh;
    FbxBlendShape* mBlendShape;
};

// What one target should read back as, the same for all formats. The vertices and normals hold
// three numbers for each index, as offsets from the mesh and not as positions.
struct ShapeCase {
    const char* mName;
    std::vector<std::int64_t> mIndexes;
    std::vector<double> mVertices;
    std::vector<double> mNormals;  // empty: no "Normals" field
};

// Shifts the point relative to where it is, so the expected vertex offset of a test case is the
// sum of its moves.
void Move(FbxShape& pShape, int pPoint, const FbxVector4& pBy) {
    pShape.SetControlPointAt(pShape.GetControlPointAt(pPoint) + pBy, pPoint);
}

// pEntry counts entries of the normal element: a point number when normals are mapped by control
// point, a corner number when they are mapped by polygon corner.
void SetNormal(FbxShape& pShape, int pEntry, const FbxVector4& pNormal) {
    pShape.GetElementNormal(0)->GetDirectArray().SetAt(pEntry, pNormal);
}

// Builds all the targets first and then writes them in each format. The targets cover moved and
// unmoved points, tiny moves, normals that cannot be matched with the mesh, and another number of
// points.
TEST(ShapeRecords, OffsetsOfMovedPointsAndTheirNormals) {
    ScratchFolder scratch;
    DeformedScene scene;
    FbxScene* s = scene.mScene;
    ShapeMesh withNormals(s, "Face", true);
    // Nothing moves in this target, yet its record is not empty: it is expected to hold index 0
    // with a zero offset.
    withNormals.AddTarget(s, "Same");
    FbxShape* moved = withNormals.AddTarget(s, "Moved");
    Move(*moved, 2, FbxVector4(0, 1, 0));
    // The mesh normal is (0, 0, 1), so the offset written is (0, 1, 0) - (0, 0, 1) = (0, 1, -1).
    SetNormal(*moved, 2, FbxVector4(0, 1, 0));
    // A normal changed on a point that stays put is not written.
    SetNormal(*moved, 1, FbxVector4(1, 0, 0));
    FbxShape* tiny = withNormals.AddTarget(s, "Tiny");
    // Moves by 0.0000005 and 0.000002 lie on either side of the smallest offset that counts as a
    // move: point 0 is dropped and point 3 is kept.
    Move(*tiny, 0, FbxVector4(0.0000005, 0, 0));
    Move(*tiny, 3, FbxVector4(0, 0, 0.000002));
    // The mesh has normals and the target none. The "Normals" field is still written, with a zero
    // offset for the moved point.
    FbxShape* bare = withNormals.AddTarget(s, "OwnNormalsMissing", false);
    Move(*bare, 1, FbxVector4(-1, 0, 0));
    // Normals of another mapping than the mesh's (same count and reference): their entries are
    // no normals of the same points, so the moved point's offset stays zero.
    FbxShape* remapped = withNormals.AddTarget(s, "OtherMapping");
    remapped->GetElementNormal(0)->SetMappingMode(FbxLayerElement::eByPolygon);
    Move(*remapped, 2, FbxVector4(0, 1, 0));
    SetNormal(*remapped, 2, FbxVector4(0, 1, 0));
    FbxShape* grown = withNormals.AddTarget(s, "OtherCount");
    // Setting point 4 gives the target five points against the mesh's four. The points can then
    // not be paired, and the record is expected to look like that of an unmoved target.
    grown->SetControlPointAt(FbxVector4(5, 5, 5), 4);
    // A mesh without normals is the one case here where the "Normals" field is missing, marked by
    // the empty list in its test case.
    ShapeMesh withoutNormals(s, "Plain", false);
    FbxShape* plain = withoutNormals.AddTarget(s, "PlainMoved", false);
    Move(*plain, 0, FbxVector4(1, 2, 3));
    // Normals by polygon corner: the offset of a point is the one of its first corner.
    ShapeMesh cornered(s, "Cornered", true, FbxLayerElement::eByPolygonVertex);
    FbxShape* corner = cornered.AddTarget(s, "CornerMoved");
    Move(*corner, 1, FbxVector4(0, 0, 1));
    // The first corner gives (0, 1, 1) - (0, 0, 1) = (0, 1, 0). Taking the later corner 4 instead
    // would give (1, 1, 0), so the expected value tells the two apart.
    SetNormal(*corner, 1, FbxVector4(0, 1, 1));  // corner 1 of triangle 0 uses point 1
    SetNormal(*corner, 4, FbxVector4(1, 1, 1));  // a later corner of point 1
    // Normals by polygon are no normals of points: the moved point's offset stays zero, also
    // where the entry of its number changed.
    ShapeMesh polygonNormals(s, "ByPolygon", true, FbxLayerElement::eByPolygon);
    FbxShape* polygonMoved = polygonNormals.AddTarget(s, "PolygonMoved");
    Move(*polygonMoved, 1, FbxVector4(0, 0, 1));
    SetNormal(*polygonMoved, 1, FbxVector4(1, 0, 0));
    // A shape of no mesh has nothing to be an offset of.
    FbxShape::Create(s, "Orphan");

    const std::vector<ShapeCase> cases = {
        {"Same", {0}, {0, 0, 0}, {0, 0, 0}},
        {"Moved", {2}, {0, 1, 0}, {0, 1, -1}},
        {"Tiny", {3}, {0, 0, 0.000002}, {0, 0, 0}},
        {"OwnNormalsMissing", {1}, {-1, 0, 0}, {0, 0, 0}},
        {"OtherMapping", {2}, {0, 1, 0}, {0, 0, 0}},
        {"OtherCount", {0}, {0, 0, 0}, {0, 0, 0}},
        {"PlainMoved", {0}, {1, 2, 3}, {}},
        {"CornerMoved", {1}, {0, 0, 1}, {0, 1, 0}},
        {"PolygonMoved", {1}, {0, 0, 1}, {0, 0, 0}},
    };
    // The scene is not rebuilt between formats, so this also shows that a 7.1 export leaves the
    // shapes in a state the next formats can write.
    for (const FileKind& kind : kFileKinds) {
        SCOPED_TRACE(Label(kind));
        const reader::File file = scene.ExportAndRead(scratch.File("shapes.fbx"), kind);
        const Record* objects = file.Find("Objects");
        ASSERT_NE(objects, nullptr);
        const bool legacy = kind.mVersionNumber == 201100;
        for (const ShapeCase& testCase : cases) {
            SCOPED_TRACE(testCase.mName);
            const Record* record = nullptr;
            if (legacy) {
                // Inside the mesh, named after the shape.
                for (const Record& geometry : objects->mChildren) {
                    // In 7.1 a target is a "Shape" child of its mesh's geometry record and its
                    // name is the first value, without a prefix. Later formats have a geometry
                    // object of its own, with the id first and the prefixed name second.
                    for (const Record* shape : geometry.FindAll("Shape")) {
                        record = shape->mValues.at(0).Text() == testCase.mName ? shape : record;
                    }
                }
            } else {
                for (const Record& geometry : objects->mChildren) {
                    if (geometry.mValues.size() >= 2 &&
                        geometry.mValues[1].Text() == std::string("Geometry::") + testCase.mName) {
                        record = &geometry;
                    }
                }
            }
            ASSERT_NE(record, nullptr);
            std::vector<std::string> fields = ChildNames(*record);
            // The property block may or may not be there, depending on the shape's properties, so
            // it is taken out before the fields are compared.
            if (!fields.empty() && fields.front() == "Properties70") {
                fields.erase(fields.begin());
            }
            std::vector<std::string> expectedFields = {"Indexes", "Vertices"};
            if (!legacy) {
                // The separate geometry objects start with a "Version" field, which the shapes
                // inside a 7.1 mesh do not have.
                expectedFields.insert(expectedFields.begin(), "Version");
            }
            if (!testCase.mNormals.empty()) {
                expectedFields.push_back("Normals");
            }
            EXPECT_EQ(fields, expectedFields);
            EXPECT_EQ(Ints(record->Find("Indexes")), testCase.mIndexes);
            // The tolerance lies far below the 0.000002 of "Tiny", so that small offset is really
            // compared and not lost in the margin.
            ExpectNear(Reals(record->Find("Vertices")), testCase.mVertices, 1e-12);
            if (!testCase.mNormals.empty()) {
                ExpectNear(Reals(record->Find("Normals")), testCase.mNormals, 1e-12);
            }
        }
        for (const Record& geometry : objects->mChildren) {
            if (geometry.mValues.size() >= 2 && geometry.mValues[1].Text() == "Geometry::Orphan") {
                // The orphan hangs on no mesh, so 7.1 has no place to put it and must not write
                // it. Later formats may write its object, but without indexes, vertices or
                // normals.
                EXPECT_FALSE(legacy);
                const std::vector<std::string> fields = ChildNames(geometry);
                EXPECT_TRUE(fields.empty() || fields == std::vector<std::string>{"Properties70"});
            }
        }
    }
}

// The two style properties must be missing from the file, and the flags that keep them out must be
// gone from the shape after the export.
TEST(ShapeRecords, StylePropertiesAreLeftOutAndGivenBack) {
    ScratchFolder scratch;
    DeformedScene scene;
    FbxShape* shape = scene.mSmile->GetTargetShape(0);
    // Both properties are set explicitly, so their absence from the file cannot be put down to
    // their being untouched.
    shape->SetLegacyStyle(false);
    shape->SetAbsoluteMode(true);
    const reader::File file = scene.ExportAndRead(scratch.File("styles.fbx"), kFileKinds[8]);
    const Record* objects = file.Find("Objects");
    ASSERT_NE(objects, nullptr);
    // Without this flag the test would pass when the record is missing or has another name, since
    // the checks inside the loop would not run.
    bool found = false;
    for (const Record& geometry : objects->mChildren) {
        if (geometry.mValues.size() >= 2 && geometry.mValues[1].Text() == "Geometry::SmileHalf") {
            found = true;
            EXPECT_EQ(testing::FindP(geometry, "LegacyStyle"), nullptr);
            EXPECT_EQ(testing::FindP(geometry, "AbsoluteMode"), nullptr);
        }
    }
    EXPECT_TRUE(found);
    // A flag left on the shape would keep the property out of later saves too.
    EXPECT_FALSE(shape->LegacyStyle.GetFlag(FbxPropertyFlags::eNotSavable));
    EXPECT_FALSE(shape->AbsoluteMode.GetFlag(FbxPropertyFlags::eNotSavable));
}

}  // namespace
}  // namespace vkfbx
