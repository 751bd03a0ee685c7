#include "fileio/fbxanimationpreparation.h"

#include "fileio/fbxsavablestate.h"
#include "fileio/fbxsourceobjects.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

bool IsAnimationObject(const FbxObject& pObject) {
    return pObject.Is<FbxAnimStack>() || pObject.Is<FbxAnimLayer>() ||
           pObject.Is<FbxAnimCurveNode>() || pObject.Is<FbxAnimCurve>();
}

// Puts a new first layer in front of the stack's members, keeping their order.
void InsertFirstLayer(FbxAnimStack& pStack, FbxAnimLayer& pLayer) {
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

void FbxAnimationPreparation::Prepare(FbxScene& pScene, FbxSavableState& pState,
                                      bool pExportAnimation) {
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
        const FbxAnimLayer* first = stack->GetLayer(0);
        if (first != nullptr && first->GetObjectFlags(FbxObject::eSavable)) {
            continue;
        }
        FbxAnimLayer* layer = FbxAnimLayer::Create(&pScene, "Base Layer");
        if (layer == nullptr) {
            continue;
        }
        mAddedLayers.push_back(layer);
        InsertFirstLayer(*stack, *layer);
    }
}

void FbxAnimationPreparation::Restore() {
    for (FbxObject* layer : mAddedLayers) {
        layer->Destroy();
    }
    mAddedLayers.clear();
}

}  // namespace vkfbx
