// Contexts on different threads share no state: each thread builds, exports and disposes of
// its own contexts while the others do the same.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "VelkorFBXNative.h"
#include "api/vkfbxversionlist.h"

namespace {

TEST(ContextThreads, ContextsOnSeveralThreadsExportIndependently) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "vkfbx-context-threads-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so folder must be a writable string, and it holds the
    // real directory name from here on.
    ASSERT_NE(mkdtemp(folder.data()), nullptr) << std::strerror(errno);

    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads run; the variables
        // captured by reference outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (int version = 0; version < VKFBX_VERSION_INDEX_COUNT; ++version) {
                    // The name holds thread and version but not the round, so threads never share
                    // a file and later rounds write to the same paths again.
                    const std::string path =
                        folder + "/t" + std::to_string(t) + "_v" + std::to_string(version) + ".fbx";
                    VkFbxContext* context = VkFbxCreateContext();
                    const char* error = nullptr;
                    // The format alternates: thread 0 writes binary, ASCII, binary over its three
                    // rounds, while thread 1 starts with ASCII.
                    const bool ok = VkFbxInitializeContext(context, path.c_str(), version,
                                                           (t + round) % 2, 0, &error, 1.0f) &&
                                    VkFbxGetSceneRootNode(context) != nullptr &&
                                    VkFbxExportScene(context) &&
                                    std::strcmp(VkFbxGetExportErrorText(context), "") == 0;
                    if (!ok) {
                        ++failures;
                    }
                    VkFbxDisposeContext(&context);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), ".fbx") << entry.path();
        ++files;
    }
    // Four threads times six versions gives 24 files; anything extra left in the folder would
    // break the count.
    EXPECT_EQ(files, static_cast<std::size_t>(kThreads * 6));
    std::filesystem::remove_all(folder);
}

}  // namespace
