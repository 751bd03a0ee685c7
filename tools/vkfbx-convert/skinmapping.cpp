#include "skinmapping.h"

#include <array>
#include <cmath>
#include <vector>

#include "accessorreader.h"
#include "conversionerror.h"
#include "conversionstate.h"
#include "meshdata.h"
#include "notes.h"

namespace vkfbxconvert {

namespace {

constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// glTF stores matrices column by column with the translation in elements 12 to 14, which is
// the row-by-row order of the skin calls' matrices (translation in the fourth row).
std::vector<float> InverseBindMatrices(const ConversionState& state, const tinygltf::Skin& skin,
                                       const std::string& where) {
    // Without an accessor glTF takes the identity for each joint. One matrix per joint is written
    // out so that MapSkin can index by joint times 16 in either case.
    if (skin.inverseBindMatrices < 0) {
        std::vector<float> identities;
        for (size_t j = 0; j < skin.joints.size(); ++j)
            identities.insert(identities.end(), kIdentity.begin(), kIdentity.end());
        return identities;
    }
    return ReadFloats(state.model, skin.inverseBindMatrices, 16, where + " inverse bind matrices");
}

// p := m p for the points (3 floats each) of values.
void TransformPoints(const std::array<double, 16>& m, std::vector<float>& values, size_t stride) {
    for (size_t i = 0; i + 2 < values.size(); i += stride) {
        double p[3] = {values[i], values[i + 1], values[i + 2]};
        for (size_t r = 0; r < 3; ++r)
            values[i + r] = static_cast<float>(m[r * 4] * p[0] + m[r * 4 + 1] * p[1] +
                                               m[r * 4 + 2] * p[2] + m[r * 4 + 3]);
    }
}

// d := normalised (linear part of m) d for the directions (3 floats each) of values; zero
// directions (absent values) stay zero.
void TransformDirections(const std::array<double, 16>& m, std::vector<float>& values,
                         size_t stride) {
    for (size_t i = 0; i + 2 < values.size(); i += stride) {
        double d[3] = {values[i], values[i + 1], values[i + 2]};
        double t[3];
        for (size_t r = 0; r < 3; ++r)
            t[r] = m[r * 4] * d[0] + m[r * 4 + 1] * d[1] + m[r * 4 + 2] * d[2];
        double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        if (!(length > 0))
            continue;
        for (size_t r = 0; r < 3; ++r)
            values[i + r] = static_cast<float>(t[r] / length);
    }
}

// The transpose of the linear part of m: normals transform with the inverse transpose of the
// points' matrix, and the points' matrix here is the inverse of m.
std::array<double, 16> NormalMatrixOfInverse(const std::array<double, 16>& m) {
    std::array<double, 16> t{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            t[r * 4 + c] = m[c * 4 + r];
    t[15] = 1;
    return t;
}

// The skin call's layout of a column-vector matrix: column by column (translation in
// elements 12 to 14), as glTF stores matrices.
std::array<double, 16> FromSkinLayout(const float* values) {
    std::array<double, 16> m{};
    for (size_t r = 0; r < 4; ++r)
        for (size_t c = 0; c < 4; ++c)
            m[r * 4 + c] = values[c * 4 + r];
    return m;
}

void ToSkinLayout(const std::array<double, 16>& m, float* values) {
    for (size_t r = 0; r < 4; ++r)
        for (size_t c = 0; c < 4; ++c)
            values[c * 4 + r] = static_cast<float>(m[r * 4 + c]);
}

}  // namespace

bool SkinIsBindable(ConversionState& state, size_t nodeIndex, const MeshData& data) {
    const tinygltf::Node& node = state.model.nodes[nodeIndex];
    const tinygltf::Skin& skin = state.model.skins[static_cast<size_t>(node.skin)];
    if (data.influencesPerVertex > 0)
        return true;
    state.notes.Unsupported("skins on meshes without JOINTS_0 and WEIGHTS_0",
                            Describe("skin", static_cast<size_t>(node.skin), skin.name));
    return false;
}

bool MoveIntoFrameSpace(const ConversionState& state, size_t nodeIndex, MeshData& data) {
    const std::array<double, 16>& global = state.frameGlobals[nodeIndex];
    std::array<double, 16> inverse;
    if (!InvertAffine(global, inverse))
        return false;
    const std::array<double, 16> normalMatrix = NormalMatrixOfInverse(global);
    TransformPoints(inverse, data.positions, 3);
    TransformDirections(normalMatrix, data.normals, 3);
    TransformDirections(inverse, data.tangents, 4);
    for (MorphTarget& target : data.morphTargets) {
        TransformPoints(inverse, target.positions, 3);
        TransformDirections(normalMatrix, target.normals, 3);
    }
    return true;
}

void MapSkin(ConversionState& state, size_t nodeIndex, VkFbxMesh* mesh, const MeshData& data,
             bool inFrameSpace) {
    const tinygltf::Node& node = state.model.nodes[nodeIndex];
    const tinygltf::Skin& skin = state.model.skins[static_cast<size_t>(node.skin)];
    std::string where = Describe("skin", static_cast<size_t>(node.skin), skin.name);
    // Checked before anything is created, so that bad input leaves no host record behind.
    for (size_t at = 0; at < data.joints.size(); ++at)
        if (data.weights[at] > 0.0f && data.joints[at] >= skin.joints.size())
            ThrowBadInput(where + ": a vertex names joint " + std::to_string(data.joints[at]) +
                          " of a skin with " + std::to_string(skin.joints.size()) + " joints");
    std::vector<float> inverseBinds = InverseBindMatrices(state, skin, where);
    // The skin call binds the bone at (mesh frame's matrix M) x (inverse of the matrix it is
    // given). The joint's bind-time global matrix is the inverse of its inverse bind matrix
    // B, so it is given B x M: the clusters' "TransformLink" is then the joint's real bind
    // placement and "Transform" the mesh frame's, which agree with the frames.
    if (inFrameSpace) {
        const std::array<double, 16>& frame = state.frameGlobals[nodeIndex];
        for (size_t j = 0; j < skin.joints.size(); ++j) {
            float* matrix = &inverseBinds[j * 16];
            ToSkinLayout(Multiply(FromSkinLayout(matrix), frame), matrix);
        }
    } else {
        state.notes.Unsupported(
            "skinned meshes on frames whose matrix cannot be inverted "
            "(bones bound relative to the frame)",
            where);
    }

    const int32_t jointCount = static_cast<int32_t>(skin.joints.size());
    VkFbxClusterArray* clusters = VkFbxMeshCreateClusterArray(jointCount);
    for (int joint : skin.joints) {
        VkFbxNode* bone = state.frames[static_cast<size_t>(joint)];
        VkFbxMeshAddCluster(
            clusters, bone != nullptr ? VkFbxMeshCreateCluster(state.context, bone) : nullptr);
    }
    for (size_t v = 0; v < data.vertexCount; ++v)
        for (size_t k = 0; k < data.influencesPerVertex; ++k) {
            size_t at = v * data.influencesPerVertex + k;
            float weight = data.weights[at];
            if (weight <= 0.0f)
                continue;
            VkFbxMeshSetBoneWeight(clusters, static_cast<int32_t>(data.joints[at]),
                                   static_cast<int32_t>(v), weight);
        }

    VkFbxSkinContext* skinContext =
        VkFbxMeshCreateSkinContext(state.context, state.frames[nodeIndex]);
    for (int32_t j = 0; j < jointCount; ++j)
        if (FbxClusterArray_HasItemAt(clusters, j))
            VkFbxMeshSkinAddCluster(skinContext, clusters, j,
                                    &inverseBinds[static_cast<size_t>(j) * 16]);
    VkFbxMeshAddDeformer(skinContext, mesh);
    VkFbxMeshDisposeSkinContext(&skinContext);
    VkFbxMeshDisposeClusterArray(&clusters);
}

}  // namespace vkfbxconvert
