/*
 * Links target shapes to a channel as source connections and keeps their full weights in a
 * separate vector. AddTargetShape extends both together, so weight i belongs to shape i.
 */
#include "scene/geometry/fbxblendshapechannel.h"

#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxshape.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxBlendShapeChannel);

void FbxBlendShapeChannel::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    DeformPercent.StaticInit(this, sDeformPercent, FbxDoubleDT, sDefaultDeformPercent, forceSet,
                             FbxPropertyFlags::eAnimatable);
}

bool FbxBlendShapeChannel::AddTargetShape(FbxShape* shape, double fullWeight) {
    if (shape == nullptr || !ConnectSrcObject(shape)) {
        return false;
    }
    // Reached only once the connection has succeeded; pushing earlier would shift later weights
    // against their shapes after a refusal.
    mFullWeights.push_back(fullWeight);
    return true;
}

int FbxBlendShapeChannel::GetTargetShapeCount() const {
    return GetSrcObjectCount<FbxShape>();
}

FbxShape* FbxBlendShapeChannel::GetTargetShape(int index) const {
    return GetSrcObject<FbxShape>(index);
}

const double* FbxBlendShapeChannel::GetTargetShapeFullWeights() const {
    // The pointer refers to the vector's storage, so a later AddTargetShape may invalidate it.
    return mFullWeights.empty() ? nullptr : mFullWeights.data();
}

FbxBlendShape* FbxBlendShapeChannel::GetBlendShapeDeformer() const {
    return GetDstObject<FbxBlendShape>();
}

}  // namespace vkfbx
