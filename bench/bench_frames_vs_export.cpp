// The host's side of a 10,000-frame skeleton against the export of it, in one run: the frame
// calls (one VkFbxExportSingleFrame and one VkFbxSetJointsNode_CastToBone per frame, a 4-way
// tree, each frame with its pose entry), the export to binary FBX 7.4 and the disposal of the
// context. Prints the median of each phase over the runs and the median of the per-run ratio
// (calls + disposal) / export: the part of the whole job that the object model costs the host
// beyond the file itself.
//
// Usage: bench_frames_vs_export [runs] [frames] [version index] [ascii 0/1]
// (defaults 5, 10000, 4, 0). The file goes to VKFBX_BENCH_DIR, else /dev/shm or /tmp.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"
#include "bench/benchfolder.h"
#include "bench/benchscenes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point pStart, Clock::time_point pEnd) {
    return std::chrono::duration<double>(pEnd - pStart).count();
}

double Median(std::vector<double> pValues) {
    std::sort(pValues.begin(), pValues.end());
    const std::size_t middle = pValues.size() / 2;
    return pValues.size() % 2 == 1 ? pValues[middle]
                                   : 0.5 * (pValues[middle - 1] + pValues[middle]);
}

struct Phases {
    double mCalls = 0.0;
    double mExport = 0.0;
    double mDispose = 0.0;
};

bool RunOnce(const std::string& pPath, int pVersionIndex, int pAscii,
             const std::vector<std::string>& pNames, Phases& pPhases) {
    VkFbxContext* context = VkFbxCreateContext();
    if (!VkFbxInitializeContext(context, pPath.c_str(), pVersionIndex, pAscii, 0, nullptr, 1.0f)) {
        VkFbxDisposeContext(&context);
        return false;
    }

    const Clock::time_point callsStart = Clock::now();
    vkfbx::bench::BuildFrameTree(context, pNames);
    const Clock::time_point exportStart = Clock::now();
    const bool exported = VkFbxExportScene(context);
    const Clock::time_point disposeStart = Clock::now();
    VkFbxDisposeContext(&context);
    const Clock::time_point end = Clock::now();

    pPhases.mCalls = Seconds(callsStart, exportStart);
    pPhases.mExport = Seconds(exportStart, disposeStart);
    pPhases.mDispose = Seconds(disposeStart, end);
    return exported;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    const int versionIndex = argc > 3 ? std::atoi(argv[3]) : 4;
    const int ascii = argc > 4 ? std::atoi(argv[4]) : 0;
    const std::string path =
        BenchFolder() + "/vkfbx-bench-frames-" + std::to_string(getpid()) + ".fbx";

    const std::vector<std::string> names = vkfbx::bench::FrameNames(frames);

    std::vector<double> calls, exports, disposals, ratios;
    Phases warmUp;
    if (!RunOnce(path, versionIndex, ascii, names, warmUp)) {
        std::fprintf(stderr, "the export failed\n");
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        Phases phases;
        if (!RunOnce(path, versionIndex, ascii, names, phases)) {
            std::fprintf(stderr, "the export failed\n");
            return 1;
        }
        calls.push_back(phases.mCalls);
        exports.push_back(phases.mExport);
        disposals.push_back(phases.mDispose);
        ratios.push_back((phases.mCalls + phases.mDispose) / phases.mExport);
    }
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(path, error);
    std::filesystem::remove(path, error);

    std::printf(
        "%d frames (4-way tree, bone and pose entry each), version index %d, %s, "
        "%ju bytes; medians of %d runs\n",
        frames, versionIndex, ascii ? "ASCII" : "binary", static_cast<std::uintmax_t>(fileBytes),
        runs);
    std::printf("  frame calls   %8.2f ms  (%.0f ns per frame)\n", Median(calls) * 1e3,
                Median(calls) * 1e9 / frames);
    std::printf("  export        %8.2f ms\n", Median(exports) * 1e3);
    std::printf("  disposal      %8.2f ms\n", Median(disposals) * 1e3);
    std::printf("  ratio (calls + disposal) / export: %.3f\n", Median(ratios));
    return 0;
}
