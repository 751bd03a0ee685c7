// The one place where public handles and library objects are converted into each other. A
// handle is the object's address behind a type the host never sees inside.
#pragma once

#include "VelkorFBXNative.h"

namespace vkfbx {

class FbxMesh;
class FbxNode;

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
