/*
 * Checks what a cluster stores for its bone: the influenced control points with their weights, the
 * link to the bone, and the bind matrices. Indices and weights are added as pairs and read back as
 * parallel arrays under one count. The link is an object connection, while matrices go in through
 * setters and come back through getters that fill the caller's matrix and return it. Small helpers
 * turn the raw arrays into vectors and compare matrices element by element.
 */
#include "scene/geometry/fbxcluster.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/fbxamatrix.h"
#include "scene/fbxnode.h"
#include "scene/geometry/fbxdeformer.h"
#include "scene/geometry/fbxsubdeformer.h"
#include "scene/scenefixture.h"

namespace vkfbx {
namespace {

std::vector<int> Indices(const FbxCluster& cluster) {
    const int* data = cluster.GetControlPointIndices();
    return std::vector<int>(data, data + cluster.GetControlPointIndicesCount());
}

// Weights have no count of their own, so the index count is used. This holds only while both
// arrays grow together; a shorter weight array would be read past its end.
std::vector<double> Weights(const FbxCluster& cluster) {
    const double* data = cluster.GetControlPointWeights();
    return std::vector<double>(data, data + cluster.GetControlPointIndicesCount());
}

// Uses EXPECT rather than ASSERT, so one run reports each element that differs along with its row
// and column. A tolerance of 0 demands exact equality.
void ExpectMatrixNear(const FbxAMatrix& actual, const FbxAMatrix& expected, double tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual[r][c], expected[r][c], tolerance) << "row " << r << " col " << c;
        }
    }
}

TEST_F(SceneTest, NewClusterIsAdditiveUnlinkedAndIdentity) {
    FbxCluster* cluster = FbxCluster::Create(mScene, "C");
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->GetSubDeformerType(), FbxSubDeformer::eCluster);
    EXPECT_EQ(cluster->GetLinkMode(), FbxCluster::eAdditive);
    EXPECT_EQ(cluster->GetUserDataID(), "");
    EXPECT_EQ(cluster->GetUserData(), "");
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 0);
    EXPECT_EQ(cluster->GetLink(), nullptr);
    EXPECT_FALSE(cluster->IsTransformParentSet());
    EXPECT_FALSE(cluster->GetMultiLayer());
    // Start from a non-identity so that the getter must overwrite every element.
    FbxAMatrix matrix(FbxVector4(1, 2, 3), FbxVector4(10, 20, 30), FbxVector4(2, 2, 2));
    // Zero tolerance fits here because an identity has only ones and zeros, with no rounding to
    // allow for.
    ExpectMatrixNear(cluster->GetTransformMatrix(matrix), FbxAMatrix(), 0.0);
    ExpectMatrixNear(cluster->GetTransformLinkMatrix(matrix), FbxAMatrix(), 0.0);
    ExpectMatrixNear(cluster->GetTransformAssociateModelMatrix(matrix), FbxAMatrix(), 0.0);
    ExpectMatrixNear(cluster->GetTransformParentMatrix(matrix), FbxAMatrix(), 0.0);
    // The property exists from creation on, but refers to no object yet.
    FbxProperty reference = cluster->FindProperty(FbxCluster::sSrcModelReference);
    ASSERT_TRUE(reference.IsValid());
    EXPECT_STREQ(reference.GetPropertyDataType().GetName(), "object");
    EXPECT_FALSE(reference.GetFlag(FbxPropertyFlags::eAnimatable));
    EXPECT_EQ(reference.GetSrcObjectCount(), 0);
    EXPECT_STREQ(cluster->GetTypeName(), "Cluster");
    EXPECT_EQ(cluster->GetNameWithNameSpacePrefix(), "SubDeformer::C");
}

TEST_F(SceneTest, ClusterIndicesKeepEveryValidEntryUnchanged) {
    FbxCluster* cluster = FbxCluster::Create(mScene, "");
    // A negative index is dropped together with its weight, so neither array grows.
    cluster->AddControlPointIndex(-1, 0.5);
    EXPECT_EQ(cluster->GetControlPointIndicesCount(), 0);
    cluster->AddControlPointIndex(4, 0.25);
    // A repeated index is a second entry of its own; the weights are not summed into one.
    cluster->AddControlPointIndex(4, 0.25);
    // Weights are stored as given: neither clamped nor normalised.
    cluster->AddControlPointIndex(0, 1.5);
    cluster->AddControlPointIndex(9, -0.125);
    cluster->AddControlPointIndex(-7, 1.0);
    // Six calls leave four entries: -1 and -7 are gone and the rest keep the order of the calls.
    EXPECT_EQ(Indices(*cluster), (std::vector<int>{4, 4, 0, 9}));
    EXPECT_EQ(Weights(*cluster), (std::vector<double>{0.25, 0.25, 1.5, -0.125}));
}

TEST_F(SceneTest, ClusterLinksToItsBone) {
    FbxCluster* cluster = FbxCluster::Create(mScene, "");
    // A null bone must not produce an empty connection, which the source count of 0 confirms.
    cluster->SetLink(nullptr);
    EXPECT_EQ(cluster->GetLink(), nullptr);
    EXPECT_EQ(cluster->GetSrcObjectCount(), 0);
    FbxNode* bone = FbxNode::Create(mScene, "Spine");
    cluster->SetLink(bone);
    EXPECT_EQ(cluster->GetLink(), bone);
    EXPECT_EQ(cluster->GetLinkName(), "Spine");
    // The bone is the source and the cluster the destination of the connection.
    EXPECT_TRUE(bone->IsConnectedDstObject(cluster));
}

TEST_F(SceneTest, ClusterMatrixGettersDropShear) {
    FbxCluster* cluster = FbxCluster::Create(mScene, "");
    const FbxAMatrix trs(FbxVector4(1, -2, 3), FbxVector4(30, -45, 60), FbxVector4(1, 2, 0.5));
    cluster->SetTransformLinkMatrix(trs);
    FbxAMatrix link;
    // This matrix was built from translation, rotation and scale alone, so it comes back unchanged
    // except for rounding.
    ExpectMatrixNear(cluster->GetTransformLinkMatrix(link), trs, 1e-12);

    // Row 1 leans towards the x axis: a shear that no translation, rotation and scale holds.
    FbxAMatrix sheared;
    // Row 0 is (1, 0, 0) and row 1 becomes (0.5, 1, 0), so their dot product is 0.5 instead of 0.
    sheared[1][0] = 0.5;
    cluster->SetTransformMatrix(sheared);
    FbxAMatrix transform;
    cluster->GetTransformMatrix(transform);
    FbxAMatrix rebuilt;
    // The getter is expected to do the same: split the stored matrix into its three parts and put
    // it together again, which loses the shear.
    rebuilt.SetTRS(sheared.GetT(), sheared.GetR(), sheared.GetS());
    ExpectMatrixNear(transform, rebuilt, 1e-12);
    // The rebuilt rows are orthogonal again, which the stored ones were not.
    const FbxVector4 row0 = transform.GetRow(0);
    const FbxVector4 row1 = transform.GetRow(1);
    EXPECT_NEAR(row0[0] * row1[0] + row0[1] * row1[1] + row0[2] * row1[2], 0.0, 1e-12);

    cluster->SetTransformParentMatrix(trs);
    // The flag was false on a new cluster even though its parent matrix read as identity, so it
    // tells an identity that was set from one never set.
    EXPECT_TRUE(cluster->IsTransformParentSet());
    FbxAMatrix parent;
    ExpectMatrixNear(cluster->GetTransformParentMatrix(parent), trs, 1e-12);
}

}  // namespace
}  // namespace vkfbx
