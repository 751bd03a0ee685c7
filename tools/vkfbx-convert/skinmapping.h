// glTF skins to FBX skins: one cluster per joint with its vertex weights and its inverse
// bind matrix.
#pragma once

#include <cstddef>

#include "VelkorFBXNative.h"

namespace vkfbxconvert {

struct ConversionState;
struct MeshData;

// Binds mesh (built for glTF node nodeIndex from data) to the frames of the node's skin.
void MapSkin(ConversionState& state, size_t nodeIndex, VkFbxMesh* mesh, const MeshData& data);

}  // namespace vkfbxconvert
