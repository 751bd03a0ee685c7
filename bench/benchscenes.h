// The scenes of the benchmarks, built through the C interface exactly as a host builds them.
// The tests that pin the written content of these scenes build them through the same
// functions, so a benchmark always measures the scene whose file content is pinned.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"

namespace vkfbx::bench {

// Names "Frame0", "Frame1", ... made before the timed calls, as a host has its names ready.
inline std::vector<std::string> FrameNames(int pFrameCount) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(pFrameCount));
    for (int i = 0; i < pFrameCount; ++i) {
        names.push_back("Frame" + std::to_string(i));
    }
    return names;
}

// A skeleton as a 4-way tree under the scene root: frame i hangs under frame (i - 1) / 4 and
// becomes a bone, so every frame has a node, a limb-node attribute and a pose entry.
inline void BuildFrameTree(VkFbxContext* pContext, const std::vector<std::string>& pNames) {
    const int frameCount = static_cast<int>(pNames.size());
    std::vector<VkFbxNode*> nodes(pNames.size());
    VkFbxNode* root = VkFbxGetSceneRootNode(pContext);
    for (int i = 0; i < frameCount; ++i) {
        VkFbxNode* parent = i == 0 ? root : nodes[static_cast<std::size_t>((i - 1) / 4)];
        const float f = static_cast<float>(i % 11);
        VkFbxNode* node = VkFbxExportSingleFrame(pContext, parent, nullptr,
                                                 pNames[static_cast<std::size_t>(i)].c_str(), f,
                                                 1.0f, 0.0f, f * 3.0f, 0.0f, f, 1.0f, 1.0f, 1.0f);
        VkFbxSetJointsNode_CastToBone(pContext, node, 2.0f);
        nodes[static_cast<std::size_t>(i)] = node;
    }
}

}  // namespace vkfbx::bench
