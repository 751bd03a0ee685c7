// The evaluator that scenes create ("FbxSceneEvaluator"). It is never written to files. At a
// finite time it plays the scene's current animation stack: the curves of its layers
// override the node's local translation, rotation and scaling.
#pragma once

#include "scene/animation/fbxanimevaluator.h"

namespace vkfbx {

class FbxAnimEvalClassic : public FbxAnimEvaluator {
    VKFBX_OBJECT_DECLARE(FbxAnimEvalClassic, FbxAnimEvaluator)

protected:
    FbxAnimEvalClassic(FbxManager& manager, const char* name) : FbxAnimEvaluator(manager, name) {}
    void Construct(const FbxObject* cloneSource) override;
    void ComputeLocalValues(FbxNode& node, FbxTime time,
                            FbxTransform::LocalValues& values) override;
};

}  // namespace vkfbx
