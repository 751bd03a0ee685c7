// What the mapping steps share while one glTF model is turned into one export context: the
// model, the options, the context being filled, and per glTF object the library handle made
// for it.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "VelkorFBXNative.h"
#include "commandline.h"
#include "nodetransform.h"

namespace vkfbxconvert {

class Notes;
class Progress;

struct ConversionState {
    ConversionState(const tinygltf::Model& pModel, const Options& pOptions, VkFbxContext* pContext,
                    Notes& pNotes, Progress& pProgress)
        : model(pModel), options(pOptions), context(pContext), notes(pNotes), progress(pProgress) {}

    const tinygltf::Model& model;
    const Options& options;
    VkFbxContext* context;
    Notes& notes;
    Progress& progress;

    // Per glTF node: its frame, or null for nodes outside the converted scene.
    std::vector<VkFbxNode*> frames;
    // Per glTF node: the frame's name (glTF names may be empty; frames always get one).
    std::vector<std::string> frameNames;
    // Per glTF node: whether some skin uses it as a joint, which makes its frame a bone.
    std::vector<bool> isJoint;
    // Per glTF node: the frame's global matrix as the frame calls placed it (rows of a
    // column-vector matrix, translation in the last column); identity outside the scene.
    std::vector<std::array<double, 16>> frameGlobals;

    // Per glTF image: true when its file could not be read (its textures are left out).
    std::vector<bool> missingImages;

    // Per glTF material: the KHR_texture_transform that the mesh UVs take on, per UV set
    // (TEXCOORD_n) whose every written texture shares it; their textures then have identity
    // placement.
    std::vector<std::map<int, UvTransform>> uvBakes;

    // Per glTF material: its Phong material; and the one made for glTF's default material.
    std::vector<VkFbxMaterial*> materials;
    VkFbxMaterial* defaultMaterial = nullptr;

    // Counts for the summary line.
    size_t meshCount = 0;
    size_t materialCount = 0;
    size_t textureCount = 0;
    size_t animationCount = 0;
    size_t cameraCount = 0;
    size_t lightCount = 0;
    size_t missingImageCount = 0;
};

// "node 3 'Hips'": how messages and notes name a glTF object.
std::string Describe(const char* kind, size_t index, const std::string& name);

}  // namespace vkfbxconvert
