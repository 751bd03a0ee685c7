// A glTF node's local transform in the form the frame calls take: translation, XYZ Euler
// angles in degrees and scale.
#pragma once

#include <array>

#include <tiny_gltf.h>

namespace vkfbxconvert {

struct FrameTransform {
    std::array<float, 3> translation{0, 0, 0};
    std::array<float, 3> rotation{0, 0, 0};  // degrees, XYZ order
    std::array<float, 3> scale{1, 1, 1};
    bool sheared =
        false;  // the node's matrix has shear, which translation, rotation and scale cannot hold
};

// XYZ Euler angles in degrees of the quaternion (x, y, z, w), through the library's
// VkUtilQuaternionToEuler so that every rotation uses the conventions of the frame calls.
std::array<float, 3> QuaternionToEuler(double x, double y, double z, double w);

// From translation, rotation and scale, or from a matrix, which is decomposed: translation
// from its last column, scale from its column lengths (a mirroring matrix negates the X
// scale), rotation from the normalised columns.
FrameTransform LocalTransform(const tinygltf::Node& node);

// Decomposes a column-major 4x4 matrix as LocalTransform does for node matrices.
FrameTransform DecomposeMatrix(const double* columnMajor);

}  // namespace vkfbxconvert
