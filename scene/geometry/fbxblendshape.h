// A blend shape: morphs the control points of a geometry towards target shapes, one channel
// per morph target.
#pragma once

#include "scene/geometry/fbxdeformer.h"

namespace vkfbx {

class FbxBlendShapeChannel;
class FbxGeometry;

class FbxBlendShape : public FbxDeformer {
    VKFBX_OBJECT_DECLARE(FbxBlendShape, FbxDeformer)

    EDeformerType GetDeformerType() const override { return eBlendShape; }

    // Connects the channel as a source of the blend shape; false for null or a refused link.
    bool AddBlendShapeChannel(FbxBlendShapeChannel* channel);
    // The channels in the order they were added.
    int GetBlendShapeChannelCount() const;
    // Null when `index` is out of range.
    FbxBlendShapeChannel* GetBlendShapeChannel(int index) const;
    // The geometry the blend shape deforms (its first geometry destination), or null.
    FbxGeometry* GetGeometry() const;

protected:
    FbxBlendShape(FbxManager& manager, const char* name) : FbxDeformer(manager, name) {}
};

}  // namespace vkfbx
