// The global time mode is read by every frame query of every manager. These tests run
// readers on several threads while another thread changes the mode, so that the thread
// sanitizer sees every access to the shared state.
#include <gtest/gtest.h>

#include <atomic>
#include <string_view>
#include <thread>
#include <vector>

#include "core/fbxtime.h"

namespace vkfbx {
namespace {

TEST(FbxTimeThreads, ReadersSeeOneOfTheModesBeingSet) {
    FbxTime::ResetGlobalTimeMode();
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};

    std::thread writer([&] {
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
        stop.store(true);
    });

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            do {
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
            } while (!stop.load());
        });
    }
    writer.join();
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(unexpected.load(), 0);
    FbxTime::ResetGlobalTimeMode();
}

}  // namespace
}  // namespace vkfbx
