#include "framemapping.h"

#include <array>
#include <utility>

#include "conversionstate.h"
#include "nodetransform.h"
#include "notes.h"
#include "progress.h"

namespace vkfbxconvert {

namespace {

// The library's default display size of a bone, which files then do not store.
constexpr float kBoneSize = 100.0f;

std::vector<int> ConvertedRootNodes(const tinygltf::Model& model, Notes& notes) {
    if (!model.scenes.empty()) {
        // A negative defaultScene means the file names none, and scene 0 is taken. With three
        // scenes and defaultScene 1, scenes 0 and 2 are noted and the nodes of scene 1 are
        // returned.
        size_t chosen = model.defaultScene >= 0 ? static_cast<size_t>(model.defaultScene) : 0;
        for (size_t s = 0; s < model.scenes.size(); ++s)
            if (s != chosen)
                notes.Unsupported("scenes other than the default scene",
                                  Describe("scene", s, model.scenes[s].name));
        return model.scenes[chosen].nodes;
    }
    // Without scenes, a root is a node that no other node lists as a child: nodes 0 to 2 with node
    // 1 holding child 0 give the roots 1 and 2.
    std::vector<bool> isChild(model.nodes.size(), false);
    for (const tinygltf::Node& node : model.nodes)
        for (int child : node.children)
            isChild[static_cast<size_t>(child)] = true;
    std::vector<int> roots;
    for (size_t n = 0; n < model.nodes.size(); ++n)
        if (!isChild[n])
            roots.push_back(static_cast<int>(n));
    return roots;
}

// An unnamed node is named after its mesh, as glTF viewers show it, before its index.
std::string FrameName(const tinygltf::Model& model, const tinygltf::Node& node, size_t index) {
    if (!node.name.empty())
        return node.name;
    if (node.mesh >= 0 && !model.meshes[static_cast<size_t>(node.mesh)].name.empty())
        return model.meshes[static_cast<size_t>(node.mesh)].name;
    return "node" + std::to_string(index);
}

constexpr std::array<double, 16> kIdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void NoteNodeFeatures(ConversionState& state, size_t index, const FrameTransform& transform) {
    const tinygltf::Node& node = state.model.nodes[index];
    std::string where = Describe("node", index, node.name);
    if (transform.sheared)
        state.notes.Unsupported("sheared node matrices (shear dropped)", where);
}

}  // namespace

std::string Describe(const char* kind, size_t index, const std::string& name) {
    std::string text = std::string(kind) + " " + std::to_string(index);
    if (!name.empty())
        text += " '" + name + "'";
    return text;
}

void MapFrames(ConversionState& state) {
    const tinygltf::Model& model = state.model;
    state.frames.assign(model.nodes.size(), nullptr);
    state.frameNames.resize(model.nodes.size());
    state.isJoint.assign(model.nodes.size(), false);
    state.frameGlobals.assign(model.nodes.size(), kIdentityMatrix);
    for (const tinygltf::Skin& skin : model.skins)
        for (int joint : skin.joints)
            state.isJoint[static_cast<size_t>(joint)] = true;

    state.progress.Begin("frames", model.nodes.size());
    // Depth first with an explicit stack: deep bone chains must not exhaust the call stack.
    // Each entry is a node, the frame it goes under and that frame's glTF node (-1 for the
    // scene root); children are pushed in reverse so that siblings are created in glTF order.
    struct Pending {
        int index;
        VkFbxNode* parent;
        int parentIndex;
    };
    std::vector<Pending> pending;
    VkFbxNode* root = VkFbxGetSceneRootNode(state.context);
    std::vector<int> roots = ConvertedRootNodes(model, state.notes);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        pending.push_back({*it, root, -1});
    size_t created = 0;
    while (!pending.empty()) {
        auto [index, parent, parentIndex] = pending.back();
        pending.pop_back();
        size_t n = static_cast<size_t>(index);
        if (state.frames[n] != nullptr)
            continue;  // listed twice among a scene's roots
        const tinygltf::Node& node = model.nodes[n];
        FrameTransform transform = LocalTransform(node);
        NoteNodeFeatures(state, n, transform);
        state.frameNames[n] = FrameName(model, node, n);
        const std::array<double, 16>& parentGlobal =
            parentIndex >= 0 ? state.frameGlobals[static_cast<size_t>(parentIndex)]
                             : kIdentityMatrix;
        state.frameGlobals[n] = Multiply(parentGlobal, LocalMatrix(transform));
        VkFbxNode* frame = VkFbxExportSingleFrame(
            state.context, parent, nullptr, state.frameNames[n].c_str(), transform.translation[0],
            transform.translation[1], transform.translation[2], transform.rotation[0],
            transform.rotation[1], transform.rotation[2], transform.scale[0], transform.scale[1],
            transform.scale[2]);
        state.frames[n] = frame;
        state.progress.Update(++created);
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            pending.push_back({*child, frame, index});
    }
}

// hasMesh is indexed by glTF node and needs an entry for each node that has a frame.
void MapFrameAttributes(ConversionState& state, const std::vector<bool>& hasMesh) {
    for (size_t n = 0; n < state.frames.size(); ++n) {
        VkFbxNode* frame = state.frames[n];
        if (frame == nullptr)
            continue;
        // A joint that carries a mesh stays a mesh: clusters may link to any frame.
        if (hasMesh[n])
            continue;
        if (state.isJoint[n])
            VkFbxSetJointsNode_CastToBone(state.context, frame, kBoneSize);
        else
            VkFbxSetJointsNode_Generic(state.context, frame);
    }
}

}  // namespace vkfbxconvert
