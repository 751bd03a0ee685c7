// The one place where public handles and library objects are converted into each other. A
// handle is the object's address behind a type the host never sees inside.
#pragma once

#include "VelkorFBXNative.h"

namespace vkfbx {

class FbxNode;

inline VkFbxNode* ToHandle(FbxNode* pNode) {
    return reinterpret_cast<VkFbxNode*>(pNode);
}
inline FbxNode* FromHandle(VkFbxNode* pNode) {
    return reinterpret_cast<FbxNode*>(pNode);
}

}  // namespace vkfbx
