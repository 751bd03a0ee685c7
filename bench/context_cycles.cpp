// Memory over many export jobs in one process: create, fill (frames, bones, plain frames),
// export and dispose of a context, 10,000 times by default, and print the resident set size
// at the start, along the way and at the end. Memory is flat when the end is within a few
// hundred KiB of the start; the exit status is 1 when it grew by more than 4 MiB.
//
// usage: context_cycles [CYCLES] [FOLDER]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "VelkorFBXNative.h"

namespace {

long ResidentKiB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool Cycle(const std::string& pPath, long pCycle) {
    VkFbxContext* context = VkFbxCreateContext();
    if (!VkFbxInitializeContext(context, pPath.c_str(), static_cast<int>(pCycle % 6),
                                static_cast<int>(pCycle / 6 % 2), 0, nullptr, 1.0f)) {
        VkFbxDisposeContext(&context);
        return false;
    }
    VkFbxNode* parent = VkFbxGetSceneRootNode(context);
    for (int i = 0; i < 30; ++i) {
        const std::string name = "frame" + std::to_string(i);
        VkFbxNode* node = VkFbxExportSingleFrame(context, parent, name.c_str(), name.c_str(),
                                                 static_cast<float>(i), 0, 0, 10, 20, 30, 1, 1, 1);
        if (i % 2 == 0) {
            VkFbxSetJointsNode_BoneInPath(context, node, 3.0f);
        } else {
            VkFbxSetJointsNode_Generic(context, node);
        }
        parent = node;
    }
    const bool exported = VkFbxExportScene(context);
    VkFbxDisposeContext(&context);
    return exported;
}

}  // namespace

int main(int argc, char** argv) {
    const long cycles = argc > 1 ? std::atol(argv[1]) : 10000;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = folder + "/context_cycles.fbx";
    // The first cycle builds the process-wide tables and the allocator's pools.
    if (!Cycle(path, 0)) {
        std::fprintf(stderr, "export failed\n");
        return 2;
    }
    const long start = ResidentKiB();
    std::printf("cycle 1: RSS %ld KiB\n", start);
    long last = start;
    for (long cycle = 1; cycle < cycles; ++cycle) {
        if (!Cycle(path, cycle)) {
            std::fprintf(stderr, "export %ld failed\n", cycle);
            return 2;
        }
        if ((cycle + 1) % 1000 == 0 || cycle + 1 == cycles) {
            last = ResidentKiB();
            std::printf("cycle %ld: RSS %ld KiB\n", cycle + 1, last);
            std::fflush(stdout);
        }
    }
    std::printf("RSS start %ld KiB, end %ld KiB, growth %ld KiB over %ld cycles\n", start, last,
                last - start, cycles);
    unlink(path.c_str());
    return last - start > 4096 ? 1 : 0;
}
