// glTF cameras to FBX cameras. glTF cameras look along their node's -Z with +Y up, FBX cameras
// along their frame's +X: each camera goes on a child frame of its node's frame, turned by
// (0, 90, 0) degrees, named after the camera (or "<node>_camera" for an unnamed one).
#pragma once

namespace vkfbxconvert {

struct ConversionState;

// Runs after the frames exist. A perspective camera keeps yfov (radians, written in degrees),
// aspectRatio (1 when the glTF leaves it to the viewport), znear and zfar (a camera without
// zfar, an infinite projection, gets 1e6 times znear); an orthographic camera keeps ymag and
// xmag (half the view's height and width) as the view's height 2 * ymag and aspect xmag / ymag,
// and its clip planes. Scene units are metres, as glTF's.
void MapCameras(ConversionState& state);

}  // namespace vkfbxconvert
