// glTF PBR materials to Phong materials with file textures.
#pragma once

#include <vector>

#include "VelkorFBXNative.h"

namespace vkfbxconvert {

class ImageFiles;
struct ConversionState;

// Creates one Phong material per glTF material (and one for glTF's default material, made
// when a primitive has none) and the file textures its texture slots use. Images stored
// inside the glTF go to images; external images are referenced where they are.
void MapMaterials(ConversionState& state, ImageFiles& images);

// Adds the materials of the mesh's slots to its frame, in slot order (-1: the default
// material), so that a triangle's slot is its material index on the frame.
void AttachMaterials(ConversionState& state, VkFbxNode* frame, const std::vector<int>& slots);

// The Phong values of a glTF metallic-roughness material, by the rule the README states.
struct PhongValues {
    float diffuse[3];
    float ambient[3];
    float emissive[3];
    float specular[3];
    float reflection[3];
    float shininess;
    float transparency;
};
PhongValues PhongFromPbr(const float baseColour[4], float metallic, float roughness,
                         const float emissive[3], bool blended);

}  // namespace vkfbxconvert
