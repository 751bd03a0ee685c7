// The vertex data of one glTF mesh gathered into the form the mesh calls take: all
// primitives' vertices one after the other as control points, one value per control point
// for every attribute, and triangles with a material slot each.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "nodetransform.h"

namespace vkfbxconvert {

class Notes;

struct Triangle {
    std::array<int32_t, 3> corners;  // control point indices
    int32_t materialSlot;            // position in MeshData::materials
};

// One morph target of the whole mesh: absolute positions (and normals when the mesh has
// normals) per control point, as the blend shape calls take them.
struct MorphTarget {
    std::string name;
    std::vector<float> positions;  // 3 per control point
    std::vector<float> normals;    // 3 per control point, empty when the mesh has no normals
};

struct MeshData {
    size_t vertexCount = 0;
    std::vector<float> positions;            // 3 per control point
    std::vector<float> normals;              // 3 per control point, or empty
    std::vector<float> tangents;             // 4 per control point (w: handedness), or empty
    std::vector<float> colours;              // 4 per control point (RGBA), or empty
    std::vector<std::vector<float>> uvSets;  // per set: 2 per control point
    std::vector<Triangle> triangles;
    // glTF material index per slot; -1 stands for glTF's default material.
    std::vector<int> materials;
    std::vector<MorphTarget> morphTargets;
    // Per control point: up to 4 * n (joint, weight) pairs from JOINTS_n / WEIGHTS_n.
    size_t influencesPerVertex = 0;
    std::vector<uint32_t> joints;
    std::vector<float> weights;
};

// Gathers glTF mesh meshIndex. Primitives that are not triangles (points, lines) are left
// out and reported; an attribute that only some primitives have is filled with zeros (white
// for colours) for the others, except normals: a primitive without them gets flat normals,
// its vertices split where faces of different directions share them. uvBakes (per glTF
// material, per UV set) are applied to the texture coordinates of the primitives of that
// material. Throws a bad-input error for indices beyond the vertices.
MeshData GatherMesh(const tinygltf::Model& model, size_t meshIndex, Notes& notes,
                    const std::vector<std::map<int, UvTransform>>& uvBakes);

}  // namespace vkfbxconvert
