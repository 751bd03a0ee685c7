// Reading accessors of a validated model as plain arrays: floats (normalised integers
// converted as glTF defines, sparse substitutions applied) and vertex indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace vkfbxconvert {

// The accessor's elements as count * components floats, in element order. components must
// be the accessor's component count (1 SCALAR ... 16 MAT4); a different type is a bad-input
// error naming what, e.g. "mesh 'Body' POSITION".
std::vector<float> ReadFloats(const tinygltf::Model& model, int accessorIndex, int components,
                              const std::string& what);

// The accessor's SCALAR unsigned integers (indices, joint numbers).
std::vector<uint32_t> ReadUnsigned(const tinygltf::Model& model, int accessorIndex,
                                   const std::string& what);

// For attributes that may have several widths (JOINTS_n: 4 unsigned per element).
std::vector<uint32_t> ReadUnsignedVectors(const tinygltf::Model& model, int accessorIndex,
                                          int components, const std::string& what);

// Number of components of the accessor's type (VEC3 gives 3).
int ComponentCount(const tinygltf::Accessor& accessor);

}  // namespace vkfbxconvert
