#include "morphmapping.h"

#include <algorithm>
#include <cmath>

#include "VelkorFBXNative.h"
#include "conversionstate.h"
#include "meshdata.h"
#include "notes.h"

namespace vkfbxconvert {

namespace {

// A channel's deform percentage at which its single target applies fully: glTF weight 1.
constexpr float kFullWeight = 100.0f;

// Compares exactly, so even the smallest difference counts as movement.
bool Moves(const float* a, const float* b) {
    return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
}

}  // namespace

void MapMorphTargets(ConversionState& state, size_t nodeIndex, const MeshData& data) {
    const tinygltf::Node& node = state.model.nodes[nodeIndex];
    const tinygltf::Mesh& mesh = state.model.meshes[static_cast<size_t>(node.mesh)];
    // A node's weights override its mesh's; both are the shapes' weights where no animation
    // drives them.
    const std::vector<double>& defaults = !node.weights.empty() ? node.weights : mesh.weights;

    VkFbxMorphContext* morph = VkFbxMorphCreateContext();
    VkFbxMorphInitializeContext(state.context, morph, state.frames[nodeIndex]);
    for (size_t t = 0; t < data.morphTargets.size(); ++t) {
        const MorphTarget& target = data.morphTargets[t];
        VkFbxMorphAddBlendShapeChannel(state.context, morph, target.name.c_str());
        double weight = t < defaults.size() ? defaults[t] : 0.0;
        if (weight != 0.0 && std::isfinite(weight)) {
            // Channels hold weights from 0 to 100 percent; glTF allows any weight.
            if (weight < 0.0 || weight > 1.0)
                state.notes.Unsupported(
                    "default morph weights outside 0 to 1 (clamped)",
                    Describe("mesh", static_cast<size_t>(node.mesh), mesh.name));
            VkFbxMorphSetBlendShapeChannelDeformPercent(
                state.context, morph,
                static_cast<float>(std::clamp(weight, 0.0, 1.0) * kFullWeight));
        }
        VkFbxMorphAddBlendShapeChannelShape(state.context, morph, target.name.c_str(), kFullWeight);
        VkFbxMorphCopyBlendShapeControlPoints(morph);
        for (size_t v = 0; v < data.vertexCount; ++v) {
            const float* moved = &target.positions[v * 3];
            if (Moves(moved, &data.positions[v * 3]))
                VkFbxMorphSetBlendShapeVertex(morph, static_cast<uint32_t>(v), moved[0], moved[1],
                                              moved[2]);
        }
        if (target.normals.empty())
            continue;
        VkFbxMorphCopyBlendShapeControlPointsNormal(morph);
        for (size_t v = 0; v < data.vertexCount; ++v) {
            const float* normal = &target.normals[v * 3];
            if (!Moves(normal, &data.normals[v * 3]))
                continue;
            // glTF adds normal offsets to the base normal; the sum is renormalised, as
            // renderers do.
            float length =
                std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            float scale = length > 0 ? 1.0f / length : 1.0f;
            VkFbxMorphSetBlendShapeVertexNormal(morph, static_cast<uint32_t>(v), normal[0] * scale,
                                                normal[1] * scale, normal[2] * scale);
        }
    }
    VkFbxMorphDisposeContext(&morph);
}

}  // namespace vkfbxconvert
