// glTF animations to FBX takes: one take per animation, every animated node's translation,
// rotation and scale and every animated mesh's morph weights sampled at the chosen frame
// rate.
#pragma once

namespace vkfbxconvert {

struct ConversionState;

// After the meshes (morph weights need the blend shape channels).
void MapAnimations(ConversionState& state);

}  // namespace vkfbxconvert
