// glTF meshes to FBX meshes: one mesh per node that has a glTF mesh, holding all its
// triangle primitives, with the material slots, skin and morph targets of that mesh.
#pragma once

#include <vector>

namespace vkfbxconvert {

struct ConversionState;

// Builds the meshes of every converted node that has one, after MapFrames and
// MapMaterials. Returns per glTF node whether it received a mesh.
std::vector<bool> MapMeshes(ConversionState& state);

}  // namespace vkfbxconvert
