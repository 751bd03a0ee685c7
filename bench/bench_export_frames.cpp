// Export of a frame hierarchy as the host builds it: 10,000 nodes, each with a skeleton
// attribute, a local transform and an entry in the scene's pose, written as binary and ASCII
// FBX 7.4 and 7.5 files. The scene is built once; each iteration writes the whole file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/fbxmanager.h"
#include "core/fbxmatrix.h"
#include "fileio/fbxexporter.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/fbxskeleton.h"

namespace vkfbx {
namespace {

constexpr int kFrameCount = 10000;
// Children per node: a bushy tree about seven levels deep, as skeletons with many props are.
constexpr int kBranching = 4;

class FrameScene {
public:
    // mScene is made from mManager, so mManager has to stay declared first: members initialise in
    // declaration order.
    FrameScene() : mManager(FbxManager::Create()), mScene(FbxScene::Create(mManager, "Frames")) {
        FbxPose* pose = FbxPose::Create(mScene, "BindPose");
        std::vector<FbxNode*> nodes;
        nodes.reserve(kFrameCount);
        for (int i = 0; i < kFrameCount; ++i) {
            const std::string name = "Frame" + std::to_string(i);
            FbxNode* node = FbxNode::Create(mScene, name.c_str());
            // The parent's index comes from the frame's own: frames 1 to 4 hang under frame 0,
            // frames 5 to 8 under frame 1. It is always below i, so the parent is already in
            // nodes.
            FbxNode* parent = i == 0 ? mScene->GetRootNode()
                                     : nodes[static_cast<std::size_t>((i - 1) / kBranching)];
            parent->AddChild(node);
            // Small varied values taken from the index: frame 50 gets the translation (1, 3, 0)
            // and the rotation (50, 10, 60).
            node->LclTranslation.Set(FbxDouble3(i % 7, 1.0 + i % 3, 0.25 * (i % 5)));
            node->LclRotation.Set(FbxDouble3(i % 90, (2 * i) % 90, (3 * i) % 90));
            FbxSkeleton* skeleton = FbxSkeleton::Create(mScene, name.c_str());
            skeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
            skeleton->Size.Set(1.0 + i % 4);
            node->SetNodeAttribute(skeleton);
            // The global transform depends on the parent link and on the local values of the node
            // and its ancestors, so the pose entry is made after these are set.
            pose->Add(node, FbxMatrix(node->EvaluateGlobalTransform()));
            nodes.push_back(node);
        }
    }
    ~FrameScene() { mManager->Destroy(); }

    // Returns the size of the written file, or 0 when the export failed or the size can't be read.
    // ExportFrames takes 0 as a failure, which covers an empty file too.
    std::size_t Export(const std::string& pPath, const char* pVersion, int pWriter) {
        FbxExporter* exporter = FbxExporter::Create(mScene, "");
        exporter->Initialize(pPath.c_str(), pWriter, nullptr);
        exporter->SetFileExportVersion(pVersion);
        const bool exported = exporter->Export(mScene);
        exporter->Destroy();
        // With an error code, a missing file gives a result to test instead of an exception.
        std::error_code error;
        const auto size = std::filesystem::file_size(pPath, error);
        return exported && !error ? static_cast<std::size_t>(size) : 0;
    }

private:
    FbxManager* mManager;
    FbxScene* mScene;
};

void ExportFrames(benchmark::State& pState, const char* pVersion, int pWriter) {
    FrameScene scene;
    // Writer and version are in the name, so the four variants don't share a file; within one
    // variant each iteration writes to the same path.
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("vkfbx-bench-frames-" + std::to_string(pWriter) + "-" + pVersion + ".fbx"))
            .string();
    std::size_t bytes = 0;
    for (auto _ : pState) {
        bytes = scene.Export(path, pVersion, pWriter);
        if (bytes == 0) {
            pState.SkipWithError("the export failed");
            break;
        }
    }
    std::remove(path.c_str());
    pState.SetItemsProcessed(pState.iterations() * kFrameCount);
    // bytes holds the size from the last export and stands for every iteration, since the scene
    // does not change between them.
    pState.SetBytesProcessed(pState.iterations() * static_cast<std::int64_t>(bytes));
    pState.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_ExportFramesBinary74(benchmark::State& pState) {
    ExportFrames(pState, "FBX201400", 0);
}
void BM_ExportFramesBinary75(benchmark::State& pState) {
    ExportFrames(pState, "FBX201600", 0);
}
void BM_ExportFramesAscii74(benchmark::State& pState) {
    ExportFrames(pState, "FBX201400", 1);
}
void BM_ExportFramesAscii75(benchmark::State& pState) {
    ExportFrames(pState, "FBX201600", 1);
}

// Building the scene as the frame calls do: node, transform, attribute, pose entry.
void BM_BuildFrameScene(benchmark::State& pState) {
    // The scene goes out of scope inside the loop, so the time covers the teardown of the manager
    // as well as the building.
    for (auto _ : pState) {
        FrameScene scene;
        benchmark::DoNotOptimize(&scene);
    }
    pState.SetItemsProcessed(pState.iterations() * kFrameCount);
}

BENCHMARK(BM_ExportFramesBinary74)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFramesBinary75)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFramesAscii74)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFramesAscii75)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFrameScene)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vkfbx
