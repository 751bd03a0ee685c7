// The frame calls: frames (nodes) with their local transform and bind matrix, the joint calls
// that make a frame a bone or a plain frame, and the frame-path filter.
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "api/vkfbxwall.h"
#include "core/fbxmatrix.h"
#include "core/fbxtime.h"
#include "core/fbxvector4.h"
#include "scene/fbxnode.h"
#include "scene/fbxnull.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/fbxskeleton.h"

using namespace vkfbx;

namespace {

bool HasScene(const VkFbxContext* pContext) {
    return pContext != nullptr && pContext->pScene != nullptr;
}

// A handle is only usable with the context whose scene holds it: a node of another context
// would tie the objects of two managers together.
FbxNode* NodeOf(const VkFbxContext& pContext, VkFbxNode* pHandle) {
    FbxNode* node = FromHandle(pHandle);
    if (node == nullptr || node->GetScene() != pContext.pScene) {
        return nullptr;
    }
    return node;
}

// An empty set lets every frame through; otherwise the path must be in it byte for byte. A
// missing path cannot be in the set.
bool PassesFramePaths(const VkFbxContext& pContext, const char* pFramePath) {
    if (pContext.framePaths.empty()) {
        return true;
    }
    return pFramePath != nullptr && pContext.framePaths.contains(std::string(pFramePath));
}

// A NaN or infinite transform value would make the frame's global matrix, the pose entry and
// the matrices of every frame below it meaningless, so such a frame is refused.
bool AllFinite(std::initializer_list<float> pValues) {
    for (const float value : pValues) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

FbxDouble3 Widened(float pX, float pY, float pZ) {
    return FbxDouble3(static_cast<double>(pX), static_cast<double>(pY), static_cast<double>(pZ));
}

// The local values, each through the equality-checking set so that a class default stays
// inherited; then the preferred angle, which follows the rotation as stored.
void SetLocalTransform(FbxNode& pNode, const FbxDouble3& pTranslation, const FbxDouble3& pRotation,
                       const FbxDouble3& pScaling) {
    pNode.LclScaling.Set(pScaling);
    pNode.LclRotation.Set(pRotation);
    pNode.LclTranslation.Set(pTranslation);
    const FbxDouble3 rotation = pNode.LclRotation.Get();
    pNode.SetPreferedAngle(FbxVector4(rotation[0], rotation[1], rotation[2]));
}

bool IsFinite(const FbxAMatrix& pMatrix) {
    const double* values = pMatrix.Buffer();
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

// The global matrix from the local values set so far along the parent chain (the infinite
// time reads no animation), appended to the context's pose as a global entry. False, adding
// nothing, when finite values overflowed along the chain: such a frame has no place.
bool AddBindMatrix(VkFbxContext& pContext, FbxNode& pNode) {
    if (pContext.pBindPose == nullptr) {
        return true;
    }
    const FbxAMatrix& global =
        pNode.EvaluateGlobalTransform(FbxTime::Infinite(), FbxNode::eSourcePivot, false, false);
    if (!IsFinite(global)) {
        return false;
    }
    pContext.pBindPose->Add(&pNode, FbxMatrix(global), false, true);
    return true;
}

// A limb-node skeleton of the given size (100, the class default, stays inherited).
FbxSkeleton* CreateLimbNode(FbxScene& pScene, float pBoneSize) {
    FbxSkeleton* skeleton = FbxSkeleton::Create(&pScene, "");
    skeleton->Size.Set(static_cast<double>(pBoneSize));
    skeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
    return skeleton;
}

void MakeBone(FbxScene& pScene, FbxNode& pNode, float pBoneSize) {
    pNode.SetNodeAttribute(CreateLimbNode(pScene, pBoneSize));
}

}  // namespace

extern "C" {

VKFBX_API VkFbxNode* VkFbxExportSingleFrame(VkFbxContext* pContext, VkFbxNode* pParentNode,
                                            const char* pFramePath, const char* pFrameName,
                                            float pTranslationX, float pTranslationY,
                                            float pTranslationZ, float pRotationX, float pRotationY,
                                            float pRotationZ, float pScaleX, float pScaleY,
                                            float pScaleZ) {
    if (!HasScene(pContext) || !AllFinite({pTranslationX, pTranslationY, pTranslationZ, pRotationX,
                                           pRotationY, pRotationZ, pScaleX, pScaleY, pScaleZ})) {
        return nullptr;
    }
    // A half-built frame must not reach the file: the host was told it does not exist.
    FbxNode* node = nullptr;
    return Guarded<VkFbxNode*>(
        nullptr,
        [&]() -> VkFbxNode* {
            if (!PassesFramePaths(*pContext, pFramePath)) {
                return nullptr;
            }
            // Without a usable parent the frame could not take part in the hierarchy; creating
            // it anyway would leave a stray node in the file.
            FbxNode* parent = NodeOf(*pContext, pParentNode);
            if (parent == nullptr) {
                return nullptr;
            }
            node = FbxNode::Create(pContext->pScene, pFrameName != nullptr ? pFrameName : "");
            if (node == nullptr) {
                return nullptr;
            }
            SetLocalTransform(*node, Widened(pTranslationX, pTranslationY, pTranslationZ),
                              Widened(pRotationX, pRotationY, pRotationZ),
                              Widened(pScaleX, pScaleY, pScaleZ));
            if (!parent->AddChild(node)) {
                node->Destroy();
                return nullptr;
            }
            if (!AddBindMatrix(*pContext, *node)) {
                parent->RemoveChild(node);
                node->Destroy();
                return nullptr;
            }
            return ToHandle(node);
        },
        Destroying(node));
}

VKFBX_API void VkFbxSetJointsNode_CastToBone(VkFbxContext* pContext, VkFbxNode* pNode,
                                             float pBoneSize) {
    if (!HasScene(pContext) || !std::isfinite(pBoneSize)) {
        return;
    }
    Guarded([&] {
        FbxNode* node = NodeOf(*pContext, pNode);
        if (node != nullptr) {
            MakeBone(*pContext->pScene, *node, pBoneSize);
        }
    });
}

VKFBX_API void VkFbxSetJointsNode_BoneInPath(VkFbxContext* pContext, VkFbxNode* pNode,
                                             float pBoneSize) {
    if (!HasScene(pContext) || !std::isfinite(pBoneSize)) {
        return;
    }
    Guarded([&] {
        FbxNode* node = NodeOf(*pContext, pNode);
        if (node == nullptr) {
            return;
        }
        MakeBone(*pContext->pScene, *node, pBoneSize);
        // A node without parent (the root, or one whose parent is gone) has no bone above it
        // to mark.
        if (FbxNode* parent = node->GetParent()) {
            MakeBone(*pContext->pScene, *parent, pBoneSize);
        }
    });
}

VKFBX_API void VkFbxSetJointsNode_Generic(VkFbxContext* pContext, VkFbxNode* pNode) {
    if (!HasScene(pContext)) {
        return;
    }
    Guarded([&] {
        FbxNode* node = NodeOf(*pContext, pNode);
        if (node == nullptr) {
            return;
        }
        FbxNull* null = FbxNull::Create(pContext->pScene, "");
        // A frame with children is drawn by its links; only a leaf needs the cross.
        if (node->GetChildCount(false) > 0) {
            null->Look.Set(FbxNull::eNone);
        }
        node->SetNodeAttribute(null);
    });
}

VKFBX_API void VkFbxSetFramePaths(VkFbxContext* pContext, const char* const* pFramePaths,
                                  int32_t pFramePathCount) {
    if (pContext == nullptr || pFramePaths == nullptr || pFramePathCount <= 0) {
        return;
    }
    // The set is either extended by all the paths or left as it was: the new entries are
    // remembered (by address, which survives a rehash) in room reserved up front, so an
    // allocation failure part way can be undone.
    std::vector<const std::string*> added;
    GuardedWithUndo(
        [&] {
            added.reserve(static_cast<std::size_t>(pFramePathCount));
            for (int32_t i = 0; i < pFramePathCount; ++i) {
                if (pFramePaths[i] == nullptr) {
                    continue;
                }
                const auto [entry, inserted] = pContext->framePaths.emplace(pFramePaths[i]);
                if (inserted) {
                    added.push_back(&*entry);
                }
            }
        },
        [&] {
            for (const std::string* path : added) {
                pContext->framePaths.erase(pContext->framePaths.find(*path));
            }
        });
}

}  // extern "C"
