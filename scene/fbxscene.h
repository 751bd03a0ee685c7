// The document the writers serialise: the root of the node tree, the global settings, the
// poses, and every object created with the scene as container (its members).
#pragma once

#include <memory>

#include "scene/fbxdocument.h"
#include "scene/fbxglobalcamerasettings.h"
#include "scene/fbxgloballightsettings.h"

namespace vkfbx {

class FbxAnimEvaluator;
class FbxAnimStack;
class FbxGeometry;
class FbxGlobalSettings;
class FbxNode;
class FbxPose;
class FbxSurfaceMaterial;
class FbxVideo;

class FbxScene : public FbxDocument {
    VKFBX_OBJECT_DECLARE(FbxScene, FbxDocument)

    // The node named "RootNode", created with the scene.
    FbxNode* GetRootNode() const { return mRootNode; }
    // The first member of class FbxGlobalSettings; null only once that was destroyed.
    FbxGlobalSettings* GetGlobalSettings() const;
    FbxGlobalLightSettings& GetGlobalLightSettings() { return mGlobalLightSettings; }
    FbxGlobalCameraSettings& GetGlobalCameraSettings() { return *mGlobalCameraSettings; }

    // Membership. Each Add makes the object a member; an object created in the scene
    // already is one, and the second link is refused (false). Remove unlinks.
    bool AddNode(FbxNode* node);
    bool AddPose(FbxPose* pose);
    bool RemovePose(FbxPose* pose);
    bool RemovePose(int index);
    // Materials and textures join as plain objects; their classes decide what the scene's
    // typed queries below count.
    bool AddMaterial(FbxObject* material) { return AddMember(material); }
    bool RemoveMaterial(FbxObject* material) { return RemoveMember(material); }
    bool AddTexture(FbxObject* texture) { return AddMember(texture); }

    // Members of a class in link order; the node count includes the root node. The getters
    // are null out of range.
    int GetNodeCount() const;
    FbxNode* GetNode(int index) const;
    int GetPoseCount() const;
    FbxPose* GetPose(int index) const;
    int GetMaterialCount() const;
    FbxObject* GetMaterialObject(int index) const;
    FbxObject* GetGeometryObject(int index) const;
    int GetVideoCount() const;
    FbxObject* GetVideoObject(int index) const;
    // The typed forms compile where the class is complete.
    template <class TMaterial = FbxSurfaceMaterial>
    TMaterial* GetMaterial(int index) const {
        return static_cast<TMaterial*>(GetMaterialObject(index));
    }
    template <class TGeometry = FbxGeometry>
    TGeometry* GetGeometry(int index) const {
        return static_cast<TGeometry*>(GetGeometryObject(index));
    }
    template <class TVideo = FbxVideo>
    TVideo* GetVideo(int index) const {
        return static_cast<TVideo*>(GetVideoObject(index));
    }

    // The evaluator named "FbxSceneEvaluator", created with the scene; null once it is no
    // longer a member of the scene.
    FbxAnimEvaluator* GetAnimationEvaluator() const { return mEvaluator; }
    // Makes `evaluator` the scene's (and a member when it is not one yet). Null keeps the
    // current evaluator.
    void SetAnimationEvaluator(FbxAnimEvaluator* evaluator);

    // The stack that evaluation at finite times plays: a member of the scene (setting any
    // other object sets none), and none again once it leaves the scene. The typed forms
    // compile where FbxAnimStack is complete.
    FbxObject* GetCurrentAnimationStackObject() const { return mCurrentAnimationStack; }
    void SetCurrentAnimationStackObject(FbxObject* stack);
    template <class TStack = FbxAnimStack>
    TStack* GetCurrentAnimationStack() const {
        return static_cast<TStack*>(GetCurrentAnimationStackObject());
    }
    template <class TStack>
    void SetCurrentAnimationStack(TStack* stack) {
        SetCurrentAnimationStackObject(stack);
    }

    // The preparation both writers run before writing (fbxscenematerials.cpp). For every
    // geometry member: a geometry that no node uses loses its material (ConnectMaterials) or
    // texture (ConnectTextures) layer elements; otherwise an element that references its values
    // directly is switched to indices (0 to n - 1 put in front), and the materials or textures
    // it references become sources of each node using the geometry, each once.
    void ConnectMaterials();
    void ConnectTextures();

    bool ConnectNotify(const FbxConnectEvent& event) override;

protected:
    FbxScene(FbxManager& manager, const char* name) : FbxDocument(manager, name) {}
    void Construct(const FbxObject* cloneSource) override;
    void Destruct(bool recursive) override;

private:
    FbxNode* mRootNode = nullptr;
    FbxAnimEvaluator* mEvaluator = nullptr;
    FbxObject* mCurrentAnimationStack = nullptr;
    FbxGlobalLightSettings mGlobalLightSettings;
    std::unique_ptr<FbxGlobalCameraSettings> mGlobalCameraSettings;
};

}  // namespace vkfbx
