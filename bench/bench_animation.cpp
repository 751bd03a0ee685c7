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

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"

namespace {

constexpr int kBoneCount = 1000;
constexpr int kBranching = 4;
constexpr float kFrameRate = 30.0f;

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string BenchPath(const char* pName) {
    return (std::filesystem::temp_directory_path() / pName).string();
}

// A context with the bone tree and one clip of every bone keyed on every frame.
VkFbxContext* BuildAnimatedContext(const std::string& pPath, int pFrameCount) {
    VkFbxContext* context = VkFbxCreateContext();
    const char* error = nullptr;
    if (!VkFbxInitializeContext(context, pPath.c_str(), 4, 0, 0, &error, 1.0f)) {
        VkFbxDisposeContext(&context);
        return nullptr;
    }
    std::vector<VkFbxNode*> bones;
    bones.reserve(kBoneCount);
    for (int i = 0; i < kBoneCount; ++i) {
        VkFbxNode* parent = i == 0 ? VkFbxGetSceneRootNode(context)
                                   : bones[static_cast<std::size_t>((i - 1) / kBranching)];
        const std::string name = "Bone" + std::to_string(i);
        VkFbxNode* bone = VkFbxExportSingleFrame(context, parent, nullptr, name.c_str(), 0.0f,
                                                 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
        VkFbxSetJointsNode_CastToBone(context, bone, 1.0f);
        bones.push_back(bone);
    }
    VkFbxAnimContext* anim = VkFbxAnimCreateContext(1);
    VkFbxAnimPrepareStackAndLayer(context, anim, "Clip");
    for (int i = 0; i < kBoneCount; ++i) {
        VkFbxAnimLoadCurves(bones[static_cast<std::size_t>(i)], anim);
        VkFbxAnimBeginKeyModify(anim);
        const float phase = 0.01f * static_cast<float>(i);
        for (int frame = 0; frame < pFrameCount; ++frame) {
            const float time = static_cast<float>(frame) / kFrameRate;
            const float wave = std::sin(phase + 0.05f * static_cast<float>(frame));
            VkFbxAnimAddTranslationKey(anim, time, wave, 10.0f + wave, 0.5f * wave);
            // A spin that wraps at +-180 degrees, as converted quaternions come.
            const float spin = std::remainder(3.0f * static_cast<float>(frame), 360.0f);
            VkFbxAnimAddRotationKey(anim, time, 20.0f * wave, spin, 5.0f);
            VkFbxAnimAddScalingKey(anim, time, 1.0f, 1.0f + 0.1f * wave, 1.0f);
        }
        VkFbxAnimEndKeyModify(anim);
        VkFbxAnimApplyEulerFilter(anim, 0.25f);
    }
    VkFbxAnimDisposeContext(&anim);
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
