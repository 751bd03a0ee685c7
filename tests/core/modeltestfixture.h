// A manager with the test classes registered, created and destroyed around each test of the
// object model; teardown checks that destroying the manager left no test object alive.
#pragma once

#include <gtest/gtest.h>

#include "core/fbxmanager.h"
#include "modeltestclasses.h"

namespace vkfbx::test {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = FbxManager::Create();
        mClasses = RegisterTestClasses(*mManager);
    }
    // A test that destroys the manager itself sets mManager to null.
    void TearDown() override {
        if (mManager) {
            mManager->Destroy();
        }
        EXPECT_EQ(gLiveTestObjects.load(), 0) << "the manager left objects alive";
    }

    FbxManager* mManager = nullptr;
    TestClasses mClasses;
};

}  // namespace vkfbx::test
