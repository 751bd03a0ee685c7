// The mesh calls: a mesh per frame, its control points and triangles, and the per-vertex
// layer elements (normals, UV sets, tangents, colours) with the per-triangle material
// element. The element modes are fixed here; they decide how the writers lay the data out.
//
// The calls trust the host with nothing that could write outside what it created: an index
// naming no control point, no element or no UV set makes the call do nothing.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "api/vkfbxwall.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxmesh.h"

using namespace vkfbx;

namespace {

using E = FbxLayerElement;

// The diffuse and normal-map channels the UV calls create sets for.
constexpr E::EType kDiffuseChannel = E::eTextureDiffuse;
constexpr E::EType kNormalMapChannel = E::eTextureNormalMap;

// "UV" and the index in signed decimal: UV0, UV12, UV-1. Fits any 32-bit index.
struct UVSetName {
    explicit UVSetName(int32_t pIndex) {
        mText[0] = 'U';
        mText[1] = 'V';
        const auto result = std::to_chars(mText + 2, mText + sizeof mText - 1, pIndex);
        *result.ptr = '\0';
        mLength = static_cast<std::size_t>(result.ptr - mText);
    }
    const char* Get() const { return mText; }
    operator std::string_view() const { return {mText, mLength}; }

    char mText[16];
    std::size_t mLength;
};

// Every vertex attribute is one value per control point, stored as it comes.
void SetPerVertexModes(FbxLayerElement* pElement) {
    if (pElement != nullptr) {
        pElement->SetMappingMode(E::eByControlPoint);
        pElement->SetReferenceMode(E::eDirect);
    }
}

// Room for one value per control point up front, as the host adds exactly that many: an
// array grown by doubling would hold up to twice the memory the values need.
template <class TElement>
TElement* ReservePerVertex(const FbxMesh& pMesh, TElement* pElement) {
    const int count = pMesh.GetControlPointsCount();
    if (pElement != nullptr && count > 0) {
        pElement->GetDirectArray().Reserve(count);
    }
    return pElement;
}

void SetPerPolygonIndexModes(FbxLayerElement* pElement) {
    if (pElement != nullptr) {
        pElement->SetMappingMode(E::eByPolygon);
        pElement->SetReferenceMode(E::eIndexToDirect);
    }
}

// A closed triangle mesh has about two triangles per control point. Room for that many,
// made with the control points, spares the copies of growing the polygon arrays by doubling
// (they would touch twice the memory the triangles need); room never used costs address
// space only, as the pages of large blocks are only backed once written.
void ReserveTriangles(FbxMesh& pMesh) {
    const int64_t triangles = 2 * static_cast<int64_t>(pMesh.GetControlPointsCount());
    if (triangles > 0 && 3 * triangles <= INT32_MAX) {
        pMesh.ReservePolygonCount(static_cast<int>(triangles));
        pMesh.ReservePolygonVertexCount(static_cast<int>(3 * triangles));
    }
}

bool IsControlPoint(const FbxMesh& pMesh, int32_t pIndex) {
    return pIndex >= 0 && pIndex < pMesh.GetControlPointsCount();
}

void CreateUVSet(FbxMesh& pMesh, int32_t pUVIndex, E::EType pChannel) {
    // A name already in use gives no set, so there is nothing to set modes on.
    SetPerVertexModes(
        ReservePerVertex(pMesh, pMesh.CreateElementUV(UVSetName(pUVIndex).Get(), pChannel)));
}

// Each vertex value is appended in control point order, so refusing a call would shift every
// later value onto the wrong point; a NaN or infinite component is stored as 0 instead, and
// files hold finite numbers only.
double Wide(float pValue) {
    return std::isfinite(pValue) ? static_cast<double>(pValue) : 0.0;
}

// Runs pBody on the mesh of a non-null handle; nothing that goes wrong inside leaves the call.
template <class TBody>
void WithMesh(VkFbxMesh* pMesh, TBody&& pBody) {
    FbxMesh* mesh = FromHandle(pMesh);
    if (mesh == nullptr) {
        return;
    }
    Guarded([&] { pBody(*mesh); });
}

}  // namespace

extern "C" {

VKFBX_API VkFbxMesh* VkFbxMeshCreateMesh(VkFbxContext* pContext, VkFbxNode* pFrameNode) {
    if (pContext == nullptr || pContext->pScene == nullptr) {
        return nullptr;
    }
    return Guarded<VkFbxMesh*>(nullptr, [&]() -> VkFbxMesh* {
        FbxNode* node = FromHandle(pFrameNode);
        // A frame of another context would tie the objects of two managers together.
        if (node == nullptr || node->GetScene() != pContext->pScene) {
            return nullptr;
        }
        FbxMesh* mesh = FbxMesh::Create(pContext->pScene, node->GetName());
        if (mesh == nullptr) {
            return nullptr;
        }
        node->SetNodeAttribute(mesh);
        return ToHandle(mesh);
    });
}

VKFBX_API void VkFbxMeshInitControlPoints(VkFbxMesh* pMesh, int32_t pCount) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) {
        pTarget.InitControlPoints(pCount);
        ReserveTriangles(pTarget);
    });
}

VKFBX_API void VkFbxMeshSetControlPoint(VkFbxMesh* pMesh, int32_t pIndex, float pX, float pY,
                                        float pZ) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) {
        if (IsControlPoint(pTarget, pIndex)) {
            pTarget.GetControlPoints()[pIndex] = FbxVector4(Wide(pX), Wide(pY), Wide(pZ), 0.0);
        }
    });
}

VKFBX_API void VkFbxMeshAddPolygon(VkFbxMesh* pMesh, int32_t pMaterialIndex, int32_t pIndex0,
                                   int32_t pIndex1, int32_t pIndex2) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) {
        // A triangle with a corner outside the control points would make importers read
        // beyond the vertex array; it is left out whole.
        const int32_t count = pTarget.GetControlPointsCount();
        const auto valid = [count](int32_t pIndex) { return pIndex >= 0 && pIndex < count; };
        if (!valid(pIndex0) || !valid(pIndex1) || !valid(pIndex2)) {
            return;
        }
        pTarget.AddTriangle(pMaterialIndex, pIndex0, pIndex1, pIndex2);
    });
}

VKFBX_API void VkFbxMeshCreateElementNormal(VkFbxMesh* pMesh) {
    WithMesh(pMesh, [](FbxMesh& pTarget) {
        SetPerVertexModes(ReservePerVertex(pTarget, pTarget.CreateElementNormal()));
    });
}

VKFBX_API void VkFbxMeshCreateDiffuseUV(VkFbxMesh* pMesh, int32_t pUVIndex) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) { CreateUVSet(pTarget, pUVIndex, kDiffuseChannel); });
}

VKFBX_API void VkFbxMeshCreateNormalMapUV(VkFbxMesh* pMesh, int32_t pUVIndex) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) { CreateUVSet(pTarget, pUVIndex, kNormalMapChannel); });
}

VKFBX_API void VkFbxMeshCreateElementTangent(VkFbxMesh* pMesh) {
    WithMesh(pMesh, [](FbxMesh& pTarget) {
        SetPerVertexModes(ReservePerVertex(pTarget, pTarget.CreateElementTangent()));
    });
}

VKFBX_API void VkFbxMeshCreateElementVertexColor(VkFbxMesh* pMesh) {
    WithMesh(pMesh, [](FbxMesh& pTarget) {
        SetPerVertexModes(ReservePerVertex(pTarget, pTarget.CreateElementVertexColor()));
    });
}

VKFBX_API void VkFbxMeshCreateElementMaterial(VkFbxMesh* pMesh) {
    WithMesh(pMesh,
             [](FbxMesh& pTarget) { SetPerPolygonIndexModes(pTarget.CreateElementMaterial()); });
}

VKFBX_API void VkFbxMeshElementNormalAdd(VkFbxMesh* pMesh, int32_t pElementIndex, float pX,
                                         float pY, float pZ) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) {
        // Made before the lookup, so that only a lookup that has to search keeps it aside.
        const FbxVector4 normal(Wide(pX), Wide(pY), Wide(pZ), 0.0);
        if (FbxLayerElementNormal* element = pTarget.RecallElementNormal(pElementIndex)) {
            element->GetDirectArray().Add(normal);
        }
    });
}

VKFBX_API void VkFbxMeshElementUVAdd(VkFbxMesh* pMesh, int32_t pUVIndex, float pU, float pV) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) {
        const FbxVector2 uv(Wide(pU), Wide(pV));
        // The index stands for the name "UV<index>", which is only spelt out when the set has
        // to be looked for.
        FbxLayerElementUV* element =
            pTarget.RecallElementUV(pUVIndex, [&] { return UVSetName(pUVIndex); });
        if (element != nullptr) {
            element->GetDirectArray().Add(uv);
        }
    });
}

VKFBX_API void VkFbxMeshElementTangentAdd(VkFbxMesh* pMesh, int32_t pElementIndex, float pX,
                                          float pY, float pZ, float pW) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) {
        const FbxVector4 tangent(Wide(pX), Wide(pY), Wide(pZ), Wide(pW));
        if (FbxLayerElementTangent* element = pTarget.RecallElementTangent(pElementIndex)) {
            element->GetDirectArray().Add(tangent);
        }
    });
}

VKFBX_API void VkFbxMeshElementVertexColorAdd(VkFbxMesh* pMesh, int32_t pElementIndex, float pR,
                                              float pG, float pB, float pA) {
    WithMesh(pMesh, [&](FbxMesh& pTarget) {
        const FbxColor color(FbxVector4(Wide(pR), Wide(pG), Wide(pB), Wide(pA)));
        if (FbxLayerElementVertexColor* element = pTarget.RecallElementVertexColor(pElementIndex)) {
            element->GetDirectArray().Add(color);
        }
    });
}

}  // extern "C"
