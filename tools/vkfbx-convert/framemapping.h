// glTF nodes to frames: the hierarchy of the converted scene, each node's local transform,
// and what each frame is (a bone for skin joints, a null for plain nodes).
#pragma once

#include <vector>

namespace vkfbxconvert {

struct ConversionState;

// Creates a frame per node of the converted scene (the default scene; the first one when no
// default is named; every root node when the file has no scenes), parents before children
// in glTF order, and fills state.frames, frameNames and isJoint.
void MapFrames(ConversionState& state);

// Gives every frame that received no other attribute (a mesh) its bone or null attribute.
// Runs after the meshes, since a mesh frame must not become a null.
void MapFrameAttributes(ConversionState& state, const std::vector<bool>& hasMesh);

}  // namespace vkfbxconvert
