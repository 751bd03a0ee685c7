// The frame calls seen from inside: what they leave in the scene, the pose and the frame-path
// set, and that the same calls with a pinned creation time give the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "core/fbxmatrix.h"
#include "core/fbxtime.h"
#include "fileio/fbxcreationtime.h"
#include "fileio/fbxexporter.h"
#include "scene/fbxnode.h"
#include "scene/fbxnodeattribute.h"
#include "scene/fbxnull.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/fbxskeleton.h"

namespace vkfbx {
namespace {

// Drives the frame calls on a live context and then turns the returned handles back into scene
// objects, so each check reads nodes, attributes, bind pose and path set directly. The fixture
// opens a fresh context for every test; frames are made under the root or under each other, and
// refused calls are checked by what they did not add. Joint calls come after the frames they
// change, because they act on existing nodes and in one case on the parent too. A separate
// parameterised test builds one small character twice and compares the exported files byte for
// byte.
std::filesystem::path ScratchFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vkfbx_frames_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()));
    // The suite name of a parameterised test contains a slash, as in
    // "EveryVersionAndEncoding/FramesBytesTest", so the folder can be two levels deep and every
    // missing level has to be created.
    std::filesystem::create_directories(folder);
    return folder;
}

// One initialised context, disposed of at the end of the test.
class ContextFixture : public ::testing::Test {
protected:
    // Version index 4, binary. A fatal failure inside Open also makes the framework skip the test
    // body, so the tests can use mContext without checking it again.
    void SetUp() override { Open("frames.fbx", 4, 0); }
    void TearDown() override { VkFbxDisposeContext(&mContext); }

    void Open(const std::string& pName, int pVersionIndex, int pAscii) {
        // On the first call mContext is still null, so this relies on the dispose call accepting a
        // pointer to a null context. On a later call it releases the previous context before the
        // pointer is overwritten.
        VkFbxDisposeContext(&mContext);
        mPath = (ScratchFolder() / pName).string();
        mContext = VkFbxCreateContext();
        ASSERT_NE(mContext, nullptr);
        const char* error = nullptr;
        // The fatal assertions are the reason this helper returns void, and they leave only Open
        // itself, not its caller.
        ASSERT_TRUE(
            VkFbxInitializeContext(mContext, mPath.c_str(), pVersionIndex, pAscii, 0, &error, 1.0f))
            << error;
    }

    VkFbxNode* Root() { return VkFbxGetSceneRootNode(mContext); }
    // Makes a frame whose values default to the identity transform: no move, no rotation, scale 1.
    // The result is null when the call refuses the frame, so tests that expect a refusal compare
    // the handle and do not pass it to Node.
    VkFbxNode* Frame(VkFbxNode* pParent, const char* pName, float pTx = 0, float pTy = 0,
                     float pTz = 0, float pRx = 0, float pRy = 0, float pRz = 0, float pSx = 1,
                     float pSy = 1, float pSz = 1) {
        // The name serves as frame path and as node name, so a path set filled by
        // VkFbxSetFramePaths filters these frames by their name.
        return VkFbxExportSingleFrame(mContext, pParent, pName, pName, pTx, pTy, pTz, pRx, pRy, pRz,
                                      pSx, pSy, pSz);
    }
    // Dereferences at once, so the handle must not be null.
    static FbxNode& Node(VkFbxNode* pHandle) { return *FromHandle(pHandle); }
    FbxScene& Scene() { return *mContext->pScene; }

    VkFbxContext* mContext = nullptr;
    std::string mPath;
};

using FramesTest = ContextFixture;

TEST_F(FramesTest, FloatsAreWidenedAndTheDefaultsStayInherited) {
    FbxNode& node = Node(Frame(Root(), "F", 0.1f, 0, 0, 10.1f, 0, 0, 1, 1, 1));
    // The comparison is exact and against the widened float: 0.1f becomes about 0.1000000015,
    // which is not the double 0.1.
    EXPECT_EQ(node.LclTranslation.Get()[0], static_cast<double>(0.1f));
    EXPECT_EQ(node.LclRotation.Get()[0], static_cast<double>(10.1f));
    EXPECT_TRUE(node.LclTranslation.Modified());
    EXPECT_TRUE(node.LclRotation.Modified());
    // The scale passed is 1, 1, 1, equal to the default, so the property must not count as
    // changed.
    EXPECT_FALSE(node.LclScaling.Modified());
    // Only the non-zero angle is a preferred angle of its own.
    EXPECT_EQ(node.FindProperty("PreferedAngleX").Get<double>(), static_cast<double>(10.1f));
    EXPECT_TRUE(node.FindProperty("PreferedAngleX").Modified());
    EXPECT_FALSE(node.FindProperty("PreferedAngleY").Modified());
}

TEST_F(FramesTest, PoseHoldsEachFramesGlobalMatrixInCreationOrder) {
    // The parent's values are chosen so that translation, rotation and scale all show in the
    // child's global position, and a wrong order of multiplication would give other numbers.
    VkFbxNode* parent = Frame(Root(), "P", 1, 2, 3, 0, 0, 90, 2, 2, 2);
    VkFbxNode* child = Frame(parent, "C", 1, 0, 0, 30, 0, 0);
    VkFbxNode* second = Frame(Root(), "S");
    FbxPose& pose = *mContext->pBindPose;
    ASSERT_EQ(pose.GetCount(), 3);
    // The third frame hangs under the root again, so the expected order follows the calls and not
    // the depth in the tree.
    const VkFbxNode* order[3] = {parent, child, second};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pose.GetNode(i), FromHandle(const_cast<VkFbxNode*>(order[i])));
        EXPECT_FALSE(pose.IsLocalMatrix(i));
        // The expected matrix is evaluated from the node now, after all three frames exist, and so
        // checks that creating later frames did not make the stored entries stale.
        const FbxMatrix global(pose.GetNode(i)->EvaluateGlobalTransform(
            FbxTime::Infinite(), FbxNode::eSourcePivot, false, true));
        // Compare answers 0 for matrices equal within the tolerance.
        EXPECT_EQ(pose.GetMatrix(i).Compare(global, 1e-12), 0) << "entry " << i;
    }
    // The child sits one unit along the parent's x axis, turned to y and doubled.
    EXPECT_NEAR(pose.GetMatrix(1).Get(3, 0), 1.0, 1e-12);
    // Traced: the child's offset (1, 0, 0) is doubled to (2, 0, 0), turned by 90 degrees about z
    // to (0, 2, 0) and moved by (1, 2, 3), which gives (1, 4, 3). Row 3 of the matrix holds the
    // translation.
    EXPECT_NEAR(pose.GetMatrix(1).Get(3, 1), 4.0, 1e-12);
    EXPECT_NEAR(pose.GetMatrix(1).Get(3, 2), 3.0, 1e-12);
}

TEST_F(FramesTest, SiblingsBecomeChildrenInCallOrder) {
    VkFbxNode* parent = Frame(Root(), "P");
    VkFbxNode* a = Frame(parent, "A");
    VkFbxNode* b = Frame(parent, "B");
    ASSERT_EQ(Node(parent).GetChildCount(), 2);
    EXPECT_EQ(Node(parent).GetChild(0), &Node(a));
    EXPECT_EQ(Node(parent).GetChild(1), &Node(b));
    EXPECT_EQ(Node(a).GetParent(), &Node(parent));
}

TEST_F(FramesTest, BoneInPathOnTwoChildrenLeavesTheFirstParentSkeletonDetachedInTheScene) {
    VkFbxNode* parent = Frame(Root(), "P");
    VkFbxNode* a = Frame(parent, "A");
    VkFbxNode* b = Frame(parent, "B");
    // The call gives a skeleton to the frame and to its parent, so both children's calls write to
    // the same parent.
    VkFbxSetJointsNode_BoneInPath(mContext, a, 2.0f);
    FbxSkeleton* first = Node(parent).GetSkeleton();
    ASSERT_NE(first, nullptr);
    VkFbxSetJointsNode_BoneInPath(mContext, b, 2.0f);
    FbxSkeleton* second = Node(parent).GetSkeleton();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The replaced skeleton has no node left but still belongs to the scene, which is why the
    // pointer can still be read here. Only the parent's current skeleton is the second one.
    EXPECT_EQ(first->GetNodeCount(), 0);
    EXPECT_EQ(first->GetScene(), &Scene());
    EXPECT_EQ(second->GetSkeletonType(), FbxSkeleton::eLimbNode);
    EXPECT_EQ(second->Size.Get(), 2.0);
    EXPECT_EQ(Node(a).GetSkeleton()->GetSkeletonType(), FbxSkeleton::eLimbNode);
}

TEST_F(FramesTest, JointAttributesAndTheirDefaults) {
    VkFbxNode* parent = Frame(Root(), "P");
    VkFbxNode* leaf = Frame(parent, "L");
    VkFbxNode* bone = Frame(Root(), "B");
    VkFbxNode* sized = Frame(Root(), "S");
    // The parent already has a child when it becomes a generic joint and the leaf has none. The
    // first gets a null with look eNone stored on it, the second keeps the default cross
    // unmodified.
    VkFbxSetJointsNode_Generic(mContext, parent);
    VkFbxSetJointsNode_Generic(mContext, leaf);
    VkFbxSetJointsNode_CastToBone(mContext, bone, 100.0f);
    VkFbxSetJointsNode_CastToBone(mContext, sized, 1.5f);
    ASSERT_NE(Node(parent).GetNull(), nullptr);
    EXPECT_EQ(Node(parent).GetNull()->GetLook(), FbxNull::eNone);
    EXPECT_TRUE(Node(parent).GetNull()->Look.Modified());
    EXPECT_EQ(Node(leaf).GetNull()->GetLook(), FbxNull::eCross);
    EXPECT_FALSE(Node(leaf).GetNull()->Look.Modified());
    // 100 equals the default size, so nothing is stored for it, while 1.5 differs and is.
    EXPECT_FALSE(Node(bone).GetSkeleton()->Size.Modified());
    EXPECT_TRUE(Node(sized).GetSkeleton()->Size.Modified());
    EXPECT_EQ(Node(sized).GetSkeleton()->Size.Get(), 1.5);
    EXPECT_STREQ(Node(bone).GetSkeleton()->GetName(), "");
}

TEST_F(FramesTest, FramePathsAccumulateAsAByteSet) {
    const char* const ab[] = {"A", "B"};
    const char* const a[] = {"A"};
    const char* const withNull[] = {nullptr, "C"};
    VkFbxSetFramePaths(mContext, ab, 2);
    // A second call adds to the set instead of replacing it: {A, B} followed by {A} stays at two
    // entries.
    VkFbxSetFramePaths(mContext, a, 1);
    EXPECT_EQ(mContext->framePaths.size(), 2u);
    VkFbxSetFramePaths(mContext, withNull, 2);
    // Only "C" was added; the null entry in the array is skipped.
    EXPECT_EQ(mContext->framePaths.size(), 3u);
    EXPECT_TRUE(mContext->framePaths.contains("C"));
    EXPECT_LE(mContext->framePaths.load_factor(), 1.0f);
    EXPECT_EQ(mContext->framePaths.max_load_factor(), 1.0f);
}

TEST_F(FramesTest, RejectedFramesLeaveNothingBehind) {
    const char* const only[] = {"keep"};
    const int before = Scene().GetSrcObjectCount<FbxNode>();
    // The path set is still empty here, so no path can be the cause and the null parent alone
    // refuses the frame.
    EXPECT_EQ(VkFbxExportSingleFrame(mContext, nullptr, "x", "NoParent", 0, 0, 0, 0, 0, 0, 1, 1, 1),
              nullptr);
    // From here on the set is not empty, and a frame needs a path found in it. Both an unlisted
    // path and a null path are refused.
    VkFbxSetFramePaths(mContext, only, 1);
    EXPECT_EQ(Frame(Root(), "dropped"), nullptr);
    EXPECT_EQ(
        VkFbxExportSingleFrame(mContext, Root(), nullptr, "NullPath", 0, 0, 0, 0, 0, 0, 1, 1, 1),
        nullptr);
    // The count covers nodes connected to no parent as well, so a node created before the refusal
    // and then abandoned in the scene would show up here.
    EXPECT_EQ(Scene().GetSrcObjectCount<FbxNode>(), before);
    EXPECT_EQ(mContext->pBindPose->GetCount(), 0);
    EXPECT_EQ(Node(Root()).GetChildCount(), 0);
}

TEST_F(FramesTest, AHandleOfAnotherContextIsRefused) {
    VkFbxContext* other = VkFbxCreateContext();
    const std::string otherPath = (ScratchFolder() / "other.fbx").string();
    ASSERT_TRUE(VkFbxInitializeContext(other, otherPath.c_str(), 4, 0, 0, nullptr, 1.0f));
    // The null path is accepted because this context has no path set, unlike in the test above.
    VkFbxNode* foreign = VkFbxExportSingleFrame(other, VkFbxGetSceneRootNode(other), nullptr,
                                                "Foreign", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(Frame(foreign, "Crossed"), nullptr);
    VkFbxSetJointsNode_CastToBone(mContext, foreign, 2.0f);
    VkFbxSetJointsNode_BoneInPath(mContext, foreign, 2.0f);
    VkFbxSetJointsNode_Generic(mContext, foreign);
    EXPECT_EQ(Node(foreign).GetNodeAttribute(), nullptr);
    // The bone-in-path call also changes the parent, so the foreign root has to be checked along
    // with the foreign frame itself.
    EXPECT_EQ(Node(VkFbxGetSceneRootNode(other)).GetNodeAttribute(), nullptr);
    EXPECT_EQ(Node(foreign).GetChildCount(), 0);
    VkFbxDisposeContext(&other);
}

// Each of the nine transform values, NaN or infinite, refuses the frame; finite extremes are
// taken as they are.
TEST_F(FramesTest, NonFiniteTransformValuesRefuseTheFrame) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Both signs of both kinds are tried in each of the nine slots, 36 calls in all. The other
    // eight values are valid, so the refusal can only come from the bad one.
    for (const float bad : {kNaN, -kNaN, kInf, -kInf}) {
        for (int slot = 0; slot < 9; ++slot) {
            float values[9] = {1, 2, 3, 10, 20, 30, 1, 1, 1};
            values[slot] = bad;
            EXPECT_EQ(VkFbxExportSingleFrame(mContext, Root(), nullptr, "bad", values[0], values[1],
                                             values[2], values[3], values[4], values[5], values[6],
                                             values[7], values[8]),
                      nullptr)
                << "value " << slot << " = " << bad;
        }
    }
    EXPECT_EQ(Node(Root()).GetChildCount(), 0);
    EXPECT_EQ(mContext->pBindPose->GetCount(), 0);

    const float big = std::numeric_limits<float>::max();
    VkFbxNode* extreme = Frame(Root(), "extreme", big, -big, 0, 0, 0, 0, 0, -1, big);
    ASSERT_NE(extreme, nullptr);
    EXPECT_EQ(Node(extreme).LclTranslation.Get()[1], -static_cast<double>(big));
    // Zero, negative and very large scales are finite and therefore accepted, here 0, -1 and the
    // largest float.
    EXPECT_EQ(Node(extreme).LclScaling.Get()[0], 0.0);
    // Finite scales whose product along the chain overflows: 1e38 to the 8th power is a
    // double, to the 9th it is not, so the ninth frame of the chain has no global matrix.
    VkFbxNode* parent = Root();
    int created = 0;
    // The chain ends at the first refusal, because parent becomes null. Levels 0 to 7 succeed and
    // level 8 fails, so the limit of 10 leaves room to notice a frame accepted too many.
    for (int level = 0; level < 10 && parent != nullptr; ++level) {
        VkFbxNode* next = Frame(parent, "scaled", 0, 0, 0, 0, 0, 0, 1e38f, 1, 1);
        if (next != nullptr) {
            ++created;
        } else {
            // The refused frame must not stay attached to the last good one.
            EXPECT_EQ(Node(parent).GetChildCount(), 0);
        }
        parent = next;
    }
    EXPECT_EQ(created, 8);
    // One pose entry for "extreme" and eight for the chain; the refused ninth has added none.
    EXPECT_EQ(mContext->pBindPose->GetCount(), 1 + 8);
}

TEST_F(FramesTest, NonFiniteBoneSizeLeavesTheFrameAsItWas) {
    VkFbxNode* parent = Frame(Root(), "P");
    VkFbxNode* child = Frame(parent, "C");
    // Gives the child an attribute beforehand, so the test can tell by its address that the bad
    // sizes neither removed nor replaced it.
    VkFbxSetJointsNode_Generic(mContext, child);
    FbxNodeAttribute* before = Node(child).GetNodeAttribute();
    ASSERT_NE(before, nullptr);
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        VkFbxSetJointsNode_CastToBone(mContext, child, bad);
        VkFbxSetJointsNode_BoneInPath(mContext, child, bad);
    }
    EXPECT_EQ(Node(child).GetNodeAttribute(), before);
    EXPECT_EQ(Node(parent).GetNodeAttribute(), nullptr);
    VkFbxSetJointsNode_BoneInPath(mContext, child, 3.0f);
    EXPECT_EQ(Node(parent).GetSkeleton()->Size.Get(), 3.0);
}

// The same calls give the same bytes once the creation time is fixed: nothing in the file
// depends on addresses, hash order or the clock.
std::string ReadAll(const std::string& pPath) {
    // Binary mode keeps line ends as they are on every platform. A file that cannot be opened
    // gives an empty string, which the caller checks for.
    std::ifstream in(pPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a small character with a lamp, using listed and unlisted paths, rotations, uneven scale,
// names with a space and a namespace, and all three joint calls. The same input on each run is
// what makes the two files comparable.
void BuildCharacter(VkFbxContext* pContext) {
    const char* const paths[] = {"Hips",         "Hips/Spine",    "Hips/Spine/Head",
                                 "Hips/LeftLeg", "Hips/RightLeg", "Lamp"};
    VkFbxSetFramePaths(pContext, paths, 6);
    VkFbxNode* root = VkFbxGetSceneRootNode(pContext);
    VkFbxNode* hips =
        VkFbxExportSingleFrame(pContext, root, "Hips", "Hips", 0, 95, 0, 0, 0, 0, 1, 1, 1);
    VkFbxNode* spine =
        VkFbxExportSingleFrame(pContext, hips, "Hips/Spine", "Spine", 0, 10, 0, -5, 0, 0, 1, 1, 1);
    VkFbxNode* head = VkFbxExportSingleFrame(pContext, spine, "Hips/Spine/Head", "Head", 0, 30, 0,
                                             10, 20, 30, 1, 1, 1);
    // The path "Hips/LeftLeg" is what the set is searched for; the node's own name "Left Leg" may
    // differ from it.
    VkFbxNode* left = VkFbxExportSingleFrame(pContext, hips, "Hips/LeftLeg", "Left Leg", 9, -5, 0,
                                             0, 0, 180, 1, 1, 1);
    VkFbxNode* right = VkFbxExportSingleFrame(pContext, hips, "Hips/RightLeg", "Right Leg", -9, -5,
                                              0, 0, 0, 180, 1, 1, 1);
    VkFbxNode* lamp =
        VkFbxExportSingleFrame(pContext, root, "Lamp", "ns::Lamp", 50, 0, 0, 0, 45, 0, 1, 3, 0.5f);
    // Not among the six paths, so the call is refused and its null result ignored.
    VkFbxExportSingleFrame(pContext, root, "Unlisted", "Unlisted", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxSetJointsNode_CastToBone(pContext, hips, 4.0f);
    VkFbxSetJointsNode_BoneInPath(pContext, head, 3.0f);
    // The hips already have a skeleton of size 4 and are the parent of both legs, so this call and
    // the next each replace it and leave detached skeletons in the scene.
    VkFbxSetJointsNode_BoneInPath(pContext, left, 3.0f);
    VkFbxSetJointsNode_BoneInPath(pContext, right, 3.0f);
    VkFbxSetJointsNode_Generic(pContext, lamp);
}

class FramesBytesTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FramesBytesTest, SameCallsAndCreationTimeGiveTheSameBytes) {
    const auto [versionIndex, ascii] = GetParam();
    FbxCreationTime pinned;
    ASSERT_TRUE(FbxCreationTime::Parse("2024-05-06 07:08:09:010", pinned));
    // One path for both runs: the file records where it was written.
    const std::string path = (ScratchFolder() / ("same_" + std::to_string(versionIndex) + "_" +
                                                 std::to_string(ascii) + ".fbx"))
                                 .string();
    std::string bytes[2];
    for (int run = 0; run < 2; ++run) {
        VkFbxContext* context = VkFbxCreateContext();
        ASSERT_TRUE(
            VkFbxInitializeContext(context, path.c_str(), versionIndex, ascii, 0, nullptr, 1.0f));
        // The exporter exists only once the context is initialised, and the time has to be fixed
        // before the export; otherwise the two runs would carry different times.
        context->pExporter->SetCreationTime(pinned);
        BuildCharacter(context);
        EXPECT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
        VkFbxDisposeContext(&context);
        // The second run overwrites the file of the first, so the bytes are taken in each round.
        bytes[run] = ReadAll(path);
    }
    std::remove(path.c_str());
    // Two unreadable files would also compare equal, so the first must have content.
    ASSERT_FALSE(bytes[0].empty());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
    EXPECT_TRUE(bytes[0] == bytes[1]);
}

// Range leaves out its upper end, so the indexes are 0 to 5, each as binary and as ASCII: twelve
// runs.
INSTANTIATE_TEST_SUITE_P(EveryVersionAndEncoding, FramesBytesTest,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Values(0, 1)));

}  // namespace
}  // namespace vkfbx
