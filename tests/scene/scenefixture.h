// A manager with one scene, created and destroyed around each test.
#ifndef VKFBX_TESTS_SCENE_SCENEFIXTURE_H
#define VKFBX_TESTS_SCENE_SCENEFIXTURE_H

#include <gtest/gtest.h>

#include "core/fbxmanager.h"
#include "scene/fbxscene.h"

namespace vkfbx {

class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        mManager = FbxManager::Create();
        ASSERT_NE(mManager, nullptr);
        mScene = FbxScene::Create(mManager, "");
        ASSERT_NE(mScene, nullptr);
    }
    void TearDown() override {
        if (mScene) {
            mScene->Destroy();
        }
        mManager->Destroy();
    }

    FbxManager* mManager = nullptr;
    FbxScene* mScene = nullptr;
};

}  // namespace vkfbx

#endif  // VKFBX_TESTS_SCENE_SCENEFIXTURE_H
