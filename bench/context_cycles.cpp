// Memory over many export jobs in one process: create, fill (frames, bones, plain frames, a
// mesh with normals and UVs, materials, an animation clip with the Euler filter),
// export and dispose of a context, 10,000 times by default, and print the resident set size
// at the start, along the way and at the end. The exit status is 1 when it grew by more than
// 4 MiB. A few hundred KiB of drift is the C library's allocator (its caches and
// fragmentation), not the library: under heaptrack the program's own peak heap is the same
// after 200 and after 2,000 cycles, and nothing but stdout's buffer is left at exit.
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
    VkFbxPrepareMaterials(context, 1, 1);
    VkFbxMaterial* material = VkFbxCreateMaterial(context, "m", 0.8f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f,
                                                  0, 0, 0, 0.2f, 0.2f, 0.2f, 0, 0, 0, 20, 0);
    VkFbxLinkTexture(0, VkFbxCreateTexture(context, "tex/m.png"), material, 0, 0, 1, 1);
    VkFbxAddMaterialToFrame(parent, material);
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(context, parent);
    VkFbxMeshInitControlPoints(mesh, 64);
    VkFbxMeshCreateElementNormal(mesh);
    VkFbxMeshCreateElementMaterial(mesh);
    VkFbxMeshCreateDiffuseUV(mesh, 0);
    for (int i = 0; i < 64; ++i) {
        VkFbxMeshSetControlPoint(mesh, i, static_cast<float>(i % 8), static_cast<float>(i / 8), 0);
        VkFbxMeshElementNormalAdd(mesh, 0, 0, 0, 1);
        VkFbxMeshElementUVAdd(mesh, 0, static_cast<float>(i % 8) / 7,
                              static_cast<float>(i / 8) / 7);
    }
    for (int i = 0; i + 9 < 64; ++i) {
        VkFbxMeshAddPolygon(mesh, 0, i, i + 1, i + 8);
    }
    VkFbxAnimContext* anim = VkFbxAnimCreateContext(1);
    VkFbxAnimPrepareStackAndLayer(context, anim, "Take");
    VkFbxAnimLoadCurves(parent, anim);
    VkFbxAnimBeginKeyModify(anim);
    for (int key = 0; key < 30; ++key) {
        VkFbxAnimAddRotationKey(anim, static_cast<float>(key) / 30, static_cast<float>(key * 25), 0,
                                0);
        VkFbxAnimAddTranslationKey(anim, static_cast<float>(key) / 30, static_cast<float>(key), 0,
                                   0);
    }
    VkFbxAnimEndKeyModify(anim);
    VkFbxAnimApplyEulerFilter(anim, 0.25f);
    VkFbxAnimDisposeContext(&anim);
    const bool exported = VkFbxExportScene(context);
    VkFbxDisposeContext(&context);
    return exported;
}

}  // namespace

int main(int argc, char** argv) {
    const long cycles = argc > 1 ? std::atol(argv[1]) : 10000;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = folder + "/context_cycles.fbx";
    // The first cycles build the process-wide tables and the allocator's pools: one cycle for
    // each of the twelve versions and encodings, so that every writer has run once.
    constexpr long kWarmUp = 12;
    for (long cycle = 0; cycle < kWarmUp; ++cycle) {
        if (!Cycle(path, cycle)) {
            std::fprintf(stderr, "export failed\n");
            return 2;
        }
    }
    const long start = ResidentKiB();
    std::printf("cycle %ld: RSS %ld KiB\n", kWarmUp, start);
    long last = start;
    for (long cycle = kWarmUp; cycle < cycles; ++cycle) {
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
