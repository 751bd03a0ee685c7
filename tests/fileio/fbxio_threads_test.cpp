// Streams of different exports share no state: several threads writing their own files into
// one folder produce exactly the bytes a single thread produces.
#include <gtest/gtest.h>

#include <thread>

#include "fbxiotesting.h"

namespace vkfbx {
namespace {

void WriteSample(FbxIO& pIo) {
    std::vector<double> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<double>(i % 97) * 0.5;
    }
    pIo.ProjectWriteHeader(nullptr);
    pIo.WriteComments(" Object properties");
    pIo.FieldWriteBegin("Objects");
    pIo.FieldWriteBlockBegin();
    pIo.FieldWriteArrayD("Vertices", 5000, values.data());
    pIo.FieldWriteS("Name", "Model::Cube");
    pIo.FieldWriteD("Value", 0.1);
    pIo.FieldWriteBlockEnd();
    pIo.FieldWriteEnd();
}

TEST(FbxIOThreads, ConcurrentExportsMatchASingleExport) {
    testing::ScratchFolder scratch;
    for (bool binary : {true, false}) {
        testing::StreamSetup setup;
        setup.mBinary = binary;
        const std::string reference =
            testing::WriteThroughStream(scratch.File("reference.fbx"), setup, WriteSample);
        ASSERT_FALSE(reference.empty());

        constexpr int kThreads = 8;
        std::vector<std::string> results(kThreads);
        std::vector<std::string> errors(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 5; ++round) {
                    FbxStatus status;
                    results[t] = testing::WriteThroughStream(
                        scratch.File("t" + std::to_string(t) + ".fbx"), setup, WriteSample, status);
                    if (status.Error()) {
                        errors[t] = status.GetErrorString();
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(errors[t], "") << t;
            EXPECT_EQ(results[t], reference) << t;
        }
        // Only the finished files remain: no temporary file of any thread is left over.
        EXPECT_EQ(scratch.Entries().size(), static_cast<std::size_t>(kThreads) + 1);
    }
}

}  // namespace
}  // namespace vkfbx
