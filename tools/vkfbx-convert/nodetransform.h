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

// An affine map of texture coordinates in glTF's UV space: (u, v) goes to
// (m[0] u + m[1] v + m[2], m[3] u + m[4] v + m[5]).
struct UvTransform {
    std::array<double, 6> m{1, 0, 0, 0, 1, 0};
    bool operator==(const UvTransform&) const = default;
    bool IsIdentity() const { return *this == UvTransform{}; }
};

// A frame's local matrix as FBX composes it from translation, XYZ Euler rotation and scale:
// 16 values in rows of a column-vector matrix (translation in the last column).
std::array<double, 16> LocalMatrix(const FrameTransform& transform);

// a * b for matrices in that layout; and the inverse of an affine one (false when singular).
std::array<double, 16> Multiply(const std::array<double, 16>& a, const std::array<double, 16>& b);
bool InvertAffine(const std::array<double, 16>& m, std::array<double, 16>& inverse);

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
