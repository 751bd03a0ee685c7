// Animation as a host hands it over: 1,000 animated bones x 1,000 frames (9 million keys:
// translation, rotation and scale on X, Y and Z every frame), through the exported calls with
// the Euler filter on every bone, then exported as binary FBX 7.4.
//
// BM_AnimationCalls times the calls alone (a fresh context each iteration); BM_AnimationExport
// times one export of a scene built once. The argument is the number of frames (1,000 by
// default; 10, 100 and 10,000 show how time grows with the keys). Counters: keys, file size,
// and the process's peak resident memory after the benchmark (ru_maxrss, which only grows, so
// run one size per process, e.g. --benchmark_filter='Export/100/', to read memory per size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "VelkorFBXNative.h"
#include "bench/benchfolder.h"
#include "bench/benchscenes.h"

namespace {

constexpr int kBoneCount = 1000;

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// In the benchmarks' folder (tmpfs unless VKFBX_BENCH_DIR says otherwise), like the other
// export figures: the system's temporary folder may be on disk, whose writes blur the times.
std::string BenchPath(const char* pName) {
    return (std::filesystem::path(BenchFolder()) / pName).string();
}

// A context with the bone tree and one clip of every bone keyed on every frame.
VkFbxContext* BuildAnimatedContext(const std::string& pPath, int pFrameCount) {
    VkFbxContext* context = VkFbxCreateContext();
    const char* error = nullptr;
    if (!VkFbxInitializeContext(context, pPath.c_str(), 4, 0, 0, &error, 1.0f)) {
        VkFbxDisposeContext(&context);
        return nullptr;
    }
    vkfbx::bench::BuildAnimatedSkeleton(context, kBoneCount, pFrameCount);
    return context;
}

void BM_AnimationCalls(benchmark::State& pState) {
    const std::string path = BenchPath("vkfbx-bench-animation-calls.fbx");
    const int frames = static_cast<int>(pState.range(0));
    for (auto _ : pState) {
        VkFbxContext* context = BuildAnimatedContext(path, frames);
        if (context == nullptr) {
            pState.SkipWithError("the context could not be initialised");
            break;
        }
        pState.PauseTiming();
        VkFbxDisposeContext(&context);
        pState.ResumeTiming();
    }
    pState.SetItemsProcessed(pState.iterations() * kBoneCount * frames * 9);
    pState.counters["keys"] = kBoneCount * frames * 9.0;
    pState.counters["peak_rss_MiB"] = PeakResidentMiB();
}

void BM_AnimationExport(benchmark::State& pState) {
    const std::string path = BenchPath("vkfbx-bench-animation.fbx");
    const int frames = static_cast<int>(pState.range(0));
    VkFbxContext* context = BuildAnimatedContext(path, frames);
    if (context == nullptr) {
        pState.SkipWithError("the context could not be initialised");
        return;
    }
    std::uintmax_t bytes = 0;
    for (auto _ : pState) {
        if (!VkFbxExportScene(context)) {
            pState.SkipWithError(VkFbxGetExportErrorText(context));
            break;
        }
        pState.PauseTiming();
        std::error_code error;
        bytes = std::filesystem::file_size(path, error);
        pState.ResumeTiming();
    }
    VkFbxDisposeContext(&context);
    std::remove(path.c_str());
    pState.SetItemsProcessed(pState.iterations() * kBoneCount * frames * 9);
    pState.SetBytesProcessed(pState.iterations() * static_cast<std::int64_t>(bytes));
    pState.counters["file_bytes"] = static_cast<double>(bytes);
    pState.counters["peak_rss_MiB"] = PeakResidentMiB();
}

// The export of the 1,000-frame scene on 1 and on 8 threads (second argument): the curves'
// arrays are compressed several at once.
void BM_AnimationExportOnThreads(benchmark::State& pState) {
    const std::string path = BenchPath("vkfbx-bench-animation-threads.fbx");
    VkFbxContext* context = BuildAnimatedContext(path, static_cast<int>(pState.range(0)));
    if (context == nullptr ||
        !VkFbxSetExportThreadCount(context, static_cast<int>(pState.range(1)))) {
        pState.SkipWithError("the context could not be initialised");
        VkFbxDisposeContext(&context);
        return;
    }
    for (auto _ : pState) {
        if (!VkFbxExportScene(context)) {
            pState.SkipWithError(VkFbxGetExportErrorText(context));
            break;
        }
    }
    VkFbxDisposeContext(&context);
    std::remove(path.c_str());
}
// One export per repetition: run with --benchmark_repetitions=5 for the medians.
BENCHMARK(BM_AnimationExportOnThreads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Args({1000, 1})
    ->Args({1000, 8});

// 1,000 frames first: the figure a plain run reports; the other sizes show the growth. The
// largest size (90 million keys, a few GiB) runs once.
void FrameCounts(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1000)->Arg(10)->Arg(100);
}
void LargestFrameCount(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(10000);
}

BENCHMARK(BM_AnimationCalls)->Apply(FrameCounts);
BENCHMARK(BM_AnimationExport)->Apply(FrameCounts);
BENCHMARK(BM_AnimationCalls)->Apply(LargestFrameCount);
BENCHMARK(BM_AnimationExport)->Apply(LargestFrameCount);

}  // namespace
