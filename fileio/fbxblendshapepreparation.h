// The changes an FBX 7 write makes to a scene's blend shapes for file versions that store them
// differently, and their undo. Files up to 7.1 keep blend shape targets inside their mesh and
// the channel weights as properties of the mesh, with no blend shape, channel or shape
// objects; files before 2019 know no shape styles. The scene is given back exactly as it was
// after the write, so that exporting one context to several versions writes what fresh
// exports would.
#pragma once

#include <string>
#include <vector>

namespace vkfbx {

class FbxGeometry;
class FbxSavableState;
class FbxScene;

class FbxBlendShapePreparation {
public:
    FbxBlendShapePreparation() = default;
    FbxBlendShapePreparation(const FbxBlendShapePreparation&) = delete;
    FbxBlendShapePreparation& operator=(const FbxBlendShapePreparation&) = delete;

    // For files up to 7.1: gives every geometry one property per blend shape channel (named
    // after the channel's first target, carrying its weight and weight curve), and makes
    // blend shapes, channels and shapes unsavable through pSavable.
    void PrepareLegacyTargets(FbxScene& pScene, FbxSavableState& pSavable);
    // For files before 2019: the shapes' "AbsoluteMode" and "LegacyStyle" are not written.
    static void ExcludeShapeStyles(FbxScene& pScene, FbxSavableState& pSavable);
    // Removes what PrepareLegacyTargets created; pSavable gives back the flags separately.
    void Undo();

private:
    // A channel weight property created on a geometry for the write.
    struct CreatedProperty {
        FbxGeometry* mGeometry;
        std::string mName;
    };

    void ConvertChannelWeights(FbxScene& pScene, FbxSavableState& pSavable);

    std::vector<CreatedProperty> mCreatedProperties;
};

}  // namespace vkfbx
