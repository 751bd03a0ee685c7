// The node attribute that holds layers: an ordered list of FbxLayer, created on demand and
// never reordered, and every layer element made for them. The container owns both and frees
// them with itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/fbxnodeattribute.h"
#include "scene/geometry/fbxlayer.h"

namespace vkfbx {

class FbxLayerContainer : public FbxNodeAttribute {
    VKFBX_OBJECT_DECLARE(FbxLayerContainer, FbxNodeAttribute)

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eUnknown; }

    // Appends an empty layer and returns its index; -1 when memory runs out.
    int CreateLayer();
    // Removes the layers from `count` on (their elements stay owned by the container); for
    // writers that add layers for the time of a write. Nothing for a count at or above the
    // layer count.
    void TruncateLayers(int count);
    int GetLayerCount() const { return static_cast<int>(mLayers.size()); }
    // Null out of range.
    FbxLayer* GetLayer(int index) const {
        if (index < 0 || index >= GetLayerCount()) {
            return nullptr;
        }
        return mLayers[static_cast<std::size_t>(index)].get();
    }
    // The layers whose slot for `type` holds an element (the UV slots when `isUV`).
    int GetLayerCount(FbxLayerElement::EType type, bool isUV = false) const;
    // The index-th of those layers, in layer order; null when there are fewer.
    FbxLayer* GetLayer(int index, FbxLayerElement::EType type, bool isUV = false) const;

    // A new element of the type's class (eUV for a UV set; a texture channel for a texture
    // element), named "", owned by this container and in no slot yet. Null for an unknown
    // type or when memory runs out. Layers use it to fill their slots.
    FbxLayerElement* CreateOwnedLayerElement(FbxLayerElement::EType type);

    // Moves on with every change that can alter what an element lookup finds: a layer added
    // or removed, a slot filled or emptied, an element renamed. A caller that remembers a
    // lookup keeps the revision with it and looks again once the revision has moved on.
    std::uint64_t GetElementRevision() const { return mElementRevision; }
    // Called by the layers and elements of this container when they change.
    void OnElementsChanged() { ++mElementRevision; }

protected:
    FbxLayerContainer(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}

private:
    std::vector<std::unique_ptr<FbxLayer>> mLayers;
    std::vector<std::unique_ptr<FbxLayerElement>> mElements;
    std::uint64_t mElementRevision = 0;
};

}  // namespace vkfbx
