// The scene's producer cameras (the fixed viewpoints viewers offer: perspective, front,
// back, left, right, top, bottom) and which one is the default. The cameras are camera nodes
// created on the manager, outside the scene, so no writer stores them; the settings own
// them and destroy them with the scene.
#pragma once

#include <array>
#include <string>

namespace vkfbx {

class FbxManager;
class FbxNode;

class FbxGlobalCameraSettings {
public:
    // The producer cameras in creation order.
    enum EProducerCamera {
        ePerspective,
        eFront,
        eBack,
        eLeft,
        eRight,
        eTop,
        eBottom,
        eProducerCameraCount
    };

    // How viewers draw the default view; only the FBX 6.1 writer reads it.
    enum EViewingMode { eStandard, eXRay, eModelsOnly };

    // Creates the seven producer camera nodes, each with a camera attribute named "".
    explicit FbxGlobalCameraSettings(FbxManager& manager);
    // Destroys the producer cameras.
    ~FbxGlobalCameraSettings();
    FbxGlobalCameraSettings(const FbxGlobalCameraSettings&) = delete;
    FbxGlobalCameraSettings& operator=(const FbxGlobalCameraSettings&) = delete;

    // "Producer Perspective" at first.
    const std::string& GetDefaultCamera() const { return mDefaultCamera; }
    void SetDefaultCamera(const char* name) { mDefaultCamera = name ? name : ""; }
    EViewingMode GetDefaultViewingMode() const { return mDefaultViewingMode; }
    // Kept: the writers write the mode, and this is the one way to change it.
    void SetDefaultViewingMode(EViewingMode mode) { mDefaultViewingMode = mode; }

    // Null out of range.
    FbxNode* GetProducerCamera(EProducerCamera which) const;

private:
    std::array<FbxNode*, eProducerCameraCount> mCameras{};
    std::string mDefaultCamera;
    EViewingMode mDefaultViewingMode = eStandard;
};

}  // namespace vkfbx
