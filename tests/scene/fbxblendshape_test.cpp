/*
 * Builds small object graphs in a scene and checks how deformers, their parts and shapes find each
 * other through connections. A shape reaches its mesh by way of its channel and the blend shape
 * holding that channel, so the lookup works only once each link has been made. The channel keeps a
 * list of full weights that must stay in step with its target shapes. Shape style flags, weight
 * properties made on a mesh, and normals written under two reference modes are checked as well.
 */
#include "scene/geometry/fbxblendshape.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene/fbxnode.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxlayer.h"
#include "scene/geometry/fbxlayerelementtemplate.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxshape.h"
#include "scene/geometry/fbxskin.h"
#include "scene/scenefixture.h"

namespace vkfbx {
namespace {

// Copies the weights so that a test can compare length and contents at once. A channel without
// targets returns a null pointer, which becomes an empty vector here.
std::vector<double> FullWeights(const FbxBlendShapeChannel& channel) {
    const double* data = channel.GetTargetShapeFullWeights();
    return data == nullptr
               ? std::vector<double>()
               : std::vector<double>(data, data + channel.GetTargetShapeFullWeightsCount());
}

TEST_F(SceneTest, NewSkinIsRigidWithAccuracy50AndCountsItsClusters) {
    FbxSkin* skin = FbxSkin::Create(mScene, "");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetDeformerType(), FbxDeformer::eSkin);
    EXPECT_EQ(skin->GetSkinningType(), FbxSkin::eRigid);
    EXPECT_EQ(skin->GetDeformAccuracy(), 50.0);
    EXPECT_EQ(skin->GetControlPointIndicesCount(), 0);
    // A skin knows its geometry only through a connection, so this stays null until AddDeformer is
    // called below.
    EXPECT_EQ(skin->GetGeometry(), nullptr);
    EXPECT_FALSE(skin->AddCluster(nullptr));

    FbxCluster* first = FbxCluster::Create(mScene, "A");
    FbxCluster* second = FbxCluster::Create(mScene, "B");
    EXPECT_TRUE(skin->AddCluster(first));
    EXPECT_TRUE(skin->AddCluster(second));
    // A bone linked to the skin by mistake is no cluster.
    skin->ConnectSrcObject(FbxNode::Create(mScene, "NotACluster"));
    // Three objects are now connected to the skin, but the count goes by type and gives 2. The
    // node also takes no index, so index 2 is out of range and reads as null.
    EXPECT_EQ(skin->GetClusterCount(), 2);
    EXPECT_EQ(skin->GetCluster(0), first);
    EXPECT_EQ(skin->GetCluster(1), second);
    EXPECT_EQ(skin->GetCluster(2), nullptr);

    FbxMesh* mesh = FbxMesh::Create(mScene, "Body");
    // AddDeformer returns the index of the new deformer, here 0 for the first one on the mesh.
    EXPECT_EQ(mesh->AddDeformer(skin), 0);
    EXPECT_EQ(skin->GetGeometry(), mesh);
    EXPECT_STREQ(skin->GetTypeName(), "Skin");
    EXPECT_EQ(skin->GetNameWithNameSpacePrefix(), "Deformer::");
}

TEST_F(SceneTest, ChannelKeepsFullWeightsParallelToItsTargets) {
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(mScene, "Smile");
    EXPECT_EQ(channel->GetSubDeformerType(), FbxSubDeformer::eBlendShapeChannel);
    EXPECT_EQ(channel->DeformPercent.Get(), 0.0);
    EXPECT_TRUE(channel->DeformPercent.GetFlag(FbxPropertyFlags::eAnimatable));
    EXPECT_STREQ(channel->DeformPercent.GetPropertyDataType().GetName(), "Number");
    // No target has been added yet, so there is no array to point to; a caller has to test for
    // null before reading weights.
    EXPECT_EQ(channel->GetTargetShapeFullWeights(), nullptr);
    EXPECT_EQ(channel->GetTargetShapeCount(), 0);

    FbxShape* half = FbxShape::Create(mScene, "Half");
    FbxShape* full = FbxShape::Create(mScene, "Full");
    EXPECT_TRUE(channel->AddTargetShape(half, 50.0));
    // A null target is refused and leaves no weight behind.
    EXPECT_FALSE(channel->AddTargetShape(nullptr, 75.0));
    EXPECT_TRUE(channel->AddTargetShape(full, 100.0));
    EXPECT_EQ(channel->GetTargetShapeCount(), 2);
    EXPECT_EQ(channel->GetTargetShape(0), half);
    EXPECT_EQ(channel->GetTargetShape(1), full);
    EXPECT_EQ(channel->GetTargetShape(2), nullptr);
    // Entry i is the full weight of target i. Had the refused call left its 75 behind, the second
    // shape would be paired with 75 instead of 100.
    EXPECT_EQ(FullWeights(*channel), (std::vector<double>{50.0, 100.0}));
    EXPECT_EQ(half->GetBlendShapeChannel(), channel);
    EXPECT_STREQ(channel->GetTypeName(), "BlendShapeChannel");
}

TEST_F(SceneTest, ShapeFindsItsMeshThroughChannelAndBlendShape) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "Head");
    FbxBlendShape* blendShape = FbxBlendShape::Create(mScene, "HeadBlendShape");
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(mScene, "Smile");
    FbxShape* shape = FbxShape::Create(mScene, "SmileShape");
    EXPECT_EQ(blendShape->GetDeformerType(), FbxDeformer::eBlendShape);
    EXPECT_FALSE(blendShape->AddBlendShapeChannel(nullptr));
    // An assertion, as are the other links below: if one fails, the later lookups say nothing
    // about the chain.
    ASSERT_TRUE(channel->AddTargetShape(shape, 100.0));

    // Each missing link of the chain leaves the shape without base geometry.
    EXPECT_EQ(shape->GetBaseGeometry(), nullptr);
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    EXPECT_EQ(channel->GetBlendShapeDeformer(), blendShape);
    // The blend shape is now reached, but it deforms no mesh yet. Only the AddDeformer call that
    // follows completes the path.
    EXPECT_EQ(shape->GetBaseGeometry(), nullptr);
    ASSERT_EQ(mesh->AddDeformer(blendShape), 0);
    EXPECT_EQ(shape->GetBaseGeometry(), mesh);
    EXPECT_EQ(blendShape->GetGeometry(), mesh);
    EXPECT_EQ(blendShape->GetBlendShapeChannelCount(), 1);
    EXPECT_EQ(blendShape->GetBlendShapeChannel(0), channel);
    EXPECT_EQ(blendShape->GetBlendShapeChannel(1), nullptr);
    EXPECT_EQ(mesh->GetDeformerCount(FbxDeformer::eBlendShape), 1);
    // The shape is the channel's property (a blend shape weight curve animates it).
    EXPECT_EQ(mesh->GetShapeChannelProperty(0, 0), channel->DeformPercent);
}

TEST_F(SceneTest, ShapeStyleProperties) {
    FbxShape* shape = FbxShape::Create(mScene, "S");
    EXPECT_EQ(shape->GetAttributeType(), FbxNodeAttribute::eShape);
    EXPECT_STREQ(shape->GetTypeName(), "Shape");
    EXPECT_EQ(shape->GetNameWithNameSpacePrefix(), "Geometry::S");
    EXPECT_TRUE(shape->IsLegacyStyle());
    EXPECT_FALSE(shape->IsAbsoluteMode());
    // Absolute mode means nothing for a legacy shape.
    shape->SetAbsoluteMode(true);
    EXPECT_FALSE(shape->IsAbsoluteMode());
    shape->SetLegacyStyle(false);
    // No second SetAbsoluteMode call is needed. Legacy style only hides the absolute mode from the
    // getter, which answers true as soon as legacy style is off.
    EXPECT_TRUE(shape->IsAbsoluteMode());
    // The two come after the geometry base's properties, in this order.
    FbxProperty last;
    for (FbxProperty p = shape->GetFirstProperty(); p.IsValid(); p = shape->GetNextProperty(p)) {
        if (p.GetName() == "AbsoluteMode") {
            EXPECT_EQ(last.GetName(), "LegacyStyle");
        }
        last = p;
    }
    // Also catches a shape that lacks the property altogether, since the check inside the loop
    // would then never run.
    EXPECT_EQ(last.GetName(), "AbsoluteMode");
    EXPECT_FALSE(shape->LegacyStyle.GetFlag(FbxPropertyFlags::eAnimatable));
}

TEST_F(SceneTest, ShapeChannelPropertyIsCreatedOnce) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "Head");
    EXPECT_TRUE(mesh->CreateShapeChannelProperties("Smile"));
    FbxProperty smile = mesh->FindProperty("Smile");
    ASSERT_TRUE(smile.IsValid());
    EXPECT_STREQ(smile.GetPropertyDataType().GetName(), "Number");
    EXPECT_TRUE(smile.GetFlag(FbxPropertyFlags::eAnimatable));
    EXPECT_EQ(smile.Get<double>(), 0.0);
    // A value other than the initial 0, so that a second creation resetting the property would be
    // noticed.
    smile.Set(40.0);
    EXPECT_FALSE(mesh->CreateShapeChannelProperties("Smile"));
    EXPECT_EQ(mesh->FindProperty("Smile").Get<double>(), 40.0);
    // A built-in property of that name is left alone too.
    EXPECT_FALSE(mesh->CreateShapeChannelProperties("Casts Shadows"));
    // The name belongs to a bool that is on; the refused call must change neither its type nor its
    // value.
    EXPECT_TRUE(mesh->FindProperty("Casts Shadows").Get<bool>());
}

// Reads the array item by item through GetAt, so that a whole array can be compared with one
// expected list. The overload below does the same for index arrays.
std::vector<FbxVector4> Values(const FbxLayerElementArrayTemplate<FbxVector4>& array) {
    std::vector<FbxVector4> values;
    for (int i = 0; i < array.GetCount(); ++i) {
        values.push_back(array.GetAt(i));
    }
    return values;
}

std::vector<int> Values(const FbxLayerElementArrayTemplate<int>& array) {
    std::vector<int> values;
    for (int i = 0; i < array.GetCount(); ++i) {
        values.push_back(array.GetAt(i));
    }
    return values;
}

TEST_F(SceneTest, ControlPointNormalAtByReferenceMode) {
    FbxShape* shape = FbxShape::Create(mScene, "S");
    // The shape has no normal element yet, and the call does not create one, so it fails.
    EXPECT_FALSE(shape->SetControlPointNormalAt(FbxVector4(0, 0, 1), 0));
    FbxLayerElementNormal* normals = shape->CreateElementNormal();
    ASSERT_NE(normals, nullptr);
    EXPECT_FALSE(shape->SetControlPointNormalAt(FbxVector4(0, 0, 1), -1));

    // Direct: stored in place, the array growing with zeros.
    EXPECT_TRUE(shape->SetControlPointNormalAt(FbxVector4(0, 1, 0), 2));
    EXPECT_TRUE(shape->SetControlPointNormalAt(FbxVector4(1, 0, 0), 0));
    EXPECT_EQ(Values(normals->GetDirectArray()),
              (std::vector<FbxVector4>{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}}));

    // Index to direct: values appended, their positions stored at the index; a search reuses
    // an equal value.
    normals->GetDirectArray().Clear();
    normals->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    // Point 1 puts its value at position 0. Point 0 has an equal value but does not search, so a
    // second copy goes to position 1.
    EXPECT_TRUE(shape->SetControlPointNormalAt(FbxVector4(0, 0, 1), 1));
    EXPECT_TRUE(shape->SetControlPointNormalAt(FbxVector4(0, 0, 1), 0));
    // The last argument turns the search on: the first equal value is at position 0, so point 2
    // stores 0 and nothing is appended. The index array ends as 1, 0, 0.
    EXPECT_TRUE(shape->SetControlPointNormalAt(FbxVector4(0, 0, 1), 2, true));
    EXPECT_EQ(Values(normals->GetDirectArray()),
              (std::vector<FbxVector4>{{0, 0, 1, 0}, {0, 0, 1, 0}}));
    EXPECT_EQ(Values(normals->GetIndexArray()), (std::vector<int>{1, 0, 0}));
}

}  // namespace
}  // namespace vkfbx
