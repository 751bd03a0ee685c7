// The base of the parts of a deformer: the clusters of a skin and the channels of a blend
// shape.
#pragma once

#include "core/fbxobject.h"

namespace vkfbx {

class FbxSubDeformer : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxSubDeformer, FbxObject)

    // The values are the type codes that writers and readers of sub-deformers share.
    enum EType { eUnknown = 0, eCluster = 1, eBlendShapeChannel = 2 };

    virtual EType GetSubDeformerType() const { return eUnknown; }

    // Whether the sub-deformer works on several animation layers; no call of the library
    // sets it.
    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    FbxSubDeformer(FbxManager& manager, const char* name) : FbxObject(manager, name) {}

private:
    bool mMultiLayer = false;
};

}  // namespace vkfbx
