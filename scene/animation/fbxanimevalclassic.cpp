/*
 * Plays the scene's current animation stack over a node's own local translation, rotation and
 * scaling. The base evaluator first fills the three vectors from the node's properties, then the
 * stack's layers are applied in index order, each overwriting the components it animates. Where
 * two layers animate the same component, the later one wins.
 */
#include "scene/animation/fbxanimevalclassic.h"

#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/fbxscene.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxAnimEvalClassic);

namespace {

// Overrides the components of `value` that the layer animates: a channel with keys gives
// its curve's value at `time`, a channel without gives the channel's own value.
void ApplyLayer(const FbxAnimLayer& layer, const FbxProperty& property, FbxTime time,
                FbxVector4& value) {
    const FbxAnimCurveNode* curveNode = layer.FindCurveNode(property);
    if (curveNode == nullptr) {
        return;
    }
    // At most X, Y and Z are written; the fourth component of the vector stays as it was.
    const int channels = std::min<int>(3, static_cast<int>(curveNode->GetChannelsCount()));
    for (int channel = 0; channel < channels; ++channel) {
        // A curve without keys counts as no curve. If X is keyed to 5 at this time and Y has no
        // keys, X becomes 5 and Y takes the value stored in its channel, even where the node's
        // property differs.
        const FbxAnimCurve* curve = curveNode->GetCurve(channel);
        value[channel] = curve != nullptr && curve->KeyGetCount() > 0
                             ? curve->Evaluate(time)
                             : curveNode->GetChannelValue(channel);
    }
}

}  // namespace

void FbxAnimEvalClassic::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // Evaluation state, not scene content.
    SetObjectFlags(eSavable, false);
}

void FbxAnimEvalClassic::ComputeLocalValues(FbxNode& node, FbxTime time,
                                            FbxTransform::LocalValues& values) {
    ParentClass::ComputeLocalValues(node, time, values);
    if (time == FbxTime::Infinite()) {
        return;
    }
    const FbxScene* scene = node.GetScene();
    const FbxAnimStack* stack = scene ? scene->GetCurrentAnimationStack() : nullptr;
    if (stack == nullptr) {
        return;
    }
    for (int i = 0, count = stack->GetLayerCount(); i < count; ++i) {
        const FbxAnimLayer& layer = *stack->GetLayer(i);
        ApplyLayer(layer, node.LclTranslation, time, values.mT);
        ApplyLayer(layer, node.LclRotation, time, values.mR);
        ApplyLayer(layer, node.LclScaling, time, values.mS);
    }
}

}  // namespace vkfbx
