// Finds the objects of a scene that no written model uses, so that a writer leaves them out:
// geometry (meshes) attached to no savable node, the skins and blend shapes of geometry left
// out, their clusters and channels, and the target shapes of channels left out. A mesh that a frame
// lost to another attribute stays in the scene, but written it would be a record connected to
// nothing, and in FBX 6.1 a geometry object of its own that readers show as a second model.
#pragma once

namespace vkfbx {

class FbxSavableState;
class FbxScene;

class FbxUnusedObjects {
public:
    // Clears the savable flag of every such object through pState, which gives them back
    // after the write.
    static void Exclude(FbxScene& pScene, FbxSavableState& pState);
};

}  // namespace vkfbx
