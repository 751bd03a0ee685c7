/*
 * Builds a scene's fixed members, answers typed queries about its members and keeps two pointers
 * to members current. The counts and getters hold no list of their own: they filter the scene's
 * source objects by class at each call. The evaluator and the current stack are plain pointers,
 * which ConnectNotify clears when the object leaves the scene, so both must be members for as long
 * as they are set.
 */
#include "scene/fbxscene.h"

#include "core/fbxclasstable.h"
#include "core/fbxmanager.h"
#include "scene/animation/fbxanimevalclassic.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxScene);

namespace {

// Selects by class id, so materials, geometries and videos can be counted without their class
// definitions here.
FbxCriteria BuiltIn(EFbxBuiltInClass builtIn) {
    return FbxCriteria::ObjectType(FbxGetBuiltInClassId(builtIn));
}

}  // namespace

void FbxScene::Construct(const FbxObject* cloneSource) {
    // The document information comes first (FbxDocument), then the root node, the producer
    // cameras (outside the scene), the global settings and the evaluator: the scene's
    // member list starts with the root node, the settings and the evaluator.
    ParentClass::Construct(cloneSource);
    mRootNode = FbxNode::Create(this, "RootNode");
    mGlobalLightSettings = FbxGlobalLightSettings();
    // Held by the scene itself, not as a member object; GetGlobalCameraSettings dereferences it,
    // so it must exist from here until Destruct.
    mGlobalCameraSettings = std::make_unique<FbxGlobalCameraSettings>(*GetFbxManager());
    FbxGlobalSettings::Create(this, "GlobalSettings");
    mEvaluator = FbxAnimEvalClassic::Create(this, "FbxSceneEvaluator");
}

void FbxScene::Destruct(bool recursive) {
    FbxManager* manager = GetFbxManager();
    // Increase and decrease must stay paired around the whole teardown, including the release of
    // the camera settings.
    manager->IncreaseDestroyingSceneFlag();
    ParentClass::Destruct(recursive);
    mRootNode = nullptr;
    mEvaluator = nullptr;
    mCurrentAnimationStack = nullptr;
    mGlobalCameraSettings.reset();
    manager->DecreaseDestroyingSceneFlag();
}

FbxGlobalSettings* FbxScene::GetGlobalSettings() const {
    return GetSrcObject<FbxGlobalSettings>(0);
}

bool FbxScene::AddNode(FbxNode* node) {
    return AddMember(node);
}

bool FbxScene::AddPose(FbxPose* pose) {
    return AddMember(pose);
}

bool FbxScene::RemovePose(FbxPose* pose) {
    return RemoveMember(pose);
}

// GetPose counts poses alone, so the index is a place among the poses, not among all members.
bool FbxScene::RemovePose(int index) {
    return RemoveMember(GetPose(index));
}

int FbxScene::GetNodeCount() const {
    return GetSrcObjectCount<FbxNode>();
}

FbxNode* FbxScene::GetNode(int index) const {
    return GetSrcObject<FbxNode>(index);
}

int FbxScene::GetPoseCount() const {
    return GetSrcObjectCount<FbxPose>();
}

FbxPose* FbxScene::GetPose(int index) const {
    return GetSrcObject<FbxPose>(index);
}

int FbxScene::GetMaterialCount() const {
    return GetSrcObjectCount(BuiltIn(EFbxBuiltInClass::eSurfaceMaterial));
}

FbxObject* FbxScene::GetMaterialObject(int index) const {
    return GetSrcObject(BuiltIn(EFbxBuiltInClass::eSurfaceMaterial), index);
}

FbxObject* FbxScene::GetGeometryObject(int index) const {
    return GetSrcObject(BuiltIn(EFbxBuiltInClass::eGeometry), index);
}

int FbxScene::GetVideoCount() const {
    return GetSrcObjectCount(BuiltIn(EFbxBuiltInClass::eVideo));
}

FbxObject* FbxScene::GetVideoObject(int index) const {
    return GetSrcObject(BuiltIn(EFbxBuiltInClass::eVideo), index);
}

bool FbxScene::ConnectNotify(const FbxConnectEvent& event) {
    // A link cut from another property leaves both pointers alone.
    if (event.GetType() == FbxConnectEvent::eDisconnected && event.GetDst() == RootProperty) {
        // A member that leaves (destroyed ones leave too) is no longer the scene's evaluator
        // or current stack.
        const FbxObject* member = event.GetSrc().GetFbxObject();
        if (member != nullptr && member == mEvaluator) {
            mEvaluator = nullptr;
        }
        if (member != nullptr && member == mCurrentAnimationStack) {
            mCurrentAnimationStack = nullptr;
        }
    }
    return ParentClass::ConnectNotify(event);
}

void FbxScene::SetAnimationEvaluator(FbxAnimEvaluator* evaluator) {
    if (evaluator == nullptr) {
        return;
    }
    // Linked before it is stored, so that ConnectNotify can clear the pointer when it leaves. The
    // earlier evaluator stays a member.
    if (!IsConnectedSrcObject(evaluator)) {
        AddMember(evaluator);
    }
    mEvaluator = evaluator;
}

void FbxScene::SetCurrentAnimationStackObject(FbxObject* stack) {
    // A stack must be added to the scene before it is made current; otherwise this clears the
    // selection.
    FbxObject* current = stack && IsConnectedSrcObject(stack) ? stack : nullptr;
    // Setting the same stack again keeps the evaluator's results.
    if (current != mCurrentAnimationStack && mEvaluator != nullptr) {
        // Results at finite times came from the other stack.
        mEvaluator->Reset();
    }
    mCurrentAnimationStack = current;
}

}  // namespace vkfbx
