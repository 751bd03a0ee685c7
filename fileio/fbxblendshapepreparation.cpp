/*
 * Moves blend shape weights onto the geometries as properties for the duration of a write, and
 * afterwards takes them away again. Each channel's conversion records what it created or overwrote
 * in two lists, and Undo works from these lists alone and then empties them. Objects and
 * properties that the file must not carry are only flagged through the savable state, so nothing
 * of the original blend shapes is deleted. The geometries and the created curve nodes must stay
 * alive until Undo has run.
 */
#include "fileio/fbxblendshapepreparation.h"

#include "fileio/fbxsavablestate.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxgeometry.h"
#include "scene/geometry/fbxshape.h"

namespace vkfbx {
namespace {

// The count is read once, before the first visit, so a visitor must not add or remove members of
// type T.
template <class T, class F>
void ForEachMember(const FbxScene& pScene, F&& pVisit) {
    for (int i = 0, count = pScene.GetSrcObjectCount<T>(); i < count; ++i) {
        pVisit(*pScene.GetSrcObject<T>(i));
    }
}

}  // namespace

void FbxBlendShapePreparation::PrepareLegacyTargets(FbxScene& pScene, FbxSavableState& pSavable) {
    ConvertChannelWeights(pScene, pSavable);
    ForEachMember<FbxBlendShape>(pScene,
                                 [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
    ForEachMember<FbxBlendShapeChannel>(
        pScene, [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
    ForEachMember<FbxShape>(pScene, [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
}

void FbxBlendShapePreparation::ExcludeShapeStyles(FbxScene& pScene, FbxSavableState& pSavable) {
    ForEachMember<FbxShape>(pScene, [&](FbxObject& pShape) {
        pSavable.ExcludeProperty(pShape, FbxShape::sAbsoluteMode);
        pSavable.ExcludeProperty(pShape, FbxShape::sLegacyStyle);
    });
}

void FbxBlendShapePreparation::ConvertChannelWeights(FbxScene& pScene, FbxSavableState& pSavable) {
    const FbxAnimStack* stack = pScene.GetSrcObject<FbxAnimStack>(0);
    // Without a stack or a shape no weight property is made, but PrepareLegacyTargets still
    // excludes the blend shape objects. A stack without a layer goes on: the weights are then set
    // and no curve is copied.
    if (stack == nullptr || pScene.GetSrcObjectCount<FbxShape>() == 0) {
        return;
    }
    FbxAnimLayer* layer = stack->GetLayer(0);
    ForEachMember<FbxGeometry>(pScene, [&](FbxGeometry& pGeometry) {
        for (int b = 0, count = pGeometry.GetDeformerCount(FbxDeformer::eBlendShape); b < count;
             ++b) {
            auto* blendShape =
                static_cast<FbxBlendShape*>(pGeometry.GetDeformer(b, FbxDeformer::eBlendShape));
            for (int c = 0, channels = blendShape->GetBlendShapeChannelCount(); c < channels; ++c) {
                ConvertChannel(pGeometry, *blendShape->GetBlendShapeChannel(c), layer, pSavable);
            }
        }
    });
}

void FbxBlendShapePreparation::ConvertChannel(FbxGeometry& pGeometry,
                                              FbxBlendShapeChannel& pChannel, FbxAnimLayer* pLayer,
                                              FbxSavableState& pSavable) {
    FbxAnimCurveNode* curveNode =
        pLayer != nullptr ? pLayer->FindCurveNode(pChannel.DeformPercent) : nullptr;
    FbxAnimCurve* curve = curveNode != nullptr ? curveNode->GetCurve(0) : nullptr;
    if (const FbxShape* target = pChannel.GetTargetShape(0)) {
        const std::string name = target->GetName();
        // The property is created inside this initializer, so the lookup below finds it. The
        // stored result tells Undo whether to destroy the property or to restore it.
        WeightProperty record{&pGeometry, name, pGeometry.CreateShapeChannelProperties(name), false,
                              0.0};
        FbxProperty weight = pGeometry.FindProperty(name.c_str());
        // The former state has to be read before Set overwrites it.
        if (!record.mCreated) {
            record.mHadOwnValue = weight.Modified();
            record.mFormerValue = weight.Get<double>();
        }
        mWeightProperties.push_back(record);
        weight.Set(pChannel.DeformPercent.Get(), false);
        // A weight property that already has a curve node on this layer keeps it. This also means
        // that the list for Undo receives only nodes made here, never one that belonged to the
        // scene.
        if (curve != nullptr && pLayer->FindCurveNode(weight) == nullptr) {
            if (FbxAnimCurve* copy = weight.GetCurve(pLayer, true)) {
                copy->CopyFrom(*curve);
                mCreatedCurveNodes.push_back(pLayer->FindCurveNode(weight));
            }
        }
    }
    // The old curve is not written: the channel it animates is not in the file.
    if (curveNode != nullptr) {
        // This also runs for a channel without a target shape, which got no weight property.
        pSavable.ExcludeObject(*curveNode);
        for (int i = 0, count = curveNode->GetCurveCount(0); i < count; ++i) {
            pSavable.ExcludeObject(*curveNode->GetCurve(0, i));
        }
    }
}

void FbxBlendShapePreparation::Undo() {
    for (FbxAnimCurveNode* curveNode : mCreatedCurveNodes) {
        if (curveNode == nullptr) {
            continue;
        }
        // Curves are destroyed from the last to the first, so that the indices still to come stay
        // valid when the node's list shrinks, and before the node through which they are reached.
        for (int i = curveNode->GetCurveCount(0) - 1; i >= 0; --i) {
            curveNode->GetCurve(0, i)->Destroy();
        }
        curveNode->Destroy();
    }
    mCreatedCurveNodes.clear();
    // Last first, so that a property given two weights gets its first former value back.
    for (auto it = mWeightProperties.rbegin(); it != mWeightProperties.rend(); ++it) {
        // The property is looked up again by name. If it held 10 and two channels with equal
        // target names set 30 and then 70, the records hold 10 and 30; going backwards sets 30
        // first and 10 last.
        FbxProperty property = it->mGeometry->FindProperty(it->mName.c_str());
        if (it->mCreated) {
            property.Destroy();
        } else if (it->mHadOwnValue) {
            property.Set(it->mFormerValue, false);
        } else {
            // Setting the old number would leave the geometry with a value of its own. Going back
            // to inheriting restores the state in which it had none.
            property.SetValueInheritType(FbxPropertyFlags::eInherit);
        }
    }
    mWeightProperties.clear();
}

}  // namespace vkfbx
