// The evaluator that scenes create ("FbxSceneEvaluator"). It is never written to files.
#ifndef VKFBX_SCENE_ANIMATION_FBXANIMEVALCLASSIC_H
#define VKFBX_SCENE_ANIMATION_FBXANIMEVALCLASSIC_H

#include "scene/animation/fbxanimevaluator.h"

namespace vkfbx {

class FbxAnimEvalClassic : public FbxAnimEvaluator {
    VKFBX_OBJECT_DECLARE(FbxAnimEvalClassic, FbxAnimEvaluator)

protected:
    FbxAnimEvalClassic(FbxManager& manager, const char* name) : FbxAnimEvaluator(manager, name) {}
    void Construct(const FbxObject* cloneSource) override;
};

}  // namespace vkfbx

#endif  // VKFBX_SCENE_ANIMATION_FBXANIMEVALCLASSIC_H
