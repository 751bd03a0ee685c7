// The material and texture calls: Phong materials with their colours, image file textures
// linked to five material channels, the context's lists of both, and the attachment of
// materials to frames.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "api/vkfbxwall.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacephong.h"

using namespace vkfbx;

namespace {

bool HasScene(const VkFbxContext* pContext) {
    return pContext != nullptr && pContext->pScene != nullptr;
}

// A NaN or infinite value from the host is stored as pReplacement: refusing the material or
// the link would shift the host's material indices, and files hold finite numbers only.
double Finite(float pValue, double pReplacement = 0.0) {
    return std::isfinite(pValue) ? static_cast<double>(pValue) : pReplacement;
}

FbxDouble3 Widened(float pR, float pG, float pB) {
    return FbxDouble3(Finite(pR), Finite(pG), Finite(pB));
}

// Objects of two contexts belong to two managers; a link between them would outlive one of
// them. Objects of one context share its scene.
bool SameScene(const FbxObject& pA, const FbxObject& pB) {
    const FbxObject* scene = pA.GetSceneObject();
    return scene != nullptr && scene == pB.GetSceneObject();
}

// The material channel of a link slot; null for slots without one.
const char* ChannelOfSlot(int32_t pSlot) {
    switch (pSlot) {
        case 0:
            return FbxSurfaceMaterial::sDiffuse;
        case 1:
            return FbxSurfaceMaterial::sNormalMap;
        case 2:
            return FbxSurfaceMaterial::sSpecular;
        case 3:
            return FbxSurfaceMaterial::sBump;
        case 4:
            return FbxSurfaceMaterial::sEmissive;
        default:
            return nullptr;
    }
}

// The count is a hint: room beyond this many entries is made as the lists grow, so that a
// wild count cannot claim gigabytes up front.
constexpr int32_t kMaxReservedEntries = 1 << 16;

template <class T>
void Reserve(std::vector<T*>& pList, int32_t pCount) {
    if (pCount > 0) {
        pList.reserve(static_cast<std::size_t>(std::min(pCount, kMaxReservedEntries)));
    }
}

// Appends to a context list when the list exists. A list that cannot grow leaves the object
// unlisted; it is in the scene all the same, and nothing reads the lists back.
template <class T>
void Record(std::vector<T*>* pList, T* pObject) {
    if (pList == nullptr) {
        return;
    }
    Guarded([&] { pList->push_back(pObject); });
}

// The values of a new texture, in the order the texture expects them: only "UseMaterial"
// differs from the class defaults.
void SetTextureDefaults(FbxFileTexture& pTexture, const char* pFilePath) {
    pTexture.SetFileName(pFilePath);
    pTexture.SetTextureUse(FbxTexture::eStandard);
    pTexture.SetMappingType(FbxTexture::eUV);
    pTexture.SetMaterialUse(FbxFileTexture::eModelMaterial);
    pTexture.SetSwapUV(false);
    pTexture.SetTranslation(0.0, 0.0);
    pTexture.SetScale(1.0, 1.0);
    pTexture.SetRotation(0.0, 0.0, 0.0);
}

}  // namespace

extern "C" {

VKFBX_API void VkFbxPrepareMaterials(VkFbxContext* pContext, int32_t pMaterialCount,
                                     int32_t pTextureCount) {
    if (pContext == nullptr) {
        return;
    }
    // Out of memory for the reservation: the previous lists stay.
    Guarded([&] {
        auto materials = std::make_unique<std::vector<FbxSurfacePhong*>>();
        auto textures = std::make_unique<std::vector<FbxFileTexture*>>();
        Reserve(*materials, pMaterialCount);
        Reserve(*textures, pTextureCount);
        pContext->pMaterials = std::move(materials);
        pContext->pTextures = std::move(textures);
    });
}

VKFBX_API VkFbxTexture* VkFbxCreateTexture(VkFbxContext* pContext, const char* pFilePath) {
    if (!HasScene(pContext)) {
        return nullptr;
    }
    const char* path = pFilePath != nullptr ? pFilePath : "";
    // A half-made texture is taken back: the host was told it does not exist.
    FbxFileTexture* texture = nullptr;
    return Guarded<VkFbxTexture*>(
        nullptr,
        [&]() -> VkFbxTexture* {
            texture = FbxFileTexture::Create(pContext->pScene, path);
            if (texture == nullptr) {
                return nullptr;
            }
            SetTextureDefaults(*texture, path);
            Record(pContext->pTextures.get(), texture);
            return ToHandle(texture);
        },
        Destroying(texture));
}

VKFBX_API void VkFbxLinkTexture(int32_t pSlot, VkFbxTexture* pTexture, VkFbxMaterial* pMaterial,
                                float pOffsetU, float pOffsetV, float pScaleU, float pScaleV) {
    FbxFileTexture* texture = FromHandle(pTexture);
    FbxSurfacePhong* material = FromHandle(pMaterial);
    if (texture == nullptr || material == nullptr) {
        return;
    }
    Guarded([&] {
        if (!SameScene(*texture, *material)) {
            return;
        }
        texture->SetTranslation(Finite(pOffsetU), Finite(pOffsetV));
        texture->SetScale(Finite(pScaleU, 1.0), Finite(pScaleV, 1.0));
        if (const char* channel = ChannelOfSlot(pSlot)) {
            material->FindProperty(channel).ConnectSrcObject(texture);
        }
    });
}

VKFBX_API VkFbxMaterial* VkFbxCreateMaterial(VkFbxContext* pContext, const char* pMaterialName,
                                             float pDiffuseR, float pDiffuseG, float pDiffuseB,
                                             float pAmbientR, float pAmbientG, float pAmbientB,
                                             float pEmissiveR, float pEmissiveG, float pEmissiveB,
                                             float pSpecularR, float pSpecularG, float pSpecularB,
                                             float pReflectionR, float pReflectionG,
                                             float pReflectionB, float pShininess,
                                             float pTransparency) {
    if (!HasScene(pContext) || pMaterialName == nullptr) {
        return nullptr;
    }
    // A half-made material is taken back: the host was told it does not exist.
    FbxSurfacePhong* material = nullptr;
    return Guarded<VkFbxMaterial*>(
        nullptr,
        [&]() -> VkFbxMaterial* {
            material = FbxSurfacePhong::Create(pContext->pScene, pMaterialName);
            if (material == nullptr) {
                return nullptr;
            }
            // Equality-checking stores: a value equal to the class default stays inherited.
            material->Diffuse.Set(Widened(pDiffuseR, pDiffuseG, pDiffuseB));
            material->Ambient.Set(Widened(pAmbientR, pAmbientG, pAmbientB));
            material->Emissive.Set(Widened(pEmissiveR, pEmissiveG, pEmissiveB));
            material->Specular.Set(Widened(pSpecularR, pSpecularG, pSpecularB));
            const FbxDouble3 reflection = Widened(pReflectionR, pReflectionG, pReflectionB);
            material->Reflection.Set(reflection);
            // What a surface reflects is the colour times the factor, so with a black colour the
            // factor changes nothing there; readers that take the factor alone as metalness would
            // otherwise show every such material as fully metallic.
            if (reflection[0] == 0.0 && reflection[1] == 0.0 && reflection[2] == 0.0) {
                material->ReflectionFactor.Set(0.0);
            }
            material->Shininess.Set(Finite(pShininess));
            const double transparency = Finite(pTransparency);
            material->TransparencyFactor.Set(transparency);
            // The transparency is the transparent colour times the factor: with the default
            // black colour the factor would count for nothing, and readers that go by the colour
            // or by the "Opacity" that follows from it would show the material opaque.
            if (transparency != 0.0) {
                material->TransparentColor.Set(FbxDouble3(1.0, 1.0, 1.0));
            }
            material->ShadingModel.Set(FbxString("Phong"));
            Record(pContext->pMaterials.get(), material);
            return ToHandle(material);
        },
        Destroying(material));
}

VKFBX_API int32_t VkFbxAddMaterialToFrame(VkFbxNode* pFrameNode, VkFbxMaterial* pMaterial) {
    FbxNode* node = FromHandle(pFrameNode);
    FbxSurfacePhong* material = FromHandle(pMaterial);
    if (node == nullptr || material == nullptr) {
        return 0;
    }
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!SameScene(*node, *material)) {
            return 0;
        }
        return node->AddMaterial(material);
    });
}

VKFBX_API void VkFbxSetFrameShadingModeToTextureShading(VkFbxNode* pFrameNode) {
    FbxNode* node = FromHandle(pFrameNode);
    if (node == nullptr) {
        return;
    }
    Guarded([&] { node->SetShadingMode(FbxNode::eTextureShading); });
}

}  // extern "C"
