// Curves of managers on different threads share the process-wide key pools (attributes and
// key blocks). Each thread keys, merges, filters and frees its own curves while managers come
// and go, so that the thread sanitizer sees every shared access, and checks what it reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/fbxmanager.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvefilterunroll.h"
#include "scene/animation/kfcurve.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

// Keys three curves per round with a wrapping angle, unrolls them and checks every value and
// that each curve ends with one shared attribute record; returns the number of wrong values.
int KeyFilterAndCheck(int rounds, int keys) {
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        FbxManager* manager = FbxManager::Create();
        FbxScene* scene = FbxScene::Create(manager, "");
        FbxAnimCurve* curves[3];
        for (FbxAnimCurve*& curve : curves) {
            curve = FbxAnimCurve::Create(scene, "");
            curve->KeyModifyBegin();
        }
        for (int i = 0; i < keys; ++i) {
            const FbxTime time(i * 4704000LL);
            for (int axis = 0; axis < 3; ++axis) {
                const float value = axis == 2 ? static_cast<float>(std::remainder(5.0 * i, 360.0))
                                              : static_cast<float>(axis + round);
                const int index = curves[axis]->KeyAdd(time);
                curves[axis]->KeySet(index, time, value);
            }
        }
        for (FbxAnimCurve* curve : curves) {
            curve->KeyModifyEnd();
        }
        FbxAnimCurveFilterUnroll filter;
        wrong += filter.Apply(curves, 3) ? 0 : 1;
        for (int i = 0; i < keys; ++i) {
            wrong += curves[2]->KeyGetValue(i) == static_cast<float>(5.0 * i) ? 0 : 1;
            wrong += curves[0]->KeyGetValue(i) == static_cast<float>(round) ? 0 : 1;
        }
        const KFCurve& z = *curves[2]->GetKFCurve();
        wrong += z.KeyGetAttrRecord(keys - 1) == z.KeyGetAttrRecord(0) ? 0 : 1;
        manager->Destroy();
    }
    return wrong;
}

TEST(AnimationThreadsTest, CurvesOnManyThreadsShareThePools) {
    // One manager lives throughout, so the pools stay while the threads' managers come and go.
    FbxManager* keeper = FbxManager::Create();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&wrong] { wrong += KeyFilterAndCheck(6, 300); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    keeper->Destroy();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(AnimationThreadsTest, PoolsAreRebuiltWhenManagersStartAfresh) {
    // Without a keeper the last manager of a round frees the pools and the next builds them
    // again; entries cached by a thread from the former pools must not be reused.
    std::atomic<int> wrong{0};
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&wrong] { wrong += KeyFilterAndCheck(2, 100); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        wrong += KeyFilterAndCheck(1, 100);
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vkfbx
