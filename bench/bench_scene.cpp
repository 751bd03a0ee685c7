// The frame road of a big skeleton: per frame, a node with its local transform, a link
// under its parent, its global matrix and a pose entry. Then the cost of asking again for a
// deep node's (cached) matrix.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/fbxmanager.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

void BuildFrames(FbxScene* scene, FbxPose* pose, int count, int branching) {
    std::vector<FbxNode*> nodes{scene->GetRootNode()};
    nodes.reserve(count + 1);
    for (int i = 1; i <= count; ++i) {
        FbxNode* node = FbxNode::Create(scene, "Frame");
        node->LclScaling.Set({1.0, 1.0, 1.0});
        node->LclRotation.Set({10.0, 20.0, 30.0});
        node->LclTranslation.Set({1.0, 2.0, 3.0});
        node->SetPreferedAngle(FbxVector4(node->LclRotation.Get()));
        nodes[(i - 1) / branching]->AddChild(node);
        pose->Add(node, FbxMatrix(node->EvaluateGlobalTransform()));
        nodes.push_back(node);
    }
}

void BM_FrameHierarchy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FbxManager* manager = FbxManager::Create();
        FbxScene* scene = FbxScene::Create(manager, "");
        FbxPose* pose = FbxPose::Create(scene, "BindPose");
        BuildFrames(scene, pose, count, 3);
        benchmark::DoNotOptimize(pose->GetCount());
        manager->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameHierarchy)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CachedLeafOfDeepChain(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "");
    FbxPose* pose = FbxPose::Create(scene, "BindPose");
    BuildFrames(scene, pose, depth, 1);
    FbxNode* leaf = pose->GetNode(depth - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(leaf->EvaluateGlobalTransform().Get(3, 0));
    }
    manager->Destroy();
}
BENCHMARK(BM_CachedLeafOfDeepChain)->Arg(16)->Arg(256);

}  // namespace
}  // namespace vkfbx
