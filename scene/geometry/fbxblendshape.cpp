/*
 * Stores no list of its own: channels are source connections and the geometry is a destination
 * connection, so adding, counting and lookup all work directly on the object's links, filtered by
 * type.
 */
#include "scene/geometry/fbxblendshape.h"

#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxgeometry.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxBlendShape);

bool FbxBlendShape::AddBlendShapeChannel(FbxBlendShapeChannel* channel) {
    return channel != nullptr && ConnectSrcObject(channel);
}

int FbxBlendShape::GetBlendShapeChannelCount() const {
    return GetSrcObjectCount<FbxBlendShapeChannel>();
}

FbxBlendShapeChannel* FbxBlendShape::GetBlendShapeChannel(int index) const {
    return GetSrcObject<FbxBlendShapeChannel>(index);
}

FbxGeometry* FbxBlendShape::GetGeometry() const {
    return GetDstObject<FbxGeometry>();
}

}  // namespace vkfbx
