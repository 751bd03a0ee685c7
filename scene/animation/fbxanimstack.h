// One take: a collection of animation layers with its local and reference time spans.
#pragma once

#include "core/fbxtimespan.h"
#include "scene/fbxcollection.h"

namespace vkfbx {

class FbxAnimLayer;

class FbxAnimStack : public FbxCollection {
    VKFBX_OBJECT_DECLARE(FbxAnimStack, FbxCollection)

    FbxPropertyT<FbxString> Description;
    FbxPropertyT<FbxTime> LocalStart;
    FbxPropertyT<FbxTime> LocalStop;
    FbxPropertyT<FbxTime> ReferenceStart;
    FbxPropertyT<FbxTime> ReferenceStop;

    // "LocalStart" and "LocalStop" as one span.
    FbxTimeSpan GetLocalTimeSpan() const;
    // "ReferenceStart" and "ReferenceStop" as one span.
    FbxTimeSpan GetReferenceTimeSpan() const;

    // The layers of the stack (members of class FbxAnimLayer) in member order; null out of
    // range.
    int GetLayerCount() const;
    FbxAnimLayer* GetLayer(int index) const;

protected:
    FbxAnimStack(FbxManager& manager, const char* name) : FbxCollection(manager, name) {}
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
