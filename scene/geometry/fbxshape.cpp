/*
 * Sets up a blend shape target's two flags and finds its geometry by walking the connections from
 * shape to channel to blend shape.
 */
#include "scene/geometry/fbxshape.h"

#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxgeometry.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxShape);

void FbxShape::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // With these defaults IsAbsoluteMode() is false, and SetAbsoluteMode(true) alone doesn't
    // change that: LegacyStyle has to be cleared too.
    LegacyStyle.StaticInit(this, sLegacyStyle, FbxBoolDT, true, forceSet);
    AbsoluteMode.StaticInit(this, sAbsoluteMode, FbxBoolDT, false, forceSet);
}

FbxBlendShapeChannel* FbxShape::GetBlendShapeChannel() const {
    return GetDstObject<FbxBlendShapeChannel>();
}

FbxGeometry* FbxShape::GetBaseGeometry() const {
    const FbxBlendShapeChannel* channel = GetBlendShapeChannel();
    const FbxBlendShape* blendShape =
        channel != nullptr ? channel->GetBlendShapeDeformer() : nullptr;
    return blendShape != nullptr ? blendShape->GetGeometry() : nullptr;
}

}  // namespace vkfbx
