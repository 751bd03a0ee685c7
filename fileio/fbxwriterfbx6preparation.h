// What the FBX 6.1 writer changes in a scene for the time of one write, and how it gives it
// back. The 6.1 form refers to objects by name, cannot hold animation, blend shape or
// time-marker objects as objects, and keeps some properties elsewhere or not at all, so
// before the write the scene is adapted:
//   - file textures get their videos (the 6.1 form links every texture to one);
//   - every geometry gets one property per blend shape channel, named after the channel's
//     first target shape (renamed for the write where another target or property of the
//     geometry or its nodes has that name) and holding its weight and, on the first layer of every
//     stack, a copy of its weight curve (the form in which 6.1 keeps weights);
//   - animation stacks, layers, curve nodes and curves, blend shapes, their channels and
//     shapes are made not savable (the takes and the geometry carry their content);
//   - "Visibility Inheritance", the video image-sequence properties and the global
//     settings' time markers (written in "Version5") are made not savable;
//   - the textures of the material channels move into texture layer elements of the meshes;
//   - nameless node attributes, deformers and sub-deformers are named after their node;
//   - names are made unique across the scene.
// Every change is recorded in this object, one undo step per change, and Restore takes the
// steps back in reverse order, so that after an export the scene is exactly as it was: a
// later export of any version writes what it would have written without this one. Nothing
// is kept outside the object, so writers of different scenes never share state.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene/geometry/fbxlayerelement.h"

namespace vkfbx {

class FbxAnimLayer;
class FbxLayer;
class FbxProperty;
class FbxLayerElementUV;
class FbxMesh;
class FbxNode;
class FbxObject;
class FbxScene;
class FbxTexture;
struct FbxFormatProfile;

class FbxWriterFbx6Preparation {
public:
    // The suffix that separates a name from the counter that makes it unique.
    static constexpr const char* kUniqueSuffix = "_ncl1_";

    FbxWriterFbx6Preparation() = default;
    ~FbxWriterFbx6Preparation() = default;
    FbxWriterFbx6Preparation(const FbxWriterFbx6Preparation&) = delete;
    FbxWriterFbx6Preparation& operator=(const FbxWriterFbx6Preparation&) = delete;

    // Adapts pScene for a file of the version pProfile describes; a preparation still
    // pending is undone first.
    void Prepare(FbxScene& pScene, const FbxFormatProfile& pProfile);
    // Takes back every change of Prepare, newest first. Does nothing when nothing is pending.
    void Restore();

    // Records what the writer's link steps (FbxScene::ConnectMaterials and ConnectTextures,
    // which run after the preparation) change: the sources of the nodes and the material and
    // texture elements of the geometries with their reference modes and indices. Restore
    // takes it back.
    void SaveLinkedState(FbxScene& pScene);

    // Helpers that change an object and record the undo step.
    void SetName(FbxObject& pObject, const std::string& pName, const std::string& pNameSpace);
    void SetSavable(FbxObject& pObject, bool pSavable);
    // Flags the property pName (hierarchical) of pObject not savable; nothing when it does
    // not exist or is already so.
    void ExcludeProperty(FbxObject& pObject, const char* pName);

private:
    void ConvertShapeWeights(FbxScene& pScene);
    void CopyWeightCurve(FbxAnimLayer& pLayer, const FbxProperty& pSource, FbxProperty& pWeight,
                         const std::string& pName);
    void HideUnwritableObjects(FbxScene& pScene);
    void ReplaceUnsupportedProperties(FbxScene& pScene, const FbxFormatProfile& pProfile);
    void NameNamelessObjects(FbxScene& pScene);
    // Gives file textures their videos first, so that videos are prepared (properties,
    // names) like every other object whether an earlier export made them or this one does;
    // the videos made here are destroyed again by Restore.
    void ConnectVideos(FbxScene& pScene);
    void MakeNamesUnique(FbxScene& pScene);
    // Gives every texture with a video the video's present name as its media name.
    void PointMediaAtVideos(const std::vector<FbxObject*>& pMembers);

    // The texture move (fbxwriterfbx6textures.cpp).
    void AssignTexturesToLayerElements(FbxScene& pScene);
    void AssignTexturesOfNode(FbxNode& pNode, FbxMesh& pMesh);
    FbxLayer& FindLayerForTexture(FbxMesh& pMesh, const FbxTexture& pTexture,
                                  FbxLayerElement::EType pChannel, int pBlendMode, int pPolygon);
    FbxLayer& AddLayer(FbxMesh& pMesh);
    void SetLayerSlot(FbxLayer& pLayer, FbxLayerElement* pElement, FbxLayerElement::EType pType,
                      bool pIsUV);
    static FbxLayerElementUV* CopyOfUV(FbxMesh& pMesh, const FbxLayerElementUV& pSource);

    std::vector<std::function<void()>> mUndo;
};

}  // namespace vkfbx
