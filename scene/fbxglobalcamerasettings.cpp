/*
 * Builds one camera node per producer viewpoint on the manager, keeps the nodes in an array
 * indexed by EProducerCamera, and destroys them with the settings object.
 */
#include "scene/fbxglobalcamerasettings.h"

#include "scene/fbxcamera.h"
#include "scene/fbxnode.h"

namespace vkfbx {

namespace {

// Must stay in the order of EProducerCamera, since the enum value picks the name.
constexpr const char* kProducerCameraNames[] = {
    "Producer Perspective", "Producer Front", "Producer Back",  "Producer Left",
    "Producer Right",       "Producer Top",   "Producer Bottom"};

}  // namespace

FbxGlobalCameraSettings::FbxGlobalCameraSettings(FbxManager& manager)
    : mDefaultCamera(kProducerCameraNames[ePerspective]) {
    for (int i = 0; i < eProducerCameraCount; ++i) {
        FbxNode* node = FbxNode::Create(&manager, kProducerCameraNames[i]);
        FbxCamera* camera = FbxCamera::Create(&manager, "");
        if (node && camera) {
            node->SetNodeAttribute(camera);
        } else if (camera) {
            // Without a node nothing would own the camera, so it is destroyed and the slot stays
            // null.
            camera->Destroy();
        }
        mCameras[i] = node;
    }
}

FbxGlobalCameraSettings::~FbxGlobalCameraSettings() {
    for (FbxNode*& node : mCameras) {
        if (node) {
            // The node takes its unshared camera attribute with it.
            node->Destroy();
            node = nullptr;
        }
    }
}

FbxNode* FbxGlobalCameraSettings::GetProducerCamera(EProducerCamera which) const {
    // The settings keep ownership of the returned node, which is also null when its creation
    // failed.
    return which >= 0 && which < eProducerCameraCount ? mCameras[which] : nullptr;
}

}  // namespace vkfbx
