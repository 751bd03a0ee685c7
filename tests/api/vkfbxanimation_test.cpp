// The animation calls seen from inside: the stacks, layers, curves and keys they leave in the
// scene, the Euler filter through the calls, the blend shape weight curves, and the weight
// curve records of an exported file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "VelkorFBXNative.h"
#include "api/vkfbxanimcontext.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "core/fbxmanager.h"
#include "fbxreader.h"
#include "fileio/fbxexporter.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/animation/kfcurve.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxshape.h"

namespace vkfbx {
namespace {

// Tests share one folder under the system's temporary directory, so files are kept apart only by
// pName. Creating a folder that already exists does nothing, so calls can come in any order; a
// folder that cannot be made throws.
std::string ScratchPath(const std::string& pName) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vkfbx_anim_api";
    std::filesystem::create_directories(folder);
    return (folder / pName).string();
}

// Gives each test its own scene with one frame, since gtest builds a new fixture object per test.
// The tests drive the C calls through the handles and then read the scene objects those handles
// lead to, so mContext and mAnim must both exist before a body runs. A failed ASSERT in SetUp
// skips the body but still runs TearDown.
class AnimationCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file is named after the running test, so two tests do not overwrite each other's
        // export.
        mPath = ScratchPath(
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".fbx");
        mContext = VkFbxCreateContext();
        const char* error = nullptr;
        ASSERT_TRUE(VkFbxInitializeContext(mContext, mPath.c_str(), 4, 0, 0, &error, 1.0f));
        mAnim = VkFbxAnimCreateContext(1);
        ASSERT_NE(mAnim, nullptr);
        // The frame gets translation (1, 2, 3), rotation (10, 20, 30) and scaling (1, 2, 1).
        // LoadedCurvesStartFromTheFramesValues relies on these numbers, and the differing
        // components make a mixed-up axis visible.
        mFrame = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), nullptr, "F", 1,
                                        2, 3, 10, 20, 30, 1, 2, 1);
    }
    void TearDown() override {
        // The animation context goes first because its pointers lead to stacks, layers and curves
        // inside the scene that mContext holds. The call takes the pointer's address and sets it
        // to null.
        VkFbxAnimDisposeContext(&mAnim);
        EXPECT_EQ(mAnim, nullptr);
        VkFbxDisposeContext(&mContext);
    }

    // A mesh on mFrame with a blend shape of two channels, "Smile" and "Blink".
    void AddBlendShape() {
        VkFbxMesh* handle = VkFbxMeshCreateMesh(mContext, mFrame);
        ASSERT_NE(handle, nullptr);
        VkFbxMeshInitControlPoints(handle, 3);
        VkFbxMeshSetControlPoint(handle, 0, 0, 0, 0);
        VkFbxMeshSetControlPoint(handle, 1, 1, 0, 0);
        VkFbxMeshSetControlPoint(handle, 2, 0, 1, 0);
        VkFbxMeshAddPolygon(handle, 0, 0, 1, 2);
        // The mesh is fetched through the frame, which also shows that the create call attached it
        // there. A failing ASSERT in this helper only leaves the helper, not the test that called
        // it.
        FbxMesh* mesh = FromHandle(mFrame)->GetMesh();
        ASSERT_NE(mesh, nullptr);
        FbxScene* scene = mContext->pScene;
        FbxBlendShape* blendShape = FbxBlendShape::Create(scene, "FBlendShape");
        mesh->AddDeformer(blendShape);
        // The order of the names fixes the channel indices used by the weight calls: Smile is 0
        // and Blink is 1.
        for (const char* name : {"Smile", "Blink"}) {
            FbxBlendShapeChannel* channel = FbxBlendShapeChannel::Create(scene, name);
            blendShape->AddBlendShapeChannel(channel);
            FbxShape* shape = FbxShape::Create(scene, name);
            // Three points, as many as the mesh has, because a target shape describes the same
            // control points as its base.
            shape->InitControlPoints(3);
            channel->AddTargetShape(shape);
            mChannels.push_back(channel);
        }
        // Blink gets a resting weight that none of the keys use, so a curve whose default value is
        // 12.5 can only have taken it from this property.
        mChannels[1]->DeformPercent.Set(12.5);
    }

    // Both accessors read the context anew, so after another VkFbxAnimPrepareStackAndLayer they
    // give the newer clip. A test that still needs the earlier clip has to keep its own pointer.
    FbxAnimStack* Stack() const { return mAnim->pAnimStack; }
    FbxAnimLayer* Layer() const { return mAnim->pAnimLayer; }

    std::string mPath;
    VkFbxContext* mContext = nullptr;
    VkFbxAnimContext* mAnim = nullptr;
    VkFbxNode* mFrame = nullptr;
    // Filled only by AddBlendShape, in channel index order. The scene owns the channels; these
    // pointers are for looking at them and are valid until mContext is disposed.
    std::vector<FbxBlendShapeChannel*> mChannels;
};

TEST_F(AnimationCallsTest, EachClipIsAStackWithABaseLayer) {
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Walk");
    FbxAnimStack* walk = Stack();
    FbxAnimLayer* walkLayer = Layer();
    // An empty name still starts a clip of its own instead of reusing the current one, and the
    // stack keeps the empty name.
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "");
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(Stack(), walk);
    EXPECT_STREQ(walk->GetName(), "Walk");
    EXPECT_STREQ(Stack()->GetName(), "");
    EXPECT_STREQ(Layer()->GetName(), "Base Layer");
    EXPECT_EQ(walk->GetLayer(0), walkLayer);
    EXPECT_EQ(Stack()->GetLayer(0), Layer());
    // Curves loaded now belong to the second clip.
    VkFbxAnimLoadCurves(mFrame, mAnim);
    EXPECT_EQ(walkLayer->GetCurveNodeCount(), 0);
    // Three nodes stand for translation, rotation and scaling, one for each property and not one
    // for each axis.
    EXPECT_EQ(Layer()->GetCurveNodeCount(), 3);
}

TEST_F(AnimationCallsTest, LoadedCurvesStartFromTheFramesValues) {
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Walk");
    VkFbxAnimLoadCurves(mFrame, mAnim);
    // There are no keys yet, so GetValue gives the curve's default, which loading copied from the
    // frame. One component of each property is sampled: translation Z, rotation Y and scaling Y.
    EXPECT_FLOAT_EQ(mAnim->pTranslationCurveZ->GetValue(), 3.0f);
    EXPECT_FLOAT_EQ(mAnim->pRotationCurveY->GetValue(), 20.0f);
    EXPECT_FLOAT_EQ(mAnim->pScalingCurveY->GetValue(), 2.0f);
    FbxAnimCurve* first = mAnim->pRotationCurveX;
    // Loading the same frame again on the same layer finds the curves that are there. A second set
    // would show as a new pointer or as a node count of six.
    VkFbxAnimLoadCurves(mFrame, mAnim);
    EXPECT_EQ(mAnim->pRotationCurveX, first);
    EXPECT_EQ(Layer()->GetCurveNodeCount(), 3);
}

// The scene's root is no frame of the file: loading it makes no curves, and the key calls
// after it animate nothing, neither the root nor the frame loaded before.
TEST_F(AnimationCallsTest, TheRootFrameGetsNoCurvesAndNoKeys) {
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Walk");
    // The frame is loaded and keyed first so that the context holds live curve pointers when the
    // root is loaded. Only then can the test show that loading the root clears them.
    VkFbxAnimLoadCurves(mFrame, mAnim);
    VkFbxAnimBeginKeyModify(mAnim);
    VkFbxAnimAddTranslationKey(mAnim, 0.0f, 1, 2, 3);
    VkFbxAnimEndKeyModify(mAnim);
    VkFbxAnimLoadCurves(VkFbxGetSceneRootNode(mContext), mAnim);
    EXPECT_EQ(mAnim->pTranslationCurveX, nullptr);
    EXPECT_EQ(mAnim->pRotationCurveZ, nullptr);
    EXPECT_EQ(mAnim->pScalingCurveY, nullptr);
    VkFbxAnimBeginKeyModify(mAnim);
    // With the old pointers still in place these keys would land on the frame at one second and
    // raise its key count from 1 to 2.
    VkFbxAnimAddTranslationKey(mAnim, 1.0f, 7, 8, 9);
    VkFbxAnimAddRotationKey(mAnim, 1.0f, 7, 8, 9);
    VkFbxAnimEndKeyModify(mAnim);
    EXPECT_EQ(Layer()->GetCurveNodeCount(), 3);
    // The last argument asks for a lookup without creation, so a missing curve comes back as null
    // and is not made by the check itself.
    const FbxAnimCurve* translation =
        FromHandle(mFrame)->LclTranslation.GetCurve(Layer(), "Lcl Translation", "X", false);
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation->KeyGetCount(), 1);

    // Neither form links a curve node to the root.
    for (const int version : {4, 0}) {
        SCOPED_TRACE(version);
        VkFbxContext* context = VkFbxCreateContext();
        // The fixture's context never exports in this test, so its path is free to use, and the
        // second pass overwrites the file of the first.
        ASSERT_TRUE(VkFbxInitializeContext(context, mPath.c_str(), version, 1, 0, nullptr, 1.0f));
        VkFbxAnimContext* anim = VkFbxAnimCreateContext(0);
        VkFbxExportSingleFrame(context, VkFbxGetSceneRootNode(context), nullptr, "F", 0, 0, 0, 0, 0,
                               0, 1, 1, 1);
        VkFbxAnimPrepareStackAndLayer(context, anim, "Walk");
        VkFbxAnimLoadCurves(VkFbxGetSceneRootNode(context), anim);
        VkFbxAnimBeginKeyModify(anim);
        VkFbxAnimAddTranslationKey(anim, 0.0f, 1, 2, 3);
        VkFbxAnimAddTranslationKey(anim, 1.0f, 4, 5, 6);
        VkFbxAnimEndKeyModify(anim);
        ASSERT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
        VkFbxAnimDisposeContext(&anim);
        VkFbxDisposeContext(&context);
        reader::File file;
        std::string error;
        ASSERT_TRUE(reader::ReadFile(mPath, file, error)) << error;
        for (const reader::Record& record : file.Find("Objects")->mChildren) {
            EXPECT_NE(record.mName, "AnimationCurveNode");
            EXPECT_NE(record.mName, "AnimationCurve");
        }
        for (const reader::Record& c : file.Find("Connections")->mChildren) {
            if (version != 0) {
                // An "OP" connection links an object to a property and has four values: the kind,
                // the source id, the destination id and the property name. Destination id 0 is the
                // scene's root, so such a record would mean the root is animated.
                EXPECT_FALSE(c.mValues.size() == 4 && c.mValues[0].Text() == "OP" &&
                             c.mValues[2].mInt == 0);
            }
        }
    }
}

TEST_F(AnimationCallsTest, KeysAtOneTimeLeaveOneKeyWithTheLastValue) {
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Walk");
    VkFbxAnimLoadCurves(mFrame, mAnim);
    VkFbxAnimBeginKeyModify(mAnim);
    VkFbxAnimAddRotationKey(mAnim, 0.5f, 1, 2, 3);
    VkFbxAnimAddRotationKey(mAnim, 0.5f, 4, 5, 6);
    // This key is added last but lies earliest, so it takes index 0. On the Y curve the steps are
    // 2 at 0.5, then 5 in its place, then 8 inserted before it, which leaves the values 8 and 5.
    VkFbxAnimAddRotationKey(mAnim, 0.25f, 7, 8, 9);
    VkFbxAnimEndKeyModify(mAnim);
    ASSERT_EQ(mAnim->pRotationCurveY->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(mAnim->pRotationCurveY->KeyGetValue(0), 8.0f);
    EXPECT_FLOAT_EQ(mAnim->pRotationCurveY->KeyGetValue(1), 5.0f);
    // Loading made the translation curves too, but a rotation key must not add anything to them.
    EXPECT_EQ(mAnim->pTranslationCurveX->KeyGetCount(), 0);
    FbxTime half;
    half.SetSecondDouble(0.5);
    // The times are compared exactly, so the float seconds given to the key call must convert to
    // the same FbxTime as the double 0.5.
    EXPECT_EQ(mAnim->pRotationCurveZ->KeyGetTime(1), half);
    EXPECT_EQ(mAnim->pRotationCurveZ->KeyGetTangentMode(1),
              FbxAnimCurve::eTangentAuto | FbxAnimCurve::eTangentGenericTimeIndependent);
}

TEST_F(AnimationCallsTest, EulerFilterThroughTheCalls) {
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Spin");
    VkFbxAnimLoadCurves(mFrame, mAnim);
    // These keys are added outside a begin and end pair, which shows that the key calls also work
    // without the bracket.
    VkFbxAnimAddRotationKey(mAnim, 0.0f, 0, 0, 350);
    VkFbxAnimAddRotationKey(mAnim, 1.0f, 0, 0, 355);
    VkFbxAnimApplyEulerFilter(mAnim, 0.25f);
    // 350 and 355 degrees are the same rotations as -10 and -5, one full turn less. The filter
    // moves both keys by the same 360 degrees, so the step of 5 between them is kept.
    EXPECT_FLOAT_EQ(mAnim->pRotationCurveZ->KeyGetValue(0), -10.0f);
    EXPECT_FLOAT_EQ(mAnim->pRotationCurveZ->KeyGetValue(1), -5.0f);

    // Without the filter the call changes nothing.
    VkFbxAnimContext* plain = VkFbxAnimCreateContext(0);
    EXPECT_EQ(plain->pEulerFilter, nullptr);
    VkFbxAnimPrepareStackAndLayer(mContext, plain, "Plain");
    VkFbxAnimLoadCurves(mFrame, plain);
    VkFbxAnimAddRotationKey(plain, 0.0f, 0, 0, 350);
    VkFbxAnimAddRotationKey(plain, 1.0f, 0, 0, 355);
    VkFbxAnimApplyEulerFilter(plain, 0.25f);
    EXPECT_FLOAT_EQ(plain->pRotationCurveZ->KeyGetValue(0), 350.0f);
    VkFbxAnimDisposeContext(&plain);
}

TEST_F(AnimationCallsTest, BlendShapeWeightsGoToTheChannelsCurve) {
    AddBlendShape();
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Talk");
    // Besides counting, this call makes the frame's mesh the current one in the context. The match
    // and begin calls take only an index and work on that mesh, so it has to come before them.
    ASSERT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(mAnim, mFrame), 2);
    EXPECT_TRUE(VkFbxAnimIsBlendShapeChannelMatch(mAnim, 1, "Blink"));
    // A match needs the whole name in the same case. An index one past the last channel and a null
    // name both answer false.
    EXPECT_FALSE(VkFbxAnimIsBlendShapeChannelMatch(mAnim, 1, "blink"));
    EXPECT_FALSE(VkFbxAnimIsBlendShapeChannelMatch(mAnim, 1, "Blin"));
    EXPECT_FALSE(VkFbxAnimIsBlendShapeChannelMatch(mAnim, 2, "Blink"));
    EXPECT_FALSE(VkFbxAnimIsBlendShapeChannelMatch(mAnim, 1, nullptr));
    VkFbxAnimBeginBlendShapeAnimCurve(mAnim, 1);
    for (int i = 0; i < 20; ++i) {
        VkFbxAnimAddBlendShapeKeyframe(mAnim, i / 30.0f, 5.0f * i);
    }
    // Time 0 already has a key with value 0. The new one replaces it although nineteen later keys
    // exist, so the count stays 20 and key 0 becomes 50.
    VkFbxAnimAddBlendShapeKeyframe(mAnim, 0.0f, 50.0f);
    VkFbxAnimEndBlendShapeAnimCurve(mAnim);
    // Ending the bracket leaves pBlendShapeCurve set, so the finished curve can still be read
    // here.
    FbxAnimCurve* curve = mAnim->pBlendShapeCurve;
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 20);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 50.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(19), 95.0f);
    // The default value is Blink's resting weight from AddBlendShape, not the value of a key.
    EXPECT_FLOAT_EQ(curve->GetValue(), 12.5f);
    FbxAnimCurveNode* node = Layer()->FindCurveNode(mChannels[1]->DeformPercent);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "DeformPercent");
    EXPECT_EQ(node->GetChannel(0).GetHierarchicalName(), "d|DeformPercent");
    EXPECT_EQ(node->GetCurve(0), curve);
    // The twenty keys share one attribute record after the bracket.
    EXPECT_EQ(curve->GetKFCurve()->KeyGetAttrRecord(19), curve->GetKFCurve()->KeyGetAttrRecord(0));
}

TEST_F(AnimationCallsTest, FramesWithoutBlendShapesStopTheWeightCalls) {
    AddBlendShape();
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Talk");
    // Counting a frame with channels first puts a mesh into the context, which the next count must
    // drop again.
    ASSERT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(mAnim, mFrame), 2);
    VkFbxNode* bare = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), nullptr,
                                             "Bare", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(mAnim, bare), 0);
    EXPECT_EQ(mAnim->pBlendShapeMesh, nullptr);
    // The former frame's blend shape no longer answers for channels.
    EXPECT_FALSE(VkFbxAnimIsBlendShapeChannelMatch(mAnim, 0, "Smile"));
    VkFbxAnimBeginBlendShapeAnimCurve(mAnim, 0);
    EXPECT_EQ(mAnim->pBlendShapeCurve, nullptr);
    // With no current curve the key is dropped, and the empty layer below shows that neither this
    // call nor the begin call made a curve node.
    VkFbxAnimAddBlendShapeKeyframe(mAnim, 0.0f, 1.0f);
    EXPECT_EQ(Layer()->GetCurveNodeCount(), 0);
    EXPECT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(nullptr, mFrame), 0);
    EXPECT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(mAnim, nullptr), 0);
}

TEST_F(AnimationCallsTest, WeightCurveIsWrittenOnTheChannel) {
    AddBlendShape();
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Talk");
    VkFbxAnimGetCurrentBlendShapeChannelCount(mAnim, mFrame);
    // Only Smile is keyed, so the file holds a single weight curve, and the ids picked up below
    // cannot come from another channel.
    VkFbxAnimBeginBlendShapeAnimCurve(mAnim, 0);
    VkFbxAnimAddBlendShapeKeyframe(mAnim, 0.0f, 0.0f);
    VkFbxAnimAddBlendShapeKeyframe(mAnim, 1.0f, 100.0f);
    VkFbxAnimEndBlendShapeAnimCurve(mAnim);
    ASSERT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);

    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(mPath, file, error)) << error;
    const reader::Record* objects = file.Find("Objects");
    ASSERT_NE(objects, nullptr);
    // Zero means "not found yet", which works because the file gives its objects ids other than
    // zero. In each object record value 0 is the id and value 1 the name with its class prefix.
    std::int64_t curveId = 0, nodeId = 0, channelId = 0;
    for (const reader::Record& record : objects->mChildren) {
        if (record.mName == "AnimationCurve") {
            curveId = record.mValues[0].mInt;
            const reader::Record* values = record.Find("KeyValueFloat");
            ASSERT_NE(values, nullptr);
            EXPECT_EQ(values->mValues[0].mReals, (std::vector<double>{0.0, 100.0}));
        } else if (record.mName == "AnimationCurveNode") {
            EXPECT_EQ(record.mValues[1].Text(), "AnimCurveNode::DeformPercent");
            nodeId = record.mValues[0].mInt;
        } else if (record.mName == "Deformer" && record.mValues[1].Text() == "SubDeformer::Smile") {
            channelId = record.mValues[0].mInt;
        }
    }
    ASSERT_NE(curveId, 0);
    ASSERT_NE(channelId, 0);
    bool curveLinked = false, nodeLinked = false;
    // The two links form a chain: the curve drives "d|DeformPercent" of the curve node, and the
    // node drives "DeformPercent" of the channel. The results are gathered with an or because one
    // matching record among all the connections is enough.
    for (const reader::Record& c : file.Find("Connections")->mChildren) {
        if (c.mValues.size() == 4 && c.mValues[0].Text() == "OP") {
            curveLinked |= c.mValues[1].mInt == curveId && c.mValues[2].mInt == nodeId &&
                           c.mValues[3].Text() == "d|DeformPercent";
            nodeLinked |= c.mValues[1].mInt == nodeId && c.mValues[2].mInt == channelId &&
                          c.mValues[3].Text() == "DeformPercent";
        }
    }
    EXPECT_TRUE(curveLinked);
    EXPECT_TRUE(nodeLinked);
}

TEST_F(AnimationCallsTest, SevenOneFilesKeepTheWeightCurveOnTheGeometry) {
    AddBlendShape();
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Talk");
    VkFbxAnimGetCurrentBlendShapeChannelCount(mAnim, mFrame);
    VkFbxAnimBeginBlendShapeAnimCurve(mAnim, 1);
    VkFbxAnimAddBlendShapeKeyframe(mAnim, 0.0f, 10.0f);
    VkFbxAnimAddBlendShapeKeyframe(mAnim, 1.0f, 90.0f);
    VkFbxAnimEndBlendShapeAnimCurve(mAnim);
    FbxMesh* mesh = FromHandle(mFrame)->GetMesh();
    // Counted after all the scene's objects are made and before the export, so objects that the
    // export adds and fails to remove show up as a difference.
    const int objects = mContext->pManager->GetObjectCount();

    // The same scene through an exporter of 7.1.
    mContext->pExporter->SetFileExportVersion("FBX201100");
    ASSERT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);
    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(mPath, file, error)) << error;
    const reader::Record* objectsRecord = file.Find("Objects");
    std::int64_t geometryId = 0, nodeId = 0;
    int curveNodes = 0, curves = 0;
    for (const reader::Record& record : objectsRecord->mChildren) {
        // The third value tells the mesh from other Geometry records, such as those of target
        // shapes.
        if (record.mName == "Geometry" && record.mValues[2].Text() == "Mesh") {
            geometryId = record.mValues[0].mInt;
        } else if (record.mName == "AnimationCurveNode") {
            ++curveNodes;
            // In 7.1 the weight is a property of the mesh, named after the target, so the node is
            // called Blink and not DeformPercent.
            EXPECT_EQ(record.mValues[1].Text(), "AnimCurveNode::Blink");
            nodeId = record.mValues[0].mInt;
        } else if (record.mName == "AnimationCurve") {
            ++curves;
            EXPECT_EQ(record.Find("KeyVer")->mValues[0].mInt, 4007);
            EXPECT_EQ(record.Find("KeyValueFloat")->mValues[0].mReals,
                      (std::vector<double>{10.0, 90.0}));
        }
    }
    EXPECT_EQ(curveNodes, 1);
    EXPECT_EQ(curves, 1);
    bool linked = false;
    for (const reader::Record& c : file.Find("Connections")->mChildren) {
        // Here the curve node is linked to the geometry's Blink property, where the newer form
        // links it to the channel's DeformPercent.
        linked |= c.mValues.size() == 4 && c.mValues[0].Text() == "OP" &&
                  c.mValues[1].mInt == nodeId && c.mValues[2].mInt == geometryId &&
                  c.mValues[3].Text() == "Blink";
    }
    EXPECT_TRUE(linked);
    // The scene is as before: the copy is gone, the channel keeps its curve.
    EXPECT_EQ(mContext->pManager->GetObjectCount(), objects);
    EXPECT_EQ(Layer()->GetCurveNodeCount(), 1);
    // The scene's mesh may lack the weight property or have it with nothing connected; what it
    // must not have is a property still driven by a curve.
    EXPECT_FALSE(mesh->FindProperty("Blink").IsValid() &&
                 mesh->FindProperty("Blink").GetSrcObjectCount() > 0);
    EXPECT_EQ(Layer()->FindCurveNode(mChannels[1]->DeformPercent)->GetCurve(0)->KeyGetCount(), 2);
    // The curve node must still be marked as savable, otherwise a later export of the same scene
    // would leave it out.
    EXPECT_TRUE(
        Layer()->FindCurveNode(mChannels[1]->DeformPercent)->GetObjectFlags(FbxObject::eSavable));
}

// Two channels whose first targets share a name get a weight property each in 7.1 (the
// second target is written as "Smile 2"), each with its own channel's curve.
TEST_F(AnimationCallsTest, SevenOneChannelsWhoseTargetsShareANameKeepTheirOwnCurves) {
    AddBlendShape();
    // Only the target is renamed. The channels are still called Smile and Blink, so the clash lies
    // solely in the target names.
    mChannels[1]->GetTargetShape(0)->SetName("Smile");
    VkFbxAnimPrepareStackAndLayer(mContext, mAnim, "Talk");
    VkFbxAnimGetCurrentBlendShapeChannelCount(mAnim, mFrame);
    // One curve rises from 0 to 100 and the other falls from 50 to 25, so swapped, merged or
    // doubled curves cannot pass for the right ones.
    const struct {
        int mChannel;
        float mValues[2];
    } keyed[] = {{0, {0.0f, 100.0f}}, {1, {50.0f, 25.0f}}};
    for (const auto& k : keyed) {
        VkFbxAnimBeginBlendShapeAnimCurve(mAnim, k.mChannel);
        VkFbxAnimAddBlendShapeKeyframe(mAnim, 0.0f, k.mValues[0]);
        VkFbxAnimAddBlendShapeKeyframe(mAnim, 1.0f, k.mValues[1]);
        VkFbxAnimEndBlendShapeAnimCurve(mAnim);
    }
    mContext->pExporter->SetFileExportVersion("FBX201100");
    ASSERT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);
    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(mPath, file, error)) << error;
    std::vector<std::vector<double>> curves;
    int smileProperties = 0, smile2Properties = 0;
    for (const reader::Record& record : file.Find("Objects")->mChildren) {
        if (record.mName == "AnimationCurve") {
            curves.push_back(record.Find("KeyValueFloat")->mValues[0].mReals);
        } else if (record.mName == "Geometry" && record.mValues[2].Text() == "Mesh") {
            for (const reader::Record& p : record.Find("Properties70")->mChildren) {
                smileProperties += p.mValues.at(0).Text() == "Smile" ? 1 : 0;
                smile2Properties += p.mValues.at(0).Text() == "Smile 2" ? 1 : 0;
            }
        }
    }
    // The comparison includes the order of the records: channel 0's curve comes first in the file.
    EXPECT_EQ(curves, (std::vector<std::vector<double>>{{0.0, 100.0}, {50.0, 25.0}}));
    EXPECT_EQ(smileProperties, 1);
    EXPECT_EQ(smile2Properties, 1);
    // The name "Smile 2" exists only in the file; the target in the scene keeps the name it was
    // given.
    EXPECT_STREQ(mChannels[1]->GetTargetShape(0)->GetName(), "Smile");
    // The channels keep their own curves.
    EXPECT_EQ(Layer()->FindCurveNode(mChannels[0]->DeformPercent)->GetCurve(0)->KeyGetValue(1),
              100.0f);
    EXPECT_EQ(Layer()->FindCurveNode(mChannels[1]->DeformPercent)->GetCurve(0)->KeyGetValue(1),
              25.0f);
}

// A talking head for the importer checks: a cube mesh with two blend shape channels whose
// weights are keyed on every frame of a clip, and a translation clip on its frame. Written to
// every FBX 7 version as binary files (Blender reads only those) with the expected scene beside
// each, in the folder tests/importers/check_fbx.py reads after the tests.
TEST(AnimationImporterFixture, TalkingHead) {
    // The folder comes from a definition made by the build and not from ScratchPath, because the
    // files must be found by the importer check afterwards.
    const std::filesystem::path folder = VKFBX_ANIMATION_IMPORTER_DIR;
    std::filesystem::create_directories(folder);
    const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int triangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
    const char* const shapes[2] = {"Smile", "Blink"};
    // Key k lies at k / 30 seconds, so the thirty keys run from 0 to 29 / 30, about 0.967 seconds.
    // The length in the expected file uses the same (kKeys - 1) / 30.
    constexpr int kKeys = 30;
    // The keys and the expected file are both filled from these three functions, so they cannot
    // drift apart. Smile starts at 50 and stays within 0 and 100, Blink holds 0 for five keys and
    // 100 for the next five, and height climbs from 10 to 24.5.
    const auto smile = [](int key) { return 50.0f + 50.0f * std::sin(0.2f * key); };
    const auto blink = [](int key) { return key % 10 < 5 ? 0.0f : 100.0f; };
    const auto height = [](int key) { return 10.0f + 0.5f * key; };
    // Pairs the version index that VkFbxInitializeContext takes with the file version used in the
    // file name. A wrong pair would produce a file whose name lies about its format.
    const struct {
        int mIndex;
        const char* mLabel;
    } versions[] = {{2, "7200"}, {3, "7300"}, {4, "7400"}, {5, "7500"}};
    for (const auto& version : versions) {
        const std::string path =
            (folder / ("talking_head_" + std::string(version.mLabel) + "_binary.fbx")).string();
        VkFbxContext* context = VkFbxCreateContext();
        const char* error = nullptr;
        ASSERT_TRUE(
            VkFbxInitializeContext(context, path.c_str(), version.mIndex, 0, 0, &error, 1.0f));
        VkFbxNode* head = VkFbxExportSingleFrame(context, VkFbxGetSceneRootNode(context), nullptr,
                                                 "Head", 0, 10, 0, 0, 0, 0, 1, 1, 1);
        VkFbxSetJointsNode_Generic(context, head);
        VkFbxMesh* handle = VkFbxMeshCreateMesh(context, head);
        VkFbxMeshInitControlPoints(handle, 8);
        for (int i = 0; i < 8; ++i) {
            VkFbxMeshSetControlPoint(handle, i, corners[i][0], corners[i][1], corners[i][2]);
        }
        for (const auto& t : triangles) {
            VkFbxMeshAddPolygon(handle, 0, t[0], t[1], t[2]);
        }
        FbxMesh* mesh = FromHandle(head)->GetMesh();
        ASSERT_NE(mesh, nullptr);
        FbxBlendShape* blendShape = FbxBlendShape::Create(context->pScene, "HeadBlendShape");
        mesh->AddDeformer(blendShape);
        for (int c = 0; c < 2; ++c) {
            FbxBlendShapeChannel* channel =
                FbxBlendShapeChannel::Create(context->pScene, shapes[c]);
            blendShape->AddBlendShapeChannel(channel);
            FbxShape* shape = FbxShape::Create(context->pScene, shapes[c]);
            shape->InitControlPoints(8);
            for (int i = 0; i < 8; ++i) {
                // Targets hold full positions, not offsets, so each of the eight points is set
                // even when it does not move. Smile takes corner (1, 1, 1) to (1, 1.5, 1), and
                // Blink takes it to (1, 1, 0.75).
                const double lift = (c == 0 && corners[i][1] > 0) ? 0.5 : 0.0;
                const double squeeze = (c == 1 && corners[i][2] > 0) ? -0.25 : 0.0;
                shape->SetControlPointAt(
                    FbxVector4(corners[i][0], corners[i][1] + lift, corners[i][2] + squeeze), i);
            }
            channel->AddTargetShape(shape);
        }

        VkFbxAnimContext* anim = VkFbxAnimCreateContext(1);
        VkFbxAnimPrepareStackAndLayer(context, anim, "Talk");
        VkFbxAnimLoadCurves(head, anim);
        VkFbxAnimBeginKeyModify(anim);
        for (int key = 0; key < kKeys; ++key) {
            // Only Y moves. The first key gives 10, the same height the frame was exported with,
            // so the clip starts from the resting pose.
            VkFbxAnimAddTranslationKey(anim, key / 30.0f, 0.0f, height(key), 0.0f);
        }
        VkFbxAnimEndKeyModify(anim);
        ASSERT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(anim, head), 2);
        for (int c = 0; c < 2; ++c) {
            // Confirms that index c means the same channel here as in the shapes array, since the
            // choice of smile or blink below depends on it.
            ASSERT_TRUE(VkFbxAnimIsBlendShapeChannelMatch(anim, c, shapes[c]));
            VkFbxAnimBeginBlendShapeAnimCurve(anim, c);
            for (int key = 0; key < kKeys; ++key) {
                VkFbxAnimAddBlendShapeKeyframe(anim, key / 30.0f, c == 0 ? smile(key) : blink(key));
            }
            VkFbxAnimEndBlendShapeAnimCurve(anim);
        }
        // The context can go before the export because the stack, layer and curves belong to the
        // scene.
        VkFbxAnimDisposeContext(&anim);
        ASSERT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
        VkFbxDisposeContext(&context);

        // Dropping four characters removes ".fbx", so the expected file has the same stem as the
        // scene file it describes.
        const std::string expectedPath = path.substr(0, path.size() - 4) + ".expected.json";
        std::FILE* out = std::fopen(expectedPath.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fprintf(out,
                     "{\"tolerance\": 1e-4, \"nodes\": [{\"name\": \"Head\", \"parent\": null, "
                     "\"type\": \"mesh\", \"translation\": [0, 10, 0], \"mesh\": {\"vertices\": 8, "
                     "\"polygons\": 12, \"triangles\": 12, \"shapes\": [\"Smile\", \"Blink\"]}}],\n"
                     " \"animation\": [{\"stack\": \"Talk\", \"length\": %.9g, \"samples\": [\n",
                     static_cast<double>((kKeys - 1) / 30.0f));
        // One sample is written for each key, at the key's own time, so the values do not depend
        // on interpolation between keys. Nine significant digits are enough to give back each
        // float exactly, and the last sample has no comma because JSON does not allow one there.
        for (int key = 0; key < kKeys; ++key) {
            std::fprintf(out,
                         "  {\"time\": %.9g, \"nodes\": {\"Head\": {\"translation\": [0, %.9g, 0], "
                         "\"shape_weights\": {\"Smile\": %.9g, \"Blink\": %.9g}}}}%s\n",
                         static_cast<double>(key / 30.0f), static_cast<double>(height(key)),
                         static_cast<double>(smile(key)), static_cast<double>(blink(key)),
                         key + 1 < kKeys ? "," : "");
        }
        std::fprintf(out, "]}]}\n");
        // Buffered text may only reach the disk on closing, so a failed write can show up here and
        // is treated as a failure of the test.
        ASSERT_EQ(std::fclose(out), 0);
    }
}

}  // namespace
}  // namespace vkfbx
