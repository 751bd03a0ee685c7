// The base of the objects that change a geometry's control points (skins, blend shapes). A
// deformer is a source object of the geometries it deforms; its type code tells the kinds
// apart without a class test.
#pragma once

#include "core/fbxobject.h"

namespace vkfbx {

class FbxDeformer : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxDeformer, FbxObject)

    // The values are fixed: writers and the deformer queries of geometries compare them.
    enum EDeformerType { eUnknown = 0, eSkin = 1, eBlendShape = 2, eVertexCache = 3 };

    virtual EDeformerType GetDeformerType() const { return eUnknown; }

    // Whether the deformer carries one set of values per take; nothing here sets it.
    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    FbxDeformer(FbxManager& manager, const char* name) : FbxObject(manager, name) {}

private:
    bool mMultiLayer = false;
};

}  // namespace vkfbx
