/*
 * Drives scene nodes through their public calls and checks properties, tree links, attributes,
 * materials and evaluated transforms. Pivots and limits are kept apart from the node's properties:
 * their setters feed the evaluator, and UpdatePropertiesFromPivotsAndLimits copies the source set
 * into the properties. For the matrices, BuildChain turns a described chain into nodes, and the
 * results are compared with matrices that reftest computes from the same description. Evaluated
 * matrices are cached in an evaluator, so many tests evaluate once to fill the cache, change
 * something, and evaluate again. The order of those calls is therefore part of the test: without
 * the first evaluation, a stale cache would go unnoticed.
 */
#include "scene/fbxnode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fbxclasstable.h"
#include "core/fbxmanager.h"
#include "scene/animation/fbxanimevaluator.h"
#include "scene/fbxnull.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/fbxskeleton.h"
#include "scene/scenefixture.h"
#include "scene/transformchecks.h"

namespace vkfbx {
namespace {

using reftest::ChainCase;
using reftest::Mat4;
using reftest::NodeSetup;

// Lets the tests write a translation as three plain numbers next to the other reftest matrices.
Mat4 Translate(double x, double y, double z) {
    return reftest::Translate({x, y, z});
}

// --- Properties ---

TEST_F(SceneTest, NodePropertyTableInCreationOrder) {
    // One expected property: its name, the name of its data type, and whether it carries the
    // animatable flag.
    struct Row {
        const char* mName;
        const char* mType;
        bool mAnimatable;
    };
    // The position in this table is checked along with the content, so a property added to the
    // node needs its row at the place where it is created. Four rows are animatable: the three
    // "Lcl" properties and "Visibility". Their data types bear the property's own name instead of
    // a general one such as "Vector".
    const Row rows[] = {
        {"QuaternionInterpolate", "Enum", false},
        {"RotationOffset", "Vector", false},
        {"RotationPivot", "Vector", false},
        {"ScalingOffset", "Vector", false},
        {"ScalingPivot", "Vector", false},
        {"TranslationActive", "Bool", false},
        {"TranslationMin", "Vector", false},
        {"TranslationMax", "Vector", false},
        {"TranslationMinX", "Bool", false},
        {"TranslationMinY", "Bool", false},
        {"TranslationMinZ", "Bool", false},
        {"TranslationMaxX", "Bool", false},
        {"TranslationMaxY", "Bool", false},
        {"TranslationMaxZ", "Bool", false},
        {"RotationOrder", "Enum", false},
        {"RotationSpaceForLimitOnly", "Bool", false},
        {"RotationStiffnessX", "Number", false},
        {"RotationStiffnessY", "Number", false},
        {"RotationStiffnessZ", "Number", false},
        {"AxisLen", "Number", false},
        {"PreRotation", "Vector", false},
        {"PostRotation", "Vector", false},
        {"RotationActive", "Bool", false},
        {"RotationMin", "Vector", false},
        {"RotationMax", "Vector", false},
        {"RotationMinX", "Bool", false},
        {"RotationMinY", "Bool", false},
        {"RotationMinZ", "Bool", false},
        {"RotationMaxX", "Bool", false},
        {"RotationMaxY", "Bool", false},
        {"RotationMaxZ", "Bool", false},
        {"InheritType", "Enum", false},
        {"ScalingActive", "Bool", false},
        {"ScalingMin", "Vector", false},
        {"ScalingMax", "Vector", false},
        {"ScalingMinX", "Bool", false},
        {"ScalingMinY", "Bool", false},
        {"ScalingMinZ", "Bool", false},
        {"ScalingMaxX", "Bool", false},
        {"ScalingMaxY", "Bool", false},
        {"ScalingMaxZ", "Bool", false},
        {"GeometricTranslation", "Vector", false},
        {"GeometricRotation", "Vector", false},
        {"GeometricScaling", "Vector", false},
        {"MinDampRangeX", "Number", false},
        {"MinDampRangeY", "Number", false},
        {"MinDampRangeZ", "Number", false},
        {"MaxDampRangeX", "Number", false},
        {"MaxDampRangeY", "Number", false},
        {"MaxDampRangeZ", "Number", false},
        {"MinDampStrengthX", "Number", false},
        {"MinDampStrengthY", "Number", false},
        {"MinDampStrengthZ", "Number", false},
        {"MaxDampStrengthX", "Number", false},
        {"MaxDampStrengthY", "Number", false},
        {"MaxDampStrengthZ", "Number", false},
        {"PreferedAngleX", "Number", false},
        {"PreferedAngleY", "Number", false},
        {"PreferedAngleZ", "Number", false},
        {"LookAtProperty", "object", false},
        {"UpVectorProperty", "object", false},
        {"Show", "Bool", false},
        {"NegativePercentShapeSupport", "Bool", false},
        {"DefaultAttributeIndex", "Integer", false},
        {"Freeze", "Bool", false},
        {"LODBox", "Bool", false},
        {"Lcl Translation", "Lcl Translation", true},
        {"Lcl Rotation", "Lcl Rotation", true},
        {"Lcl Scaling", "Lcl Scaling", true},
        {"Visibility", "Visibility", true},
        {"Visibility Inheritance", "Visibility Inheritance", false},
    };
    FbxNode* node = FbxNode::Create(mScene, "Node");
    std::size_t i = 0;
    for (FbxProperty p = node->GetFirstProperty(); p.IsValid(); p = node->GetNextProperty(p), ++i) {
        // Ends the test before a row past the table is read when the node has more properties than
        // expected. Fewer properties are caught by the count after the loop.
        ASSERT_LT(i, std::size(rows)) << "unexpected property " << p.GetName();
        EXPECT_EQ(p.GetName(), rows[i].mName) << "property " << i;
        EXPECT_STREQ(p.GetPropertyDataType().GetName(), rows[i].mType) << rows[i].mName;
        // The static flag is expected on all rows and the animatable flag is added where the table
        // says so; comparing for equality also rejects further flags.
        const auto expectedFlags = rows[i].mAnimatable
                                       ? FbxPropertyFlags::eStatic | FbxPropertyFlags::eAnimatable
                                       : FbxPropertyFlags::eStatic;
        EXPECT_EQ(p.GetFlags(), expectedFlags) << rows[i].mName;
        // The constructor's initial values must count as defaults, or a new node would look as if
        // it had been edited.
        EXPECT_FALSE(p.Modified()) << rows[i].mName;
    }
    EXPECT_EQ(i, std::size(rows));
}

TEST_F(SceneTest, LaterNodesBindTheirMembersToTheNamedProperties) {
    // Nodes after the first are built on the frozen class page; each member handle must
    // still be the property of its own name, static, and independent between nodes.
    FbxNode::Create(mScene, "First");
    FbxNode* node = FbxNode::Create(mScene, "Second");
    FbxNode* other = FbxNode::Create(mScene, "Third");
    // Holds references to the node's own members, so the handles themselves are compared with the
    // result of a lookup by name. The rows are samples from the start, the middle and the end of
    // the property table.
    const struct {
        const FbxProperty& mMember;
        const char* mName;
    } rows[] = {
        {node->QuaternionInterpolate, "QuaternionInterpolate"},
        {node->TranslationMaxZ, "TranslationMaxZ"},
        {node->RotationOrder, "RotationOrder"},
        {node->PreferedAngleZ, "PreferedAngleZ"},
        {node->LookAtProperty, "LookAtProperty"},
        {node->Show, "Show"},
        {node->LclTranslation, "Lcl Translation"},
        {node->LclScaling, "Lcl Scaling"},
        {node->VisibilityInheritance, "Visibility Inheritance"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.mMember, node->FindProperty(row.mName)) << row.mName;
        EXPECT_EQ(row.mMember.GetName(), row.mName);
        EXPECT_TRUE(row.mMember.GetFlag(FbxPropertyFlags::eStatic)) << row.mName;
    }
    // A write on one node must stay there. Its sibling keeps the value 0 and stays unmodified,
    // which would fail if both handles led to the same stored value.
    node->LclTranslation.Set(FbxDouble3{1.0, 2.0, 3.0});
    EXPECT_EQ(other->LclTranslation.Get(), (FbxDouble3{0.0, 0.0, 0.0}));
    EXPECT_TRUE(node->LclTranslation.Modified());
    EXPECT_FALSE(other->LclTranslation.Modified());
    EXPECT_EQ(node->LclScaling.Get(), (FbxDouble3{1.0, 1.0, 1.0}));
}

TEST_F(SceneTest, NodeDefaultsAndEnumStrings) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    EXPECT_EQ(node->GetShadingMode(), FbxNode::eLightShading);
    EXPECT_EQ(node->GetCullingType(), FbxNode::eCullingOff);
    EXPECT_EQ(node->GetParent(), nullptr);
    // -1 stands for "no default chosen yet"; it turns to 0 when the first attribute is set or
    // added.
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), -1);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    // A node without an attribute reports the same type name and flag as one that holds a null
    // attribute.
    EXPECT_STREQ(node->GetTypeName(), "Null");
    EXPECT_EQ(node->GetTypeFlags(), std::vector<std::string>{"Null"});
    EXPECT_TRUE(node->GetVisibility());
    EXPECT_EQ(node->AxisLen.Get(), 10.0);
    EXPECT_EQ(node->ScalingMax.Get(), (FbxDouble3{1, 1, 1}));
    EXPECT_EQ(node->GeometricScaling.Get(), (FbxDouble3{1, 1, 1}));
    EXPECT_TRUE(node->Show.Get());
    EXPECT_TRUE(node->VisibilityInheritance.Get());
    // The prefix is "Model", not the class name of the node.
    EXPECT_EQ(node->GetNameWithNameSpacePrefix(), "Model::Node");
    // The strings at the ends of the lists are sampled together with the counts, so an entry
    // missing in between shifts the last string or changes the number.
    EXPECT_EQ(node->QuaternionInterpolate.GetEnumCount(), 5);
    EXPECT_STREQ(node->QuaternionInterpolate.GetEnumValue(4), "Squad");
    EXPECT_EQ(node->RotationOrder.GetEnumCount(), 7);
    EXPECT_STREQ(node->RotationOrder.GetEnumValue(5), "Euler ZYX");
    EXPECT_STREQ(node->RotationOrder.GetEnumValue(6), "Spheric XYZ");
    EXPECT_EQ(node->InheritType.GetEnumCount(), 3);
    EXPECT_STREQ(node->InheritType.GetEnumValue(2), "Rrs");
}

TEST_F(SceneTest, VisibilityAndPreferedAngleUseEqualityCheckedSets) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    // Visibility is on by default, so this writes the value that is already there and must not
    // mark the property as modified.
    node->SetVisibility(true);
    EXPECT_FALSE(node->Visibility.Modified());
    node->SetVisibility(false);
    EXPECT_FALSE(node->GetVisibility());
    // The switch is stored as a number, so "off" reads back as 0.0.
    EXPECT_EQ(node->Visibility.Get(), 0.0);
    node->SetPreferedAngle({10, 20, 30, 0});
    EXPECT_EQ(node->PreferedAngleX.Get(), 10.0);
    EXPECT_EQ(node->PreferedAngleZ.Get(), 30.0);
    // X goes from 10 back to its default of 0 and loses its modified mark. Y gets the 20 it
    // already had, which is not its default, and stays modified.
    node->SetPreferedAngle({0, 20, 0, 0});
    EXPECT_FALSE(node->PreferedAngleX.Modified());
    EXPECT_TRUE(node->PreferedAngleY.Modified());
}

// --- Hierarchy ---

TEST_F(SceneTest, AddChildMovesANodeFromItsFormerParent) {
    FbxNode* root = mScene->GetRootNode();
    FbxNode* a = FbxNode::Create(mScene, "A");
    FbxNode* b = FbxNode::Create(mScene, "B");
    FbxNode* c = FbxNode::Create(mScene, "C");
    ASSERT_TRUE(root->AddChild(a));
    ASSERT_TRUE(root->AddChild(b));
    ASSERT_TRUE(a->AddChild(c));
    EXPECT_EQ(root->GetChildCount(), 2);
    // With true, the count covers the whole subtree: A, B, and C below A make 3, against 2 direct
    // children.
    EXPECT_EQ(root->GetChildCount(true), 3);
    EXPECT_EQ(c->GetParent(), a);
    EXPECT_EQ(root->FindChild("C"), c);
    // The false limits the search to direct children, and C is one level further down.
    EXPECT_EQ(root->FindChild("C", false), nullptr);

    // Adding C to B takes it away from A first, so that C does not end up with two parents. Its
    // link to the scene is of another sort and must survive.
    ASSERT_TRUE(b->AddChild(c));
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(c->GetScene(), mScene) << "re-parenting keeps the other links";

    EXPECT_FALSE(root->AddChild(nullptr));
    EXPECT_EQ(root->RemoveChild(c), nullptr) << "not a child of the root";
    // RemoveChild returns the node it detached, or null when the node was not a child of the one
    // asked.
    EXPECT_EQ(b->RemoveChild(c), c);
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(root->GetChild(2), nullptr);
}

// A node under its own descendant would make every walk up the tree endless.
TEST_F(SceneTest, AddChildRefusesToCloseALoop) {
    FbxNode* a = FbxNode::Create(mScene, "A");
    FbxNode* b = FbxNode::Create(mScene, "B");
    FbxNode* c = FbxNode::Create(mScene, "C");
    ASSERT_TRUE(a->AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    // A is two levels above C, so checking C's direct parent would not be enough; the check has to
    // climb to the top. The next call covers the shortest loop, a node under itself.
    EXPECT_FALSE(c->AddChild(a));
    EXPECT_FALSE(b->AddChild(b));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), a) << "a refused move leaves the node where it was";
}

// The parent is the first destination node whatever made or removed the links, also when a
// node was linked under two nodes around AddChild.
TEST_F(SceneTest, GetParentFollowsLinksMadeAroundAddChild) {
    FbxNode* first = FbxNode::Create(mScene, "First");
    FbxNode* second = FbxNode::Create(mScene, "Second");
    FbxNode* third = FbxNode::Create(mScene, "Third");
    FbxNode* node = FbxNode::Create(mScene, "Node");
    ASSERT_TRUE(node->ConnectDstObject(second));
    // Links to the first node at position 0, ahead of the existing link to the second. The order
    // of destinations decides the parent, not the order in time.
    ASSERT_TRUE(node->RootProperty.ConnectDstAt(0, first->RootProperty));
    EXPECT_EQ(node->GetParent(), first) << "a link put first makes the first parent";
    // Appended at the end, so the destinations are now First, Second, Third, and the parent stays
    // the same.
    ASSERT_TRUE(node->ConnectDstObject(third));
    EXPECT_EQ(node->GetParent(), first);
    ASSERT_TRUE(first->DisconnectSrcObject(node));
    EXPECT_EQ(node->GetParent(), second);

    // Destroying the current parent removes its link, and the next destination moves up. A parent
    // pointer cached in the node would dangle here.
    second->Destroy();
    EXPECT_EQ(node->GetParent(), third) << "the parent's destruction hands on the next one";
    EXPECT_EQ(node->GetParent(), node->GetDstObject<FbxNode>(0));
    EXPECT_FALSE(node->AddChild(third)) << "a parent found through a plain link still counts";
    third->Destroy();
    EXPECT_EQ(node->GetParent(), nullptr);
    // With the former parents gone or unlinked, the node can be added under First again, though it
    // had been linked there before.
    EXPECT_TRUE(node->AddChild(first));
}

// --- Node attributes ---

TEST_F(SceneTest, SetNodeAttributeReturnsTheFormerDefaultStillInTheScene) {
    FbxNode* node = FbxNode::Create(mScene, "Bone");
    FbxSkeleton* first = FbxSkeleton::Create(mScene, "");
    FbxSkeleton* second = FbxSkeleton::Create(mScene, "");
    // No default existed before, so there is no former attribute to return.
    EXPECT_EQ(node->SetNodeAttribute(first), nullptr);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    EXPECT_TRUE(node->DefaultAttributeIndex.Modified());
    EXPECT_EQ(node->GetSkeleton(), first);
    EXPECT_EQ(node->GetNull(), nullptr);

    // The new attribute takes the place of the old one instead of being added beside it, so the
    // count stays at 1. The old one is handed to the caller, used by no node but still a member of
    // the scene.
    EXPECT_EQ(node->SetNodeAttribute(second), first);
    EXPECT_EQ(node->GetNodeAttribute(), second);
    EXPECT_EQ(node->GetNodeAttributeCount(), 1);
    EXPECT_EQ(first->GetNodeCount(), 0);
    EXPECT_EQ(first->GetScene(), mScene) << "a detached attribute stays a member";
    EXPECT_TRUE(HasMember(first));
}

TEST_F(SceneTest, SetNodeAttributeWithNullDetachesAndKeepsTheIndex) {
    FbxNode* node = FbxNode::Create(mScene, "Bone");
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "");
    node->SetNodeAttribute(skeleton);
    EXPECT_EQ(node->SetNodeAttribute(nullptr), skeleton);
    EXPECT_EQ(node->GetNodeAttributeCount(), 0);
    // The index is left at 0 although no attribute remains, so a lookup through it has to check
    // the range and give null.
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Null");
}

TEST_F(SceneTest, SetNodeAttributeWithItsOwnAttributeOnlySelectsIt) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    FbxNull* a = FbxNull::Create(mScene, "");
    FbxSkeleton* b = FbxSkeleton::Create(mScene, "");
    ASSERT_TRUE(node->AddNodeAttribute(a));
    ASSERT_TRUE(node->AddNodeAttribute(b));
    // An attribute that is already on the node, or a null one, is refused, so the node's two
    // attributes stay distinct.
    EXPECT_FALSE(node->AddNodeAttribute(b));
    EXPECT_FALSE(node->AddNodeAttribute(nullptr));
    // The first attribute added became the default; adding the second did not move it.
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    // Nothing is replaced when the attribute already belongs to the node: the default moves to
    // index 1, both attributes stay, and the result is null because none was detached.
    EXPECT_EQ(node->SetNodeAttribute(b), nullptr);
    EXPECT_EQ(node->GetNodeAttributeCount(), 2);
    EXPECT_EQ(node->GetNodeAttribute(), b);
    // There are two attributes, so 2 is just past the end. A refused index leaves the default at
    // 1.
    EXPECT_FALSE(node->SetDefaultNodeAttributeIndex(2));
    EXPECT_FALSE(node->SetDefaultNodeAttributeIndex(-1));
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 1);
}

TEST_F(SceneTest, SetNodeAttributeDestroysFormerNonDefaultAttributes) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    FbxNull* keep = FbxNull::Create(mScene, "Keep");
    FbxNull* drop = FbxNull::Create(mScene, "Drop");
    node->AddNodeAttribute(keep);
    node->AddNodeAttribute(drop);
    // Taken before the skeleton is created, so that the count after the call covers the whole
    // exchange: one more for the skeleton, one fewer for "Drop". "Keep" was the default and is
    // returned alive.
    const int members = mScene->GetSrcObjectCount();
    EXPECT_EQ(node->SetNodeAttribute(FbxSkeleton::Create(mScene, "")), keep);
    EXPECT_EQ(mScene->GetSrcObjectCount(), members) << "one destroyed, one created";
    EXPECT_TRUE(HasMember(keep));
    EXPECT_FALSE(HasMember(drop));
}

// An attribute another node still uses must survive being replaced on this node.
TEST_F(SceneTest, SetNodeAttributeKeepsAReplacedAttributeThatIsShared) {
    FbxNode* a = FbxNode::Create(mScene, "A");
    FbxNode* b = FbxNode::Create(mScene, "B");
    FbxNull* own = FbxNull::Create(mScene, "Own");
    FbxSkeleton* shared = FbxSkeleton::Create(mScene, "Shared");
    a->AddNodeAttribute(own);
    a->AddNodeAttribute(shared);  // not the default of A
    b->SetNodeAttribute(shared);
    // Confirms that two nodes use the skeleton; without that, the rest of the test would prove
    // nothing about sharing.
    ASSERT_EQ(shared->GetNodeCount(), 2);

    // Node A loses both its attributes. The former default is returned; the skeleton would be
    // destroyed as a former non-default attribute if B did not use it, so here it is just detached
    // from A.
    EXPECT_EQ(a->SetNodeAttribute(FbxNull::Create(mScene, "")), own);
    ASSERT_TRUE(HasMember(shared));
    EXPECT_EQ(b->GetNodeAttribute(), shared);
    EXPECT_EQ(shared->GetNodeCount(), 1);
    EXPECT_EQ(shared->GetNode(0), b);
}

TEST_F(SceneTest, TypeNameAndFlagsComeFromTheDefaultAttribute) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "");
    // The type name depends on the skeleton's kind, here giving "LimbNode", while the type flag is
    // "Skeleton".
    skeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
    node->SetNodeAttribute(skeleton);
    EXPECT_STREQ(node->GetTypeName(), "LimbNode");
    EXPECT_EQ(node->GetTypeFlags(), std::vector<std::string>{"Skeleton"});
    // Name and flags are taken from the attribute at the time of the question, so replacing the
    // default changes both at once.
    node->SetNodeAttribute(FbxNull::Create(mScene, ""));
    EXPECT_STREQ(node->GetTypeName(), "Null");
    EXPECT_EQ(node->GetTypeFlags(), std::vector<std::string>{"Null"});
}

TEST_F(SceneTest, DestroyingANodeKeepsASharedAttributeAndDropsItsPoseEntry) {
    FbxPose* pose = FbxPose::Create(mScene, "BindPose");
    FbxNode* a = FbxNode::Create(mScene, "A");
    FbxNode* b = FbxNode::Create(mScene, "B");
    FbxNode* child = FbxNode::Create(mScene, "Child");
    a->AddChild(child);
    FbxSkeleton* shared = FbxSkeleton::Create(mScene, "");
    a->SetNodeAttribute(shared);
    b->SetNodeAttribute(shared);
    // B is entered before A, so after A's destruction the remaining entry is B at index 0.
    pose->Add(b, FbxMatrix());
    pose->Add(a, FbxMatrix());

    // The skeleton is still used by B, so destroying A removes only A's link to it, its pose entry
    // and its hold on the child.
    a->Destroy();
    EXPECT_EQ(shared->GetNodeCount(), 1);
    EXPECT_EQ(pose->GetCount(), 1);
    EXPECT_EQ(pose->GetNode(0), b);
    EXPECT_EQ(child->GetParent(), nullptr) << "a child survives as a detached node";
    // Counted after A is gone, so the difference of 2 is made up of B and the skeleton that nobody
    // uses any longer.
    const int members = mScene->GetSrcObjectCount();
    b->Destroy();
    EXPECT_EQ(mScene->GetSrcObjectCount(), members - 2) << "the last node takes the skeleton";
}

// --- Materials ---

class NodeMaterialTest : public SceneTest {
protected:
    // The base fixture runs first because the registration below needs its manager.
    void SetUp() override {
        SceneTest::SetUp();
        // Materials of a class below FbxSurfaceMaterial, built by the plain object allocator.
        mMaterialClass = mManager->Internal_RegisterFbxClass(
            "VkfbxTestMaterial", FbxGetBuiltInClassId(EFbxBuiltInClass::eSurfaceMaterial),
            &FbxObject::Allocate);
    }
    // Creates the object in the scene, so it counts among the scene's materials. The result is a
    // plain FbxObject, since the registered class uses the plain object allocator.
    FbxObject* NewMaterial() {
        return mManager->CreateNewObjectFromClassId(mMaterialClass, "Material", mScene);
    }
    // Assigned in SetUp, before the body of a test can call NewMaterial.
    FbxClassId mMaterialClass;
};

TEST_F(NodeMaterialTest, AddMaterialLinksWithoutCheckAndCounts) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    FbxObject* red = NewMaterial();
    FbxObject* blue = NewMaterial();
    ASSERT_NE(red, nullptr);
    // The return value is the position of the material on the node, counting materials alone.
    EXPECT_EQ(node->AddMaterial(red), 0);
    EXPECT_EQ(node->AddMaterial(blue), 1);
    EXPECT_EQ(node->AddMaterial(red), 2) << "no check for an existing link";
    // Null adds nothing and returns the last valid index, 2, not -1; the count of 3 below confirms
    // that no link was made.
    EXPECT_EQ(node->AddMaterialObject(nullptr), 2);
    node->AddNodeAttribute(FbxNull::Create(mScene, ""));
    EXPECT_EQ(node->GetMaterialCount(), 3) << "attributes are not materials";
    EXPECT_EQ(node->GetMaterialObject(1), blue);
    EXPECT_EQ(node->GetMaterialObject(3), nullptr);
    EXPECT_EQ(node->GetMaterialIndex(blue), 1);
    // The node has three links but the scene has two material objects: a second link to red is not
    // a second material.
    EXPECT_EQ(mScene->GetMaterialCount(), 2);

    // Leaves the two links to red. A second removal finds no link to blue and says so.
    EXPECT_TRUE(node->RemoveMaterial(blue));
    EXPECT_FALSE(node->RemoveMaterial(blue));
    EXPECT_EQ(node->GetMaterialCount(), 2);
    node->RemoveAllMaterials();
    EXPECT_EQ(node->GetMaterialCount(), 0);
    // Clearing the materials must not touch the attribute, which is linked to the same node.
    EXPECT_EQ(node->GetNodeAttributeCount(), 1);
}

// --- Global transform evaluation ---

// Builds the chain of a case as nodes under the scene's root node.
std::vector<FbxNode*> BuildChain(FbxScene* scene, const std::vector<NodeSetup>& chain) {
    std::vector<FbxNode*> nodes;
    // Null for the first entry of the chain, which therefore goes under the scene's root; each
    // later node goes under the one before it.
    FbxNode* parent = nullptr;
    for (const NodeSetup& n : chain) {
        FbxNode* node = FbxNode::Create(scene, "");
        node->LclTranslation.Set(ToFbxDouble3(n.t));
        node->LclRotation.Set(ToFbxDouble3(n.r));
        node->LclScaling.Set(ToFbxDouble3(n.s));
        // The cast takes the number from the case as it is, so the reference code and the enum
        // must number the inherit types alike. The same holds for the rotation order below.
        node->SetTransformationInheritType(static_cast<FbxTransform::EInheritType>(n.inheritType));
        // The source set is filled, because that is the set EvaluateGlobalTransform uses when it
        // is not told otherwise.
        node->SetRotationOffset(FbxNode::eSourcePivot, ToFbxVector4(n.rotationOffset));
        node->SetRotationPivot(FbxNode::eSourcePivot, ToFbxVector4(n.rotationPivot));
        node->SetScalingOffset(FbxNode::eSourcePivot, ToFbxVector4(n.scalingOffset));
        node->SetScalingPivot(FbxNode::eSourcePivot, ToFbxVector4(n.scalingPivot));
        // Pre- and post-rotation are optional in a case. Leaving out the call differs from passing
        // zeros in that the node is not touched at all.
        if (n.preRotation) {
            node->SetPreRotation(FbxNode::eSourcePivot, ToFbxVector4(*n.preRotation));
        }
        if (n.postRotation) {
            node->SetPostRotation(FbxNode::eSourcePivot, ToFbxVector4(*n.postRotation));
        }
        node->SetRotationOrder(FbxNode::eSourcePivot,
                               static_cast<FbxEuler::EOrder>(n.rotationOrder));
        node->SetUseRotationSpaceForLimitOnly(FbxNode::eSourcePivot, n.rotationSpaceForLimitOnly);
        // Limits are optional in the same way, and the switches set below are separate fields of
        // the case, so a case can also hold limits that are switched off.
        if (n.translationLimits) {
            node->SetTranslationLimits(ToFbxLimits(*n.translationLimits));
        }
        if (n.rotationLimits) {
            node->SetRotationLimits(ToFbxLimits(*n.rotationLimits));
        }
        if (n.scalingLimits) {
            node->SetScalingLimits(ToFbxLimits(*n.scalingLimits));
        }
        node->TranslationActive.Set(n.translationActive);
        node->SetRotationActive(n.rotationActive);
        node->ScalingActive.Set(n.scalingActive);
        (parent ? parent : scene->GetRootNode())->AddChild(node);
        // Stored from the top down, so nodes[i] belongs to entry i of the chain and to matrix i of
        // the reference.
        nodes.push_back(node);
        parent = node;
    }
    return nodes;
}

// Joins the scene fixture with one chain case as the parameter, so each case runs on its own.
class NodeEvaluation : public SceneTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(NodeEvaluation, GlobalTransformMatchesReference) {
    const ChainCase& chainCase = GetParam();
    const std::vector<FbxNode*> nodes = BuildChain(mScene, chainCase.chain);
    const std::vector<Mat4> expected = reftest::ReferenceGlobals(chainCase.chain);
    // Leaf first, so that the ancestors are evaluated on the way up and then from cache.
    for (std::size_t i = nodes.size(); i-- > 0;) {
        // The index goes into the message, because a wrong ancestor makes the nodes below it fail
        // too; the lowest failing index points to the source.
        ExpectMatrixNear(nodes[i]->EvaluateGlobalTransform(), expected[i],
                         "node " + std::to_string(i));
    }
    if (nodes.size() > 1) {
        // From global = parent x local follows local = inverse(parent) x global. A chain of one
        // node has no parent matrix in the list, hence the condition around this.
        const Mat4 local = reftest::Inverse(expected[nodes.size() - 2]) * expected.back();
        ExpectMatrixNear(nodes.back()->EvaluateLocalTransform(), local, "local");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeEvaluation, testing::ValuesIn(reftest::TransformCases()),
                         [](const testing::TestParamInfo<ChainCase>& info) {
                             // Test names in this framework must be unique and made of letters,
                             // digits and underscores, which the names of the cases therefore have
                             // to respect.
                             return info.param.name;
                         });

TEST_F(SceneTest, RootLevelNodeEvaluatesToTranslationRotationScale) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    mScene->GetRootNode()->AddChild(node);
    node->LclTranslation.Set({1, 2, 3});
    node->LclRotation.Set({0, 0, 90});
    node->LclScaling.Set({2, 2, 2});
    // Translation(1, 2, 3) x Rz(90) x diag(2, 2, 2), worked out by hand: X maps to 2Y, Y to -2X.
    Mat4 expected = Mat4::Identity();
    // Written row by row, with the translation in the last column. The first column (0, 2, 0) is
    // the image of X, the second (-2, 0, 0) that of Y.
    expected.m = {{{0, -2, 0, 1}, {2, 0, 0, 2}, {0, 0, 2, 3}, {0, 0, 0, 1}}};
    ExpectMatrixNear(node->EvaluateGlobalTransform(), expected, "global");
    // For a child of the root, local and global transform agree, so the same expected matrix
    // serves twice.
    const FbxAMatrix local = node->EvaluateLocalTransform();
    ExpectMatrixNear(local, expected, "the root node has the identity matrix");
}

TEST_F(SceneTest, PreRotationPropertyAloneChangesNothing) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    node->LclRotation.Set({30, 0, 0});
    // The node has no parent, so its global matrix is its own rotation and nothing else can blur
    // the comparison.
    const Mat4 plain = reftest::EulerRotation({30, 0, 0});
    // Writes the property alone. The evaluator reads the pre-rotation from the pivot set, so the
    // matrix must not move.
    node->PreRotation.Set({0, 0, 90});
    ExpectMatrixNear(node->EvaluateGlobalTransform(), plain, "property only");
    // The value is now where the evaluator looks, but rotation is not active yet, and the result
    // is still the plain one.
    node->SetPreRotation(FbxNode::eSourcePivot, {0, 0, 90, 0});
    ExpectMatrixNear(node->EvaluateGlobalTransform(), plain, "rotation not active");
    // The last of the three conditions. The pre-rotation now stands to the left of the local
    // rotation, so it is applied after it.
    node->SetRotationActive(true);
    EXPECT_TRUE(node->RotationActive.Modified());
    ExpectMatrixNear(node->EvaluateGlobalTransform(),
                     reftest::RotateAxis(2, 90) * reftest::EulerRotation({30, 0, 0}), "active");
}

// The rotation space for limits only frames the limits: under a pre-rotation of 90 degrees
// about Z, a rotation of 30 degrees about Z is -60 degrees in the space; a minimum of -50
// there gives back 40 degrees about Z, while pre-rotation itself stays out of the matrix.
TEST_F(SceneTest, RotationLimitsApplyInTheLimitOnlyRotationSpace) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    node->LclRotation.Set({0, 0, 30});
    node->SetPreRotation(FbxNode::eSourcePivot, {0, 0, 90, 0});
    node->SetUseRotationSpaceForLimitOnly(FbxNode::eSourcePivot, true);
    FbxLimits limits;
    // The minimum is active for Z alone, so the zeros given for X and Y below do not act as
    // bounds.
    limits.SetMinZActive(true);
    limits.SetMin({0, 0, -50, 0});
    node->SetRotationLimits(limits);
    node->SetRotationActive(true);
    ExpectMatrixNear(node->EvaluateGlobalTransform(), reftest::RotateAxis(2, 40), "clamped");
}

TEST_F(SceneTest, DestinationPivotSetIsUsedOnlyWhenAskedFor) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    node->LclRotation.Set({0, 0, 90});
    // The source set keeps a pivot at the origin, as the next check shows; the two sets are
    // independent.
    node->SetRotationPivot(FbxNode::eDestinationPivot, {1, 0, 0, 0});
    EXPECT_EQ(node->GetRotationPivot(FbxNode::eSourcePivot), FbxVector4(0, 0, 0, 0));
    ExpectMatrixNear(node->EvaluateGlobalTransform(), reftest::RotateAxis(2, 90), "source");
    // Rotation about a point: move the pivot to the origin, turn, move back. Under it the origin
    // goes to (1, -1, 0), whereas the source set leaves it in place.
    const Mat4 pivoted = Translate(1, 0, 0) * reftest::RotateAxis(2, 90) * Translate(-1, 0, 0);
    ExpectMatrixNear(node->EvaluateGlobalTransform(FbxTime::Infinite(), FbxNode::eDestinationPivot),
                     pivoted, "destination");
    // Asks again after the destination matrix was computed at the same time value. A cache that
    // ignored the pivot set would return the pivoted matrix here.
    ExpectMatrixNear(node->EvaluateGlobalTransform(), reftest::RotateAxis(2, 90), "source again");
}

TEST_F(SceneTest, PivotSettersLeaveAnAbsentSetAbsentForDefaults) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    // Zero offsets and a scaling of 1 are the values an absent set stands for, so storing them
    // creates nothing.
    node->SetRotationOffset(FbxNode::eSourcePivot, {0, 0, 0, 0});
    node->SetGeometricScaling(FbxNode::eSourcePivot, {1, 1, 1, 0});
    EXPECT_EQ(node->GetPivotSet(FbxNode::eSourcePivot), nullptr);
    // Zero is the default for an offset but not for a scaling, so this value has to be stored and
    // the set comes into being.
    node->SetGeometricScaling(FbxNode::eSourcePivot, {0, 0, 0, 0});
    ASSERT_NE(node->GetPivotSet(FbxNode::eSourcePivot), nullptr);
    EXPECT_EQ(node->GetGeometricScaling(FbxNode::eSourcePivot), FbxVector4(0, 0, 0, 0));
    // The destination set is still absent, and its getter answers with the default scaling of 1.
    EXPECT_EQ(node->GetGeometricScaling(FbxNode::eDestinationPivot), FbxVector4(1, 1, 1, 0));
}

TEST_F(SceneTest, EvaluationIsCachedUntilSomethingChanges) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    node->LclTranslation.Set({1, 0, 0});
    // Keeps references, not copies, so that the two results can be compared by address: the same
    // address shows that the second call was answered from the same cache entry.
    FbxAMatrix& first = node->EvaluateGlobalTransform();
    FbxAMatrix& second = node->EvaluateGlobalTransform();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.GetT(), FbxVector4(1, 0, 0, 0));
    node->LclTranslation.Set({0, 0, 0});  // back to the inherited default
    EXPECT_EQ(node->EvaluateGlobalTransform().GetT(), FbxVector4(0, 0, 0, 0));
    // A pivot change is no property change, and still reaches the matrix.
    node->LclRotation.Set({0, 0, 90});
    // Fills the cache with the matrix for a pivot at the origin, which the pivot change must then
    // make invalid.
    node->EvaluateGlobalTransform();
    node->SetRotationPivot(FbxNode::eSourcePivot, {1, 0, 0, 0});
    // The pivot p = (1, 0, 0) turns into (0, 1, 0), and the translation is p minus its rotated
    // image: (1, -1, 0).
    EXPECT_EQ(node->EvaluateGlobalTransform().GetT(), FbxVector4(1, -1, 0, 0));
}

// Changing a parent must reach every cached descendant, not only the parent itself.
TEST_F(SceneTest, ParentChangeInvalidatesCachedDescendants) {
    FbxNode* parent = FbxNode::Create(mScene, "Parent");
    FbxNode* child = FbxNode::Create(mScene, "Child");
    FbxNode* grandchild = FbxNode::Create(mScene, "Grandchild");
    mScene->GetRootNode()->AddChild(parent);
    parent->AddChild(child);
    child->AddChild(grandchild);
    grandchild->LclTranslation.Set({0, 0, 1});
    // Evaluating the lowest node caches the whole branch, so the changes below meet matrices that
    // are already stored.
    EXPECT_EQ(grandchild->EvaluateGlobalTransform().GetT(), FbxVector4(0, 0, 1, 0));

    parent->LclTranslation.Set({5, 0, 0});
    EXPECT_EQ(grandchild->EvaluateGlobalTransform().GetT(), FbxVector4(5, 0, 1, 0));
    // The child sits at the parent's origin and keeps (5, 0, 0). The grandchild's offset of 1
    // along Z is scaled to 2, which gives (5, 0, 2).
    parent->LclScaling.Set({2, 2, 2});
    EXPECT_EQ(child->EvaluateGlobalTransform().GetT(), FbxVector4(5, 0, 0, 0));
    EXPECT_EQ(grandchild->EvaluateGlobalTransform().GetT(), FbxVector4(5, 0, 2, 0));
}

TEST_F(SceneTest, ReparentingInvalidatesTheMovedSubtree) {
    FbxNode* left = FbxNode::Create(mScene, "Left");
    FbxNode* right = FbxNode::Create(mScene, "Right");
    FbxNode* moved = FbxNode::Create(mScene, "Moved");
    FbxNode* leaf = FbxNode::Create(mScene, "Leaf");
    // The two possible parents differ in the sign of X, so the leaf's X tells which one its matrix
    // was built from.
    left->LclTranslation.Set({-3, 0, 0});
    right->LclTranslation.Set({3, 0, 0});
    left->AddChild(moved);
    moved->AddChild(leaf);
    leaf->LclTranslation.Set({0, 1, 0});
    EXPECT_EQ(leaf->EvaluateGlobalTransform().GetT(), FbxVector4(-3, 1, 0, 0));

    // The leaf itself is not touched by the move; its parent changes parents. The new matrix
    // proves that the whole subtree was invalidated, not just the node moved.
    right->AddChild(moved);
    EXPECT_EQ(leaf->EvaluateGlobalTransform().GetT(), FbxVector4(3, 1, 0, 0));
    // Without a parent, the moved node is at the origin and the leaf is left with its own offset
    // (0, 1, 0).
    right->RemoveChild(moved);
    EXPECT_EQ(leaf->EvaluateGlobalTransform().GetT(), FbxVector4(0, 1, 0, 0));
}

// A node evaluated under cached ancestors must still see a change made anywhere above it,
// however the change came (a value, a limit, a move, a destroyed ancestor).
TEST_F(SceneTest, ANewLeafUnderCachedAncestorsSeesChangesAbove) {
    FbxNode* top = FbxNode::Create(mScene, "Top");
    FbxNode* middle = FbxNode::Create(mScene, "Middle");
    FbxNode* bottom = FbxNode::Create(mScene, "Bottom");
    FbxNode* other = FbxNode::Create(mScene, "Other");
    other->LclTranslation.Set({0, 7, 0});
    top->AddChild(middle);
    middle->AddChild(bottom);
    top->LclTranslation.Set({1, 0, 0});
    middle->LclTranslation.Set({0, 0, 2});
    // Caches the three ancestors before the changes: X comes from the top node and Z from the
    // middle one, so each part can be traced in the sums below.
    EXPECT_EQ(bottom->EvaluateGlobalTransform().GetT(), FbxVector4(1, 0, 2, 0));

    // A leaf made for each question has no matrix of its own yet, so the evaluation leans on the
    // cached ancestors. Asking an old node instead could hide a missing invalidation further up.
    // The leaves add no offset, so the result is the position of the bottom node.
    const auto leafTranslation = [&](const char* name) {
        FbxNode* leaf = FbxNode::Create(mScene, name);
        bottom->AddChild(leaf);
        return leaf->EvaluateGlobalTransform().GetT();
    };
    top->LclTranslation.Set({4, 0, 0});
    EXPECT_EQ(leafTranslation("AfterValue"), FbxVector4(4, 0, 2, 0));
    FbxLimits limits;
    // Limits X alone from above. The top node's 4 is cut to 1, while the middle node's Z of 2 is
    // not affected.
    limits.SetMaxActive(true, false, false);
    limits.SetMax(FbxVector4(1, 0, 0));
    top->SetTranslationLimits(limits);
    top->SetTranslationActive(true);
    EXPECT_EQ(leafTranslation("AfterLimit"), FbxVector4(1, 0, 2, 0));
    // The middle node leaves the top node, taking its subtree along: X falls away and the new
    // parent gives a Y of 7.
    other->AddChild(middle);
    EXPECT_EQ(leafTranslation("AfterMove"), FbxVector4(0, 7, 2, 0));
    // The middle node survives as a node without a parent, so just its own Z of 2 is left.
    other->Destroy();
    EXPECT_EQ(leafTranslation("AfterDestroy"), FbxVector4(0, 0, 2, 0));
}

TEST_F(SceneTest, ANewTimeStartsAFreshEvaluationState) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    node->LclTranslation.Set({1, 2, 3});
    FbxTime time;
    time.SetSecondDouble(1.0);
    // Nothing is animated, so the translation is the same at any time; what the test watches is
    // the time kept by the evaluator.
    EXPECT_EQ(node->EvaluateGlobalTransform(time).GetT(), FbxVector4(1, 2, 3, 0));
    EXPECT_EQ(mScene->GetAnimationEvaluator()->GetStateTime(), time);
    // Leaving out the time means infinite time, and asking that way moves the evaluator's state
    // back to it.
    EXPECT_EQ(node->EvaluateGlobalTransform().GetT(), FbxVector4(1, 2, 3, 0));
    EXPECT_EQ(mScene->GetAnimationEvaluator()->GetStateTime(), FbxTime::Infinite());
}

TEST_F(SceneTest, ANodeOutsideAnySceneUsesTheManagerEvaluator) {
    // Created with the manager as the container, so the node belongs to no scene and has no scene
    // evaluator to use.
    FbxNode* node = FbxNode::Create(mManager, "Loose");
    FbxNode* child = FbxNode::Create(mManager, "LooseChild");
    node->AddChild(child);
    node->LclTranslation.Set({0, 4, 0});
    child->LclTranslation.Set({1, 0, 0});
    FbxAnimEvaluator* evaluator = child->GetAnimationEvaluator();
    ASSERT_NE(evaluator, nullptr);
    EXPECT_NE(evaluator, mScene->GetAnimationEvaluator());
    // The fallback is the manager's shared default evaluator, which still combines parent and
    // child: (0, 4, 0) plus (1, 0, 0).
    EXPECT_EQ(evaluator, FbxAnimEvaluator::GetDefaultEvaluator(mManager));
    EXPECT_EQ(child->EvaluateGlobalTransform().GetT(), FbxVector4(1, 4, 0, 0));
}

// --- Pivots and limits into properties ---

TEST_F(SceneTest, UpdatePropertiesFromPivotsAndLimitsModifiesOnlyScalingMax) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    node->UpdatePropertiesFromPivotsAndLimits();
    // One expectation covers all properties: the modified flag must be set exactly where the name
    // is "ScalingMax". The other values written equal the defaults, and writing a default leaves
    // no mark.
    for (FbxProperty p = node->GetFirstProperty(); p.IsValid(); p = node->GetNextProperty(p)) {
        EXPECT_EQ(p.Modified(), p.GetName() == "ScalingMax") << p.GetName();
    }
    // The property starts at 1 on each axis, but the maximum in fresh limits is 0, so copying it
    // is a real change.
    EXPECT_EQ(node->ScalingMax.Get(), (FbxDouble3{0, 0, 0}));
}

TEST_F(SceneTest, UpdatePropertiesFromPivotsAndLimitsCopiesTheSourceSet) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    // Values that differ from the defaults, spread over vectors, the rotation order and the
    // limits, so that each kind of copy is exercised.
    node->SetRotationPivot(FbxNode::eSourcePivot, {1, 2, 3, 0});
    node->SetPostRotation(FbxNode::eSourcePivot, {0, 45, 0, 0});
    node->SetGeometricScaling(FbxNode::eSourcePivot, {2, 2, 2, 0});
    node->SetRotationOrder(FbxNode::eSourcePivot, FbxEuler::eOrderZYX);
    // A decoy: if the update read the destination set, the pivot property would show 9 instead of
    // {1, 2, 3}.
    node->SetRotationPivot(FbxNode::eDestinationPivot, {9, 9, 9, 0});
    FbxLimits limits;
    // The limits object carries its own overall switch, which ends up in TranslationActive; the
    // switches for single axes go to properties such as TranslationMaxY.
    limits.SetActive(true);
    limits.SetMaxYActive(true);
    limits.SetMax({0, 4, 0, 0});
    node->SetTranslationLimits(limits);
    EXPECT_FALSE(node->RotationPivot.Modified()) << "the setters leave the properties alone";

    node->UpdatePropertiesFromPivotsAndLimits();
    EXPECT_EQ(node->RotationPivot.Get(), (FbxDouble3{1, 2, 3}));
    EXPECT_EQ(node->PostRotation.Get(), (FbxDouble3{0, 45, 0}));
    EXPECT_EQ(node->GeometricScaling.Get(), (FbxDouble3{2, 2, 2}));
    // The property holds the number of the order; 5 is the entry whose enum string is "Euler ZYX".
    EXPECT_EQ(node->RotationOrder.Get(), 5);
    EXPECT_TRUE(node->TranslationActive.Get());
    EXPECT_TRUE(node->TranslationMaxY.Get());
    EXPECT_FALSE(node->TranslationMaxX.Get());
    EXPECT_EQ(node->TranslationMax.Get(), (FbxDouble3{0, 4, 0}));
}

TEST_F(SceneTest, QuaternionInterpolationSetsThePropertyForTheSourceSet) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    // The destination set keeps the value for itself and has no property to mirror it, so the
    // property stays unmodified.
    node->SetQuaternionInterpolation(FbxNode::eDestinationPivot, eQuatInterpSlerp);
    EXPECT_FALSE(node->QuaternionInterpolate.Modified());
    // For the source set the call writes the property at once, without waiting for
    // UpdatePropertiesFromPivotsAndLimits as the pivots do.
    node->SetQuaternionInterpolation(FbxNode::eSourcePivot, eQuatInterpSlerp);
    EXPECT_EQ(node->QuaternionInterpolate.Get(), 3);
    EXPECT_EQ(node->GetQuaternionInterpolation(FbxNode::eDestinationPivot), eQuatInterpSlerp);
}

}  // namespace
}  // namespace vkfbx
