/*
 * Tells cameras and lights apart from other node attributes by class and writes the fixed-layout
 * fields that end their records, reading only the camera's position and up vector from the scene.
 */
#include "fileio/fbxcameralightfields.h"

#include "fileio/fbxio.h"
#include "scene/fbxcamera.h"
#include "scene/fbxlight.h"

namespace vkfbx {

namespace {
constexpr int kGeometryVersion = 124;
}  // namespace

bool FbxIsCameraOrLightClass(const FbxClassId& pClassId) {
    return pClassId.Is(FbxCamera::ClassId) || pClassId.Is(FbxLight::ClassId);
}

bool FbxWritesAllProperties(const FbxNodeAttribute& pAttribute) {
    return FbxIsCameraOrLightClass(pAttribute.GetRuntimeClassId());
}

namespace {

void WriteCameraFields(FbxIO& pStream, const FbxCamera& pCamera) {
    pStream.FieldWriteI("GeometryVersion", kGeometryVersion);
    const FbxDouble3 position = pCamera.Position.Get();
    const FbxDouble3 up = pCamera.UpVector.Get();
    // The look-at point lies one unit along +X from the position, so a camera at (2, 3, 4) gets
    // (3, 3, 4).
    const double lookAt[3] = {position[0] + 1.0, position[1], position[2]};
    pStream.FieldWrite3D("Position", position.Buffer());
    pStream.FieldWrite3D("Up", up.Buffer());
    pStream.FieldWrite3D("LookAt", lookAt);
    // From here on the values are constants that do not depend on pCamera, so two cameras' bodies
    // differ only in the three vectors above.
    pStream.FieldWriteI("ShowInfoOnMoving", 1);
    pStream.FieldWriteI("ShowAudio", 0);
    const double audioColor[3] = {0.0, 1.0, 0.0};
    pStream.FieldWrite3D("AudioColor", audioColor);
    pStream.FieldWriteD("CameraOrthoZoom", 1.0);
}

}  // namespace

void FbxWriteCameraOrLightBody(FbxIO& pStream, const FbxNodeAttribute& pAttribute) {
    if (pAttribute.Is<FbxCamera>()) {
        WriteCameraFields(pStream, static_cast<const FbxCamera&>(pAttribute));
    } else if (pAttribute.Is<FbxLight>()) {
        pStream.FieldWriteI("GeometryVersion", kGeometryVersion);
    }
}

}  // namespace vkfbx
