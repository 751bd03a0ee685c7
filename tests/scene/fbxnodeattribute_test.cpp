/*
 * Creates node attributes inside the fixture's scene and checks what they report about themselves:
 * type numbers and names, type flags, name prefixes, property order, defaults and modified state.
 * Skeletons get the closest look, because their type decides their name, their flags and whether
 * Color is saved. Other tests attach attributes to nodes, then change or destroy those nodes and
 * read the attribute again. Objects come from Create with mScene as container, so the tests share
 * no objects of their own.
 */
#include "scene/fbxnodeattribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/fbxcamera.h"
#include "scene/fbxnode.h"
#include "scene/fbxnull.h"
#include "scene/fbxskeleton.h"
#include "scene/scenefixture.h"

namespace vkfbx {
namespace {

TEST_F(SceneTest, AttributeTypesAndPrefixes) {
    FbxNodeAttribute* plain = FbxNodeAttribute::Create(mScene, "Plain");
    FbxNull* null = FbxNull::Create(mScene, "N");
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "S");
    FbxCamera* camera = FbxCamera::Create(mScene, "C");
    EXPECT_EQ(plain->GetAttributeType(), FbxNodeAttribute::eUnknown);
    // Plain integers pin the numeric values, so renumbering the enumerators fails here, where a
    // comparison by name would still pass.
    EXPECT_EQ(null->GetAttributeType(), 1);
    EXPECT_EQ(skeleton->GetAttributeType(), 3);
    EXPECT_EQ(camera->GetAttributeType(), 7);
    EXPECT_STREQ(plain->GetTypeName(), "NodeAttribute");
    EXPECT_STREQ(null->GetTypeName(), "Null");
    EXPECT_EQ(null->GetTypeFlags(), std::vector<std::string>{"Null"});
    // The prefix follows the class's file type name, not GetTypeName: the null is named "Null" yet
    // is prefixed "NodeAttribute::".
    EXPECT_EQ(skeleton->GetNameWithNameSpacePrefix(), "NodeAttribute::S");
    EXPECT_EQ(null->GetNameWithNameSpacePrefix(), "NodeAttribute::N");
    EXPECT_STREQ(FbxNull::ClassId.GetFbxFileTypeName(true), "NodeAttribute");
    EXPECT_STREQ(FbxSkeleton::ClassId.GetFbxFileTypeName(true), "NodeAttribute");
}

TEST_F(SceneTest, EveryAttributeHasColorFirst) {
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "");
    FbxNull* null = FbxNull::Create(mScene, "");
    // The list type is spelled out because the two pointers have different types, from which a
    // bare braced list could not be deduced.
    for (FbxObject* attribute : std::initializer_list<FbxObject*>{skeleton, null}) {
        FbxProperty first = attribute->GetFirstProperty();
        ASSERT_TRUE(first.IsValid());
        EXPECT_EQ(first.GetName(), "Color");
        EXPECT_STREQ(first.GetPropertyDataType().GetName(), "Color");
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(first.Get<FbxDouble3>(), (FbxDouble3{0.8, 0.8, 0.8}));
        EXPECT_FALSE(first.Modified());
    }
    // Each property found is the starting point for the next, so this pins the order Color, Size,
    // LimbLength, and an invalid property marks the end.
    FbxProperty size = skeleton->GetNextProperty(skeleton->GetFirstProperty());
    EXPECT_EQ(size.GetName(), "Size");
    FbxProperty limbLength = skeleton->GetNextProperty(size);
    EXPECT_EQ(limbLength.GetName(), "LimbLength");
    // Equality on the whole mask also fails if an additional flag is set.
    EXPECT_EQ(limbLength.GetFlags(), FbxPropertyFlags::eStatic | FbxPropertyFlags::eHidden);
    EXPECT_FALSE(skeleton->GetNextProperty(limbLength).IsValid());
}

// One row of expectations per skeleton type. mType is a plain int, cast in the test, so a row can
// hold a number whether or not EType names it. mColorSavable is the inverse of the eNotSavable
// flag.
struct SkeletonTypeCase {
    int mType;
    const char* mTypeName;
    std::vector<std::string> mFlags;
    bool mColorSavable;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SkeletonTypeCase. Failure messages then show just the type number.
void PrintTo(const SkeletonTypeCase& c, std::ostream* os) {
    *os << "type " << c.mType;
}

class SkeletonType : public SceneTest, public testing::WithParamInterface<SkeletonTypeCase> {};

TEST_P(SkeletonType, NamesFlagsAndColorSaving) {
    const SkeletonTypeCase& c = GetParam();
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "");
    skeleton->SetSkeletonType(static_cast<FbxSkeleton::EType>(c.mType));
    // Holds for type 0 too, although a new skeleton is already a root: the call counts, not a
    // change of value.
    EXPECT_TRUE(skeleton->GetSkeletonTypeIsSet());
    EXPECT_STREQ(skeleton->GetTypeName(), c.mTypeName);
    EXPECT_EQ(skeleton->GetTypeFlags(), c.mFlags);
    EXPECT_EQ(skeleton->Color.GetFlag(FbxPropertyFlags::eNotSavable), !c.mColorSavable);
    FbxNode* node = FbxNode::Create(mScene, "");
    // Once attached, the node reports the attribute's type name and flags as its own, even the
    // empty ones of type 7.
    node->SetNodeAttribute(skeleton);
    EXPECT_STREQ(node->GetTypeName(), c.mTypeName);
    EXPECT_EQ(node->GetTypeFlags(), c.mFlags);
}

// Type 3 must give the same results as type 0. Type 7 must give an empty name, no flags and an
// unsaved colour.
INSTANTIATE_TEST_SUITE_P(
    Types, SkeletonType,
    testing::Values(SkeletonTypeCase{0, "Root", {"Null", "Skeleton", "Root"}, false},
                    SkeletonTypeCase{1, "Limb", {"Skeleton"}, true},
                    SkeletonTypeCase{2, "LimbNode", {"Skeleton"}, true},
                    SkeletonTypeCase{3, "Root", {"Null", "Skeleton", "Root"}, false},
                    SkeletonTypeCase{7, "", {}, false}));

TEST_F(SceneTest, NewSkeletonIsARootWithUnsavedColor) {
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "");
    EXPECT_EQ(skeleton->GetSkeletonType(), FbxSkeleton::eRoot);
    EXPECT_FALSE(skeleton->GetSkeletonTypeIsSet());
    EXPECT_FALSE(skeleton->GetLimbNodeColorIsSet());
    EXPECT_STREQ(skeleton->GetTypeName(), "Root");
    EXPECT_TRUE(skeleton->Color.GetFlag(FbxPropertyFlags::eNotSavable));
    // Carrying eNotSavable does not count as modifying the property; its value is still the
    // default.
    EXPECT_FALSE(skeleton->Color.Modified());
    EXPECT_EQ(skeleton->Size.Get(), 100.0);
    EXPECT_EQ(skeleton->LimbLength.Get(), 1.0);
    EXPECT_EQ(FbxSkeleton::GetSkeletonTypeDefaultValue(), FbxSkeleton::eRoot);
    EXPECT_EQ(FbxSkeleton::GetLimbNodeSizeDefaultValue(), 100.0);
    EXPECT_EQ(FbxSkeleton::GetLimbLengthDefaultValue(), 1.0);
    EXPECT_EQ(FbxSkeleton::GetLimbNodeColorDefaultValue(), (FbxDouble4{0.8, 0.8, 0.8, 1.0}));
    // The flag belongs to this skeleton: a limb node created next saves its colour.
    FbxSkeleton* limb = FbxSkeleton::Create(mScene, "");
    limb->SetSkeletonType(FbxSkeleton::eLimbNode);
    EXPECT_FALSE(limb->Color.GetFlag(FbxPropertyFlags::eNotSavable));
    EXPECT_TRUE(skeleton->Color.GetFlag(FbxPropertyFlags::eNotSavable));
}

TEST_F(SceneTest, SkeletonSizeAtItsDefaultStaysInherited) {
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "");
    // Modified depends on the value, not on the call: setting 100.0, the default, leaves it false,
    // while 2.5 makes it true.
    skeleton->Size.Set(100.0);
    EXPECT_FALSE(skeleton->Size.Modified());
    skeleton->Size.Set(2.5);
    EXPECT_TRUE(skeleton->Size.Modified());
    EXPECT_EQ(skeleton->Size.Get(), 2.5);
}

TEST_F(SceneTest, LimbNodeColorOnlyForLimbs) {
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "");
    // A new skeleton is a root, so the setter refuses with false and leaves the colour as it was.
    EXPECT_FALSE(skeleton->SetLimbNodeColor(FbxDouble3{1, 0, 0}));
    EXPECT_EQ(skeleton->Color.Get(), (FbxDouble3{0.8, 0.8, 0.8}));
    EXPECT_FALSE(skeleton->GetLimbNodeColorIsSet());
    skeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
    EXPECT_TRUE(skeleton->SetLimbNodeColor(FbxDouble4{1, 0.5, 0, 0.25}));
    EXPECT_TRUE(skeleton->GetLimbNodeColorIsSet());
    // Color holds three components, so the alpha of 0.25 passed in is lost and reads back as 1.
    EXPECT_EQ(skeleton->GetLimbNodeColor(), (FbxDouble4{1, 0.5, 0, 1}));
}

TEST_F(SceneTest, SkeletonRootDependsOnTheParentAttribute) {
    FbxSkeleton* unused = FbxSkeleton::Create(mScene, "");
    // Without a node the answer is false, even though the skeleton's type is root.
    EXPECT_FALSE(unused->IsSkeletonRoot());

    FbxNode* hips = FbxNode::Create(mScene, "Hips");
    FbxNode* spine = FbxNode::Create(mScene, "Spine");
    mScene->GetRootNode()->AddChild(hips);
    hips->AddChild(spine);
    FbxSkeleton* hipsBone = FbxSkeleton::Create(mScene, "");
    FbxSkeleton* spineBone = FbxSkeleton::Create(mScene, "");
    hips->SetNodeAttribute(hipsBone);
    spine->SetNodeAttribute(spineBone);
    EXPECT_TRUE(hipsBone->IsSkeletonRoot()) << "the parent (root node) has no skeleton";
    EXPECT_FALSE(spineBone->IsSkeletonRoot());
    // Only the parent's attribute changes, yet the child's answer flips, so a result kept from
    // before this call would be stale.
    hips->SetNodeAttribute(FbxNull::Create(mScene, ""));
    EXPECT_TRUE(spineBone->IsSkeletonRoot());
}

TEST_F(SceneTest, SharedSkeletonCountsItsNodesAndOutlivesOne) {
    FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, "");
    FbxNode* a = FbxNode::Create(mScene, "A");
    FbxNode* b = FbxNode::Create(mScene, "B");
    a->SetNodeAttribute(skeleton);
    b->SetNodeAttribute(skeleton);
    EXPECT_EQ(skeleton->GetNodeCount(), 2);
    EXPECT_EQ(skeleton->GetNode(0), a);
    EXPECT_EQ(skeleton->GetNode(1), b);
    EXPECT_EQ(skeleton->GetNode(2), nullptr);
    // Destroying one node drops its link and leaves the shared skeleton alive; b moves from index
    // 1 to 0.
    a->Destroy();
    // An assertion that stops the test, since the next lines dereference the skeleton.
    ASSERT_TRUE(HasMember(skeleton));
    EXPECT_EQ(skeleton->GetNodeCount(), 1);
    EXPECT_EQ(skeleton->GetNode(0), b);
}

TEST_F(SceneTest, NullLookAndSize) {
    FbxNull* null = FbxNull::Create(mScene, "");
    EXPECT_EQ(null->GetLook(), FbxNull::eCross);
    EXPECT_FALSE(null->Look.Modified());
    EXPECT_EQ(null->Size.Get(), 100.0);
    EXPECT_FALSE(null->Size.Modified());
    EXPECT_EQ(FbxNull::GetSizeDefaultValue(), 100.0);
    ASSERT_EQ(null->Look.GetEnumCount(), 2);
    EXPECT_STREQ(null->Look.GetEnumValue(0), "None");
    EXPECT_STREQ(null->Look.GetEnumValue(1), "Cross");
    EXPECT_STREQ(null->Look.GetPropertyDataType().GetName(), "Enum");

    null->Look.Set(FbxNull::eNone);
    EXPECT_EQ(null->GetLook(), FbxNull::eNone);
    EXPECT_TRUE(null->Look.Modified());
    // Going back to the default value clears the modified state again.
    null->Look.Set(FbxNull::eCross);
    EXPECT_FALSE(null->Look.Modified());

    // The enum strings are class defaults: a second null has them without adding its own.
    FbxNull* second = FbxNull::Create(mScene, "");
    EXPECT_EQ(second->Look.GetEnumCount(), 2);
}

}  // namespace
}  // namespace vkfbx
