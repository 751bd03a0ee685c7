// The fields of camera and light records that FBX 7 ("NodeAttribute" records) and FBX 6.1
// (inside the node's "Model" record) write the same way, after the property block and the
// type flags (fbxnodeattributerecords.h).
#pragma once

namespace vkfbx {

class FbxClassId;
class FbxIO;
class FbxNodeAttribute;

// True for the attribute classes whose records carry every property, so that readers that
// ignore property templates see the values too: cameras and lights.
bool FbxWritesAllProperties(const FbxNodeAttribute& pAttribute);
bool FbxIsCameraOrLightClass(const FbxClassId& pClassId);

// The body of a camera or light record after its "TypeFlags": for a camera "GeometryVersion",
// its position, up vector and look-at point in its node's frame (looking along +X) and the
// display fields; for a light "GeometryVersion". Nothing for other attributes.
void FbxWriteCameraOrLightBody(FbxIO& pStream, const FbxNodeAttribute& pAttribute);

}  // namespace vkfbx
