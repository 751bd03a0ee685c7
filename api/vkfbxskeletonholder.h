// The frame that holds a skeleton: the nearest ancestor of a bone that is not a bone itself.
// Readers that build an armature at that frame bind a skinned mesh relative to its global
// matrix, which every cluster carries as its associate model matrix.
#pragma once

namespace vkfbx {

class FbxScene;

// Gives every cluster of pScene whose link is set the global matrix of the frame holding the
// link's skeleton, taken from the frames' own values (no animation): identity for a skeleton
// under the scene's root node. Frames become bones through the joint calls, which a host may
// make after binding its skins, so this runs when the scene is exported.
void UpdateClusterAssociateModels(FbxScene& pScene);

}  // namespace vkfbx
