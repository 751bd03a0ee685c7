// A manager with one scene, created and destroyed around each test.
#pragma once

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

    // Whether `object` is a member of the scene, by address only: safe to ask about an object
    // that may have been destroyed.
    bool HasMember(const void* object) const {
        for (int i = 0; i < mScene->GetSrcObjectCount(); ++i) {
            if (mScene->GetSrcObject(i) == object) {
                return true;
            }
        }
        return false;
    }

    FbxManager* mManager = nullptr;
    FbxScene* mScene = nullptr;
};

}  // namespace vkfbx
