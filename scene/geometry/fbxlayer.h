// One layer of a geometry: a slot per element type (13 non-texture types), a UV slot and a
// texture slot per texture channel (14 to 30). The elements belong to the layer's
// container; the layer only points at them. The generic UV slot (eUV) and the diffuse UV
// slot are one slot.
#pragma once

#include <string_view>

#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxlayerelementtemplate.h"
#include "scene/geometry/fbxlayerelementtexture.h"

namespace vkfbx {

class FbxLayerContainer;

class FbxLayer {
public:
    explicit FbxLayer(FbxLayerContainer& owner) : mOwner(owner) {}
    FbxLayer(const FbxLayer&) = delete;
    FbxLayer& operator=(const FbxLayer&) = delete;

    // The slot of any type: 1 to 13 whatever `isUV` says; for the channels 14 to 30 the UV
    // slot when `isUV`, else the texture slot. Null for an empty slot or an unknown type.
    FbxLayerElement* GetLayerElementOfType(FbxLayerElement::EType type, bool isUV = false) const;
    // Stores `element` in the slot of `type` (null empties it); false for an unknown type or
    // an element of another kind than the slot holds.
    bool SetLayerElementOfType(FbxLayerElement* element, FbxLayerElement::EType type,
                               bool isUV = false);
    // Creates an element named "" of the type's class, owned by the layer's container, and
    // stores it in its slot (replacing what was there). Null for an unknown type.
    FbxLayerElement* CreateLayerElementOfType(FbxLayerElement::EType type, bool isUV = false);

    // Typed slots.
    FbxLayerElementNormal* GetNormals() const { return Get<FbxLayerElementNormal>(); }
    FbxLayerElementTangent* GetTangents() const { return Get<FbxLayerElementTangent>(); }
    FbxLayerElementMaterial* GetMaterials() const { return Get<FbxLayerElementMaterial>(); }
    FbxLayerElementVertexColor* GetVertexColors() const {
        return Get<FbxLayerElementVertexColor>();
    }
    FbxLayerElementVisibility* GetVisibility() const { return Get<FbxLayerElementVisibility>(); }
    FbxLayerElementUserData* GetUserData() const { return Get<FbxLayerElementUserData>(); }
    // The UV set of a texture channel (14 to 30); null outside.
    FbxLayerElementUV* GetUVs(
        FbxLayerElement::EType channel = FbxLayerElement::eTextureDiffuse) const;
    // The texture element of a channel (14 to 30); null outside.
    FbxLayerElementTexture* GetTextures(FbxLayerElement::EType channel) const {
        return FbxLayerElement::IsTextureChannel(channel)
                   ? mTextures[channel - FbxLayerElement::sTypeTextureStartIndex]
                   : nullptr;
    }
    // The UV set named pName of the lowest channel that has one; null when none has it.
    FbxLayerElementUV* FindUVsNamed(std::string_view name) const;

    void SetNormals(FbxLayerElementNormal* element) { Set(element); }
    void SetMaterials(FbxLayerElementMaterial* element) { Set(element); }
    void SetTextures(FbxLayerElement::EType channel, FbxLayerElementTexture* element);

    // Whether any slot (non-texture, texture or UV) holds an element.
    bool IsEmpty() const;

private:
    static constexpr int kChannels = FbxLayerElement::sTypeTextureCount;

    static bool IsNonTexture(int type) {
        return type >= FbxLayerElement::eNormal && type <= FbxLayerElement::eVisibility;
    }
    // Non-texture slot of type 1 to 13; eUV reads the diffuse UV slot. Inline: the host's
    // per-triangle calls read the material slot of layer 0 every time.
    FbxLayerElement* Slot(FbxLayerElement::EType type) const {
        if (type == FbxLayerElement::eUV) {
            return mUVs[0];
        }
        return IsNonTexture(type) ? mNonTexture[type - 1] : nullptr;
    }
    // SetLayerElementOfType without telling the owner.
    bool StoreInSlot(FbxLayerElement* element, FbxLayerElement::EType type, bool isUV);
    template <class T>
    T* Get() const {
        return static_cast<T*>(Slot(T::kType));
    }
    template <class T>
    void Set(T* element) {
        SetLayerElementOfType(element, T::kType);
    }

    FbxLayerContainer& mOwner;
    // Index type minus 1; the eUV entry stays null (the diffuse UV slot serves it).
    FbxLayerElement* mNonTexture[FbxLayerElement::sTypeNonTextureCount] = {};
    FbxLayerElementUV* mUVs[kChannels] = {};
    FbxLayerElementTexture* mTextures[kChannels] = {};
};

}  // namespace vkfbx
