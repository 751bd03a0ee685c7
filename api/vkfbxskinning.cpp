// The skinning calls: the host's cluster array, one cluster per bone with its weights, the
// skin context with the mesh frame's global matrix, the bind matrices and the skin's link to
// its mesh.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxdeformercontexts.h"
#include "api/vkfbxhandles.h"
#include "api/vkfbxwall.h"
#include "core/fbxamatrix.h"
#include "core/fbxtime.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxskin.h"

using namespace vkfbx;

namespace {

constexpr const char* kClusterSuffix = "Cluster";
// The room a cluster array reserves at most, as the material lists do.
constexpr int32_t kMaxReservedClusterSlots = 1 << 16;

bool HasScene(const VkFbxContext* pContext) {
    return pContext != nullptr && pContext->pScene != nullptr;
}

// Handles are only usable with the context whose scene holds them: an object of another
// context would tie the objects of two managers together.
FbxNode* NodeOf(const VkFbxContext& pContext, VkFbxNode* pHandle) {
    FbxNode* node = FromHandle(pHandle);
    return node != nullptr && node->GetScene() == pContext.pScene ? node : nullptr;
}

// The 16 floats in storage order: rows 0 to 3, the translation in row 3.
FbxAMatrix WidenedMatrix(const float* pValues) {
    FbxAMatrix matrix;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            matrix[r][c] = static_cast<double>(pValues[r * 4 + c]);
        }
    }
    return matrix;
}

void Append(VkFbxClusterArray& pArray, FbxCluster* pCluster) {
    if (pArray.appended == pArray.slots.size()) {
        pArray.slots.resize(std::max<std::size_t>(1, pArray.slots.size() * 2), nullptr);
    }
    pArray.slots[pArray.appended++] = pCluster;
}

}  // namespace

extern "C" {

VKFBX_API VkFbxClusterArray* VkFbxMeshCreateClusterArray(int32_t pCount) {
    return Guarded<VkFbxClusterArray*>(nullptr, [&]() -> VkFbxClusterArray* {
        auto* array = new VkFbxClusterArray;
        // The count is a hint: the array grows as clusters are appended, so a huge count
        // commits no more than a bounded room (slots past it read as empty all the same).
        if (pCount > 0) {
            array->slots.assign(
                static_cast<std::size_t>(std::min(pCount, kMaxReservedClusterSlots)), nullptr);
        }
        return array;
    });
}

VKFBX_API void VkFbxMeshDisposeClusterArray(VkFbxClusterArray** ppClusterArray) {
    if (ppClusterArray == nullptr) {
        return;
    }
    delete *ppClusterArray;
    *ppClusterArray = nullptr;
}

VKFBX_API VkFbxCluster* VkFbxMeshCreateCluster(VkFbxContext* pContext, VkFbxNode* pBoneNode) {
    if (!HasScene(pContext)) {
        return nullptr;
    }
    return Guarded<VkFbxCluster*>(nullptr, [&]() -> VkFbxCluster* {
        FbxNode* bone = NodeOf(*pContext, pBoneNode);
        if (bone == nullptr) {
            return nullptr;
        }
        const std::string name = bone->GetNameOnly() + kClusterSuffix;
        FbxCluster* cluster = FbxCluster::Create(pContext->pScene, name.c_str());
        if (cluster == nullptr) {
            return nullptr;
        }
        cluster->SetLink(bone);
        cluster->SetLinkMode(FbxCluster::eTotalOne);
        return ToHandle(cluster);
    });
}

VKFBX_API void VkFbxMeshAddCluster(VkFbxClusterArray* pClusterArray, VkFbxCluster* pCluster) {
    if (pClusterArray == nullptr) {
        return;
    }
    Guarded([&] { Append(*pClusterArray, FromHandle(pCluster)); });
}

VKFBX_API int32_t FbxClusterArray_HasItemAt(VkFbxClusterArray* pClusterArray, int32_t pIndex) {
    return pClusterArray != nullptr && pClusterArray->At(pIndex) != nullptr ? 1 : 0;
}

VKFBX_API void VkFbxMeshSetBoneWeight(VkFbxClusterArray* pClusterArray, int32_t pClusterIndex,
                                      int32_t pControlPointIndex, float pWeight) {
    if (pClusterArray == nullptr) {
        return;
    }
    Guarded([&] {
        // A non-finite weight would reach the file as a number no reader can use.
        FbxCluster* cluster = pClusterArray->At(pClusterIndex);
        if (cluster != nullptr && std::isfinite(pWeight)) {
            cluster->AddControlPointIndex(pControlPointIndex, static_cast<double>(pWeight));
        }
    });
}

VKFBX_API VkFbxSkinContext* VkFbxMeshCreateSkinContext(VkFbxContext* pContext,
                                                       VkFbxNode* pFrameNode) {
    VkFbxSkinContext* skinContext = nullptr;
    return Guarded<VkFbxSkinContext*>(
        nullptr,
        [&] {
            skinContext = new VkFbxSkinContext;
            // Without a usable export context there is no scene to check the frame against; the
            // cluster matrices still need its global matrix.
            FbxNode* frame = FromHandle(pFrameNode);
            if (HasScene(pContext)) {
                skinContext->pSkin = FbxSkin::Create(pContext->pScene, "");
                frame = NodeOf(*pContext, pFrameNode);
            }
            // The infinite time reads the node's own values, without animation.
            if (frame != nullptr) {
                skinContext->meshGlobalTransform = frame->EvaluateGlobalTransform(
                    FbxTime::Infinite(), FbxNode::eSourcePivot, false, false);
            }
            return skinContext;
        },
        [&] { delete skinContext; });
}

VKFBX_API void VkFbxMeshDisposeSkinContext(VkFbxSkinContext** ppSkinContext) {
    if (ppSkinContext == nullptr) {
        return;
    }
    delete *ppSkinContext;
    *ppSkinContext = nullptr;
}

VKFBX_API void VkFbxMeshSkinAddCluster(VkFbxSkinContext* pSkinContext,
                                       VkFbxClusterArray* pClusterArray, int32_t pClusterIndex,
                                       const float* pBoneMatrix) {
    if (pSkinContext == nullptr || pClusterArray == nullptr || pBoneMatrix == nullptr) {
        return;
    }
    Guarded([&] {
        FbxCluster* cluster = pClusterArray->At(pClusterIndex);
        // A bone matrix with a non-finite value gives no bind matrices to write.
        if (cluster == nullptr || !std::all_of(pBoneMatrix, pBoneMatrix + 16, [](float pValue) {
                return std::isfinite(pValue);
            })) {
            return;
        }
        FbxSkin* skin = pSkinContext->pSkin;
        // A cluster of another context's scene cannot join this skin.
        if (skin != nullptr && cluster->GetScene() != skin->GetScene()) {
            return;
        }
        // The bone matrix is the bone's inverse bind matrix relative to the mesh, so the
        // link matrix becomes the bone's global matrix at binding time.
        const FbxAMatrix& mesh = pSkinContext->meshGlobalTransform;
        const FbxAMatrix inverseBind = WidenedMatrix(pBoneMatrix);
        cluster->SetTransformMatrix(mesh);
        cluster->SetTransformLinkMatrix(mesh * inverseBind.Inverse());
        if (skin != nullptr) {
            skin->AddCluster(cluster);
        }
    });
}

VKFBX_API void VkFbxMeshAddDeformer(VkFbxSkinContext* pSkinContext, VkFbxMesh* pMesh) {
    if (pSkinContext == nullptr || pSkinContext->pSkin == nullptr || pMesh == nullptr) {
        return;
    }
    Guarded([&] {
        FbxSkin* skin = pSkinContext->pSkin;
        FbxMesh* mesh = FromHandle(pMesh);
        // An empty skin would deform nothing; a mesh of another context cannot take it.
        if (skin->GetClusterCount() == 0 || mesh->GetScene() != skin->GetScene()) {
            return;
        }
        mesh->AddDeformer(skin);
    });
}

}  // extern "C"
