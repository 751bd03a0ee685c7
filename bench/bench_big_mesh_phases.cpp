// The big mesh through the C calls, phase by phase, in one run: the mesh calls (average
// nanoseconds per call, by kind, and how much of it the kernel spent giving the scene its
// fresh memory), the export to binary FBX 7.4 at a chosen thread count, the
// disposal, and the memory: the process's resident size after building (the scene's arrays)
// and its peak during the export (the write buffers on top), against the host's arrays
// stored as doubles. Medians of the runs.
//
// Usage: bench_big_mesh_phases [ascii] [side] [runs] [threads...]
//   side 709 (default) gives 502,681 vertices and 1,002,528 triangles; 72, 225, 708 and 2237
//   give about 10^4, 10^5, 10^6 and 10^7 triangles. With several thread counts (0 = one per
//   core) each export runs at every count and the speed-up against the first is printed.
//   "ascii" exports ASCII FBX 7.4 instead.
// The file goes to VKFBX_BENCH_DIR, else /dev/shm or /tmp, and is removed afterwards.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "VelkorFBXNative.h"
#include "bench/benchfolder.h"
#include "bench/benchscenes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point pStart) {
    return std::chrono::duration<double>(Clock::now() - pStart).count();
}

double Median(std::vector<double> pValues) {
    std::sort(pValues.begin(), pValues.end());
    const std::size_t middle = pValues.size() / 2;
    return pValues.size() % 2 == 1 ? pValues[middle]
                                   : 0.5 * (pValues[middle - 1] + pValues[middle]);
}

// A field of /proc/self/status in bytes.
double StatusBytes(const char* pField) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(pField) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtod(line.c_str() + prefix.size(), nullptr) * 1024.0;
        }
    }
    return 0.0;
}

// Processor time of the calling thread spent in the kernel, in seconds: for the mesh calls,
// the page faults and zeroing of the fresh memory the scene's arrays are written into. Many
// kernels account it in scheduler ticks (4 ms at 250 Hz), so it is a coarse figure.
double KernelSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
}

// Lets VmHWM start again from the current resident size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Run {
    double mPoints = 0, mElements = 0, mTriangles = 0, mBuild = 0, mBuildKernel = 0;
    std::vector<double> mExports;  // one per thread count
    double mDispose = 0;
    double mSceneBytes = 0, mPeakBytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const bool ascii = argc > 1 && std::string(argv[1]) == "ascii";
    if (ascii) {
        --argc;
        ++argv;
    }
    const int side = argc > 1 ? std::max(2, std::atoi(argv[1])) : 709;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<int> threadCounts;
    for (int i = 3; i < argc; ++i) {
        threadCounts.push_back(std::atoi(argv[i]));
    }
    if (threadCounts.empty()) {
        threadCounts.push_back(1);
    }
    // A fixed threshold keeps large arrays in their own mappings, which go back to the system
    // when freed, so each run's resident size shows that run's memory alone.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const vkfbx::bench::HostGrid host(side);
    const std::string path =
        BenchFolder() + "/vkfbx-bench-big-mesh-" + std::to_string(getpid()) + ".fbx";

    std::vector<Run> results;
    for (int run = 0; run <= runs; ++run) {  // run 0 warms up
        Run result;
        VkFbxContext* context = VkFbxCreateContext();
        if (!VkFbxInitializeContext(context, path.c_str(), 4, ascii ? 1 : 0, 0, nullptr, 1.0f)) {
            std::fprintf(stderr, "the context did not initialise\n");
            return 1;
        }
        const double before = StatusBytes("VmRSS");
        const double kernelBefore = KernelSeconds();
        Clock::time_point start = Clock::now();
        VkFbxMesh* mesh = vkfbx::bench::BeginGridMesh(context, host);
        vkfbx::bench::SendGridControlPoints(mesh, host);
        result.mPoints = Since(start);
        start = Clock::now();
        vkfbx::bench::SendGridElements(mesh, host);
        result.mElements = Since(start);
        start = Clock::now();
        vkfbx::bench::SendGridTriangles(mesh, host);
        result.mTriangles = Since(start);
        result.mBuild = result.mPoints + result.mElements + result.mTriangles;
        result.mBuildKernel = KernelSeconds() - kernelBefore;
        result.mSceneBytes = StatusBytes("VmRSS") - before;
        ResetPeak();
        for (int threads : threadCounts) {
            VkFbxSetExportThreadCount(context, threads);
            start = Clock::now();
            if (!VkFbxExportScene(context)) {
                std::fprintf(stderr, "export failed: %s\n", VkFbxGetExportErrorText(context));
                return 1;
            }
            result.mExports.push_back(Since(start));
        }
        result.mPeakBytes = StatusBytes("VmHWM") - before;
        start = Clock::now();
        VkFbxDisposeContext(&context);
        result.mDispose = Since(start);
        // The next run measures its memory from a heap that holds nothing of this one.
        malloc_trim(0);
        if (run > 0) {
            results.push_back(result);
        }
    }
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(path, error);
    std::filesystem::remove(path, error);

    const auto median = [&](auto pField) {
        std::vector<double> values;
        for (const Run& run : results) {
            values.push_back(pField(run));
        }
        return Median(values);
    };
    const double vertices = host.VertexCount();
    const double triangles = host.TriangleCount();
    std::printf(
        "grid %d x %d: %d vertices, %d triangles, %.0f calls; %s FBX 7.4, %ju bytes; "
        "medians of %d runs\n",
        side, side, host.VertexCount(), host.TriangleCount(), static_cast<double>(host.CallCount()),
        ascii ? "ASCII" : "binary", static_cast<std::uintmax_t>(fileBytes), runs);
    std::printf("  control points   %8.1f ms  %6.1f ns per call\n",
                median([](const Run& r) { return r.mPoints; }) * 1e3,
                median([](const Run& r) { return r.mPoints; }) * 1e9 / vertices);
    std::printf("  normals + UVs    %8.1f ms  %6.1f ns per call\n",
                median([](const Run& r) { return r.mElements; }) * 1e3,
                median([](const Run& r) { return r.mElements; }) * 1e9 / (2 * vertices));
    std::printf("  triangles        %8.1f ms  %6.1f ns per call\n",
                median([](const Run& r) { return r.mTriangles; }) * 1e3,
                median([](const Run& r) { return r.mTriangles; }) * 1e9 / triangles);
    std::printf("  all mesh calls   %8.1f ms  %6.1f ns per call\n",
                median([](const Run& r) { return r.mBuild; }) * 1e3,
                median([](const Run& r) { return r.mBuild; }) * 1e9 /
                    static_cast<double>(host.CallCount()));
    std::printf("    in the kernel  %8.1f ms  %6.1f ns per call (faulting in the scene's memory)\n",
                median([](const Run& r) { return r.mBuildKernel; }) * 1e3,
                median([](const Run& r) { return r.mBuildKernel; }) * 1e9 /
                    static_cast<double>(host.CallCount()));
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (std::size_t i = 0; i < threadCounts.size(); ++i) {
        const double seconds = median([&](const Run& r) { return r.mExports[i]; });
        const double speedUp = median([&](const Run& r) { return r.mExports[0] / r.mExports[i]; });
        std::printf("  export, %2d thr%s %8.1f ms  speed-up %.2f\n",
                    threadCounts[i] == 0 ? cores : threadCounts[i],
                    threadCounts[i] == 0 ? " (0)" : "    ", seconds * 1e3, speedUp);
    }
    std::printf("  disposal         %8.1f ms\n",
                median([](const Run& r) { return r.mDispose; }) * 1e3);
    const double hostDoubles = static_cast<double>(host.BytesAsDoubles());
    const double scene = median([](const Run& r) { return r.mSceneBytes; });
    const double peak = median([](const Run& r) { return r.mPeakBytes; });
    std::printf("  host arrays as doubles %7.1f MB\n", hostDoubles / 1e6);
    std::printf("  scene after the calls  %7.1f MB  (%.2fx)\n", scene / 1e6, scene / hostDoubles);
    std::printf("  peak during export     %7.1f MB  (%.2fx; write buffers %.1f MB)\n", peak / 1e6,
                peak / hostDoubles, (peak - scene) / 1e6);
    return 0;
}
