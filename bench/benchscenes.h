// The scenes of the benchmarks, built through the C interface exactly as a host builds them.
// The tests that pin the written content of these scenes build them through the same
// functions, so a benchmark always measures the scene whose file content is pinned.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"

namespace vkfbx::bench {

// Names "Frame0", "Frame1", ... made before the timed calls, as a host has its names ready.
inline std::vector<std::string> FrameNames(int pFrameCount) {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(pFrameCount));
    for (int i = 0; i < pFrameCount; ++i) {
        names.push_back("Frame" + std::to_string(i));
    }
    return names;
}

// A skeleton as a 4-way tree under the scene root: frame i hangs under frame (i - 1) / 4 and
// becomes a bone, so every frame has a node, a limb-node attribute and a pose entry.
inline void BuildFrameTree(VkFbxContext* pContext, const std::vector<std::string>& pNames) {
    const int frameCount = static_cast<int>(pNames.size());
    std::vector<VkFbxNode*> nodes(pNames.size());
    VkFbxNode* root = VkFbxGetSceneRootNode(pContext);
    for (int i = 0; i < frameCount; ++i) {
        VkFbxNode* parent = i == 0 ? root : nodes[static_cast<std::size_t>((i - 1) / 4)];
        const float f = static_cast<float>(i % 11);
        VkFbxNode* node = VkFbxExportSingleFrame(pContext, parent, nullptr,
                                                 pNames[static_cast<std::size_t>(i)].c_str(), f,
                                                 1.0f, 0.0f, f * 3.0f, 0.0f, f, 1.0f, 1.0f, 1.0f);
        VkFbxSetJointsNode_CastToBone(pContext, node, 2.0f);
        nodes[static_cast<std::size_t>(i)] = node;
    }
}

// The big mesh as the host holds it: a side x side vertex grid (709 gives 502,681 vertices
// and 1,002,528 triangles), a smooth height field with analytic normals, one UV per vertex and
// two materials, as floats and ints.
struct HostGrid {
    explicit HostGrid(int pSide) : mSide(pSide) {
        const double k = 0.05;
        for (int row = 0; row < pSide; ++row) {
            for (int col = 0; col < pSide; ++col) {
                const double x = col, z = row;
                const double y = 10.0 * std::sin(k * x) * std::cos(k * z);
                const double dx = 10.0 * k * std::cos(k * x) * std::cos(k * z);
                const double dz = -10.0 * k * std::sin(k * x) * std::sin(k * z);
                const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
                mPositions.insert(mPositions.end(), {float(x), float(y), float(z)});
                mNormals.insert(mNormals.end(),
                                {float(-dx / length), float(1.0 / length), float(-dz / length)});
                mUVs.insert(mUVs.end(),
                            {float(col) / float(pSide - 1), float(row) / float(pSide - 1)});
            }
        }
        for (int row = 0; row + 1 < pSide; ++row) {
            for (int col = 0; col + 1 < pSide; ++col) {
                const int a = row * pSide + col, b = a + 1, c = a + pSide, d = c + 1;
                const int material = row < pSide / 2 ? 0 : 1;
                mCorners.insert(mCorners.end(), {a, c, b, b, c, d});
                mMaterials.insert(mMaterials.end(), {material, material});
            }
        }
    }
    int VertexCount() const { return mSide * mSide; }
    int TriangleCount() const { return static_cast<int>(mMaterials.size()); }
    // The calls of the mesh: one per vertex (position), one per vertex per element (normal,
    // UV), one per triangle.
    long CallCount() const { return 3L * VertexCount() + TriangleCount(); }
    // The bytes of the host's arrays if they were held as doubles (indices as they are).
    std::size_t BytesAsDoubles() const {
        return (mPositions.size() + mNormals.size() + mUVs.size()) * sizeof(double) +
               (mCorners.size() + mMaterials.size()) * sizeof(int);
    }

    int mSide;
    std::vector<float> mPositions;  // 3 per vertex
    std::vector<float> mNormals;    // 3 per vertex
    std::vector<float> mUVs;        // 2 per vertex
    std::vector<int> mCorners;      // 3 per triangle
    std::vector<int> mMaterials;    // 1 per triangle
};

// The frame "Grid" under the root and the calls of its mesh, in the documented order.
inline VkFbxMesh* BeginGridMesh(VkFbxContext* pContext, const HostGrid& pHost) {
    VkFbxNode* frame = VkFbxExportSingleFrame(pContext, VkFbxGetSceneRootNode(pContext), "Grid",
                                              "Grid", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(pContext, frame);
    VkFbxMeshInitControlPoints(mesh, pHost.VertexCount());
    return mesh;
}

inline void SendGridControlPoints(VkFbxMesh* pMesh, const HostGrid& pHost) {
    for (int i = 0; i < pHost.VertexCount(); ++i) {
        const float* p = &pHost.mPositions[3 * static_cast<std::size_t>(i)];
        VkFbxMeshSetControlPoint(pMesh, i, p[0], p[1], p[2]);
    }
}

inline void SendGridElements(VkFbxMesh* pMesh, const HostGrid& pHost) {
    VkFbxMeshCreateElementNormal(pMesh);
    VkFbxMeshCreateElementMaterial(pMesh);
    VkFbxMeshCreateDiffuseUV(pMesh, 0);
    for (int i = 0; i < pHost.VertexCount(); ++i) {
        const float* n = &pHost.mNormals[3 * static_cast<std::size_t>(i)];
        const float* uv = &pHost.mUVs[2 * static_cast<std::size_t>(i)];
        VkFbxMeshElementNormalAdd(pMesh, 0, n[0], n[1], n[2]);
        VkFbxMeshElementUVAdd(pMesh, 0, uv[0], uv[1]);
    }
}

inline void SendGridTriangles(VkFbxMesh* pMesh, const HostGrid& pHost) {
    for (int t = 0; t < pHost.TriangleCount(); ++t) {
        const int* c = &pHost.mCorners[3 * static_cast<std::size_t>(t)];
        VkFbxMeshAddPolygon(pMesh, pHost.mMaterials[static_cast<std::size_t>(t)], c[0], c[1], c[2]);
    }
}

inline void BuildGridMesh(VkFbxContext* pContext, const HostGrid& pHost) {
    VkFbxMesh* mesh = BeginGridMesh(pContext, pHost);
    SendGridControlPoints(mesh, pHost);
    SendGridElements(mesh, pHost);
    SendGridTriangles(mesh, pHost);
}

// A bone tree (4-way, under the scene root) with one clip in which every bone has
// translation, rotation and scaling keys on every frame at 30 frames per second: a wave, and
// a spin that wraps at +-180 degrees as converted quaternions come, which the Euler filter
// then unrolls on every bone.
inline void BuildAnimatedSkeleton(VkFbxContext* pContext, int pBoneCount, int pFrameCount) {
    constexpr int kBranching = 4;
    constexpr float kFrameRate = 30.0f;
    std::vector<VkFbxNode*> bones;
    bones.reserve(static_cast<std::size_t>(pBoneCount));
    for (int i = 0; i < pBoneCount; ++i) {
        VkFbxNode* parent = i == 0 ? VkFbxGetSceneRootNode(pContext)
                                   : bones[static_cast<std::size_t>((i - 1) / kBranching)];
        const std::string name = "Bone" + std::to_string(i);
        VkFbxNode* bone = VkFbxExportSingleFrame(pContext, parent, nullptr, name.c_str(), 0.0f,
                                                 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
        VkFbxSetJointsNode_CastToBone(pContext, bone, 1.0f);
        bones.push_back(bone);
    }
    VkFbxAnimContext* anim = VkFbxAnimCreateContext(1);
    VkFbxAnimPrepareStackAndLayer(pContext, anim, "Clip");
    for (int i = 0; i < pBoneCount; ++i) {
        VkFbxAnimLoadCurves(bones[static_cast<std::size_t>(i)], anim);
        VkFbxAnimBeginKeyModify(anim);
        const float phase = 0.01f * static_cast<float>(i);
        for (int frame = 0; frame < pFrameCount; ++frame) {
            const float time = static_cast<float>(frame) / kFrameRate;
            const float wave = std::sin(phase + 0.05f * static_cast<float>(frame));
            VkFbxAnimAddTranslationKey(anim, time, wave, 10.0f + wave, 0.5f * wave);
            const float spin = std::remainder(3.0f * static_cast<float>(frame), 360.0f);
            VkFbxAnimAddRotationKey(anim, time, 20.0f * wave, spin, 5.0f);
            VkFbxAnimAddScalingKey(anim, time, 1.0f, 1.0f + 0.1f * wave, 1.0f);
        }
        VkFbxAnimEndKeyModify(anim);
        VkFbxAnimApplyEulerFilter(anim, 0.25f);
    }
    VkFbxAnimDisposeContext(&anim);
}

}  // namespace vkfbx::bench
