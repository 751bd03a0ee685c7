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

class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxBlendShapeChannel;
class FbxGeometry;
class FbxObject;
class FbxSavableState;
class FbxScene;
class FbxShape;

class FbxBlendShapePreparation {
public:
    // A name a channel's first target needs for a write.
    struct TargetName {
        FbxShape* mShape;
        std::string mName;
    };
    // Readers of the files that keep blend shapes in their mesh pair a channel's "Shape"
    // record with the weight property of the same name, so the channels' first targets of
    // pGeometry need names that are unique on it and no name of a property of pGeometry or of
    // pPropertyOwners (the objects whose properties a file writes beside the geometry's). The
    // first target of a name keeps it; a later one, or one named like such a property, gets
    // the first free "<name> <n>" (n from 2) that no target was given; an unnamed one
    // "Shape" (or "Shape <n>"). Returns the targets to rename, in channel order, with their
    // new names; renames nothing itself.
    static std::vector<TargetName> TargetNamesApart(
        const FbxGeometry& pGeometry, const std::vector<const FbxObject*>& pPropertyOwners = {});

    FbxBlendShapePreparation() = default;
    FbxBlendShapePreparation(const FbxBlendShapePreparation&) = delete;
    FbxBlendShapePreparation& operator=(const FbxBlendShapePreparation&) = delete;

    // For files up to 7.1, where readers match a channel's weight property to its "Shape"
    // record by name: gives the channels' first targets names that are unique on their
    // geometry and no name of another of its properties (a later target of a shared name
    // becomes "<name> 2"), then gives every geometry one property per blend shape channel
    // (named after the channel's first target, carrying its weight and, on the first
    // animation layer, a copy of its weight curve), and makes blend shapes, channels, shapes
    // and the channels' weight curves unsavable through pSavable. Only a scene with an
    // animation stack and a shape gets the properties. The channels keep their
    // "DeformPercent" and its curve: they are not written, and a later export of another
    // version needs them.
    void PrepareLegacyTargets(FbxScene& pScene, FbxSavableState& pSavable);
    // For files before 2019: the shapes' "AbsoluteMode" and "LegacyStyle" are not written.
    static void ExcludeShapeStyles(FbxScene& pScene, FbxSavableState& pSavable);
    // Removes what PrepareLegacyTargets created; pSavable gives back the flags separately.
    void Undo();

private:
    // A channel weight property created on a geometry for the write.
    struct WeightProperty {
        FbxGeometry* mGeometry;
        std::string mName;
    };
    // A target renamed for the write, with the name it had.
    using RenamedTarget = TargetName;

    void NameTargetsApart(FbxGeometry& pGeometry);
    void ConvertChannelWeights(FbxScene& pScene, FbxSavableState& pSavable);
    void ConvertChannel(FbxGeometry& pGeometry, FbxBlendShapeChannel& pChannel,
                        FbxAnimLayer* pLayer, FbxSavableState& pSavable);

    std::vector<WeightProperty> mWeightProperties;
    std::vector<RenamedTarget> mRenamedTargets;
    // Curve nodes made for the write (their curves go with them).
    std::vector<FbxAnimCurveNode*> mCreatedCurveNodes;
};

}  // namespace vkfbx
