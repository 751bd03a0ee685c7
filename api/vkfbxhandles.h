// The one place where public handles and library objects are converted into each other. A
// handle is the object's address behind a type the host never sees inside.
#pragma once

#include "VelkorFBXNative.h"

namespace vkfbx {

class FbxFileTexture;
class FbxMesh;
class FbxNode;
class FbxSurfacePhong;

inline VkFbxNode* ToHandle(FbxNode* pNode) {
    return reinterpret_cast<VkFbxNode*>(pNode);
}
inline FbxNode* FromHandle(VkFbxNode* pNode) {
    return reinterpret_cast<FbxNode*>(pNode);
}
inline VkFbxMesh* ToHandle(FbxMesh* pMesh) {
    return reinterpret_cast<VkFbxMesh*>(pMesh);
}
inline FbxMesh* FromHandle(VkFbxMesh* pMesh) {
    return reinterpret_cast<FbxMesh*>(pMesh);
}

inline VkFbxMaterial* ToHandle(FbxSurfacePhong* pMaterial) {
    return reinterpret_cast<VkFbxMaterial*>(pMaterial);
}
inline FbxSurfacePhong* FromHandle(VkFbxMaterial* pMaterial) {
    return reinterpret_cast<FbxSurfacePhong*>(pMaterial);
}

inline VkFbxTexture* ToHandle(FbxFileTexture* pTexture) {
    return reinterpret_cast<VkFbxTexture*>(pTexture);
}
inline FbxFileTexture* FromHandle(VkFbxTexture* pTexture) {
    return reinterpret_cast<FbxFileTexture*>(pTexture);
}

}  // namespace vkfbx

// --- Skins and blend shapes ---
namespace vkfbx {

class FbxCluster;

inline VkFbxCluster* ToHandle(FbxCluster* pCluster) {
    return reinterpret_cast<VkFbxCluster*>(pCluster);
}
inline FbxCluster* FromHandle(VkFbxCluster* pCluster) {
    return reinterpret_cast<FbxCluster*>(pCluster);
}

}  // namespace vkfbx
