// The host-owned records of the skinning and morph calls. The host holds pointers to them and
// releases each with its dispose call; the scene objects they point to belong to the manager.
#pragma once

#include <cstddef>
#include <vector>

#include "core/fbxamatrix.h"

namespace vkfbx {
class FbxBlendShape;
class FbxBlendShapeChannel;
class FbxCluster;
class FbxMesh;
class FbxShape;
class FbxSkin;
}  // namespace vkfbx

// The clusters of one skinned mesh by the host's bone numbers: slot i is bone i's cluster,
// null for a bone without one. Slots below the capacity that nothing was appended to are
// null too.
struct VkFbxClusterArray {
    std::vector<vkfbx::FbxCluster*> slots;  // capacity slots, zero-filled
    std::size_t appended = 0;               // slots filled by appending, from 0

    // The cluster in slot `pIndex`, null for an empty slot or a position outside the slots.
    vkfbx::FbxCluster* At(long long pIndex) const {
        return pIndex >= 0 && static_cast<std::size_t>(pIndex) < slots.size()
                   ? slots[static_cast<std::size_t>(pIndex)]
                   : nullptr;
    }
};

// Carries the skin being filled and the mesh frame's global matrix between the skin calls.
struct VkFbxSkinContext {
    vkfbx::FbxSkin* pSkin = nullptr;        // Created in the scene, named ""; null without one.
    vkfbx::FbxAMatrix meshGlobalTransform;  // Global matrix of the mesh frame; identity if none.
};

// What the morph calls are filling: the mesh, its blend shape, the latest channel and the
// latest target shape.
struct VkFbxMorphContext {
    vkfbx::FbxMesh* pMesh = nullptr;
    vkfbx::FbxBlendShape* pBlendShape = nullptr;
    vkfbx::FbxBlendShapeChannel* pChannel = nullptr;
    vkfbx::FbxShape* pShape = nullptr;
};
