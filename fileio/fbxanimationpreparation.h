// What an FBX 7 write does to the animation of a scene before it writes and undoes after:
// - files up to 7.1 keep blend shape weights as properties of the geometry named after the
//   channel's first target shape, so the weight curves of every layer are copied onto those
//   properties and the channels' own curves are left out;
// - without the "Animation" option every stack, layer, curve node and curve is left out;
// - every stack written gets a first layer that is savable, a "Base Layer" made for the
//   write when it has none, because readers take a stack's animation from its layers.
// The scene is given back as it was: copies and layers made for the write are destroyed.
#pragma once

#include <string>
#include <vector>

namespace vkfbx {

class FbxAnimLayer;
class FbxBlendShapeChannel;
class FbxGeometry;
class FbxObject;
class FbxSavableState;
class FbxScene;

class FbxAnimationPreparation {
public:
    // The objects left out are remembered in pState (which gives them back); the layers made
    // are remembered here.
    void Prepare(FbxScene& pScene, FbxSavableState& pState, bool pExportAnimation,
                 bool pLegacyBlendShapes);
    // Destroys what Prepare made; the stacks keep their other layers in order.
    void Restore();

private:
    struct CreatedProperty {
        FbxObject* mObject;
        std::string mName;
    };

    void MoveBlendShapeWeights(FbxScene& pScene, FbxSavableState& pState);
    void MoveChannelWeights(FbxGeometry& pGeometry, FbxBlendShapeChannel& pChannel,
                            const std::string& pName, const std::vector<FbxAnimLayer*>& pLayers,
                            FbxSavableState& pState);

    std::vector<FbxObject*> mAddedLayers;
    // Curve nodes and curves made for the write, destroyed afterwards in this order.
    std::vector<FbxObject*> mAddedObjects;
    std::vector<CreatedProperty> mCreatedProperties;
};

}  // namespace vkfbx
