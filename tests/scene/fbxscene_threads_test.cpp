// Managers may live on different threads at once. Each thread here builds and evaluates its
// own scene, including nodes outside any scene, which share the process-wide table of
// default evaluators, so that the thread sanitizer sees every shared access.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/fbxmanager.h"
#include "scene/animation/fbxanimevaluator.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

// Builds a chain of unit steps along X and checks every global translation; returns the
// number of wrong matrices.
int BuildAndEvaluate(int depth) {
    int wrong = 0;
    FbxManager* manager = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(manager, "");
    FbxPose* pose = FbxPose::Create(scene, "BindPose");
    FbxNode* parent = scene->GetRootNode();
    for (int i = 1; i <= depth; ++i) {
        FbxNode* node = FbxNode::Create(scene, "");
        node->LclTranslation.Set({1.0, 0.0, 0.0});
        parent->AddChild(node);
        const FbxAMatrix& global = node->EvaluateGlobalTransform();
        wrong += global.GetT() == FbxVector4(i, 0, 0, 0) ? 0 : 1;
        pose->Add(node, FbxMatrix(global));
        parent = node;
    }
    FbxNode* loose = FbxNode::Create(manager, "Loose");
    loose->LclTranslation.Set({0.0, 2.0, 0.0});
    wrong += loose->EvaluateGlobalTransform().GetT() == FbxVector4(0, 2, 0, 0) ? 0 : 1;
    wrong +=
        loose->GetAnimationEvaluator() == FbxAnimEvaluator::GetDefaultEvaluator(manager) ? 0 : 1;
    wrong += pose->GetCount() == depth ? 0 : 1;
    scene->Destroy();
    manager->Destroy();
    return wrong;
}

TEST(FbxSceneThreads, ScenesOnSeveralThreadsEvaluateIndependently) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 10; ++round) {
                wrong += BuildAndEvaluate(40);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vkfbx
