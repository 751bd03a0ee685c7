// Structural checks of a loaded glTF model. After ValidateModel every object index the
// mapping follows names an existing object, the node graph is a forest, and every accessor's
// elements lie inside its buffer view and every buffer view inside its buffer, so that the
// readers can index without further checks.
#pragma once

#include <string>

#include <tiny_gltf.h>

namespace vkfbxconvert {

// Throws ConversionError(eExitBadInput) naming path and the first fault found.
void ValidateModel(const std::string& path, const tinygltf::Model& model);

// Bytes of one element of the accessor (components times component size), 0 for an unknown
// type or component type.
size_t AccessorElementSize(const tinygltf::Accessor& accessor);

}  // namespace vkfbxconvert
