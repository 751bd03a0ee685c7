// The blend shape calls: a morph context streams a mesh's channels, their target shapes and
// the moved vertices and normals of each target, one call at a time.
#include <cmath>
#include <cstdint>
#include <string>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxdeformercontexts.h"
#include "api/vkfbxhandles.h"
#include "core/fbxvector4.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxshape.h"

using namespace vkfbx;

namespace {

constexpr const char* kBlendShapeSuffix = "BlendShape";

bool HasScene(const VkFbxContext* pContext) {
    return pContext != nullptr && pContext->pScene != nullptr;
}

// Objects of another context's scene cannot be linked to this one's.
bool InScene(const FbxObject* pObject, const FbxScene* pScene) {
    return pObject != nullptr && pObject->GetScene() == pScene;
}

// A vertex position the shape holds. Positions are unsigned on the interface: one of 2^31
// or more must not turn into a negative index, and one past the end must not grow the
// shape, which would leave it with another point count than its mesh.
bool IsShapePoint(const FbxShape& pShape, std::uint32_t pVertexIndex) {
    return pVertexIndex < static_cast<std::uint32_t>(pShape.GetControlPointsCount());
}

// A non-finite coordinate would reach the file as an offset no reader can use; such a call
// leaves the target's value as the mesh gave it.
bool AllFinite(float pX, float pY, float pZ) {
    return std::isfinite(pX) && std::isfinite(pY) && std::isfinite(pZ);
}

FbxVector4 Widened(float pX, float pY, float pZ) {
    return FbxVector4(static_cast<double>(pX), static_cast<double>(pY), static_cast<double>(pZ),
                      0.0);
}

}  // namespace

extern "C" {

VKFBX_API VkFbxMorphContext* VkFbxMorphCreateContext(void) {
    try {
        return new VkFbxMorphContext;
    } catch (...) {
        return nullptr;
    }
}

VKFBX_API void VkFbxMorphInitializeContext(VkFbxContext* pContext, VkFbxMorphContext* pMorphContext,
                                           VkFbxNode* pFrameNode) {
    if (!HasScene(pContext) || pMorphContext == nullptr || pFrameNode == nullptr) {
        return;
    }
    try {
        FbxNode* frame = FromHandle(pFrameNode);
        if (!InScene(frame, pContext->pScene)) {
            return;
        }
        FbxMesh* mesh = frame->GetMesh();
        if (mesh == nullptr) {
            return;
        }
        const std::string name = mesh->GetNameOnly() + kBlendShapeSuffix;
        FbxBlendShape* blendShape = FbxBlendShape::Create(pContext->pScene, name.c_str());
        if (blendShape == nullptr) {
            return;
        }
        mesh->AddDeformer(blendShape);
        pMorphContext->pMesh = mesh;
        pMorphContext->pBlendShape = blendShape;
        // The latest channel and shape belong to the previous blend shape: targets and vertices
        // given before the next channel must not reach it with this mesh's points.
        pMorphContext->pChannel = nullptr;
        pMorphContext->pShape = nullptr;
    } catch (...) {
    }
}

VKFBX_API void VkFbxMorphDisposeContext(VkFbxMorphContext** ppMorphContext) {
    if (ppMorphContext == nullptr) {
        return;
    }
    delete *ppMorphContext;
    *ppMorphContext = nullptr;
}

VKFBX_API void VkFbxMorphAddBlendShapeChannel(VkFbxContext* pContext,
                                              VkFbxMorphContext* pMorphContext,
                                              const char* pChannelName) {
    if (!HasScene(pContext) || pMorphContext == nullptr || pChannelName == nullptr) {
        return;
    }
    try {
        FbxBlendShapeChannel* channel =
            FbxBlendShapeChannel::Create(pContext->pScene, pChannelName);
        if (channel == nullptr) {
            return;
        }
        pMorphContext->pChannel = channel;
        if (InScene(pMorphContext->pBlendShape, pContext->pScene)) {
            pMorphContext->pBlendShape->AddBlendShapeChannel(channel);
        }
    } catch (...) {
    }
}

VKFBX_API void VkFbxMorphAddBlendShapeChannelShape(VkFbxContext* pContext,
                                                   VkFbxMorphContext* pMorphContext,
                                                   const char* pShapeName, float pFullWeight) {
    if (!HasScene(pContext) || pMorphContext == nullptr) {
        return;
    }
    try {
        FbxShape* shape =
            FbxShape::Create(pContext->pScene, pShapeName != nullptr ? pShapeName : "");
        if (shape == nullptr) {
            return;
        }
        pMorphContext->pShape = shape;
        // A NaN or infinite full weight places the target nowhere on its channel: the shape
        // is refused, yet stays the latest one, so that the calls filling it in do not
        // change the target before it.
        if (std::isfinite(pFullWeight) && InScene(pMorphContext->pChannel, pContext->pScene)) {
            pMorphContext->pChannel->AddTargetShape(shape, static_cast<double>(pFullWeight));
        }
    } catch (...) {
    }
}

VKFBX_API bool VkFbxMorphSetBlendShapeChannelDeformPercent(VkFbxContext* pContext,
                                                           VkFbxMorphContext* pMorphContext,
                                                           float pPercent) {
    // The negated test refuses NaN with the values outside the range.
    if (!HasScene(pContext) || pMorphContext == nullptr || !(pPercent >= 0.0f) ||
        !(pPercent <= 100.0f)) {
        return false;
    }
    try {
        FbxBlendShapeChannel* channel = pMorphContext->pChannel;
        if (!InScene(channel, pContext->pScene)) {
            return false;
        }
        channel->DeformPercent.Set(static_cast<double>(pPercent));
        return true;
    } catch (...) {
        return false;
    }
}

VKFBX_API void VkFbxMorphCopyBlendShapeControlPoints(VkFbxMorphContext* pMorphContext) {
    if (pMorphContext == nullptr || pMorphContext->pMesh == nullptr ||
        pMorphContext->pShape == nullptr) {
        return;
    }
    try {
        const FbxMesh& mesh = *pMorphContext->pMesh;
        FbxShape& shape = *pMorphContext->pShape;
        const int count = mesh.GetControlPointsCount();
        shape.InitControlPoints(count);
        if (count > 0 && shape.GetControlPointsCount() == count) {
            const FbxVector4* from = mesh.GetControlPoints();
            FbxVector4* to = shape.GetControlPoints();
            for (int i = 0; i < count; ++i) {
                to[i] = from[i];
            }
        }
    } catch (...) {
    }
}

VKFBX_API void VkFbxMorphSetBlendShapeVertex(VkFbxMorphContext* pMorphContext,
                                             uint32_t pVertexIndex, float pX, float pY, float pZ) {
    if (pMorphContext == nullptr || pMorphContext->pShape == nullptr) {
        return;
    }
    try {
        FbxShape& shape = *pMorphContext->pShape;
        if (IsShapePoint(shape, pVertexIndex) && AllFinite(pX, pY, pZ)) {
            shape.SetControlPointAt(Widened(pX, pY, pZ), static_cast<int>(pVertexIndex));
        }
    } catch (...) {
    }
}

VKFBX_API void VkFbxMorphCopyBlendShapeControlPointsNormal(VkFbxMorphContext* pMorphContext) {
    if (pMorphContext == nullptr || pMorphContext->pMesh == nullptr ||
        pMorphContext->pShape == nullptr) {
        return;
    }
    try {
        pMorphContext->pShape->InitNormals(pMorphContext->pMesh);
    } catch (...) {
    }
}

VKFBX_API void VkFbxMorphSetBlendShapeVertexNormal(VkFbxMorphContext* pMorphContext,
                                                   uint32_t pVertexIndex, float pX, float pY,
                                                   float pZ) {
    if (pMorphContext == nullptr || pMorphContext->pShape == nullptr) {
        return;
    }
    try {
        FbxShape& shape = *pMorphContext->pShape;
        if (IsShapePoint(shape, pVertexIndex) && AllFinite(pX, pY, pZ)) {
            shape.SetControlPointNormalAt(Widened(pX, pY, pZ), static_cast<int>(pVertexIndex),
                                          false);
        }
    } catch (...) {
    }
}

}  // extern "C"
