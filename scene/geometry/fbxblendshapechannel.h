// A blend shape channel: one morph target of a blend shape, reached through one or more
// target shapes, with an animatable weight.
#pragma once

#include <vector>

#include "scene/geometry/fbxsubdeformer.h"

namespace vkfbx {

class FbxBlendShape;
class FbxShape;

class FbxBlendShapeChannel : public FbxSubDeformer {
    VKFBX_OBJECT_DECLARE(FbxBlendShapeChannel, FbxSubDeformer)

    static constexpr const char* sDeformPercent = "DeformPercent";
    static constexpr double sDefaultDeformPercent = 0.0;

    EType GetSubDeformerType() const override { return eBlendShapeChannel; }

    // Appends the shape's full weight (the deform percentage at which the shape is fully
    // applied) and connects the shape as a source. A null shape, or one that cannot be
    // connected, is refused and adds no weight, so weights and targets stay parallel.
    bool AddTargetShape(FbxShape* shape, double fullWeight = 100.0);
    // The target shapes in the order they were added.
    int GetTargetShapeCount() const;
    // Null when `index` is out of range.
    FbxShape* GetTargetShape(int index) const;
    // One full weight per target shape, in target order; null when there is none.
    const double* GetTargetShapeFullWeights() const;
    int GetTargetShapeFullWeightsCount() const { return static_cast<int>(mFullWeights.size()); }
    // The blend shape the channel belongs to (its first blend shape destination), or null.
    FbxBlendShape* GetBlendShapeDeformer() const;

    // "DeformPercent" ("Number", eStatic | eAnimatable): the current weight in percent, 0.
    FbxPropertyT<FbxDouble> DeformPercent;

protected:
    FbxBlendShapeChannel(FbxManager& manager, const char* name) : FbxSubDeformer(manager, name) {}
    void ConstructProperties(bool forceSet) override;

private:
    std::vector<double> mFullWeights;
};

}  // namespace vkfbx
