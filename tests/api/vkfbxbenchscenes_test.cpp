// The benchmark scenes, written with a pinned creation time, must keep their content: the
// digest of each file's record tree (decompressed, as the project's reader sees it) is fixed
// here. Work on the speed of the object model or the writers must leave these digests alone;
// a change of what the files say changes them on purpose, together with the tests that show
// the new content is right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
    // One folder per process: other builds of these tests may run at the same time.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vkfbx_benchscenes_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder);
    return folder;
}

FbxCreationTime PinnedTime() {
    FbxCreationTime time;
    time.mYear = 2025;
    time.mMonth = 3;
    time.mDay = 14;
    time.mHour = 9;
    time.mMinute = 26;
    time.mSecond = 53;
    time.mMillisecond = 589;
    return time;
}

struct DigestCase {
    const char* mLabel;
    int mVersionIndex;
    int mAscii;
    const char* mDigest;
};

// Builds a context through pBuild, exports it with the pinned time and digests the file.
template <class Build>
std::string ExportDigest(const DigestCase& pCase, Build&& pBuild) {
    const std::string path = (ScratchFolder() / (std::string(pCase.mLabel) + ".fbx")).string();
    VkFbxContext* context = VkFbxCreateContext();
    const char* error = nullptr;
    EXPECT_TRUE(VkFbxInitializeContext(context, path.c_str(), pCase.mVersionIndex, pCase.mAscii, 0,
                                       &error, 1.0f))
        << error;
    context->pExporter->SetCreationTime(PinnedTime());
    pBuild(context);
    EXPECT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
    VkFbxDisposeContext(&context);

    reader::File file;
    std::string readError;
    EXPECT_TRUE(reader::ReadFile(path, file, readError)) << readError;
    std::filesystem::remove(path);
    testing::RecordTreeDigest digest(path);
    digest.Add(file);
    return digest.Hex();
}

// The 10,000-frame skeleton of bench_frames_vs_export.
TEST(BenchmarkScenes, FrameTreeKeepsItsContent) {
    const std::vector<std::string> names = bench::FrameNames(10000);
    const DigestCase cases[] = {
        {"frames-binary-7400", 4, 0, "ac4be854102c28a2"},
        {"frames-binary-7500", 5, 0, "7905ab175e9f5f85"},
        {"frames-ascii-7400", 4, 1, "5900ffa205a7419f"},
    };
    for (const DigestCase& each : cases) {
        EXPECT_EQ(
            ExportDigest(each,
                         [&](VkFbxContext* pContext) { bench::BuildFrameTree(pContext, names); }),
            each.mDigest)
            << each.mLabel;
    }
}

// The big mesh of bench_big_mesh_phases at a smaller side, the same calls: binary at one and
// at four compressing threads, with zlib, libdeflate and ISA-L (the same digest: the file says
// the same), and ASCII.
TEST(BenchmarkScenes, GridMeshKeepsItsContent) {
    const bench::HostGrid host(300);
    const DigestCase cases[] = {
        {"grid-binary-7400", 4, 0, "d3e0a9a871fe8c31"},
        {"grid-binary-7500", 5, 0, "48e53834193c826a"},
        {"grid-ascii-7400", 4, 1, "5f3299b10552adf1"},
    };
    for (const DigestCase& each : cases) {
        for (int threads : {1, 4}) {
            for (int compressor : {0, 1, 2}) {
                EXPECT_EQ(ExportDigest(each,
                                       [&](VkFbxContext* pContext) {
                                           VkFbxSetExportThreadCount(pContext, threads);
                                           VkFbxSetExportCompressor(pContext, compressor);
                                           bench::BuildGridMesh(pContext, host);
                                       }),
                          each.mDigest)
                    << each.mLabel << ", " << threads << " threads, compressor " << compressor;
            }
        }
    }
}

// The animated skeleton of bench_animation at a smaller size, the same calls: every key, its
// attribute runs and the Euler filter's unrolled rotations are in the digest.
TEST(BenchmarkScenes, AnimatedSkeletonKeepsItsContent) {
    const DigestCase cases[] = {
        {"animation-binary-6100", 0, 0, "beadee55ad66bf47"},
        {"animation-binary-7400", 4, 0, "b251ef7b129a769f"},
        {"animation-binary-7500", 5, 0, "99339a906b1cc5cc"},
        {"animation-ascii-7400", 4, 1, "c3c18423fe7ac936"},
    };
    for (const DigestCase& each : cases) {
        EXPECT_EQ(ExportDigest(each,
                               [&](VkFbxContext* pContext) {
                                   bench::BuildAnimatedSkeleton(pContext, 40, 150);
                               }),
                  each.mDigest)
            << each.mLabel;
    }
}

}  // namespace
}  // namespace vkfbx
