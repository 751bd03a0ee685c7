// The animation object graph: stacks, layers, curve nodes on properties, curves on channels,
// intervals, the legacy view, and the evaluator playing the current stack.
#include <gtest/gtest.h>

#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimevaluator.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/animation/kfcurve.h"
#include "scene/animation/kfcurvenode.h"
#include "scene/fbxnode.h"
#include "scenefixture.h"

namespace vkfbx {
namespace {

// Exercises animation built through a property's GetCurve, which makes a curve node on the
// property for one layer and a curve on one of its channels, then reads the result back from the
// layer, the curve node, the legacy view and the evaluator. The fixture gives each test a stack
// holding one layer and a node under the scene root whose translation and rotation components all
// differ, so a channel that took the wrong component shows. Keyed values reach the evaluator only
// once the stack is made current on the scene.
FbxTime Seconds(double seconds) {
    FbxTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// KeyAdd gives the index for the time and KeySet writes the value there. The tests rely on a
// second call at the same time replacing the value.
void Key(FbxAnimCurve& curve, double seconds, float value) {
    const int index = curve.KeyAdd(Seconds(seconds));
    curve.KeySet(index, Seconds(seconds), value);
}

class AnimGraphTest : public SceneTest {
protected:
    void SetUp() override {
        // The base set-up runs first because everything below is created in its mScene.
        SceneTest::SetUp();
        mStack = FbxAnimStack::Create(mScene, "Walk");
        mLayer = FbxAnimLayer::Create(mScene, "Base Layer");
        // This membership is the link by which the evaluator gets from the current stack to the
        // curves of the layer.
        mStack->AddMember(mLayer);
        mNode = FbxNode::Create(mScene, "Hips");
        mScene->GetRootNode()->AddChild(mNode);
        mNode->LclTranslation.Set(FbxDouble3(1.0, 2.0, 3.0));
        mNode->LclRotation.Set(FbxDouble3(10.0, 20.0, 30.0));
    }
    // Raw pointers to objects created in mScene; the fixture does not delete them.
    FbxAnimStack* mStack = nullptr;
    FbxAnimLayer* mLayer = nullptr;
    FbxNode* mNode = nullptr;
};

TEST_F(AnimGraphTest, GetCurveBuildsTheCurveNodeWithTheNodesValues) {
    FbxAnimCurve* curve = mNode->LclRotation.GetCurve(mLayer, "Lcl Rotation", "Y", true);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(mLayer->GetCurveNodeCount(), 1);
    FbxAnimCurveNode* node = mLayer->GetCurveNode(0);
    EXPECT_STREQ(node->GetName(), "R");
    EXPECT_EQ(node->GetTransformKind(), FbxAnimCurveNode::eRotation);
    ASSERT_EQ(node->GetChannelsCount(), 3u);
    EXPECT_EQ(node->GetChannel(0).GetHierarchicalName(), "d|X");
    EXPECT_EQ(node->GetChannel(2).GetHierarchicalName(), "d|Z");
    // A new curve node takes its channel values from the property, so all three are filled
    // although only Y was asked for.
    EXPECT_DOUBLE_EQ(node->GetChannelValue(0), 10.0);
    EXPECT_DOUBLE_EQ(node->GetChannelValue(1), 20.0);
    EXPECT_DOUBLE_EQ(node->GetChannelValue(2), 30.0);
    // The curve has no keys yet and answers with the value of its channel, 20 for Y.
    EXPECT_FLOAT_EQ(curve->GetValue(), 20.0f);
    EXPECT_TRUE(mNode->LclRotation.GetFlag(FbxPropertyFlags::eAnimated));
    // Three links are made: the curve node feeds the property, the curve feeds channel 1 (Y), and
    // the curve is also a source of the scene.
    EXPECT_TRUE(mNode->LclRotation.IsConnectedSrcObject(node));
    EXPECT_TRUE(node->GetChannel(1).IsConnectedSrcObject(curve));
    EXPECT_TRUE(mScene->IsConnectedSrcObject(curve));
    // The second call finds what the first made.
    EXPECT_EQ(mNode->LclRotation.GetCurve(mLayer, "Lcl Rotation", "Y", true), curve);
    EXPECT_EQ(mLayer->GetCurveNodeCount(), 1);
}

TEST_F(AnimGraphTest, GetCurveRefusesBadArguments) {
    EXPECT_EQ(
        mNode->LclRotation.GetCurve(static_cast<FbxAnimLayer*>(nullptr), "Lcl Rotation", "X", true),
        nullptr);
    EXPECT_EQ(mNode->LclRotation.GetCurve(mLayer, "", "X", true), nullptr);
    EXPECT_EQ(mNode->LclRotation.GetCurve(mLayer, nullptr, "X", true), nullptr);
    // The refusals come before anything is built: create was true in each call, yet the layer is
    // still empty.
    EXPECT_EQ(mLayer->GetCurveNodeCount(), 0);
    // A missing channel gives no curve, though the curve node now exists.
    EXPECT_EQ(mNode->LclRotation.GetCurve(mLayer, "Lcl Rotation", "W", true), nullptr);
    EXPECT_EQ(mLayer->GetCurveNodeCount(), 1);
    // The request for W did not fall back to the first channel either.
    EXPECT_EQ(mLayer->GetCurveNode(0)->GetCurveCount(0), 0);
    // Without create nothing is made.
    EXPECT_EQ(mNode->LclScaling.GetCurve(mLayer, "Lcl Scaling", "X", false), nullptr);
    // The one curve node is still the one left by the rotation request.
    EXPECT_EQ(mLayer->GetCurveNodeCount(), 1);
    // A property that is not animatable gets no curve node.
    EXPECT_EQ(mNode->FindProperty("RotationOrder").GetCurve(mLayer, "RotationOrder", nullptr, true),
              nullptr);
}

TEST_F(AnimGraphTest, CurveNodesBelongToTheirLayer) {
    // The same name as the fixture's layer, so curve nodes can only be told apart by the layer
    // object and not by its name.
    FbxAnimLayer* second = FbxAnimLayer::Create(mScene, "Base Layer");
    FbxAnimCurve* first = mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "X", true);
    FbxAnimCurve* other = mNode->LclTranslation.GetCurve(second, "Lcl Translation", "X", true);
    EXPECT_NE(first, other);
    EXPECT_EQ(mLayer->GetCurveNodeCount(), 1);
    EXPECT_EQ(second->GetCurveNodeCount(), 1);
    EXPECT_NE(mLayer->GetCurveNode(0), second->GetCurveNode(0));
}

TEST_F(AnimGraphTest, ScalarPropertyGetsOneChannelNamedLikeIt) {
    FbxProperty weight = FbxProperty::Create(mNode, FbxDoubleDT, "DeformPercent");
    // A property has to be animatable before GetCurve will build a curve node for it, and this one
    // is created by hand.
    weight.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
    // Set before GetCurve, because the channel takes the value the property has when the curve
    // node is made.
    weight.Set(42.0);
    // With a null channel name the only channel is used.
    FbxAnimCurve* curve = weight.GetCurve(mLayer, "DeformPercent", nullptr, true);
    ASSERT_NE(curve, nullptr);
    FbxAnimCurveNode* node = mLayer->GetCurveNode(0);
    EXPECT_STREQ(node->GetName(), "DeformPercent");
    ASSERT_EQ(node->GetChannelsCount(), 1u);
    EXPECT_EQ(node->GetChannel(0).GetHierarchicalName(), "d|DeformPercent");
    EXPECT_DOUBLE_EQ(node->GetChannelValue(0), 42.0);
    EXPECT_EQ(node->GetTransformKind(), FbxAnimCurveNode::eNotTransform);
}

TEST_F(AnimGraphTest, AnimationIntervalUnitesCurvesOfTwoKeysOrMore) {
    FbxAnimCurve* x = mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "X", true);
    FbxAnimCurve* y = mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "Y", true);
    FbxAnimCurve* z = mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "Z", true);
    FbxAnimCurveNode* node = mLayer->GetCurveNode(0);
    Key(*x, 0.0, 1.0f);
    Key(*y, 5.0, 1.0f);
    // A start value that no key matches, so an interval call that fails but still writes to its
    // argument is noticed.
    FbxTimeSpan span(Seconds(1), Seconds(1));
    // X and Y have one key each, and a single key spans no time.
    EXPECT_FALSE(node->GetAnimationInterval(span));
    EXPECT_EQ(span, FbxTimeSpan(Seconds(1), Seconds(1)));
    Key(*x, 2.0, 1.0f);
    Key(*z, 1.0, 1.0f);
    Key(*z, 3.0, 1.0f);
    // X now covers 0 to 2 s and Z 1 to 3 s, which unite to 0 to 3 s. The lone Y key at 5 s stays
    // out; if it counted, the end would be 5 s.
    EXPECT_TRUE(node->GetAnimationInterval(span));
    EXPECT_EQ(span, FbxTimeSpan(Seconds(0), Seconds(3)));
}

TEST_F(AnimGraphTest, LegacyViewHoldsTheChannelCurves) {
    FbxAnimCurve* y = mNode->LclRotation.GetCurve(mLayer, "Lcl Rotation", "Y", true);
    Key(*y, 1.0, 5.0f);
    FbxAnimCurveNode* node = mLayer->GetCurveNode(0);
    KFCurveNode* view = node->GetKFCurveNode();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetStoreName(), "R");
    EXPECT_EQ(view->GetLayerType(), 2);
    // The top of the view carries no curve itself; the curves hang on its children, one for each
    // channel.
    EXPECT_EQ(view->GetCurve(), nullptr);
    ASSERT_EQ(view->GetChildCount(), 3);
    EXPECT_EQ(view->GetChild(0)->GetName(), "X");
    // The Y child borrows the curve's own KFCurve instead of copying it, so the view must not free
    // it.
    EXPECT_EQ(view->GetChild(1)->GetCurve(), y->GetKFCurve());
    EXPECT_FALSE(view->GetChild(1)->OwnsCurve());
    // Channels without a curve get an empty one of the view's, all with the channel values.
    EXPECT_TRUE(view->GetChild(0)->OwnsCurve());
    EXPECT_EQ(view->GetChild(0)->GetCurve()->KeyGetCount(), 0);
    EXPECT_FLOAT_EQ(view->GetChild(0)->GetCurve()->GetValue(), 10.0f);
    // This is the channel value, not the 5 of the key at 1 s.
    EXPECT_FLOAT_EQ(view->GetChild(1)->GetCurve()->GetValue(), 20.0f);
    // A second call refills the same view.
    EXPECT_EQ(node->GetKFCurveNode(true), view);
    EXPECT_EQ(view->GetChildCount(), 3);
    node->ReleaseKFCurveNode();
    // The argument true refreshes a view that exists but does not build one after the release.
    EXPECT_EQ(node->GetKFCurveNode(true), nullptr);
    // Releasing the view left the borrowed Y curve and its key in place.
    EXPECT_EQ(y->KeyGetCount(), 1);
}

TEST_F(AnimGraphTest, EvaluatorPlaysTheCurrentStackAtFiniteTimes) {
    FbxAnimCurve* tx = mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "X", true);
    // Makes a Y curve and leaves it without keys, for the check of at1[1] below.
    mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "Y", true);
    Key(*tx, 0.0, 100.0f);
    Key(*tx, 1.0, 200.0f);
    FbxAnimEvaluator* evaluator = mScene->GetAnimationEvaluator();
    // Without a current stack nothing plays.
    EXPECT_DOUBLE_EQ(evaluator->GetNodeGlobalTransform(mNode, Seconds(1)).GetT()[0], 1.0);
    // The same time was evaluated just before without a stack, so the next query also shows that
    // the earlier answer of 1 is not reused.
    mScene->SetCurrentAnimationStack(mStack);
    const FbxVector4 at1 = evaluator->GetNodeGlobalTransform(mNode, Seconds(1)).GetT();
    EXPECT_DOUBLE_EQ(at1[0], 200.0);
    // A channel without keys keeps the channel value; an unanimated one the property's.
    EXPECT_DOUBLE_EQ(at1[1], 2.0);
    EXPECT_DOUBLE_EQ(at1[2], 3.0);
    EXPECT_DOUBLE_EQ(evaluator->GetNodeGlobalTransform(mNode, Seconds(0)).GetT()[0], 100.0);
    // The infinite time reads the properties as they are.
    EXPECT_DOUBLE_EQ(evaluator->GetNodeGlobalTransform(mNode).GetT()[0], 1.0);
}

TEST_F(AnimGraphTest, KeyEditsAreSeenAtTheTimeEvaluatedBefore) {
    // The child keeps its own translation at zero, so its global position is that of its parent.
    FbxNode* child = FbxNode::Create(mScene, "Spine");
    mNode->AddChild(child);
    FbxAnimCurve* tx = mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "X", true);
    Key(*tx, 0.0, 100.0f);
    Key(*tx, 1.0, 200.0f);
    mScene->SetCurrentAnimationStack(mStack);
    FbxAnimEvaluator* evaluator = mScene->GetAnimationEvaluator();
    // Evaluating here first gives the evaluator a result for 1 s that the next edit makes out of
    // date.
    EXPECT_DOUBLE_EQ(evaluator->GetNodeGlobalTransform(child, Seconds(1)).GetT()[0], 200.0);
    // A key replaced, and a key added, at the time of the last evaluation: the parent's new
    // value reaches the child's global matrix.
    Key(*tx, 1.0, 300.0f);
    EXPECT_DOUBLE_EQ(evaluator->GetNodeGlobalTransform(child, Seconds(1)).GetT()[0], 300.0);
    Key(*tx, 0.5, 0.0f);
    // This curve is made after the evaluator has already played the stack, and must be picked up
    // as well.
    FbxAnimCurve* ty = mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "Y", true);
    Key(*ty, 0.5, 7.0f);
    const FbxVector4 atHalf = evaluator->GetNodeGlobalTransform(child, Seconds(0.5)).GetT();
    EXPECT_DOUBLE_EQ(atHalf[0], 0.0);
    EXPECT_DOUBLE_EQ(atHalf[1], 7.0);
    Key(*ty, 0.5, 9.0f);
    EXPECT_DOUBLE_EQ(evaluator->GetNodeGlobalTransform(mNode, Seconds(0.5)).GetT()[1], 9.0);
    // The parent's 9 enters only the child's global matrix; its local translation stays 0.
    EXPECT_DOUBLE_EQ(evaluator->GetNodeLocalTransform(child, Seconds(0.5)).GetT()[1], 0.0);
}

}  // namespace
}  // namespace vkfbx
