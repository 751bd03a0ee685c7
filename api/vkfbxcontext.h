// The export context record: one export job of the C interface. The host holds only a pointer
// to it; every content call reaches the scene, the manager and the arrays through it.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vkfbx {
class FbxExporter;
class FbxFileTexture;
class FbxManager;
class FbxPose;
class FbxScene;
class FbxSurfacePhong;
}  // namespace vkfbx

// The name lives in the global namespace: it is the type behind the public handle.
struct VkFbxContext {
    VkFbxContext();
    // Releases the arrays, the exporter, the scene and then the manager, which destroys every
    // object still alive in the context.
    ~VkFbxContext();
    VkFbxContext(const VkFbxContext&) = delete;
    VkFbxContext& operator=(const VkFbxContext&) = delete;

    vkfbx::FbxManager* pManager = nullptr;  // Owner of every object of the context.
    vkfbx::FbxScene* pScene = nullptr;      // The scene being built, named "".
    // Textures and materials created in this context; null until materials are prepared. The
    // objects belong to the manager, the arrays only hold pointers.
    std::unique_ptr<std::vector<vkfbx::FbxFileTexture*>> pTextures;
    std::unique_ptr<std::vector<vkfbx::FbxSurfacePhong*>> pMaterials;
    vkfbx::FbxExporter* pExporter = nullptr;  // Bound to the target file, named "".
    vkfbx::FbxPose* pBindPose = nullptr;      // The scene's pose "BindPose" (a rest pose).
    // Full paths of the frames the host wants exported; empty means every frame.
    std::unordered_set<std::string> framePaths;
    // Set by VkFbxSetExportBindPose: exports write the skins' bind pose instead of the rest
    // pose. The bind pose is created by the first such export and refilled by every one.
    bool exportBindPose = false;
    vkfbx::FbxPose* pSkinBindPose = nullptr;
};

namespace vkfbx {
// Before an export: when the context asks for the bind pose, fills it from the skins'
// clusters and lets it be written in place of the rest pose; otherwise the rest pose alone
// is written. (api/vkfbxbindpose.cpp)
void PrepareExportPoses(VkFbxContext& pContext);
}  // namespace vkfbx
