/*
 * Reshapes a scene's animation for a write and takes the additions out again afterwards. Prepare
 * can first copy blend shape weight curves onto geometry properties, then walks the scene once to
 * gather stacks and, when animation is not exported, the objects to leave out, and finally puts a
 * new layer in front where a savable stack lacks a savable first one. What is made here is
 * remembered in the member lists that Restore empties, while exclusions are kept in the
 * FbxSavableState. Restore therefore has to follow Prepare while the scene and its geometries
 * still exist.
 */
#include "fileio/fbxanimationpreparation.h"

#include "fileio/fbxsavablestate.h"
#include "fileio/fbxsourceobjects.h"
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

bool IsAnimationObject(const FbxObject& pObject) {
    return pObject.Is<FbxAnimStack>() || pObject.Is<FbxAnimLayer>() ||
           pObject.Is<FbxAnimCurveNode>() || pObject.Is<FbxAnimCurve>();
}

// Puts a new first layer in front of the stack's members, keeping their order.
void InsertFirstLayer(FbxAnimStack& pStack, FbxAnimLayer& pLayer) {
    // The members are copied out first because Clear empties the list they are read from. A stack
    // holding A, B ends up as new layer, A, B.
    std::vector<FbxObject*> members;
    for (int i = 0, count = pStack.GetMemberCount(); i < count; ++i) {
        members.push_back(pStack.GetMember(i));
    }
    pStack.Clear();
    pStack.AddMember(&pLayer);
    for (FbxObject* member : members) {
        pStack.AddMember(member);
    }
}

}  // namespace

void FbxAnimationPreparation::MoveBlendShapeWeights(FbxScene& pScene, FbxSavableState& pState) {
    // Every layer of every stack: a weight curve left on the channel would be written without
    // the channel (7.1 has no channel records), so each clip keeps its weights this way.
    std::vector<FbxAnimLayer*> layers;
    std::vector<FbxGeometry*> geometries;
    // The walk only collects. The properties and curves are made after it, so the scene does not
    // change while its objects are being visited.
    FbxSourceObjects(pScene).ForEach([&](FbxObject& pObject) {
        if (pObject.Is<FbxAnimStack>()) {
            const auto& stack = static_cast<const FbxAnimStack&>(pObject);
            for (int i = 0, count = stack.GetLayerCount(); i < count; ++i) {
                layers.push_back(stack.GetLayer(i));
            }
        } else if (pObject.Is<FbxGeometry>()) {
            geometries.push_back(static_cast<FbxGeometry*>(&pObject));
        }
    });
    for (FbxGeometry* geometry : geometries) {
        for (int b = 0, shapes = geometry->GetDeformerCount(FbxDeformer::eBlendShape); b < shapes;
             ++b) {
            const auto* blendShape = static_cast<const FbxBlendShape*>(
                geometry->GetDeformer(b, FbxDeformer::eBlendShape));
            for (int c = 0, channels = blendShape->GetBlendShapeChannelCount(); c < channels; ++c) {
                FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                // The first target shape names the property, so a missing channel or one without a
                // target shape has nothing to move to and is skipped.
                const FbxShape* target = channel ? channel->GetTargetShape(0) : nullptr;
                if (target != nullptr) {
                    MoveChannelWeights(*geometry, *channel, target->GetName(), layers, pState);
                }
            }
        }
    }
}

// Gives one channel's weight to the geometry property pName: its current value once, then its
// curve on each layer that animates it.
void FbxAnimationPreparation::MoveChannelWeights(FbxGeometry& pGeometry,
                                                 FbxBlendShapeChannel& pChannel,
                                                 const std::string& pName,
                                                 const std::vector<FbxAnimLayer*>& pLayers,
                                                 FbxSavableState& pState) {
    // The weight property may come from the blend shape preparation already.
    if (pGeometry.CreateShapeChannelProperties(pName)) {
        // Recorded only when the property was made by this call, so that Restore leaves alone a
        // property that was there before.
        mCreatedProperties.push_back({&pGeometry, pName});
        pGeometry.FindProperty(pName.c_str()).Set(pChannel.DeformPercent.Get());
    }
    FbxProperty weight = pGeometry.FindProperty(pName.c_str());
    if (!weight.IsValid()) {
        return;
    }
    for (FbxAnimLayer* layer : pLayers) {
        FbxAnimCurveNode* source = layer->FindCurveNode(pChannel.DeformPercent);
        const FbxAnimCurve* curve = source ? source->GetCurve(0) : nullptr;
        // A layer that does not animate the channel is skipped, and so is one where the property
        // already has a curve node. In both cases nothing is excluded.
        if (curve == nullptr || layer->FindCurveNode(weight) != nullptr) {
            continue;
        }
        FbxAnimCurve* copy = weight.GetCurve(layer, pName.c_str(), nullptr, true);
        if (copy == nullptr) {
            continue;
        }
        copy->CopyFrom(*curve);
        // The curve goes in before its node, and Restore destroys them in that order. No node
        // existed for the property at the check above, so the one found now came with the curve
        // and is ours to destroy.
        mAddedObjects.push_back(copy);
        mAddedObjects.push_back(layer->FindCurveNode(weight));
        // Excluded only once the copy exists: if no curve could be made, the channel's own curve
        // stays in the write.
        pState.ExcludeObject(*source);
        for (int i = 0, count = source->GetCurveCount(0); i < count; ++i) {
            pState.ExcludeObject(*source->GetCurve(0, i));
        }
    }
}

void FbxAnimationPreparation::Prepare(FbxScene& pScene, FbxSavableState& pState,
                                      bool pExportAnimation, bool pLegacyBlendShapes) {
    // Done before the walk below, which then starts from the scene as the move left it.
    if (pLegacyBlendShapes) {
        MoveBlendShapeWeights(pScene, pState);
    }
    std::vector<FbxAnimStack*> stacks;
    std::vector<FbxObject*> animation;
    FbxSourceObjects(pScene).ForEach([&](FbxObject& pObject) {
        if (pObject.Is<FbxAnimStack>()) {
            stacks.push_back(static_cast<FbxAnimStack*>(&pObject));
        }
        if (!pExportAnimation && IsAnimationObject(pObject)) {
            animation.push_back(&pObject);
        }
    });
    for (FbxObject* object : animation) {
        pState.ExcludeObject(*object);
    }
    for (FbxAnimStack* stack : stacks) {
        if (!stack->GetObjectFlags(FbxObject::eSavable)) {
            continue;
        }
        // Only the first layer counts. An empty stack gives null here, and a first layer that is
        // not savable is treated the same, even if a later one is savable.
        const FbxAnimLayer* first = stack->GetLayer(0);
        if (first != nullptr && first->GetObjectFlags(FbxObject::eSavable)) {
            continue;
        }
        FbxAnimLayer* layer = FbxAnimLayer::Create(&pScene, "Base Layer");
        if (layer == nullptr) {
            continue;
        }
        // Remembered before it is inserted, so Restore can destroy it.
        mAddedLayers.push_back(layer);
        InsertFirstLayer(*stack, *layer);
    }
}

void FbxAnimationPreparation::Restore() {
    // Copied curves and nodes go before the properties they animate. Each list is cleared after
    // use, so a second call finds nothing to destroy.
    for (FbxObject* object : mAddedObjects) {
        object->Destroy();
    }
    mAddedObjects.clear();
    for (const CreatedProperty& created : mCreatedProperties) {
        // Looked up again by name, since only the object and the name were kept; a property that
        // is already gone is passed over.
        FbxProperty property = created.mObject->FindProperty(created.mName.c_str());
        if (property.IsValid()) {
            property.Destroy();
        }
    }
    mCreatedProperties.clear();
    for (FbxObject* layer : mAddedLayers) {
        layer->Destroy();
    }
    mAddedLayers.clear();
}

}  // namespace vkfbx
