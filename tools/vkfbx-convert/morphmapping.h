// glTF morph targets to FBX blend shapes: one channel per target, with one target shape at
// full weight 100 holding the target's absolute positions and normals.
#pragma once

#include <cstddef>

namespace vkfbxconvert {

struct ConversionState;
struct MeshData;

// Gives the mesh of glTF node nodeIndex (built from data) its blend shape channels.
void MapMorphTargets(ConversionState& state, size_t nodeIndex, const MeshData& data);

}  // namespace vkfbxconvert
