// The fields of camera and light records that FBX 7 ("NodeAttribute" records) and FBX 6.1
// (inside the node's "Model" record) write the same way, after the property block.
#pragma once

namespace vkfbx {

class FbxCamera;
class FbxClassId;
class FbxIO;
class FbxLight;
class FbxNodeAttribute;

// True for the attribute classes whose records carry every property, so that readers that
// ignore property templates see the values too: cameras and lights.
bool FbxWritesAllProperties(const FbxNodeAttribute& pAttribute);
bool FbxIsCameraOrLightClass(const FbxClassId& pClassId);

// "TypeFlags" "Camera", "GeometryVersion", the camera's position, up vector and look-at point
// in its node's frame (looking along +X), and the display fields.
void FbxWriteCameraFields(FbxIO& pStream, const FbxCamera& pCamera);

// "TypeFlags" "Light" and "GeometryVersion".
void FbxWriteLightFields(FbxIO& pStream, const FbxLight& pLight);

}  // namespace vkfbx
