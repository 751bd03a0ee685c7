#include "scene/geometry/fbxlayer.h"

#include "scene/geometry/fbxlayercontainer.h"

namespace vkfbx {

namespace {

// Channel 14 gives slot 0 and channel 30 gives slot 16. Nothing is checked here, so callers test
// IsTextureChannel first.
int ChannelSlot(int channel) {
    return channel - FbxLayerElement::sTypeTextureStartIndex;
}

}  // namespace

FbxLayerElement* FbxLayer::GetLayerElementOfType(FbxLayerElement::EType type, bool isUV) const {
    // eUV counts as non-texture here, and Slot sends it on to the diffuse UV slot.
    if (IsNonTexture(type)) {
        return Slot(type);
    }
    if (!FbxLayerElement::IsTextureChannel(type)) {
        return nullptr;
    }
    return isUV ? static_cast<FbxLayerElement*>(mUVs[ChannelSlot(type)])
                : static_cast<FbxLayerElement*>(mTextures[ChannelSlot(type)]);
}

bool FbxLayer::SetLayerElementOfType(FbxLayerElement* element, FbxLayerElement::EType type,
                                     bool isUV) {
    // A refused element leaves the slot unchanged and the owner is not told.
    if (!StoreInSlot(element, type, isUV)) {
        return false;
    }
    mOwner.OnElementsChanged();
    return true;
}

bool FbxLayer::StoreInSlot(FbxLayerElement* element, FbxLayerElement::EType type, bool isUV) {
    const bool uvSlot =
        type == FbxLayerElement::eUV || (isUV && FbxLayerElement::IsTextureChannel(type));
    if (uvSlot) {
        if (element != nullptr && element->GetType() != FbxLayerElement::eUV) {
            return false;
        }
        mUVs[type == FbxLayerElement::eUV ? 0 : ChannelSlot(type)] =
            static_cast<FbxLayerElementUV*>(element);
        return true;
    }
    if (FbxLayerElement::IsTextureChannel(type)) {
        if (element != nullptr && !FbxLayerElement::IsTextureChannel(element->GetType())) {
            return false;
        }
        mTextures[ChannelSlot(type)] = static_cast<FbxLayerElementTexture*>(element);
        return true;
    }
    if (!IsNonTexture(type) || (element != nullptr && element->GetType() != type)) {
        return false;
    }
    mNonTexture[type - 1] = element;
    return true;
}

FbxLayerElement* FbxLayer::CreateLayerElementOfType(FbxLayerElement::EType type, bool isUV) {
    const bool uvSlot =
        type == FbxLayerElement::eUV || (isUV && FbxLayerElement::IsTextureChannel(type));
    if (!IsNonTexture(type) && !FbxLayerElement::IsTextureChannel(type)) {
        return nullptr;
    }
    const FbxLayerElement::EType made =
        uvSlot ? FbxLayerElement::eUV : type;  // texture channels keep their channel
    FbxLayerElement* element = mOwner.CreateOwnedLayerElement(made);
    if (element == nullptr) {
        return nullptr;
    }
    SetLayerElementOfType(element, type, isUV);
    return element;
}

FbxLayerElementUV* FbxLayer::GetUVs(FbxLayerElement::EType channel) const {
    if (channel == FbxLayerElement::eUV) {
        return mUVs[0];
    }
    return FbxLayerElement::IsTextureChannel(channel) ? mUVs[ChannelSlot(channel)] : nullptr;
}

FbxLayerElementUV* FbxLayer::FindUVsNamed(std::string_view name) const {
    for (FbxLayerElementUV* uv : mUVs) {
        if (uv != nullptr && uv->GetNameString() == name) {
            return uv;
        }
    }
    return nullptr;
}

void FbxLayer::SetTextures(FbxLayerElement::EType channel, FbxLayerElementTexture* element) {
    SetLayerElementOfType(element, channel, false);
}

bool FbxLayer::IsEmpty() const {
    for (const FbxLayerElement* element : mNonTexture) {
        if (element != nullptr) {
            return false;
        }
    }
    // UV sets need this second loop, as the eUV entry of mNonTexture stays null.
    for (int i = 0; i < kChannels; ++i) {
        if (mUVs[i] != nullptr || mTextures[i] != nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace vkfbx
