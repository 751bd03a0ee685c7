// The benchmark scenes with many arrays (the animated skeleton's curves, the grid mesh's
// layers) are written with their arrays compressed on several threads at once: each file is
// byte for byte the file of one thread, for every compressor, and its record tree says the
// same with every compressor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "bench/benchscenes.h"
#include "fbxreader.h"
#include "fileio/fbxcreationtime.h"
#include "fileio/fbxexporter.h"
#include "recordtreedigest.h"

namespace vkfbx {
namespace {

std::filesystem::path ScratchFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vkfbx_benchscenes_threads_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder);
    return folder;
}

struct Written {
    std::string mBytes;
    std::string mDigest;
};

// Exports the scene pBuild makes at version index pVersionIndex (binary), with pThreads and
// pCompressor, and returns the file's bytes and the digest of its record tree.
Written Export(int pVersionIndex, int pThreads, int pCompressor,
               const std::function<void(VkFbxContext*)>& pBuild) {
    const std::string path = (ScratchFolder() / "scene.fbx").string();
    VkFbxContext* context = VkFbxCreateContext();
    const char* error = nullptr;
    EXPECT_TRUE(VkFbxInitializeContext(context, path.c_str(), pVersionIndex, 0, 0, &error, 1.0f))
        << error;
    FbxCreationTime time;
    time.mYear = 2025;
    time.mMonth = 3;
    time.mDay = 14;
    context->pExporter->SetCreationTime(time);
    VkFbxSetExportThreadCount(context, pThreads);
    VkFbxSetExportCompressor(context, pCompressor);
    pBuild(context);
    EXPECT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
    VkFbxDisposeContext(&context);

    Written written;
    {
        std::ifstream stream(path, std::ios::binary);
        written.mBytes.assign(std::istreambuf_iterator<char>(stream), {});
    }
    reader::File file;
    std::string readError;
    EXPECT_TRUE(reader::ReadFile(path, file, readError)) << readError;
    testing::RecordTreeDigest digest(path);
    digest.Add(file);
    written.mDigest = digest.Hex();
    std::filesystem::remove(path);
    return written;
}

void ExpectSameForEveryThreadCount(const char* pLabel, int pVersionIndex,
                                   const std::function<void(VkFbxContext*)>& pBuild) {
    std::string digest;
    for (const int compressor : {0, 1, 2}) {
        const Written reference = Export(pVersionIndex, 1, compressor, pBuild);
        ASSERT_FALSE(reference.mBytes.empty()) << pLabel;
        if (digest.empty()) {
            digest = reference.mDigest;
        }
        EXPECT_EQ(reference.mDigest, digest) << pLabel << ", compressor " << compressor;
        for (const int threads : {2, 4, 8, 0, 64}) {
            const Written file = Export(pVersionIndex, threads, compressor, pBuild);
            EXPECT_TRUE(file.mBytes == reference.mBytes)
                << pLabel << ", compressor " << compressor << ", " << threads << " threads";
        }
    }
}

TEST(BenchmarkScenesThreads, AnimatedSkeletonIsTheSameForEveryThreadCount) {
    const auto build = [](VkFbxContext* pContext) {
        bench::BuildAnimatedSkeleton(pContext, 40, 150);
    };
    ExpectSameForEveryThreadCount("animation 7400", 4, build);
    ExpectSameForEveryThreadCount("animation 7500", 5, build);
}

TEST(BenchmarkScenesThreads, GridMeshIsTheSameForEveryThreadCount) {
    const bench::HostGrid host(300);
    const auto build = [&](VkFbxContext* pContext) { bench::BuildGridMesh(pContext, host); };
    ExpectSameForEveryThreadCount("grid 7400", 4, build);
    ExpectSameForEveryThreadCount("grid 7500", 5, build);
}

}  // namespace
}  // namespace vkfbx
