#include "scene/geometry/fbxlayerelement.h"

#include <stdexcept>

#include "scene/geometry/fbxlayercontainer.h"

namespace vkfbx {

const char* const FbxLayerElement::sNonTextureNames[sTypeNonTextureCount] = {
    "LayerElementNormal",     "LayerElementBinormal",     "LayerElementTangent",
    "LayerElementMaterial",   "LayerElementPolygonGroup", "LayerElementUV",
    "LayerElementColor",      "LayerElementSmoothing",    "LayerElementVertexCrease",
    "LayerElementEdgeCrease", "LayerElementHole",         "LayerElementUserData",
    "LayerElementVisibility",
};

// The first entry equals the eUV record name, so that name alone does not tell the diffuse channel
// from a plain UV set.
const char* const FbxLayerElement::sTextureUVNames[sTypeTextureCount] = {
    "LayerElementUV",
    "LayerElementDiffuseFactorUV",
    "LayerElementEmissiveUV",
    "LayerElementEmissiveFactorUV",
    "LayerElementAmbientUV",
    "LayerElementAmbientFactorUV",
    "LayerElementSpecularUV",
    "LayerElementSpecularFactorUV",
    "LayerElementShininessUV",
    "LayerElementNormalMapUV",
    "LayerElementBumpUV",
    "LayerElementTransparentUV",
    "LayerElementTransparencyFactorUV",
    "LayerElementReflectionUV",
    "LayerElementReflectionFactorUV",
    "LayerElementDisplacementUV",
    "LayerElementVectorDisplacementUV",
};

// The spellings follow no single pattern, so look names up here rather than building them from the
// channel.
const char* const FbxLayerElement::sTextureNames[sTypeTextureCount] = {
    "LayerElementTexture",
    "LayerElementDiffuseFactorTextures",
    "LayerElementEmissive_Textures",
    "LayerElementEmissiveFactorTextures",
    "LayerElementAmbientTextures",
    "LayerElementAmbientFactorTextures",
    "LayerElementSpecularTextures",
    "LayerElementSpecularFactorTextures",
    "LayerElementShininessTextures",
    "LayerElementNormalMapTextures",
    "LayerElementBumpTextures",
    "LayerElementTransparentTextures",
    "LayerElementTransparencyFactorTextures",
    "LayerElementReflectionTextures",
    "LayerElementReflectionFactorTextures",
    "LayerElementDisplacementTextures",
    "LayerElementVectorDisplacementTextures",
};

const char* const FbxLayerElement::sTextureChannelNames[sTypeTextureCount] = {
    "DiffuseColor",
    "DiffuseFactor",
    "EmissiveColor",
    "EmissiveFactor",
    "AmbientColor",
    "AmbientFactor",
    "SpecularColor",
    "SpecularFactor",
    "ShininessExponent",
    "NormalMap",
    "Bump",
    "TransparentColor",
    "TransparencyFactor",
    "ReflectionColor",
    "ReflectionFactor",
    "DisplacementColor",
    "VectorDisplacementColor",
};

// Takes an int, so a value outside the enum is accepted and falls to the default.
const char* FbxLayerElement::GetMappingModeName(int mode) {
    switch (mode) {
        case eByControlPoint:
            return "ByVertice";
        case eByPolygonVertex:
            return "ByPolygonVertex";
        case eByPolygon:
            return "ByPolygon";
        case eByEdge:
            return "ByEdge";
        case eAllSame:
            return "AllSame";
        default:
            return "NoMappingInformation";
    }
}

const char* FbxLayerElement::GetReferenceModeName(int mode) {
    switch (mode) {
        case eIndex:
            return "Index";
        case eIndexToDirect:
            return "IndexToDirect";
        default:
            return "Direct";
    }
}

// Takes over directArray, which may be null, as for user data. The index array is made here in
// every case because GetIndexArray dereferences it unchecked.
FbxLayerElement::FbxLayerElement(EType type, FbxLayerContainer* owner,
                                 std::unique_ptr<FbxLayerElementArray> directArray)
    : mType(type),
      mOwner(owner),
      mDirectArray(std::move(directArray)),
      mIndexArray(std::make_unique<FbxLayerElementArrayTemplate<int>>()) {}

// Frees both arrays without calling mOwner, so elements can be destroyed while their container is
// going away.
FbxLayerElement::~FbxLayerElement() = default;

void FbxLayerElement::SetName(const char* name) {
    // Null becomes an empty name, since a std::string must not be assigned a null pointer. The
    // owner is told even if the name stays the same.
    mName = name != nullptr ? name : "";
    if (mOwner != nullptr) {
        mOwner->OnElementsChanged();
    }
}

void FbxLayerElement::ThrowMissingDirectArray() {
    throw std::runtime_error("FbxLayerElementArrayTemplate - mDirectArray is NULL");
}

}  // namespace vkfbx
