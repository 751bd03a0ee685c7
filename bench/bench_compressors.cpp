// The big mesh (709 x 709 grid: 502,681 vertices, 1,002,528 triangles, normals, one UV set, a
// material element) exported as binary FBX 7.4 with each encoder of compressed arrays in one
// run: zlib on one thread (the default), zlib on 4 threads and on every core (arrays cut in
// chunks), libdeflate (one stream per array; on 8 threads the arrays several at once) and ISA-L on
// 1, 8 and all cores (chunked like zlib). Each export is run 5 times and the median wall time
// printed with the file size; every file is inflated by the same readers, which is what the tests
// show.
//
// Usage: bench_compressors [FOLDER]   (default /dev/shm, else /tmp; VKFBX_BENCH_DIR overrides)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"
#include "benchscenes.h"

#include "bench/benchfolder.h"

namespace {

constexpr int kSide = 709;
constexpr int kRuns = 5;

struct Configuration {
    const char* mLabel;
    int mCompressor;
    int mThreads;
};

// The folder named on the command line, else the usual one.
std::string BenchFolder(int argc, char** argv) {
    return argc > 1 ? argv[1] : ::BenchFolder();
}

double Median(std::vector<double> pValues) {
    std::sort(pValues.begin(), pValues.end());
    return pValues[pValues.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = BenchFolder(argc, argv) + "/bench_compressors.fbx";
    const vkfbx::bench::HostGrid host(kSide);
    const Configuration configurations[] = {
        {"zlib, 1 thread", 0, 1},   {"zlib, 4 threads", 0, 4},   {"zlib, all cores", 0, 0},
        {"libdeflate", 1, 1},       {"libdeflate, 8 thr", 1, 8}, {"ISA-L, 1 thread", 2, 1},
        {"ISA-L, 8 threads", 2, 8}, {"ISA-L, all cores", 2, 0},
    };
    std::printf("big mesh (%d vertices, %d triangles), binary FBX 7.4, level 1, median of %d\n",
                host.VertexCount(), host.TriangleCount(), kRuns);
    std::printf("%-18s %10s %14s %10s\n", "encoder", "export s", "file bytes", "vs zlib");
    double zlibSeconds = 0.0;
    for (const Configuration& each : configurations) {
        VkFbxContext* context = VkFbxCreateContext();
        const char* error = nullptr;
        if (!VkFbxInitializeContext(context, path.c_str(), 4, 0, 0, &error, 1.0f) ||
            !VkFbxSetExportThreadCount(context, each.mThreads) ||
            !VkFbxSetExportCompressor(context, each.mCompressor)) {
            std::fprintf(stderr, "cannot set up the export: %s\n", error ? error : "");
            return 1;
        }
        vkfbx::bench::BuildGridMesh(context, host);
        std::vector<double> seconds;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = std::chrono::steady_clock::now();
            if (!VkFbxExportScene(context)) {
                std::fprintf(stderr, "export failed: %s\n", VkFbxGetExportErrorText(context));
                return 1;
            }
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        VkFbxDisposeContext(&context);
        const double median = Median(seconds);
        if (zlibSeconds == 0.0) {
            zlibSeconds = median;
        }
        std::printf("%-18s %10.4f %14ju %9.2fx\n", each.mLabel, median,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(path)),
                    zlibSeconds / median);
    }
    std::filesystem::remove(path);
    return 0;
}
