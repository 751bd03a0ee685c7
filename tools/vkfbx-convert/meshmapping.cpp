#include "meshmapping.h"

#include "conversionstate.h"
#include "materialmapping.h"
#include "meshdata.h"
#include "morphmapping.h"
#include "notes.h"
#include "progress.h"
#include "skinmapping.h"

namespace vkfbxconvert {

namespace {

// Every vertex attribute is one value per control point (the mesh calls' only layout), so
// glTF's per-vertex data goes across unchanged. The order of the calls is the one the mesh
// calls document: elements first (UV sets last), then the values, then the triangles.
VkFbxMesh* BuildMesh(ConversionState& state, VkFbxNode* frame, const MeshData& data) {
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(state.context, frame);
    const int32_t count = static_cast<int32_t>(data.vertexCount);
    VkFbxMeshInitControlPoints(mesh, count);
    for (int32_t v = 0; v < count; ++v) {
        const float* p = &data.positions[static_cast<size_t>(v) * 3];
        VkFbxMeshSetControlPoint(mesh, v, p[0], p[1], p[2]);
    }
    const bool hasNormals = !data.normals.empty();
    const bool hasTangents = !data.tangents.empty();
    const bool hasColours = !data.colours.empty();
    if (hasNormals)
        VkFbxMeshCreateElementNormal(mesh);
    if (hasTangents)
        VkFbxMeshCreateElementTangent(mesh);
    if (hasColours)
        VkFbxMeshCreateElementVertexColor(mesh);
    if (!data.materials.empty())
        VkFbxMeshCreateElementMaterial(mesh);
    for (size_t set = 0; set < data.uvSets.size(); ++set)
        VkFbxMeshCreateDiffuseUV(mesh, static_cast<int32_t>(set));

    for (int32_t v = 0; v < count; ++v) {
        const size_t i = static_cast<size_t>(v);
        if (hasNormals) {
            const float* n = &data.normals[i * 3];
            VkFbxMeshElementNormalAdd(mesh, 0, n[0], n[1], n[2]);
        }
        if (hasTangents) {
            const float* t = &data.tangents[i * 4];
            VkFbxMeshElementTangentAdd(mesh, 0, t[0], t[1], t[2], t[3]);
        }
        if (hasColours) {
            const float* c = &data.colours[i * 4];
            VkFbxMeshElementVertexColorAdd(mesh, 0, c[0], c[1], c[2], c[3]);
        }
        for (size_t set = 0; set < data.uvSets.size(); ++set) {
            // glTF puts the texture origin at the top left, FBX at the bottom left.
            const float* uv = &data.uvSets[set][i * 2];
            VkFbxMeshElementUVAdd(mesh, static_cast<int32_t>(set), uv[0], 1.0f - uv[1]);
        }
    }
    for (const Triangle& triangle : data.triangles)
        VkFbxMeshAddPolygon(mesh, triangle.materialSlot, triangle.corners[0], triangle.corners[1],
                            triangle.corners[2]);
    return mesh;
}

// Uses the same two conditions as the loop in MapMeshes. If they drift apart, the percentage no
// longer ends at 100.
size_t MeshNodeCount(const ConversionState& state) {
    size_t count = 0;
    for (size_t n = 0; n < state.frames.size(); ++n)
        count += state.frames[n] != nullptr && state.model.nodes[n].mesh >= 0;
    return count;
}

}  // namespace

std::vector<bool> MapMeshes(ConversionState& state) {
    std::vector<bool> hasMesh(state.frames.size(), false);
    state.progress.Begin("meshes", MeshNodeCount(state));
    size_t done = 0;
    for (size_t n = 0; n < state.frames.size(); ++n) {
        const tinygltf::Node& node = state.model.nodes[n];
        VkFbxNode* frame = state.frames[n];
        if (frame == nullptr || node.mesh < 0)
            continue;
        MeshData data =
            GatherMesh(state.model, static_cast<size_t>(node.mesh), state.notes, state.uvBakes);
        if (data.vertexCount == 0 || data.triangles.empty()) {
            state.progress.Update(++done);
            continue;
        }
        const bool skinned = node.skin >= 0 && SkinIsBindable(state, n, data);
        const bool inFrameSpace = skinned && MoveIntoFrameSpace(state, n, data);
        // glTF's default material is not a material of the file: a mesh that only has it gets
        // none (as glTF importers show it). It stays where other slots follow it, whose
        // indices it keeps.
        if (data.materials.size() == 1 && data.materials[0] < 0)
            data.materials.clear();
        AttachMaterials(state, frame, data.materials);
        VkFbxMesh* mesh = BuildMesh(state, frame, data);
        if (skinned)
            MapSkin(state, n, mesh, data, inFrameSpace);
        if (!data.morphTargets.empty())
            MapMorphTargets(state, n, data);
        hasMesh[n] = true;
        ++state.meshCount;
        state.progress.Update(++done);
    }
    return hasMesh;
}

}  // namespace vkfbxconvert
