// The camera and light calls: each gives a frame a camera or light attribute with the values
// readers take from the file. The file's conventions hold: a camera looks along its frame's
// +X axis with +Y up, a directional or spot light shines along its frame's -Y axis.
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "api/vkfbxwall.h"
#include "scene/fbxcamera.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxlight.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"

using namespace vkfbx;

namespace {

// The larger side of the film of a camera given by its field of view: 35 mm, the film gauge
// that readers without a film size of their own assume.
constexpr double kFilmGaugeMillimetres = 35.0;
constexpr double kMillimetresPerInch = 25.4;
// The height of the view that "AspectWidth" and "AspectHeight" describe; only their ratio
// matters to readers.
constexpr double kAspectHeight = 1000.0;

double Radians(double pDegrees) {
    return pDegrees * std::numbers::pi / 180.0;
}

double Degrees(double pRadians) {
    return pRadians * 180.0 / std::numbers::pi;
}

bool AllFinite(std::initializer_list<float> pValues) {
    for (const float value : pValues) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

// The frame of the context that may take a camera or light: not null, of this context, and
// not carrying a mesh, whose geometry and skin the new attribute would orphan.
FbxNode* AttributeFrame(VkFbxContext* pContext, VkFbxNode* pHandle) {
    if (pContext == nullptr || pContext->pScene == nullptr) {
        return nullptr;
    }
    FbxNode* node = FromHandle(pHandle);
    if (node == nullptr || node->GetScene() != pContext->pScene) {
        return nullptr;
    }
    const FbxNodeAttribute* attribute = node->GetNodeAttribute();
    if (attribute != nullptr && attribute->GetAttributeType() == FbxNodeAttribute::eMesh) {
        return nullptr;
    }
    return node;
}

// The call's body behind the wall: no exception reaches the host, and a failure part way
// leaves the frame with the attribute it had (the new one is attached last).
template <class Body>
bool WithAttributeFrame(VkFbxContext* pContext, VkFbxNode* pFrame, Body&& pBody) {
    return Guarded(false, [&] {
        FbxNode* node = AttributeFrame(pContext, pFrame);
        return node != nullptr && pBody(*pContext->pScene, *node);
    });
}

bool ValidClipPlanes(float pNear, float pFar, bool pNearMayBeZero) {
    return (pNearMayBeZero ? pNear >= 0.0f : pNear > 0.0f) && pFar > pNear;
}

// The perspective camera of film width and height (millimetres) and focal length
// (millimetres); every field-of-view property agrees with them.
void SetPerspective(FbxCamera& pCamera, double pFilmWidth, double pFilmHeight, double pFocal,
                    double pNear, double pFar) {
    const double aspect = pFilmWidth / pFilmHeight;
    const double horizontal = Degrees(2.0 * std::atan(pFilmWidth / (2.0 * pFocal)));
    const double vertical = Degrees(2.0 * std::atan(pFilmHeight / (2.0 * pFocal)));
    pCamera.ProjectionType.Set(FbxCamera::ePerspective);
    pCamera.FilmWidth.Set(pFilmWidth / kMillimetresPerInch);
    pCamera.FilmHeight.Set(pFilmHeight / kMillimetresPerInch);
    pCamera.FilmAspectRatio.Set(aspect);
    pCamera.ApertureMode.Set(FbxCamera::eHorizontal);
    pCamera.FieldOfView.Set(horizontal);
    pCamera.FieldOfViewX.Set(horizontal);
    pCamera.FieldOfViewY.Set(vertical);
    pCamera.FocalLength.Set(pFocal);
    pCamera.AspectWidth.Set(kAspectHeight * aspect);
    pCamera.AspectHeight.Set(kAspectHeight);
    pCamera.NearPlane.Set(pNear);
    pCamera.FarPlane.Set(pFar);
}

FbxCamera* NewCamera(FbxScene& pScene, FbxNode& pNode) {
    return FbxCamera::Create(&pScene, pNode.GetName());
}

}  // namespace

extern "C" {

VKFBX_API bool VkFbxSetFrameCameraPerspective(VkFbxContext* pContext, VkFbxNode* pFrameNode,
                                              float pVerticalFieldOfView, float pAspectRatio,
                                              float pNearPlane, float pFarPlane) {
    if (!AllFinite({pVerticalFieldOfView, pAspectRatio, pNearPlane, pFarPlane}) ||
        !(pVerticalFieldOfView > 0.0f && pVerticalFieldOfView < 180.0f) || !(pAspectRatio > 0.0f) ||
        !ValidClipPlanes(pNearPlane, pFarPlane, false)) {
        return false;
    }
    return WithAttributeFrame(pContext, pFrameNode, [&](FbxScene& pScene, FbxNode& pNode) {
        const double aspect = pAspectRatio;
        const double filmWidth =
            aspect >= 1.0 ? kFilmGaugeMillimetres : kFilmGaugeMillimetres * aspect;
        const double filmHeight = filmWidth / aspect;
        const double focal = filmHeight / (2.0 * std::tan(Radians(pVerticalFieldOfView) / 2.0));
        FbxCamera* camera = NewCamera(pScene, pNode);
        SetPerspective(*camera, filmWidth, filmHeight, focal, pNearPlane, pFarPlane);
        pNode.SetNodeAttribute(camera);
        return true;
    });
}

VKFBX_API bool VkFbxSetFrameCameraFocalLength(VkFbxContext* pContext, VkFbxNode* pFrameNode,
                                              float pFocalLength, float pFilmWidth,
                                              float pFilmHeight, float pNearPlane,
                                              float pFarPlane) {
    if (!AllFinite({pFocalLength, pFilmWidth, pFilmHeight, pNearPlane, pFarPlane}) ||
        !(pFocalLength > 0.0f) || !(pFilmWidth > 0.0f) || !(pFilmHeight > 0.0f) ||
        !ValidClipPlanes(pNearPlane, pFarPlane, false)) {
        return false;
    }
    return WithAttributeFrame(pContext, pFrameNode, [&](FbxScene& pScene, FbxNode& pNode) {
        FbxCamera* camera = NewCamera(pScene, pNode);
        SetPerspective(*camera, pFilmWidth, pFilmHeight, pFocalLength, pNearPlane, pFarPlane);
        pNode.SetNodeAttribute(camera);
        return true;
    });
}

VKFBX_API bool VkFbxSetFrameCameraOrthographic(VkFbxContext* pContext, VkFbxNode* pFrameNode,
                                               float pViewHeight, float pAspectRatio,
                                               float pNearPlane, float pFarPlane) {
    if (!AllFinite({pViewHeight, pAspectRatio, pNearPlane, pFarPlane}) || !(pViewHeight > 0.0f) ||
        !(pAspectRatio > 0.0f) || !ValidClipPlanes(pNearPlane, pFarPlane, true)) {
        return false;
    }
    return WithAttributeFrame(pContext, pFrameNode, [&](FbxScene& pScene, FbxNode& pNode) {
        const double aspect = pAspectRatio;
        const double height = pViewHeight;
        // The zoom is the view's larger extent in metres, the way Blender reads it (as its
        // orthographic scale, without the scene unit that it applies to positions).
        const double centimetresPerUnit =
            pScene.GetGlobalSettings()->GetSystemUnit().GetScaleFactor();
        const double extent = aspect >= 1.0 ? height * aspect : height;
        FbxCamera* camera = NewCamera(pScene, pNode);
        camera->ProjectionType.Set(FbxCamera::eOrthogonal);
        camera->OrthoZoom.Set(extent * centimetresPerUnit / 100.0);
        camera->FilmAspectRatio.Set(aspect);
        camera->AspectWidth.Set(kAspectHeight * aspect);
        camera->AspectHeight.Set(kAspectHeight);
        camera->NearPlane.Set(pNearPlane);
        camera->FarPlane.Set(pFarPlane);
        pNode.SetNodeAttribute(camera);
        return true;
    });
}

VKFBX_API bool VkFbxSetFrameLight(VkFbxContext* pContext, VkFbxNode* pFrameNode, int32_t pLightType,
                                  float pRed, float pGreen, float pBlue, float pIntensity,
                                  int32_t pDecayType, float pInnerConeAngle, float pOuterConeAngle,
                                  int32_t pCastShadows) {
    if (pLightType < FbxLight::ePoint || pLightType > FbxLight::eSpot ||
        pDecayType < FbxLight::eNone || pDecayType > FbxLight::eQuadratic ||
        !AllFinite({pRed, pGreen, pBlue, pIntensity, pInnerConeAngle, pOuterConeAngle}) ||
        pRed < 0.0f || pGreen < 0.0f || pBlue < 0.0f || pIntensity < 0.0f) {
        return false;
    }
    const bool spot = pLightType == FbxLight::eSpot;
    if (spot && !(pInnerConeAngle >= 0.0f && pInnerConeAngle <= pOuterConeAngle &&
                  pOuterConeAngle > 0.0f && pOuterConeAngle <= 180.0f)) {
        return false;
    }
    return WithAttributeFrame(pContext, pFrameNode, [&](FbxScene& pScene, FbxNode& pNode) {
        FbxLight* light = FbxLight::Create(&pScene, pNode.GetName());
        light->LightType.Set(pLightType);
        light->Color.Set(FbxDouble3(pRed, pGreen, pBlue));
        light->Intensity.Set(static_cast<double>(pIntensity) * 100.0);
        light->DecayType.Set(pDecayType);
        if (spot) {
            light->InnerAngle.Set(pInnerConeAngle);
            light->OuterAngle.Set(pOuterConeAngle);
        }
        light->CastShadows.Set(pCastShadows != 0);
        pNode.SetNodeAttribute(light);
        return true;
    });
}

}  // extern "C"
