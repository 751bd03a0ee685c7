/*
 * Turns the blend shape channels of a scene into weight properties on the geometries themselves
 * for the time of a save, and takes that back afterwards. Target shapes first get names that are
 * unique on their geometry, because each name becomes the name of a property. Channel values and
 * curves are then copied to those properties, and the blend shape objects are excluded through the
 * FbxSavableState. Renames, new properties and new curve nodes are recorded in three member lists,
 * from which Undo restores the scene.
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

#include <set>
#include <string>

namespace vkfbx {
namespace {

// The count is read once before the loop, so pVisit must not add or remove scene members of type
// T.
template <class T, class F>
void ForEachMember(const FbxScene& pScene, F&& pVisit) {
    for (int i = 0, count = pScene.GetSrcObjectCount<T>(); i < count; ++i) {
        pVisit(*pScene.GetSrcObject<T>(i));
    }
}

}  // namespace

// The order matters: conversion uses the target names as property names, so they must be distinct
// by then. Exclusion only marks objects in pSavable; the channels and shapes stay in the scene.
void FbxBlendShapePreparation::PrepareLegacyTargets(FbxScene& pScene, FbxSavableState& pSavable) {
    ForEachMember<FbxGeometry>(pScene,
                               [&](FbxGeometry& pGeometry) { NameTargetsApart(pGeometry); });
    ConvertChannelWeights(pScene, pSavable);
    ForEachMember<FbxBlendShape>(pScene,
                                 [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
    ForEachMember<FbxBlendShapeChannel>(
        pScene, [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
    ForEachMember<FbxShape>(pScene, [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
}

// The shapes themselves stay savable here, only these two properties are left out. Nothing is
// recorded for Undo.
void FbxBlendShapePreparation::ExcludeShapeStyles(FbxScene& pScene, FbxSavableState& pSavable) {
    ForEachMember<FbxShape>(pScene, [&](FbxObject& pShape) {
        pSavable.ExcludeProperty(pShape, FbxShape::sAbsoluteMode);
        pSavable.ExcludeProperty(pShape, FbxShape::sLegacyStyle);
    });
}

// Only computes the new names and changes no shape. Targets that can keep their name are not in
// the result. All given names are collected before any is assigned, so that an invented name does
// not take one that a later target already has.
std::vector<FbxBlendShapePreparation::TargetName> FbxBlendShapePreparation::TargetNamesApart(
    const FbxGeometry& pGeometry, const std::vector<const FbxObject*>& pPropertyOwners) {
    std::vector<FbxShape*> targets;
    std::set<std::string> givenNames;
    for (int b = 0, count = pGeometry.GetDeformerCount(FbxDeformer::eBlendShape); b < count; ++b) {
        const auto* blendShape =
            static_cast<const FbxBlendShape*>(pGeometry.GetDeformer(b, FbxDeformer::eBlendShape));
        for (int c = 0, channels = blendShape->GetBlendShapeChannelCount(); c < channels; ++c) {
            // Only the first target shape of a channel counts; a channel without one is skipped,
            // as in ConvertChannel.
            if (FbxShape* target = blendShape->GetBlendShapeChannel(c)->GetTargetShape(0)) {
                targets.push_back(target);
                givenNames.insert(target->GetName());
            }
        }
    }
    // A property without name takes no curve, so an unnamed target becomes "Shape".
    std::set<std::string> taken;
    // Sees taken by reference, so names assigned earlier in the loop below count as used. Null
    // entries among the owners are allowed.
    const auto free = [&](const std::string& pName) {
        if (pName.empty() || taken.contains(pName) ||
            pGeometry.FindProperty(pName.c_str()).IsValid()) {
            return false;
        }
        for (const FbxObject* owner : pPropertyOwners) {
            if (owner != nullptr && owner->FindProperty(pName.c_str()).IsValid()) {
                return false;
            }
        }
        return true;
    };
    std::vector<TargetName> renames;
    for (FbxShape* target : targets) {
        const std::string given = target->GetName();
        std::string name = given;
        if (!free(name)) {
            const std::string stem = given.empty() ? "Shape" : given;
            name = stem;
            // Example: for targets "Smile", "Smile" and "Smile 2" the first keeps its name, the
            // second passes over "Smile 2" because the third was given it, and becomes "Smile 3";
            // the third then keeps its own.
            for (int n = 2; !free(name) || (name != given && givenNames.contains(name)); ++n) {
                name = stem + " " + std::to_string(n);
            }
            renames.push_back({target, name});
        }
        taken.insert(name);
    }
    return renames;
}

void FbxBlendShapePreparation::NameTargetsApart(FbxGeometry& pGeometry) {
    for (const TargetName& rename : TargetNamesApart(pGeometry)) {
        // The old name must be stored before SetName replaces it.
        mRenamedTargets.push_back({rename.mShape, rename.mShape->GetName()});
        rename.mShape->SetName(rename.mName.c_str());
    }
}

// Only the first animation stack and its first layer are looked at. Without a stack or without any
// shape it returns early and no weight properties are created.
void FbxBlendShapePreparation::ConvertChannelWeights(FbxScene& pScene, FbxSavableState& pSavable) {
    const FbxAnimStack* stack = pScene.GetSrcObject<FbxAnimStack>(0);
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
    // The target's name is one no other property of the geometry has (NameTargetsApart), so
    // the weight property is always a new one, with this channel's value and curve alone.
    const FbxShape* target = pChannel.GetTargetShape(0);
    // A channel without a target, or whose property cannot be created, gets no weight property,
    // but its curve node is still excluded below.
    if (target != nullptr && pGeometry.CreateShapeChannelProperties(target->GetName())) {
        const std::string name = target->GetName();
        mWeightProperties.push_back({&pGeometry, name});
        FbxProperty weight = pGeometry.FindProperty(name.c_str());
        weight.Set(pChannel.DeformPercent.Get(), false);
        // A curve was found only if pLayer is not null, so the layer can be used here without
        // another check. An unanimated channel keeps just its static value.
        if (curve != nullptr) {
            if (FbxAnimCurve* copy = weight.GetCurve(pLayer, true)) {
                copy->CopyFrom(*curve);
                // The node is looked up after GetCurve, which was asked to create the curve. The
                // lookup may yield null, which Undo skips.
                mCreatedCurveNodes.push_back(pLayer->FindCurveNode(weight));
            }
        }
    }
    // The old curve is not written: the channel it animates is not in the file.
    if (curveNode != nullptr) {
        pSavable.ExcludeObject(*curveNode);
        for (int i = 0, count = curveNode->GetCurveCount(0); i < count; ++i) {
            pSavable.ExcludeObject(*curveNode->GetCurve(0, i));
        }
    }
}

// Works from the recorded lists alone and clears each one, so a second call does nothing. The
// recorded geometries and shapes must still exist. Exclusions in the FbxSavableState are not
// reverted here.
void FbxBlendShapePreparation::Undo() {
    for (FbxAnimCurveNode* curveNode : mCreatedCurveNodes) {
        if (curveNode == nullptr) {
            continue;
        }
        // Curves are reached through their node, so they go before it. Counting down keeps the
        // remaining indices valid when a destroyed curve drops out of the node.
        for (int i = curveNode->GetCurveCount(0) - 1; i >= 0; --i) {
            curveNode->GetCurve(0, i)->Destroy();
        }
        curveNode->Destroy();
    }
    mCreatedCurveNodes.clear();
    for (const WeightProperty& created : mWeightProperties) {
        created.mGeometry->FindProperty(created.mName.c_str()).Destroy();
    }
    mWeightProperties.clear();
    // Newest first: if a shape was renamed twice, its earliest recorded name is set last and so
    // remains.
    for (auto it = mRenamedTargets.rbegin(); it != mRenamedTargets.rend(); ++it) {
        it->mShape->SetName(it->mName.c_str());
    }
    mRenamedTargets.clear();
}

}  // namespace vkfbx
