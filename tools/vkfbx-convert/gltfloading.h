// Reading a glTF 2.0 file (.gltf with its external files, or .glb) with tinygltf, and the
// checks that make everything after it safe to index: every reference between glTF objects
// points at an existing object and every accessor lies inside its buffer.
#pragma once

#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace vkfbxconvert {

class Notes;

// Loads the file at path into model. Images are kept as their encoded bytes (as_is), never
// decoded: they are only written out again. Throws ConversionError(eExitBadInput) with a
// message naming the file and the problem when the file cannot be read, is not valid glTF
// 2.0, needs an extension this tool cannot convert, or references a buffer or image that
// cannot be read. External files are looked for only relative to the .gltf (or taken from
// data URIs). An image file that cannot be read is refused when strict; otherwise it is
// reported in notes and flagged in the result, one flag per glTF image. Warnings that do not
// stop the conversion go to notes.
std::vector<bool> LoadGltf(const std::string& path, tinygltf::Model& model, bool strict,
                           Notes& notes);

}  // namespace vkfbxconvert
