// KHR_lights_punctual lights to FBX lights. glTF lights shine along their node's -Z, FBX
// lights along their frame's -Y: each light goes on a child frame of its node's frame, turned
// by (90, 0, 0) degrees, named after the light (or "<node>_light" for an unnamed one).
#pragma once

namespace vkfbxconvert {

struct ConversionState;

// Runs after the frames exist. Type, colour and the cone angles (half-angles in radians,
// written as full angles in degrees) are kept. Intensity follows Blender's glTF importer: the
// FBX strength (whose nominal 1 Blender reads as 1 W) is candela * 4 pi / 683 for point and
// spot lights and lux / 683 for directional ones. Point and spot lights decay quadratically,
// as glTF's physical lights do; a range (a distance where glTF lets light end) has no FBX
// counterpart that readers take and is noted as not converted.
void MapLights(ConversionState& state);

}  // namespace vkfbxconvert
