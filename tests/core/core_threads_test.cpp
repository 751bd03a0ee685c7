// The process-wide state of core/ (the global time mode, the gimbal threshold of the Euler
// decomposition) is read by every manager. These tests run readers on several threads while
// another thread changes the state, so that the thread sanitizer sees every access.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string_view>
#include <thread>
#include <vector>

#include "core/fbxamatrix.h"
#include "core/fbxeuler.h"
#include "core/fbxtime.h"

namespace vkfbx {
namespace {

// Runs `write` once on one thread and `read` over and over on three others until the writer
// is done.
template <class Write, class Read>
void ReadWhileWriting(Write write, Read read) {
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        write();
        stop.store(true);
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            do {
                read();
            } while (!stop.load());
        });
    }
    writer.join();
    for (std::thread& reader : readers) {
        reader.join();
    }
}

TEST(FbxTimeThreads, ReadersSeeOneOfTheModesBeingSet) {
    FbxTime::ResetGlobalTimeMode();
    std::atomic<int> unexpected{0};

    const auto write = [] {
        for (int i = 0; i < 20000; ++i) {
            switch (i % 3) {
                case 0:
                    FbxTime::SetGlobalTimeMode(FbxTime::eFrames60);
                    break;
                case 1:
                    FbxTime::SetGlobalTimeMode(FbxTime::eCustom, i % 2 ? 15.0 : 12.5);
                    break;
                default:
                    FbxTime::SetGlobalTimeMode(FbxTime::eFrames30);
                    break;
            }
        }
    };
    const auto read = [&] {
        const FbxLongLong oneFrame = FbxTime::GetOneFrameValue();
        if (oneFrame != 2352000 && oneFrame != 4704000 && oneFrame != 9408000 &&
            oneFrame != 11289600) {
            unexpected.fetch_add(1);
        }
        const std::string_view text = FbxGetGlobalFrameRateString(FbxTime::eDefaultMode);
        if (text != "60" && text != "30" && text != "15" && text != "12.5" && text != "") {
            unexpected.fetch_add(1);
        }
        // A fixed mode never depends on the global one.
        if (FbxTime(kFbxTicksPerSecond).GetFrameCount(FbxTime::ePAL) != 25) {
            unexpected.fetch_add(1);
        }
    };
    ReadWhileWriting(write, read);
    EXPECT_EQ(unexpected.load(), 0);
    FbxTime::ResetGlobalTimeMode();
}

TEST(FbxEulerThreads, DecompositionsSeeOneOfTheThresholds) {
    // cos(y) = 1e-9 lies between the two thresholds the writer switches between: with the
    // default the matrix counts as gimbal-locked (z = 0), with 1e-12 it does not (z = 20).
    FbxAMatrix nearGimbal;
    nearGimbal.SetROnly(FbxVector4(10, std::atan2(1.0, 1e-9) * 57.29577951308232, 20));
    std::atomic<int> unexpected{0};

    const auto write = [] {
        for (int i = 0; i < 20000; ++i) {
            FbxEuler::SetDegenerateThreshold(i % 2 ? 1e-12 : FbxEuler::kDefaultDegenerateThreshold);
        }
        FbxEuler::SetDegenerateThreshold(FbxEuler::kDefaultDegenerateThreshold);
    };
    const auto read = [&] {
        const double z = nearGimbal.GetROnly()[2];
        if (z != 0.0 && std::fabs(z - 20.0) > 1e-5) {
            unexpected.fetch_add(1);
        }
    };
    ReadWhileWriting(write, read);
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(FbxEuler::GetDegenerateThreshold(), FbxEuler::kDefaultDegenerateThreshold);
}

}  // namespace
}  // namespace vkfbx
