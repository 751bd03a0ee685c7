// A skinned, morphed mesh as a host hands it over: 250,000 control points with 4 bone weights
// each over 64 bones, and 8 blend shape targets that each move a tenth of the points (with
// their normals). Measured: the skinning and morph calls that build it, and binary FBX 7.4
// exports of the built scene, against the same mesh exported without skin and targets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"

namespace {

constexpr int kPoints = 250000;
constexpr int kBones = 64;
constexpr int kWeightsPerPoint = 4;
constexpr int kTargets = 8;
constexpr int kMovedPerTarget = kPoints / 10;

std::string TempPath(const char* pName) {
    return (std::filesystem::temp_directory_path() / pName).string();
}

// A context with a bone chain and a mesh frame; the mesh gets its points, normals and a
// triangle strip. With pDeform, the skin and the targets too.
VkFbxContext* BuildScene(const std::string& pPath, bool pDeform) {
    VkFbxContext* context = VkFbxCreateContext();
    VkFbxInitializeContext(context, pPath.c_str(), 4, 0, 0, nullptr, 1.0f);
    VkFbxNode* root = VkFbxGetSceneRootNode(context);
    std::vector<VkFbxNode*> bones;
    VkFbxNode* parent = root;
    for (int b = 0; b < kBones; ++b) {
        const std::string name = "Bone" + std::to_string(b);
        // parent moves on to the new bone, so the bones form one chain 64 deep, with Bone0 under
        // the root.
        parent = VkFbxExportSingleFrame(context, parent, name.c_str(), name.c_str(), 0, 1, 0, 1, 0,
                                        0, 1, 1, 1);
        VkFbxSetJointsNode_CastToBone(context, parent, 1.0f);
        bones.push_back(parent);
    }
    VkFbxNode* body =
        VkFbxExportSingleFrame(context, root, "Body", "Body", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(context, body);
    VkFbxMeshInitControlPoints(mesh, kPoints);
    VkFbxMeshCreateElementNormal(mesh);
    for (int i = 0; i < kPoints; ++i) {
        // The points form a grid of 500 by 500 with a spacing of 0.01: point 1234 is column 234 of
        // row 2, so x is 2.34 and y is 0.02.
        const float x = static_cast<float>(i % 500) * 0.01f;
        const float y = static_cast<float>(i / 500) * 0.01f;
        VkFbxMeshSetControlPoint(mesh, i, x, y, std::sin(x) * std::cos(y));
        VkFbxMeshElementNormalAdd(mesh, 0, 0.0f, 0.0f, 1.0f);
    }
    // Steps by two, so neighbouring triangles share one point: (0, 1, 2), (2, 3, 4) and so on,
    // 124,999 in all. The bound keeps i + 2 within the points.
    for (int i = 0; i + 2 < kPoints; i += 2) {
        VkFbxMeshAddPolygon(mesh, -1, i, i + 1, i + 2);
    }
    // The plain scene has the same bones, points, normals and triangles, so the two exports differ
    // just by the skin and the targets.
    if (!pDeform) {
        return context;
    }
    VkFbxClusterArray* clusters = VkFbxMeshCreateClusterArray(kBones);
    // Clusters go in by bone order, so a cluster's index is its bone's number; the weight and skin
    // loops below rely on that.
    for (VkFbxNode* bone : bones) {
        VkFbxMeshAddCluster(clusters, VkFbxMeshCreateCluster(context, bone));
    }
    for (int i = 0; i < kPoints; ++i) {
        for (int w = 0; w < kWeightsPerPoint; ++w) {
            // The bone numbers are 7 apart and wrap at 64: point 60 goes to bones 60, 3, 10 and
            // 17. The four are always different, and their weights add up to 1.
            VkFbxMeshSetBoneWeight(clusters, (i + w * 7) % kBones, i, 0.25f);
        }
    }
    VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(context, body);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int b = 0; b < kBones; ++b) {
        VkFbxMeshSkinAddCluster(skin, clusters, b, identity);
    }
    VkFbxMeshAddDeformer(skin, mesh);
    VkFbxMeshDisposeSkinContext(&skin);
    VkFbxMeshDisposeClusterArray(&clusters);

    VkFbxMorphContext* morph = VkFbxMorphCreateContext();
    VkFbxMorphInitializeContext(context, morph, body);
    for (int t = 0; t < kTargets; ++t) {
        const std::string name = "Target" + std::to_string(t);
        VkFbxMorphAddBlendShapeChannel(context, morph, name.c_str());
        VkFbxMorphAddBlendShapeChannelShape(context, morph, name.c_str(), 100.0f);
        // The loop below sets just 25,000 of the 250,000 points, so the copies of points and
        // normals come first and the moved ones are written over them.
        VkFbxMorphCopyBlendShapeControlPoints(morph);
        VkFbxMorphCopyBlendShapeControlPointsNormal(morph);
        for (int m = 0; m < kMovedPerTarget; ++m) {
            // Each target starts 25,000 points after the one before and moves every third point,
            // so target 1 moves 25000, 25003, 25006 and so on. The highest index, in target 7, is
            // 249,997, so with these constants the modulo does not wrap.
            const auto point = static_cast<uint32_t>((t * kMovedPerTarget + m * 3) % kPoints);
            VkFbxMorphSetBlendShapeVertex(morph, point, 1.0f, 2.0f, 3.0f);
            VkFbxMorphSetBlendShapeVertexNormal(morph, point, 0.0f, 1.0f, 0.0f);
        }
    }
    VkFbxMorphDisposeContext(&morph);
    return context;
}

void BM_BuildSkinnedMorphedMesh(benchmark::State& pState) {
    const std::string path = TempPath("vkfbx-bench-skins-build.fbx");
    for (auto _ : pState) {
        VkFbxContext* context = BuildScene(path, true);
        benchmark::DoNotOptimize(context);
        // Disposal is kept out of the time, so the figure is for the building calls alone.
        pState.PauseTiming();
        VkFbxDisposeContext(&context);
        pState.ResumeTiming();
    }
    pState.SetItemsProcessed(pState.iterations() * kPoints);
}

void ExportScene(benchmark::State& pState, bool pDeform) {
    const std::string path =
        TempPath(pDeform ? "vkfbx-bench-skins-deformed.fbx" : "vkfbx-bench-skins-plain.fbx");
    VkFbxContext* context = BuildScene(path, pDeform);
    for (auto _ : pState) {
        if (!VkFbxExportScene(context)) {
            pState.SkipWithError("the export failed");
            break;
        }
    }
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    pState.counters["file_bytes"] = error ? 0.0 : static_cast<double>(bytes);
    // On an error file_size returns the largest value of its type, so both figures fall back to 0.
    pState.SetBytesProcessed(pState.iterations() * static_cast<std::int64_t>(error ? 0 : bytes));
    VkFbxDisposeContext(&context);
    std::remove(path.c_str());
}

void BM_ExportSkinnedMorphedMesh74(benchmark::State& pState) {
    ExportScene(pState, true);
}
void BM_ExportPlainMesh74(benchmark::State& pState) {
    ExportScene(pState, false);
}

BENCHMARK(BM_BuildSkinnedMorphedMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSkinnedMorphedMesh74)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPlainMesh74)->Unit(benchmark::kMillisecond);

}  // namespace
