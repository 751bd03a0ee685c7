// glTF skins to FBX skins: one cluster per joint with its vertex weights and its inverse
// bind matrix.
#pragma once

#include <cstddef>

#include "VelkorFBXNative.h"

namespace vkfbxconvert {

struct ConversionState;
struct MeshData;

// Whether the node's skin can be bound (its mesh has joints and weights). Reports the skin
// when it cannot.
bool SkinIsBindable(ConversionState& state, size_t nodeIndex, const MeshData& data);

// glTF skins vertices given in the scene's space and ignores the mesh node's transform. For
// FBX, whose clusters bind the mesh where its frame is, data's vertices, normals, tangents
// and morph targets are taken into the mesh frame's space. Returns false (data unchanged)
// when the frame's matrix cannot be inverted.
bool MoveIntoFrameSpace(const ConversionState& state, size_t nodeIndex, MeshData& data);

// Binds mesh (built for glTF node nodeIndex from data) to the frames of the node's skin.
// inFrameSpace: data was moved into the mesh frame's space, so every joint's bind matrix is
// its glTF one; otherwise the mesh is bound as if its frame were where the skin's vertices
// are (the frame's matrix times the joint's bind matrix).
void MapSkin(ConversionState& state, size_t nodeIndex, VkFbxMesh* mesh, const MeshData& data,
             bool inFrameSpace);

}  // namespace vkfbxconvert
