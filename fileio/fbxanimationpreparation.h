// What an FBX 7 write does to the animation of a scene before it writes and undoes after:
// without the "Animation" option every stack, layer, curve node and curve is left out; and
// every stack written gets a first layer that is savable, a "Base Layer" made for the write
// when it has none, because readers take a stack's animation from its layers.
#pragma once

#include <vector>

namespace vkfbx {

class FbxObject;
class FbxSavableState;
class FbxScene;

class FbxAnimationPreparation {
public:
    // The objects left out are remembered in pState (which gives them back); the layers made
    // are remembered here.
    void Prepare(FbxScene& pScene, FbxSavableState& pState, bool pExportAnimation);
    // Destroys the layers Prepare made; the stacks keep their other layers in order.
    void Restore();

    std::size_t GetAddedLayerCount() const { return mAddedLayers.size(); }

private:
    std::vector<FbxObject*> mAddedLayers;
};

}  // namespace vkfbx
