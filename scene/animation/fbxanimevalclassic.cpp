#include "scene/animation/fbxanimevalclassic.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxAnimEvalClassic);

void FbxAnimEvalClassic::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // Evaluation state, not scene content.
    SetObjectFlags(eSavable, false);
}

}  // namespace vkfbx
