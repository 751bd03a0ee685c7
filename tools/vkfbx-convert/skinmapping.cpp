/*
 * Binds a built mesh to the frames of its skin's joints. The vertex data is checked first; then
 * one cluster slot per joint is made and filled with weights, the clusters join a skin context
 * together with their inverse bind matrices, and that context is attached to the mesh. A joint's
 * position in skin.joints is the shared index for clusters, vertex joints and matrices. The
 * cluster array and the skin context are working objects, disposed at the end.
 */
#include "skinmapping.h"

#include <array>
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

}  // namespace

void MapSkin(ConversionState& state, size_t nodeIndex, VkFbxMesh* mesh, const MeshData& data) {
    const tinygltf::Node& node = state.model.nodes[nodeIndex];
    const tinygltf::Skin& skin = state.model.skins[static_cast<size_t>(node.skin)];
    std::string where = Describe("skin", static_cast<size_t>(node.skin), skin.name);
    if (data.influencesPerVertex == 0) {
        state.notes.Unsupported("skins on meshes without JOINTS_0 and WEIGHTS_0", where);
        return;
    }
    // Checked before anything is created, so that bad input leaves no host record behind.
    for (size_t at = 0; at < data.joints.size(); ++at)
        if (data.weights[at] > 0.0f && data.joints[at] >= skin.joints.size())
            ThrowBadInput(where + ": a vertex names joint " + std::to_string(data.joints[at]) +
                          " of a skin with " + std::to_string(skin.joints.size()) + " joints");
    std::vector<float> inverseBinds = InverseBindMatrices(state, skin, where);

    const int32_t jointCount = static_cast<int32_t>(skin.joints.size());
    VkFbxClusterArray* clusters = VkFbxMeshCreateClusterArray(jointCount);
    // A joint without a frame still takes up a slot, as null. With joints 4, 7 and 9 and no frame
    // for node 7, joint index 2 still means node 9.
    for (int joint : skin.joints) {
        VkFbxNode* bone = state.frames[static_cast<size_t>(joint)];
        VkFbxMeshAddCluster(
            clusters, bone != nullptr ? VkFbxMeshCreateCluster(state.context, bone) : nullptr);
    }
    for (size_t v = 0; v < data.vertexCount; ++v)
        for (size_t k = 0; k < data.influencesPerVertex; ++k) {
            size_t at = v * data.influencesPerVertex + k;
            float weight = data.weights[at];
            // The check above ignores the joint index of pairs without a positive weight, so such
            // pairs must not reach the call below.
            if (weight <= 0.0f)
                continue;
            VkFbxMeshSetBoneWeight(clusters, static_cast<int32_t>(data.joints[at]),
                                   static_cast<int32_t>(v), weight);
        }

    VkFbxSkinContext* skinContext =
        VkFbxMeshCreateSkinContext(state.context, state.frames[nodeIndex]);
    // Empty slots are passed over while j keeps counting, so joint 2 still reads its matrix from
    // element 32.
    for (int32_t j = 0; j < jointCount; ++j)
        if (FbxClusterArray_HasItemAt(clusters, j))
            VkFbxMeshSkinAddCluster(skinContext, clusters, j,
                                    &inverseBinds[static_cast<size_t>(j) * 16]);
    VkFbxMeshAddDeformer(skinContext, mesh);
    VkFbxMeshDisposeSkinContext(&skinContext);
    VkFbxMeshDisposeClusterArray(&clusters);
}

}  // namespace vkfbxconvert
