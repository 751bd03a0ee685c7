/*
 * Creates layers and layer elements, and finds layers by the kind of element they hold. Elements
 * sit in a list apart from the layers, so a layer can be dropped while its elements live on.
 * Adding or removing layers advances the element revision; creating an element does not, because
 * it is in no slot yet.
 */
#include "scene/geometry/fbxlayercontainer.h"

#include <new>

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxLayerContainer);

namespace {

std::unique_ptr<FbxLayerElement> MakeLayerElement(FbxLayerElement::EType type,
                                                  FbxLayerContainer* owner) {
    using E = FbxLayerElement;
    switch (type) {
        case E::eNormal:
            return std::make_unique<FbxLayerElementNormal>(owner);
        case E::eBiNormal:
            return std::make_unique<FbxLayerElementBinormal>(owner);
        case E::eTangent:
            return std::make_unique<FbxLayerElementTangent>(owner);
        case E::eMaterial:
            return std::make_unique<FbxLayerElementMaterial>(owner);
        case E::ePolygonGroup:
            return std::make_unique<FbxLayerElementPolygonGroup>(owner);
        case E::eUV:
            return std::make_unique<FbxLayerElementUV>(owner);
        case E::eVertexColor:
            return std::make_unique<FbxLayerElementVertexColor>(owner);
        case E::eSmoothing:
            return std::make_unique<FbxLayerElementSmoothing>(owner);
        case E::eVertexCrease:
        case E::eEdgeCrease:
            return std::make_unique<FbxLayerElementCrease>(type, owner);
        case E::eHole:
            return std::make_unique<FbxLayerElementHole>(owner);
        case E::eUserData:
            return std::make_unique<FbxLayerElementUserData>(owner);
        case E::eVisibility:
            return std::make_unique<FbxLayerElementVisibility>(owner);
        default:
            // Texture channels share one class and are recognised by range: 23 gives a texture
            // element, while 0 or 31 gives null.
            if (E::IsTextureChannel(type)) {
                return std::make_unique<FbxLayerElementTexture>(type, owner);
            }
            return nullptr;
    }
}

}  // namespace

void FbxLayerContainer::TruncateLayers(int count) {
    // With five layers, a count of 3 destroys those at index 3 and 4, and pointers to them dangle.
    // Calls that remove nothing leave the revision alone.
    if (count >= 0 && count < GetLayerCount()) {
        mLayers.resize(static_cast<std::size_t>(count));
        OnElementsChanged();
    }
}

int FbxLayerContainer::CreateLayer() {
    try {
        // A failed push_back leaves the list unchanged, so the revision does not move either.
        // Growth moves only the owning pointers; FbxLayer addresses stay valid.
        mLayers.push_back(std::make_unique<FbxLayer>(*this));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    OnElementsChanged();
    return static_cast<int>(mLayers.size()) - 1;
}

int FbxLayerContainer::GetLayerCount(FbxLayerElement::EType type, bool isUV) const {
    int count = 0;
    for (const auto& layer : mLayers) {
        if (layer->GetLayerElementOfType(type, isUV) != nullptr) {
            ++count;
        }
    }
    return count;
}

FbxLayer* FbxLayerContainer::GetLayer(int index, FbxLayerElement::EType type, bool isUV) const {
    if (index < 0) {
        return nullptr;
    }
    for (const auto& layer : mLayers) {
        // The index counts down only at matching layers. If layers 0 and 2 match, index 1 drops to
        // 0 at the first and returns layer 2.
        if (layer->GetLayerElementOfType(type, isUV) != nullptr && index-- == 0) {
            return layer.get();
        }
    }
    return nullptr;
}

FbxLayerElement* FbxLayerContainer::CreateOwnedLayerElement(FbxLayerElement::EType type) {
    try {
        std::unique_ptr<FbxLayerElement> element = MakeLayerElement(type, this);
        if (element == nullptr) {
            return nullptr;
        }
        // If this throws, the local pointer still owns the element and frees it.
        mElements.push_back(std::move(element));
        return mElements.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace vkfbx
