// The skinning and morph calls through the C interface, checked on the scene objects they
// build: the cluster array's slots, cluster names, modes and weights, the bind matrices, the
// skin's link to its mesh, and the blend shape, channel and target shape chain with its
// copies and edits, including what the calls refuse.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <vector>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxdeformercontexts.h"
#include "api/vkfbxhandles.h"
#include "api/vkfbxskeletonholder.h"
#include "core/fbxamatrix.h"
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

// An initialised context with a frame "Body" carrying a mesh of four points and normals, and
// the bones "Hips" and "rig:Spine".
class SkinCalls : public ::testing::Test {
protected:
    // A failed ASSERT here stops the test body from running, while TearDown still runs. The path
    // is only an argument the context needs: no test on this fixture exports the scene, they all
    // inspect objects in memory.
    void SetUp() override {
        mContext = VkFbxCreateContext();
        const char* error = nullptr;
        ASSERT_TRUE(VkFbxInitializeContext(mContext, "unused.fbx", 4, 0, 0, &error, 1.0f));
        VkFbxNode* root = VkFbxGetSceneRootNode(mContext);
        // Body is moved by 5 along z, turned by 90 degrees about y and scaled by 2, so its global
        // matrix differs clearly from the identity. The bind matrix test depends on that to tell
        // the two apart.
        mBody = VkFbxExportSingleFrame(mContext, root, "Body", "Body", 0, 0, 5, 0, 90, 0, 2, 2, 2);
        mHips = VkFbxExportSingleFrame(mContext, root, "Hips", "Hips", 0, 1, 0, 0, 0, 0, 1, 1, 1);
        // The two name arguments differ on purpose. The cluster test expects "rig:SpineCluster",
        // which shows that the second of them becomes the node's name.
        mSpine = VkFbxExportSingleFrame(mContext, mHips, "Spine", "rig:Spine", 0, 1, 0, 0, 0, 0, 1,
                                        1, 1);
        mMesh = VkFbxMeshCreateMesh(mContext, mBody);
        VkFbxMeshInitControlPoints(mMesh, 4);
        VkFbxMeshCreateElementNormal(mMesh);
        // Point i lies at (i, 1, 0) and has the normal (0, 0, 1). The morph tests rely on these
        // values to recognise a copied point by its x and to notice an unwanted edit.
        for (int i = 0; i < 4; ++i) {
            VkFbxMeshSetControlPoint(mMesh, i, static_cast<float>(i), 1.0f, 0.0f);
            VkFbxMeshElementNormalAdd(mMesh, 0, 0.0f, 0.0f, 1.0f);
        }
    }
    void TearDown() override { VkFbxDisposeContext(&mContext); }

    // These two helpers turn the opaque handles of the C interface into scene objects, so that a
    // test can make a change through the C calls and check it on the C++ side.
    FbxMesh* Mesh() const { return FromHandle(mMesh); }
    FbxCluster* Cluster(VkFbxCluster* pHandle) const { return FromHandle(pHandle); }

    VkFbxContext* mContext = nullptr;
    VkFbxNode* mBody = nullptr;
    VkFbxNode* mHips = nullptr;
    VkFbxNode* mSpine = nullptr;
    VkFbxMesh* mMesh = nullptr;
};

// A slot's index is the number of appends before it, including null ones. Callers address weights
// and bind matrices by that index, so it must not shift.
TEST_F(SkinCalls, ClusterArraySlotsFollowTheAppends) {
    VkFbxCluster* hips = VkFbxMeshCreateCluster(mContext, mHips);
    VkFbxClusterArray* array = VkFbxMeshCreateClusterArray(3);
    ASSERT_NE(array, nullptr);
    // The 3 given at creation reserves room and fills nothing: the last slot still reports 0
    // before the appends.
    EXPECT_EQ(FbxClusterArray_HasItemAt(array, 2), 0);
    VkFbxMeshAddCluster(array, hips);
    // A null cluster takes up a slot instead of being skipped, so the next append lands at index 2
    // and the expected pattern is 1, 0, 1. The same cluster may also stand in two slots.
    VkFbxMeshAddCluster(array, nullptr);
    VkFbxMeshAddCluster(array, hips);
    const std::vector<int32_t> expected{1, 0, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(FbxClusterArray_HasItemAt(array, i), expected[static_cast<std::size_t>(i)]) << i;
    }
    // Outside the array and without array: empty slots, nothing read out of bounds.
    for (const int32_t outside : {-1, 3, 4, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(FbxClusterArray_HasItemAt(array, outside), 0) << outside;
        // The weight call returns nothing to compare, so this step only requires that it comes
        // back normally for negative indices, for 3 (the first one past the end) and for the
        // extremes of the type.
        VkFbxMeshSetBoneWeight(array, outside, 0, 1.0f);
    }
    EXPECT_EQ(FbxClusterArray_HasItemAt(nullptr, 0), 0);
    // Growing past the capacity keeps the slots.
    VkFbxMeshAddCluster(array, hips);
    // The fourth append exceeds the reserved 3 and gets index 3. Slot 1 is checked again because a
    // null entry has to survive the growth as well.
    EXPECT_EQ(FbxClusterArray_HasItemAt(array, 3), 1);
    EXPECT_EQ(FbxClusterArray_HasItemAt(array, 1), 0);
    // Dispose takes the address of the handle and sets the handle to null. A null address is
    // accepted too.
    VkFbxMeshDisposeClusterArray(&array);
    EXPECT_EQ(array, nullptr);
    VkFbxMeshDisposeClusterArray(nullptr);

    // No room at all: the first append makes room for one.
    VkFbxClusterArray* empty = VkFbxMeshCreateClusterArray(0);
    EXPECT_EQ(FbxClusterArray_HasItemAt(empty, 0), 0);
    VkFbxMeshAddCluster(empty, hips);
    EXPECT_EQ(FbxClusterArray_HasItemAt(empty, 0), 1);
    VkFbxMeshDisposeClusterArray(&empty);
    // A negative count yields an array without filled slots, just as 0 does.
    VkFbxClusterArray* negative = VkFbxMeshCreateClusterArray(-5);
    EXPECT_EQ(FbxClusterArray_HasItemAt(negative, 0), 0);
    VkFbxMeshDisposeClusterArray(&negative);
}

// The room asked for is a hint: a huge count reserves a bounded number of slots (100000000
// took 784 MB, INT32_MAX would have taken 16 GiB), and the array grows past it as clusters
// are appended, with the same answers as an array that had the room.
TEST_F(SkinCalls, HugeClusterArrayCountsReserveBoundedRoom) {
    VkFbxCluster* hips = VkFbxMeshCreateCluster(mContext, mHips);
    for (const int32_t count : {65537, 100000000, INT32_MAX}) {
        SCOPED_TRACE(count);
        VkFbxClusterArray* array = VkFbxMeshCreateClusterArray(count);
        ASSERT_NE(array, nullptr);
        EXPECT_LE(array->slots.capacity(), 65536u);
        EXPECT_EQ(FbxClusterArray_HasItemAt(array, 0), 0);
        EXPECT_EQ(FbxClusterArray_HasItemAt(array, count - 1), 0);
        VkFbxMeshDisposeClusterArray(&array);
    }
    VkFbxClusterArray* array = VkFbxMeshCreateClusterArray(100000000);
    for (int i = 0; i < 70000; ++i) {
        VkFbxMeshAddCluster(array, i % 7 == 0 ? hips : nullptr);
    }
    for (const int32_t slot : {0, 1, 65534, 65535, 65536, 69993, 69999, 70000}) {
        EXPECT_EQ(FbxClusterArray_HasItemAt(array, slot), slot < 70000 && slot % 7 == 0 ? 1 : 0)
            << slot;
    }
    VkFbxMeshSetBoneWeight(array, 69993, 2, 0.5f);
    ASSERT_EQ(Cluster(hips)->GetControlPointIndicesCount(), 1);
    VkFbxMeshDisposeClusterArray(&array);
}

TEST_F(SkinCalls, ClustersAreNamedAfterTheirBonesAndCollectWeights) {
    VkFbxCluster* hips = VkFbxMeshCreateCluster(mContext, mHips);
    VkFbxCluster* spine = VkFbxMeshCreateCluster(mContext, mSpine);
    ASSERT_NE(hips, nullptr);
    ASSERT_NE(spine, nullptr);
    EXPECT_STREQ(Cluster(hips)->GetName(), "HipsCluster");
    // Frames carry no namespace, so the colon stays part of the name.
    EXPECT_STREQ(Cluster(spine)->GetName(), "rig:SpineCluster");
    EXPECT_EQ(Cluster(hips)->GetLinkMode(), FbxCluster::eTotalOne);
    EXPECT_EQ(Cluster(hips)->GetLink(), FromHandle(mHips));
    // Both the context and the bone are required; if either is null, the result is a null handle
    // and no cluster.
    EXPECT_EQ(VkFbxMeshCreateCluster(nullptr, mHips), nullptr);
    EXPECT_EQ(VkFbxMeshCreateCluster(mContext, nullptr), nullptr);

    VkFbxClusterArray* array = VkFbxMeshCreateClusterArray(3);
    VkFbxMeshAddCluster(array, hips);
    VkFbxMeshAddCluster(array, nullptr);
    VkFbxMeshAddCluster(array, spine);
    // The arguments are slot, control point and weight. Point 7 is accepted although the mesh has
    // only four points: the cluster was created from a bone alone, with no mesh to check the index
    // against.
    VkFbxMeshSetBoneWeight(array, 0, 7, 0.5f);
    // A negative control point is dropped, which is why the count below is 1 and not 2.
    VkFbxMeshSetBoneWeight(array, 0, -1, 0.25f);
    // Slot 1 holds the null cluster, so this weight has nowhere to go and must not end up in a
    // neighbouring slot.
    VkFbxMeshSetBoneWeight(array, 1, 2, 1.0f);
    VkFbxMeshSetBoneWeight(array, 2, 3, 0.1f);
    VkFbxMeshSetBoneWeight(nullptr, 0, 3, 0.1f);
    ASSERT_EQ(Cluster(hips)->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(Cluster(hips)->GetControlPointIndices()[0], 7);
    // 0.5 is exact in both float and double, so a plain equality check is enough here.
    EXPECT_EQ(Cluster(hips)->GetControlPointWeights()[0], 0.5);
    ASSERT_EQ(Cluster(spine)->GetControlPointIndicesCount(), 1);
    // The float is widened as it is, not rounded to a decimal.
    EXPECT_EQ(Cluster(spine)->GetControlPointWeights()[0], static_cast<double>(0.1f));
    VkFbxMeshDisposeClusterArray(&array);
}

// The link is L = M B^-1, where M is the mesh frame's global matrix and B the given bone matrix.
// Then L^-1 T = B M^-1 T, which equals B just when the transform T is M. The first half checks
// this with M as the identity, the second with Body's matrix.
TEST_F(SkinCalls, BindMatricesMakeTheBoneMatrixTheTransform) {
    VkFbxCluster* hips = VkFbxMeshCreateCluster(mContext, mHips);
    VkFbxClusterArray* array = VkFbxMeshCreateClusterArray(1);
    VkFbxMeshAddCluster(array, hips);

    // With the identity as mesh frame, a bone matrix moving by (0, -1, 0) links to (0, 1, 0).
    VkFbxSkinContext* plain = VkFbxMeshCreateSkinContext(mContext, nullptr);
    ASSERT_NE(plain, nullptr);
    // The translation sits in elements 12 to 14, so this is a pure move by (0, -1, 0). Its inverse
    // moves by (0, 1, 0), the link expected below.
    const float down[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    VkFbxMeshSkinAddCluster(plain, array, 0, down);
    FbxAMatrix transform;
    FbxAMatrix link;
    Cluster(hips)->GetTransformMatrix(transform);
    Cluster(hips)->GetTransformLinkMatrix(link);
    // The transform is the mesh frame's matrix, and a skin context made without a frame uses the
    // identity for it.
    EXPECT_TRUE(transform.IsIdentity(1e-12));
    EXPECT_EQ(link.GetT(), FbxVector4(0, 1, 0, 0));
    EXPECT_EQ(plain->pSkin->GetClusterCount(), 1);
    VkFbxMeshDisposeSkinContext(&plain);
    EXPECT_EQ(plain, nullptr);

    // With the mesh frame's global matrix M, the link is M B^-1 and L^-1 T gives B back.
    VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(mContext, mBody);
    const FbxAMatrix mesh = skin->meshGlobalTransform;
    EXPECT_EQ(mesh.GetT(), FbxVector4(0, 0, 5, 0));
    // The scale is recovered from a rotated matrix, so it is compared with a tolerance, unlike the
    // translation.
    EXPECT_NEAR(mesh.GetS()[0], 2.0, 1e-12);
    // The bone is moved and turned about all three axes so that a swapped product shows up. With
    // the identity as M, M B^-1 and B^-1 M would be the same.
    const FbxAMatrix bone(FbxVector4(0.5, -3, 1), FbxVector4(10, -20, 30), FbxVector4(1, 1, 1));
    float boneValues[16];
    for (int i = 0; i < 16; ++i) {
        // The C interface takes floats, so the bone matrix is narrowed first. The result is later
        // compared with these narrowed values and not with the doubles they came from.
        boneValues[i] = static_cast<float>(bone.Buffer()[i]);
    }
    // The cluster already has matrices from the first skin context. Adding it to this skin
    // replaces them, and the loop below would fail if the old ones stayed.
    VkFbxMeshSkinAddCluster(skin, array, 0, boneValues);
    Cluster(hips)->GetTransformMatrix(transform);
    Cluster(hips)->GetTransformLinkMatrix(link);
    const FbxAMatrix relative = link.Inverse() * transform;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(relative.Buffer()[i], static_cast<double>(boneValues[i]), 1e-6) << i;
    }
    // Refused: null arguments and empty slots change nothing.
    VkFbxMeshSkinAddCluster(skin, array, 1, boneValues);
    VkFbxMeshSkinAddCluster(skin, nullptr, 0, boneValues);
    VkFbxMeshSkinAddCluster(skin, array, 0, nullptr);
    VkFbxMeshSkinAddCluster(nullptr, array, 0, boneValues);
    // The 1 comes from the valid call above; none of the four refused calls adds a second cluster.
    EXPECT_EQ(skin->pSkin->GetClusterCount(), 1);

    // The skin is attached after it has received a cluster. The order matters, because a skin
    // without clusters is not added to the mesh.
    VkFbxMeshAddDeformer(skin, mMesh);
    EXPECT_EQ(Mesh()->GetDeformerCount(FbxDeformer::eSkin), 1);
    EXPECT_EQ(skin->pSkin->GetGeometry(), Mesh());
    VkFbxMeshDisposeSkinContext(&skin);
    VkFbxMeshDisposeClusterArray(&array);
    VkFbxMeshDisposeSkinContext(nullptr);
}

TEST_F(SkinCalls, TheAssociateMatrixIsTheGlobalMatrixOfTheFrameHoldingTheSkeleton) {
    VkFbxNode* root = VkFbxGetSceneRootNode(mContext);
    // Stage > Rig (a null) > Pelvis (bone) > Chest (bone) > Tip (a null); Loose (bone) hangs
    // from the root.
    VkFbxNode* stage =
        VkFbxExportSingleFrame(mContext, root, "Stage", "Stage", 1, 2, 3, 0, 30, 0, 1, 1, 1);
    VkFbxNode* rig =
        VkFbxExportSingleFrame(mContext, stage, "Rig", "Rig", 0, 0, 4, 10, 0, 20, 2, 2, 2);
    VkFbxNode* pelvis =
        VkFbxExportSingleFrame(mContext, rig, "Pelvis", "Pelvis", 0, 1, 0, 0, 0, 0, 1, 1, 1);
    VkFbxNode* chest =
        VkFbxExportSingleFrame(mContext, pelvis, "Chest", "Chest", 0, 1, 0, 0, 0, 45, 1, 1, 1);
    VkFbxNode* loose =
        VkFbxExportSingleFrame(mContext, root, "Loose", "Loose", 5, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxNode* tip =
        VkFbxExportSingleFrame(mContext, chest, "Tip", "Tip", 0, 1, 0, 0, 0, 0, 1, 1, 1);
    const FbxAMatrix rigGlobal = FromHandle(rig)->EvaluateGlobalTransform();
    ASSERT_FALSE(rigGlobal.IsIdentity(1e-6));
    const struct {
        VkFbxNode* mBone;
        const FbxAMatrix mExpected;
    } cases[] = {
        {pelvis, rigGlobal},    // the bone's parent holds it
        {chest, rigGlobal},     // up through the bones to the first null
        {loose, FbxAMatrix()},  // the scene's root: identity
        {tip, rigGlobal},       // a null linked as a bone: the search starts at its parent
    };
    // The skins are bound before the frames are told what they are, as hosts may do.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<FbxCluster*> clusters;
    for (const auto& c : cases) {
        VkFbxCluster* cluster = VkFbxMeshCreateCluster(mContext, c.mBone);
        VkFbxClusterArray* array = VkFbxMeshCreateClusterArray(1);
        VkFbxMeshAddCluster(array, cluster);
        VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(mContext, mBody);
        VkFbxMeshSkinAddCluster(skin, array, 0, identity);
        clusters.push_back(Cluster(cluster));
        VkFbxMeshDisposeSkinContext(&skin);
        VkFbxMeshDisposeClusterArray(&array);
    }
    VkFbxSetJointsNode_Generic(mContext, stage);
    VkFbxSetJointsNode_Generic(mContext, rig);
    for (VkFbxNode* bone : {pelvis, chest, loose}) {
        VkFbxSetJointsNode_CastToBone(mContext, bone, 1.0f);
    }
    VkFbxSetJointsNode_Generic(mContext, tip);
    UpdateClusterAssociateModels(*mContext->pScene);
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        FbxAMatrix associate;
        clusters[i]->GetTransformAssociateModelMatrix(associate);
        SCOPED_TRACE(clusters[i]->GetName());
        for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(associate.Buffer()[k], cases[i].mExpected.Buffer()[k], 1e-9) << k;
        }
    }
}

TEST_F(SkinCalls, AnEmptySkinIsNotADeformer) {
    VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(mContext, mBody);
    VkFbxMeshAddDeformer(skin, mMesh);
    VkFbxMeshAddDeformer(skin, nullptr);
    VkFbxMeshAddDeformer(nullptr, mMesh);
    EXPECT_EQ(Mesh()->GetDeformerCount(), 0);
    VkFbxMeshDisposeSkinContext(&skin);
    // Without a usable context there is no skin, only the matrix: the mesh frame's global
    // matrix all the same, and the identity without frame.
    VkFbxSkinContext* loose = VkFbxMeshCreateSkinContext(nullptr, mBody);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->pSkin, nullptr);
    EXPECT_EQ(loose->meshGlobalTransform.GetT(), FbxVector4(0, 0, 5, 0));
    EXPECT_NEAR(loose->meshGlobalTransform.GetS()[1], 2.0, 1e-12);
    VkFbxMeshDisposeSkinContext(&loose);
    VkFbxSkinContext* bare = VkFbxMeshCreateSkinContext(nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->meshGlobalTransform.IsIdentity(0.0));
    VkFbxMeshDisposeSkinContext(&bare);
}

// A skin context made without export context (or with one not yet initialised) still binds
// clusters relative to the mesh frame it was given: a frame at (0, 5, 0) and a bone matrix
// moving by (0, -1, 0) link the bone to (0, 6, 0).
TEST_F(SkinCalls, ASkinContextWithoutExportContextUsesItsMeshFrame) {
    VkFbxNode* raised = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), "Raised",
                                               "Raised", 0, 5, 0, 0, 0, 0, 1, 1, 1);
    VkFbxContext* uninitialised = VkFbxCreateContext();
    for (VkFbxContext* owner : {static_cast<VkFbxContext*>(nullptr), uninitialised}) {
        VkFbxCluster* hips = VkFbxMeshCreateCluster(mContext, mHips);
        VkFbxClusterArray* array = VkFbxMeshCreateClusterArray(1);
        VkFbxMeshAddCluster(array, hips);
        VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(owner, raised);
        ASSERT_NE(skin, nullptr);
        const float down[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
        VkFbxMeshSkinAddCluster(skin, array, 0, down);
        FbxAMatrix transform;
        FbxAMatrix link;
        Cluster(hips)->GetTransformMatrix(transform);
        Cluster(hips)->GetTransformLinkMatrix(link);
        EXPECT_EQ(transform.GetT(), FbxVector4(0, 5, 0, 0));
        EXPECT_EQ(link.GetT(), FbxVector4(0, 6, 0, 0));
        VkFbxMeshDisposeSkinContext(&skin);
        VkFbxMeshDisposeClusterArray(&array);
    }
    VkFbxDisposeContext(&uninitialised);
}

// Two steps are checked: making a cluster in one context for a bone of another, and adding a
// cluster of one context to a skin of another.
TEST_F(SkinCalls, HandlesOfAnotherContextAreRefused) {
    VkFbxContext* other = VkFbxCreateContext();
    const char* error = nullptr;
    ASSERT_TRUE(VkFbxInitializeContext(other, "other.fbx", 4, 0, 0, &error, 1.0f));
    VkFbxNode* otherBone = VkFbxExportSingleFrame(other, VkFbxGetSceneRootNode(other), "B", "B", 0,
                                                  0, 0, 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(VkFbxMeshCreateCluster(mContext, otherBone), nullptr);
    VkFbxCluster* foreign = VkFbxMeshCreateCluster(other, otherBone);
    VkFbxClusterArray* array = VkFbxMeshCreateClusterArray(1);
    // Neither creating the array nor appending to it takes a context, so the refusal is checked at
    // the skin, whose cluster count stays 0.
    VkFbxMeshAddCluster(array, foreign);
    VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(mContext, mBody);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    VkFbxMeshSkinAddCluster(skin, array, 0, identity);
    EXPECT_EQ(skin->pSkin->GetClusterCount(), 0);
    VkFbxMeshDisposeSkinContext(&skin);
    VkFbxMeshDisposeClusterArray(&array);
    VkFbxDisposeContext(&other);
}

// --- Morphs ------------------------------------------------------------------------------------

TEST_F(SkinCalls, MorphContextBuildsBlendShapeChannelsAndTargets) {
    // A morph context is set up in two steps. Creation takes no arguments; initialisation then
    // finds the frame's mesh, creates a blend shape named after the frame and adds it to the mesh
    // as a deformer.
    VkFbxMorphContext* morph = VkFbxMorphCreateContext();
    ASSERT_NE(morph, nullptr);
    VkFbxMorphInitializeContext(mContext, morph, mBody);
    ASSERT_EQ(morph->pMesh, Mesh());
    ASSERT_NE(morph->pBlendShape, nullptr);
    EXPECT_STREQ(morph->pBlendShape->GetName(), "BodyBlendShape");
    EXPECT_EQ(Mesh()->GetDeformerCount(FbxDeformer::eBlendShape), 1);

    // The morph calls work on a current channel and a current shape kept in the context. A new
    // target joins the channel added last, and copies and edits go to the target added last, so
    // the order of these calls decides where the data ends up.
    VkFbxMorphAddBlendShapeChannel(mContext, morph, "Smile");
    VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Half", 50.0f);
    VkFbxMorphCopyBlendShapeControlPoints(morph);
    // The values are an absolute position and not an offset. Point 2 was copied as (2, 1, 0) and
    // must read (1, 2, 3) afterwards; an offset would have given (3, 3, 3).
    VkFbxMorphSetBlendShapeVertex(morph, 2, 1.0f, 2.0f, 3.0f);
    // From here on "Full" is the current shape, so "Half" has to be fetched through the channel to
    // be checked.
    VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Full", 100.0f);
    FbxBlendShapeChannel* smile = morph->pChannel;
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(smile->GetTargetShapeCount(), 2);
    EXPECT_EQ(smile->GetTargetShapeFullWeights()[0], 50.0);
    EXPECT_EQ(smile->GetTargetShapeFullWeights()[1], 100.0);
    FbxShape* half = smile->GetTargetShape(0);
    EXPECT_STREQ(half->GetName(), "Half");
    ASSERT_EQ(half->GetControlPointsCount(), 4);
    EXPECT_EQ(half->GetControlPointAt(0), FbxVector4(0, 1, 0, 0));
    EXPECT_EQ(half->GetControlPointAt(2), FbxVector4(1, 2, 3, 0));
    EXPECT_EQ(half->GetBaseGeometry(), Mesh());
    // The full target was never filled: it has no points yet.
    EXPECT_EQ(smile->GetTargetShape(1)->GetControlPointsCount(), 0);
    VkFbxMorphDisposeContext(&morph);
    EXPECT_EQ(morph, nullptr);
    VkFbxMorphDisposeContext(nullptr);
}

TEST_F(SkinCalls, MorphChannelDeformPercentTakesOnlyWeightsInRange) {
    VkFbxMorphContext* morph = VkFbxMorphCreateContext();
    VkFbxMorphInitializeContext(mContext, morph, mBody);
    // No channel yet: nothing to set.
    EXPECT_FALSE(VkFbxMorphSetBlendShapeChannelDeformPercent(mContext, morph, 50.0f));
    VkFbxMorphAddBlendShapeChannel(mContext, morph, "Smile");
    FbxBlendShapeChannel* smile = morph->pChannel;
    ASSERT_NE(smile, nullptr);
    EXPECT_EQ(smile->DeformPercent.Get(), 0.0);
    EXPECT_FALSE(smile->DeformPercent.Modified());
    const struct {
        float mPercent;
        bool mTaken;
    } cases[] = {
        {50.0f, true},
        {0.0f, true},
        {100.0f, true},
        {12.5f, true},
        {-0.001f, false},
        {100.001f, false},
        {-1.0f, false},
        {1e30f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
        {-std::numeric_limits<float>::infinity(), false},
    };
    double current = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mPercent);
        EXPECT_EQ(VkFbxMorphSetBlendShapeChannelDeformPercent(mContext, morph, c.mPercent),
                  c.mTaken);
        if (c.mTaken) {
            current = static_cast<double>(c.mPercent);
        }
        EXPECT_EQ(smile->DeformPercent.Get(), current);
    }
    // The latest channel takes the weight; the earlier one keeps its own.
    VkFbxMorphAddBlendShapeChannel(mContext, morph, "Frown");
    EXPECT_TRUE(VkFbxMorphSetBlendShapeChannelDeformPercent(mContext, morph, 75.0f));
    EXPECT_EQ(morph->pChannel->DeformPercent.Get(), 75.0);
    EXPECT_EQ(smile->DeformPercent.Get(), current);
    // Null handles and an uninitialised context change nothing.
    VkFbxContext* bare = VkFbxCreateContext();
    EXPECT_FALSE(VkFbxMorphSetBlendShapeChannelDeformPercent(nullptr, morph, 10.0f));
    EXPECT_FALSE(VkFbxMorphSetBlendShapeChannelDeformPercent(mContext, nullptr, 10.0f));
    EXPECT_FALSE(VkFbxMorphSetBlendShapeChannelDeformPercent(bare, morph, 10.0f));
    EXPECT_EQ(morph->pChannel->DeformPercent.Get(), 75.0);
    // A channel of another context is not this context's to set.
    VkFbxContext* other = VkFbxCreateContext();
    const char* error = nullptr;
    ASSERT_TRUE(VkFbxInitializeContext(other, "other.fbx", 4, 0, 0, &error, 1.0f));
    EXPECT_FALSE(VkFbxMorphSetBlendShapeChannelDeformPercent(other, morph, 10.0f));
    EXPECT_EQ(morph->pChannel->DeformPercent.Get(), 75.0);
    VkFbxDisposeContext(&other);
    VkFbxDisposeContext(&bare);
    VkFbxMorphDisposeContext(&morph);
}

TEST_F(SkinCalls, MorphVertexPositionsOutsideTheShapeAreIgnored) {
    VkFbxMorphContext* morph = VkFbxMorphCreateContext();
    VkFbxMorphInitializeContext(mContext, morph, mBody);
    VkFbxMorphAddBlendShapeChannel(mContext, morph, "Smile");
    VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Smile", 100.0f);
    VkFbxMorphCopyBlendShapeControlPoints(morph);
    VkFbxMorphCopyBlendShapeControlPointsNormal(morph);
    FbxShape* shape = morph->pShape;
    // 4 is the first index past the end. 0x80000000 and 0xffffffff turn negative when converted to
    // a signed 32-bit integer, where a check against the upper bound alone would let them through.
    for (const uint32_t outside : {4u, 5u, 0x7fffffffu, 0x80000000u, 0xffffffffu}) {
        VkFbxMorphSetBlendShapeVertex(morph, outside, 9.0f, 9.0f, 9.0f);
        VkFbxMorphSetBlendShapeVertexNormal(morph, outside, 1.0f, 0.0f, 0.0f);
    }
    // A larger count would mean that a bad index had made the shape grow instead of being ignored.
    EXPECT_EQ(shape->GetControlPointsCount(), 4);
    const FbxLayerElementNormal* normals = shape->GetElementNormal(0);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetDirectArray().GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shape->GetControlPointAt(i), FbxVector4(i, 1, 0, 0));
        EXPECT_EQ(normals->GetDirectArray().GetAt(i), FbxVector4(0, 0, 1, 0));
    }
    // The last valid index still works, so the loop above did not pass merely because normal edits
    // have no effect.
    VkFbxMorphSetBlendShapeVertexNormal(morph, 3, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(normals->GetDirectArray().GetAt(3), FbxVector4(0, 1, 0, 0));
    VkFbxMorphDisposeContext(&morph);
}

TEST_F(SkinCalls, MorphCallsWithoutTheirPrerequisites) {
    VkFbxMorphContext* morph = VkFbxMorphCreateContext();
    // A target before any channel is kept in the context but belongs to no channel.
    VkFbxMorphInitializeContext(mContext, morph, mBody);
    VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Stray", 100.0f);
    ASSERT_NE(morph->pShape, nullptr);
    EXPECT_EQ(morph->pShape->GetBlendShapeChannel(), nullptr);
    // A mesh without normals gives its shapes none.
    VkFbxNode* bare = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), "Bare",
                                             "Bare", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* bareMesh = VkFbxMeshCreateMesh(mContext, bare);
    VkFbxMeshInitControlPoints(bareMesh, 2);
    // One morph context can serve several frames in turn: initialising it again points it at the
    // new frame's mesh.
    VkFbxMorphInitializeContext(mContext, morph, bare);
    EXPECT_EQ(morph->pMesh, FromHandle(bareMesh));
    // Re-initialising forgets the previous channel and shape.
    EXPECT_EQ(morph->pChannel, nullptr);
    EXPECT_EQ(morph->pShape, nullptr);
    VkFbxMorphAddBlendShapeChannel(mContext, morph, "Puff");
    VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Puff", 100.0f);
    VkFbxMorphCopyBlendShapeControlPoints(morph);
    VkFbxMorphCopyBlendShapeControlPointsNormal(morph);
    EXPECT_EQ(morph->pShape->GetElementNormal(0), nullptr);
    // Setting a normal does not create the missing normal element; the edit is dropped.
    VkFbxMorphSetBlendShapeVertexNormal(morph, 0, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(morph->pShape->GetElementNormal(0), nullptr);
    EXPECT_EQ(morph->pShape->GetControlPointsCount(), 2);
    // A frame without mesh leaves the context as it was.
    VkFbxNode* empty = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), "E", "E",
                                              0, 0, 0, 0, 0, 0, 1, 1, 1);
    // Initialising with a frame that has a mesh replaces the state, so the old pointer is kept
    // here to show that a frame without one does not.
    FbxBlendShape* before = morph->pBlendShape;
    VkFbxMorphInitializeContext(mContext, morph, empty);
    EXPECT_EQ(morph->pBlendShape, before);
    VkFbxMorphDisposeContext(&morph);
    // Null contexts do nothing.
    VkFbxMorphCopyBlendShapeControlPoints(nullptr);
    VkFbxMorphSetBlendShapeVertex(nullptr, 0, 0, 0, 0);
    VkFbxMorphAddBlendShapeChannel(mContext, nullptr, "X");
}

}  // namespace
}  // namespace vkfbx
