// The animation context record of the C interface: what the animation calls remember between
// calls (the current stack and layer, the nine transform curves of the frame being animated,
// and the blend shape being keyed). The host holds it by pointer and releases it with
// VkFbxAnimDisposeContext; it owns only the Euler filter.
#pragma once

#include <memory>

namespace vkfbx {
class FbxAnimCurve;
class FbxAnimCurveFilterUnroll;
class FbxAnimLayer;
class FbxAnimStack;
class FbxBlendShape;
class FbxMesh;
}  // namespace vkfbx

// The name lives in the global namespace: it is the type behind the public handle.
struct VkFbxAnimContext {
    VkFbxAnimContext();
    ~VkFbxAnimContext();
    VkFbxAnimContext(const VkFbxAnimContext&) = delete;
    VkFbxAnimContext& operator=(const VkFbxAnimContext&) = delete;

    std::unique_ptr<vkfbx::FbxAnimCurveFilterUnroll> pEulerFilter;  // null without the filter
    vkfbx::FbxAnimStack* pAnimStack = nullptr;                      // the current clip
    vkfbx::FbxAnimLayer* pAnimLayer = nullptr;                      // its "Base Layer"
    vkfbx::FbxAnimCurve* pScalingCurveX = nullptr;  // "Lcl Scaling" X of the loaded frame
    vkfbx::FbxAnimCurve* pScalingCurveY = nullptr;
    vkfbx::FbxAnimCurve* pScalingCurveZ = nullptr;
    vkfbx::FbxAnimCurve* pRotationCurveX = nullptr;  // "Lcl Rotation" X, degrees
    vkfbx::FbxAnimCurve* pRotationCurveY = nullptr;
    vkfbx::FbxAnimCurve* pRotationCurveZ = nullptr;
    vkfbx::FbxAnimCurve* pTranslationCurveX = nullptr;  // "Lcl Translation" X
    vkfbx::FbxAnimCurve* pTranslationCurveY = nullptr;
    vkfbx::FbxAnimCurve* pTranslationCurveZ = nullptr;
    vkfbx::FbxMesh* pBlendShapeMesh = nullptr;        // mesh of the frame last queried
    vkfbx::FbxBlendShape* pBlendShape = nullptr;      // its first blend shape deformer
    vkfbx::FbxAnimCurve* pBlendShapeCurve = nullptr;  // weight curve being keyed
};
