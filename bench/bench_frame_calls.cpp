// Building a frame hierarchy through the C interface, as a host does: one
// VkFbxExportSingleFrame per frame (node, local transform, preferred angle, parent link and a
// global matrix for the pose) and one joint call per frame. A chain is the worst case for the
// global matrix (every frame has all others above it, and 10,000 frames show any cost that
// grows with depth); a bushy tree is the usual skeleton.
// Each iteration builds a new context's hierarchy; the export itself is not measured here.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"

namespace {

void BuildFrames(benchmark::State& pState, int pBranching) {
    const int frameCount = static_cast<int>(pState.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / "vkfbx-bench-frame-calls.fbx").string();
    std::vector<std::string> names;
    for (int i = 0; i < frameCount; ++i) {
        names.push_back("Frame" + std::to_string(i));
    }
    std::vector<VkFbxNode*> nodes(static_cast<std::size_t>(frameCount));
    for (auto _ : pState) {
        pState.PauseTiming();
        VkFbxContext* context = VkFbxCreateContext();
        if (!VkFbxInitializeContext(context, path.c_str(), 4, 0, 0, nullptr, 1.0f)) {
            pState.SkipWithError("the context did not initialise");
            VkFbxDisposeContext(&context);
            break;
        }
        VkFbxNode* root = VkFbxGetSceneRootNode(context);
        pState.ResumeTiming();
        for (int i = 0; i < frameCount; ++i) {
            VkFbxNode* parent = i == 0 ? root
                                       : nodes[static_cast<std::size_t>(
                                             pBranching == 0 ? i - 1 : (i - 1) / pBranching)];
            const float f = static_cast<float>(i % 11);
            nodes[static_cast<std::size_t>(i)] = VkFbxExportSingleFrame(
                context, parent, nullptr, names[static_cast<std::size_t>(i)].c_str(), f, 1.0f, 0.0f,
                f * 3.0f, 0.0f, f, 1.0f, 1.0f, 1.0f);
            VkFbxSetJointsNode_CastToBone(context, nodes[static_cast<std::size_t>(i)], 2.0f);
        }
        benchmark::DoNotOptimize(nodes.back());
        pState.PauseTiming();
        VkFbxDisposeContext(&context);
        pState.ResumeTiming();
    }
    pState.SetItemsProcessed(pState.iterations() * frameCount);
}

void BM_FrameChain(benchmark::State& pState) {
    BuildFrames(pState, 0);
}
void BM_FrameTree(benchmark::State& pState) {
    BuildFrames(pState, 4);
}

BENCHMARK(BM_FrameChain)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
