#include "scene/fbxnode.h"

#include <atomic>
#include <cstring>

#include "core/fbxclasstable.h"
#include "core/fbxconnectevent.h"
#include "core/fbxmanager.h"
#include "scene/animation/fbxanimevaluator.h"
#include "scene/fbxnodeattribute.h"
#include "scene/fbxnull.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/fbxskeleton.h"
#include "scene/geometry/fbxmesh.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxNode);

namespace {

constexpr FbxDouble3 kZero{0.0, 0.0, 0.0};
constexpr FbxDouble3 kOne{1.0, 1.0, 1.0};

FbxProperty StaticObjectProperty(FbxObject* object, const char* name) {
    FbxProperty property = FbxProperty::Create(object, FbxReferenceObjectDT, name);
    property.ModifyFlag(FbxPropertyFlags::eStatic, true);
    return property;
}

// Labels are added in list order, so a label's position has to equal the enum value it names.
void AddEnumValues(FbxProperty& property, std::initializer_list<const char*> values) {
    for (const char* value : values) {
        property.AddEnumValue(value);
    }
}

// Shared by every manager: an advance made on another thread only costs a walk.
std::atomic<FbxUInt64> sHierarchyEpoch{1};

FbxCriteria MaterialCriteria() {
    return FbxCriteria::ObjectType(FbxGetBuiltInClassId(EFbxBuiltInClass::eSurfaceMaterial));
}

}  // namespace

// Creates the node's properties with their defaults. The names are lookup keys and must be kept
// exactly, including the spaces in "Lcl Translation" and "Visibility Inheritance". Construct
// writes Visibility, so this has to run before it.
void FbxNode::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // Only the three Lcl properties and Visibility get this flag; the other properties are created
    // without it.
    const auto animatable = FbxPropertyFlags::eAnimatable;

    QuaternionInterpolate.StaticInit(this, "QuaternionInterpolate", FbxEnumDT, 0, forceSet);
    RotationOffset.StaticInit(this, "RotationOffset", FbxDouble3DT, kZero, forceSet);
    RotationPivot.StaticInit(this, "RotationPivot", FbxDouble3DT, kZero, forceSet);
    ScalingOffset.StaticInit(this, "ScalingOffset", FbxDouble3DT, kZero, forceSet);
    ScalingPivot.StaticInit(this, "ScalingPivot", FbxDouble3DT, kZero, forceSet);
    TranslationActive.StaticInit(this, "TranslationActive", FbxBoolDT, false, forceSet);
    TranslationMin.StaticInit(this, "TranslationMin", FbxDouble3DT, kZero, forceSet);
    TranslationMax.StaticInit(this, "TranslationMax", FbxDouble3DT, kZero, forceSet);
    TranslationMinX.StaticInit(this, "TranslationMinX", FbxBoolDT, false, forceSet);
    TranslationMinY.StaticInit(this, "TranslationMinY", FbxBoolDT, false, forceSet);
    TranslationMinZ.StaticInit(this, "TranslationMinZ", FbxBoolDT, false, forceSet);
    TranslationMaxX.StaticInit(this, "TranslationMaxX", FbxBoolDT, false, forceSet);
    TranslationMaxY.StaticInit(this, "TranslationMaxY", FbxBoolDT, false, forceSet);
    TranslationMaxZ.StaticInit(this, "TranslationMaxZ", FbxBoolDT, false, forceSet);
    RotationOrder.StaticInit(this, "RotationOrder", FbxEnumDT, 0, forceSet);
    RotationSpaceForLimitOnly.StaticInit(this, "RotationSpaceForLimitOnly", FbxBoolDT, false,
                                         forceSet);
    RotationStiffnessX.StaticInit(this, "RotationStiffnessX", FbxDoubleDT, 0.0, forceSet);
    RotationStiffnessY.StaticInit(this, "RotationStiffnessY", FbxDoubleDT, 0.0, forceSet);
    RotationStiffnessZ.StaticInit(this, "RotationStiffnessZ", FbxDoubleDT, 0.0, forceSet);
    AxisLen.StaticInit(this, "AxisLen", FbxDoubleDT, 10.0, forceSet);
    PreRotation.StaticInit(this, "PreRotation", FbxDouble3DT, kZero, forceSet);
    PostRotation.StaticInit(this, "PostRotation", FbxDouble3DT, kZero, forceSet);
    RotationActive.StaticInit(this, "RotationActive", FbxBoolDT, false, forceSet);
    RotationMin.StaticInit(this, "RotationMin", FbxDouble3DT, kZero, forceSet);
    RotationMax.StaticInit(this, "RotationMax", FbxDouble3DT, kZero, forceSet);
    RotationMinX.StaticInit(this, "RotationMinX", FbxBoolDT, false, forceSet);
    RotationMinY.StaticInit(this, "RotationMinY", FbxBoolDT, false, forceSet);
    RotationMinZ.StaticInit(this, "RotationMinZ", FbxBoolDT, false, forceSet);
    RotationMaxX.StaticInit(this, "RotationMaxX", FbxBoolDT, false, forceSet);
    RotationMaxY.StaticInit(this, "RotationMaxY", FbxBoolDT, false, forceSet);
    RotationMaxZ.StaticInit(this, "RotationMaxZ", FbxBoolDT, false, forceSet);
    InheritType.StaticInit(this, "InheritType", FbxEnumDT, 0, forceSet);
    ScalingActive.StaticInit(this, "ScalingActive", FbxBoolDT, false, forceSet);
    ScalingMin.StaticInit(this, "ScalingMin", FbxDouble3DT, kZero, forceSet);
    ScalingMax.StaticInit(this, "ScalingMax", FbxDouble3DT, kOne, forceSet);
    ScalingMinX.StaticInit(this, "ScalingMinX", FbxBoolDT, false, forceSet);
    ScalingMinY.StaticInit(this, "ScalingMinY", FbxBoolDT, false, forceSet);
    ScalingMinZ.StaticInit(this, "ScalingMinZ", FbxBoolDT, false, forceSet);
    ScalingMaxX.StaticInit(this, "ScalingMaxX", FbxBoolDT, false, forceSet);
    ScalingMaxY.StaticInit(this, "ScalingMaxY", FbxBoolDT, false, forceSet);
    ScalingMaxZ.StaticInit(this, "ScalingMaxZ", FbxBoolDT, false, forceSet);
    GeometricTranslation.StaticInit(this, "GeometricTranslation", FbxDouble3DT, kZero, forceSet);
    GeometricRotation.StaticInit(this, "GeometricRotation", FbxDouble3DT, kZero, forceSet);
    GeometricScaling.StaticInit(this, "GeometricScaling", FbxDouble3DT, kOne, forceSet);
    MinDampRangeX.StaticInit(this, "MinDampRangeX", FbxDoubleDT, 0.0, forceSet);
    MinDampRangeY.StaticInit(this, "MinDampRangeY", FbxDoubleDT, 0.0, forceSet);
    MinDampRangeZ.StaticInit(this, "MinDampRangeZ", FbxDoubleDT, 0.0, forceSet);
    MaxDampRangeX.StaticInit(this, "MaxDampRangeX", FbxDoubleDT, 0.0, forceSet);
    MaxDampRangeY.StaticInit(this, "MaxDampRangeY", FbxDoubleDT, 0.0, forceSet);
    MaxDampRangeZ.StaticInit(this, "MaxDampRangeZ", FbxDoubleDT, 0.0, forceSet);
    MinDampStrengthX.StaticInit(this, "MinDampStrengthX", FbxDoubleDT, 0.0, forceSet);
    MinDampStrengthY.StaticInit(this, "MinDampStrengthY", FbxDoubleDT, 0.0, forceSet);
    MinDampStrengthZ.StaticInit(this, "MinDampStrengthZ", FbxDoubleDT, 0.0, forceSet);
    MaxDampStrengthX.StaticInit(this, "MaxDampStrengthX", FbxDoubleDT, 0.0, forceSet);
    MaxDampStrengthY.StaticInit(this, "MaxDampStrengthY", FbxDoubleDT, 0.0, forceSet);
    MaxDampStrengthZ.StaticInit(this, "MaxDampStrengthZ", FbxDoubleDT, 0.0, forceSet);
    PreferedAngleX.StaticInit(this, "PreferedAngleX", FbxDoubleDT, 0.0, forceSet);
    PreferedAngleY.StaticInit(this, "PreferedAngleY", FbxDoubleDT, 0.0, forceSet);
    PreferedAngleZ.StaticInit(this, "PreferedAngleZ", FbxDoubleDT, 0.0, forceSet);
    LookAtProperty = StaticObjectProperty(this, "LookAtProperty");
    UpVectorProperty = StaticObjectProperty(this, "UpVectorProperty");
    Show.StaticInit(this, "Show", FbxBoolDT, true, forceSet);
    NegativePercentShapeSupport.StaticInit(this, "NegativePercentShapeSupport", FbxBoolDT, true,
                                           forceSet);
    // -1 means no default attribute yet. SetDefaultNodeAttributeIndex refuses negative values, so
    // a node that has left this state does not return to it through that method.
    DefaultAttributeIndex.StaticInit(this, "DefaultAttributeIndex", FbxIntDT, -1, forceSet);
    Freeze.StaticInit(this, "Freeze", FbxBoolDT, false, forceSet);
    LODBox.StaticInit(this, "LODBox", FbxBoolDT, false, forceSet);
    LclTranslation.StaticInit(this, "Lcl Translation", FbxLocalTranslationDT, kZero, forceSet,
                              animatable);
    LclRotation.StaticInit(this, "Lcl Rotation", FbxLocalRotationDT, kZero, forceSet, animatable);
    LclScaling.StaticInit(this, "Lcl Scaling", FbxLocalScalingDT, kOne, forceSet, animatable);
    Visibility.StaticInit(this, "Visibility", FbxVisibilityDT, 1.0, forceSet, animatable);
    VisibilityInheritance.StaticInit(this, "Visibility Inheritance", FbxVisibilityInheritanceDT,
                                     true, forceSet);

    if (forceSet) {
        AddEnumValues(QuaternionInterpolate, {"OFF", "Classic", "Auto", "Slerp", "Squad"});
        for (const char* label : FbxEuler::OrderLabels) {
            RotationOrder.AddEnumValue(label);
        }
        AddEnumValues(InheritType, {"RrSs", "RSrs", "Rrs"});
    }
}

// cloneSource is passed on to the parent class only. The pivot sets, transform, culling,
// visibility and shading are reset here whether or not there is a source.
void FbxNode::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    mCullingType = eCullingOff;
    mPivotSets[eSourcePivot].reset();
    mPivotSets[eDestinationPivot].reset();
    mTransform.Reset();
    SetVisibility(true);
    SetShadingMode(eLightShading);
}

// Both helpers find their targets through this node's connections, so they run before the parent
// class tears the object down. Afterwards no child has mParent pointing at it.
void FbxNode::Destruct(bool recursive) {
    ReleaseChildren();
    RemoveFromPoses();
    ParentClass::Destruct(recursive);
}

void FbxNode::RemoveFromPoses() {
    // A pose holds its nodes as sources of its "Nodes" property, so the poses that hold this
    // node are found among its own destination properties without visiting every scene.
    std::vector<FbxPose*> poses;
    // The poses are gathered first and changed afterwards, because removing this node from a pose
    // cuts a link in the very list this loop walks.
    for (int i = 0, count = GetDstPropertyCount(); i < count; ++i) {
        const FbxProperty property = GetDstProperty(i);
        FbxObject* owner = property.GetFbxObject();
        // Owner and property name are both tested, so links to other properties or to other kinds
        // of object are left alone.
        if (owner && owner->Is<FbxPose>() &&
            std::strcmp(property.GetNameAsCStr(), FbxPose::sNodes) == 0) {
            poses.push_back(static_cast<FbxPose*>(owner));
        }
    }
    for (FbxPose* pose : poses) {
        pose->Remove(pose->Find(this));
    }
}

// --- Hierarchy ---

bool FbxNode::IsAncestorOf(const FbxNode* node) const {
    if (mParentOfCount == 0) {
        return false;  // no node has this one as parent: the usual case of a new node
    }
    // Climbs by GetParent, starting above node itself, so a node does not count as its own
    // ancestor; a null node gives false.
    for (const FbxNode* up = node ? node->GetParent() : nullptr; up; up = up->GetParent()) {
        if (up == this) {
            return true;
        }
    }
    return false;
}

// Refuses anything that would close a loop: with a node under itself or under one of its
// descendants, walks such as IsAncestorOf and GetChildCount would not end.
bool FbxNode::AddChild(FbxNode* child) {
    if (child == nullptr || child == this || child->IsAncestorOf(this)) {
        return false;
    }
    // The old parent lets go first, so the child does not keep that link beside the new one.
    // mParent follows by itself, since both steps reach the child through ConnectNotify.
    if (FbxNode* former = child->GetParent()) {
        former->RemoveChild(child);
    }
    return ConnectSrcObject(child);
}

// Returns the child on success, and null if it is null, not connected here or the link could not
// be cut. The child is not destroyed; it merely loses this parent.
FbxNode* FbxNode::RemoveChild(FbxNode* child) {
    if (child == nullptr || !IsConnectedSrcObject(child)) {
        return nullptr;
    }
    return DisconnectSrcObject(child) ? child : nullptr;
}

// Finds the first parent again by scanning the destination nodes, of which there can be several.
// With destinations A and B and leaving set to A, B becomes the parent. Without another candidate
// the node ends up with no parent.
void FbxNode::RefreshParent(const FbxNode* leaving) {
    FbxNode* parent = nullptr;
    for (int i = 0, count = GetDstObjectCount<FbxNode>(); i < count; ++i) {
        FbxNode* candidate = GetDstObject<FbxNode>(i);
        // During ReleaseChildren the link to the leaving node is still in the list, so it has to
        // be stepped over explicitly.
        if (candidate != leaving) {
            parent = candidate;
            break;
        }
    }
    SetParentPointer(parent);
}

// Keeps mParentOfCount equal to the number of nodes whose mParent is this node. IsAncestorOf and
// ReleaseChildren return early when it is zero, so writing mParent anywhere else would make them
// skip real children.
void FbxNode::SetParentPointer(FbxNode* parent) {
    if (parent != mParent) {
        if (mParent) {
            --mParent->mParentOfCount;
        }
        if (parent) {
            ++parent->mParentOfCount;
        }
        mParent = parent;
    }
}

void FbxNode::FollowParentLink(const FbxConnectEvent& event) {
    // Only a link to a node's root counts as a parent link (as for GetDstObject<FbxNode>).
    const FbxProperty& dst = event.GetDst();
    FbxObject* object = dst.GetFbxObject();
    if (!dst.IsRoot() || object == nullptr || !object->GetRuntimeClassId().Is(ClassId)) {
        return;
    }
    if (event.GetType() == FbxConnectEvent::eConnected) {
        if (mParent == nullptr) {
            SetParentPointer(static_cast<FbxNode*>(object));  // the only destination node
        } else {
            RefreshParent();  // a link put in front would become the first
        }
    } else if (object == mParent) {
        RefreshParent();  // only losing the first link changes which one is first
    }
}

// Called while the links still exist. Children whose first parent is this node switch to their
// next one, or to none; the connections themselves are not cut here.
void FbxNode::ReleaseChildren() {
    if (mParentOfCount == 0) {
        return;
    }
    for (int i = 0, count = GetSrcObjectCount<FbxNode>(); i < count; ++i) {
        FbxNode* child = GetSrcObject<FbxNode>(i);
        // A child whose first parent is some other node is unaffected, so its evaluation is kept.
        if (child->mParent == this) {
            child->RefreshParent(this);
            child->InvalidateEvaluation();
        }
    }
}

FbxUInt64 FbxNode::GetHierarchyEpoch() {
    return sHierarchyEpoch.load(std::memory_order_relaxed);
}

// The atomic add loses no advance even when two threads call at once. Relaxed order gives no
// guarantee about other memory, so the epoch must not be used to hand node data between threads.
void FbxNode::AdvanceHierarchyEpoch() {
    sHierarchyEpoch.fetch_add(1, std::memory_order_relaxed);
}

int FbxNode::GetChildCount(bool recursive) const {
    const int count = GetSrcObjectCount<FbxNode>();
    if (!recursive) {
        return count;
    }
    // Depth-first without recursion: a deep hierarchy must not exhaust the stack.
    int total = 0;
    // The stack starts with this node, but only children are added to the total. For a node with
    // two children, one of which has three of its own, the result is 2 + 3 = 5.
    std::vector<const FbxNode*> pending{this};
    while (!pending.empty()) {
        const FbxNode* node = pending.back();
        pending.pop_back();
        const int children = node->GetSrcObjectCount<FbxNode>();
        total += children;
        for (int i = 0; i < children; ++i) {
            pending.push_back(node->GetChild(i));
        }
    }
    return total;
}

FbxNode* FbxNode::GetChild(int index) const {
    return GetSrcObject<FbxNode>(index);
}

// Direct children are all tested before any subtree, so a direct match wins over a deeper one in
// an earlier branch. After that the branches are searched in turn: a match deep under the first
// child is returned before a shallower one under the second.
FbxNode* FbxNode::FindChild(const char* name, bool recursive) const {
    if (name == nullptr) {
        return nullptr;
    }
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        FbxNode* child = GetChild(i);
        if (std::strcmp(child->GetName(), name) == 0) {
            return child;
        }
    }
    if (recursive) {
        for (int i = 0; i < count; ++i) {
            if (FbxNode* found = GetChild(i)->FindChild(name, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

// --- Node attributes ---

int FbxNode::GetNodeAttributeCount() const {
    return GetSrcObjectCount<FbxNodeAttribute>();
}

FbxNodeAttribute* FbxNode::GetNodeAttributeByIndex(int index) const {
    return GetSrcObject<FbxNodeAttribute>(index);
}

int FbxNode::GetNodeAttributeIndex(const FbxNodeAttribute* attribute) const {
    if (attribute == nullptr) {
        return -1;
    }
    const int count = GetNodeAttributeCount();
    for (int i = 0; i < count; ++i) {
        if (GetNodeAttributeByIndex(i) == attribute) {
            return i;
        }
    }
    return -1;
}

int FbxNode::GetDefaultNodeAttributeIndex() const {
    return DefaultAttributeIndex.Get();
}

// Accepts only the index of an attribute connected now, so connect first and choose the default
// afterwards. -1 is refused as well.
bool FbxNode::SetDefaultNodeAttributeIndex(int index) {
    if (index < 0 || index >= GetNodeAttributeCount()) {
        return false;
    }
    DefaultAttributeIndex.Set(index);
    return true;
}

FbxNodeAttribute* FbxNode::GetNodeAttribute() const {
    return GetNodeAttributeByIndex(GetDefaultNodeAttributeIndex());
}

namespace {

// `attribute` as a T when it is of type `type` and of T's class; null otherwise.
template <class T>
T* AttributeAs(FbxNodeAttribute* attribute, FbxNodeAttribute::EType type) {
    // Both tests are needed: the type tells what the attribute claims to be, and the class check
    // is what makes the static_cast valid.
    return attribute && attribute->GetAttributeType() == type && attribute->Is<T>()
               ? static_cast<T*>(attribute)
               : nullptr;
}

}  // namespace

// Looks at the default attribute only, as GetNull does; GetMesh is the one that searches further.
FbxSkeleton* FbxNode::GetSkeleton() const {
    return AttributeAs<FbxSkeleton>(GetNodeAttribute(), FbxNodeAttribute::eSkeleton);
}

FbxNull* FbxNode::GetNull() const {
    return AttributeAs<FbxNull>(GetNodeAttribute(), FbxNodeAttribute::eNull);
}

FbxMesh* FbxNode::GetMesh() const {
    if (FbxMesh* mesh = AttributeAs<FbxMesh>(GetNodeAttribute(), FbxNodeAttribute::eMesh)) {
        return mesh;
    }
    for (int i = 0, count = GetNodeAttributeCount(); i < count; ++i) {
        if (FbxMesh* mesh =
                AttributeAs<FbxMesh>(GetNodeAttributeByIndex(i), FbxNodeAttribute::eMesh)) {
            return mesh;
        }
    }
    return nullptr;
}

FbxGeometry* FbxNode::GetGeometry() const {
    FbxNodeAttribute* attribute = GetNodeAttribute();
    return attribute != nullptr && attribute->Is<FbxGeometry>()
               ? static_cast<FbxGeometry*>(attribute)
               : nullptr;
}

// Replaces all attributes by one. Given A, B and C with B as default, setting D cuts all three,
// destroys A and C if no other node uses them, and returns B, which the caller then has to look
// after. If the attribute is already here, only the default index moves and null is returned.
FbxNodeAttribute* FbxNode::SetNodeAttribute(FbxNodeAttribute* attribute) {
    const int existing = GetNodeAttributeIndex(attribute);
    if (existing >= 0) {
        SetDefaultNodeAttributeIndex(existing);
        return nullptr;
    }
    const int defaultIndex = GetDefaultNodeAttributeIndex();
    FbxNodeAttribute* formerDefault = nullptr;
    // Counting down keeps the remaining positions unchanged while links are cut, so i can be
    // compared with the defaultIndex read beforehand.
    for (int i = GetNodeAttributeCount() - 1; i >= 0; --i) {
        FbxNodeAttribute* former = GetNodeAttributeByIndex(i);
        // Cut before GetNodeCount is asked below, so this node is no longer counted among the
        // users.
        DisconnectSrcObject(former);
        if (i == defaultIndex) {
            formerDefault = former;
        } else if (former->GetNodeCount() == 0) {
            // Only an attribute no other node uses is ours to destroy.
            former->Destroy();
        }
    }
    if (attribute != nullptr) {
        ConnectSrcObject(attribute);
        SetDefaultNodeAttributeIndex(0);
    } else {
        SetDefaultNodeAttributeIndex(-1);  // refused: the index keeps its value
    }
    return formerDefault;
}

bool FbxNode::AddNodeAttribute(FbxNodeAttribute* attribute) {
    if (attribute == nullptr || GetNodeAttributeIndex(attribute) >= 0) {
        return false;
    }
    if (!ConnectSrcObject(attribute)) {
        return false;
    }
    // Gives a node its first default. When an index is already set it stays, so a further
    // attribute is added without becoming the default.
    if (GetDefaultNodeAttributeIndex() < 0) {
        SetDefaultNodeAttributeIndex(0);
    }
    return true;
}

// --- Materials ---

int FbxNode::AddMaterialObject(FbxObject* material) {
    if (material != nullptr) {
        ConnectSrcObject(material);
    }
    // The result is the last material index, or -1 when there are none. It is computed from the
    // count, so a null material on a node with two materials returns 1.
    return GetMaterialCount() - 1;
}

int FbxNode::GetMaterialCount() const {
    return GetSrcObjectCount(MaterialCriteria());
}

FbxObject* FbxNode::GetMaterialObject(int index) const {
    return GetSrcObject(MaterialCriteria(), index);
}

int FbxNode::GetMaterialIndex(const FbxObject* material) const {
    const int count = GetMaterialCount();
    for (int i = 0; i < count; ++i) {
        if (GetMaterialObject(i) == material) {
            return i;
        }
    }
    return -1;
}

// The index test keeps this from cutting a link to something that is not a material, such as a
// child node, which is a source object of this node as well.
bool FbxNode::RemoveMaterial(FbxObject* material) {
    return GetMaterialIndex(material) >= 0 && DisconnectSrcObject(material);
}

void FbxNode::RemoveAllMaterials() {
    // Goes from the last to the first so that each removal leaves the indices still to be visited
    // valid.
    for (int i = GetMaterialCount() - 1; i >= 0; --i) {
        DisconnectSrcObject(GetMaterialObject(i));
    }
}

// --- Plain values ---

void FbxNode::SetVisibility(bool visible) {
    Visibility.Set(visible ? 1.0 : 0.0);
}

bool FbxNode::GetVisibility() const {
    // The stored value is a number and not a flag: 0.5 counts as visible. VisibilityInheritance
    // and the parents are not consulted.
    return Visibility.Get() != 0.0;
}

void FbxNode::SetPreferedAngle(const FbxVector4& angles) {
    PreferedAngleX.Set(angles[0]);
    PreferedAngleY.Set(angles[1]);
    PreferedAngleZ.Set(angles[2]);
}

// --- Pivot sets ---

FbxPivotSet* FbxNode::PivotSetForWrite(EPivotSet set) {
    // Holds a reference to the slot, so the assignment below fills the node's own pointer. Any
    // value other than eDestinationPivot selects the source slot.
    std::unique_ptr<FbxPivotSet>& pivots = mPivotSets[set == eDestinationPivot ? 1 : 0];
    if (!pivots) {
        pivots = std::make_unique<FbxPivotSet>();
    }
    return pivots.get();
}

const FbxPivotSet* FbxNode::GetPivotSet(EPivotSet set) const {
    // Null as long as the set has not been written; the getters then answer with defaults and do
    // not create it.
    return mPivotSets[set == eDestinationPivot ? 1 : 0].get();
}

// Common path of the nine pivot vector setters made by the macro below. A source vector goes to
// the set and, unless it is geometric, to mTransform, from which TransformForPivotSet starts; a
// destination vector is only stored. The matching property is not written here.
void FbxNode::SetPivotVector(EPivotSet set, FbxPivotSet::EVector which, const FbxVector4& vector) {
    const FbxVector4 defaultValue = FbxPivotSet::DefaultVector(which);
    const bool isDefault = vector[0] == defaultValue[0] && vector[1] == defaultValue[1] &&
                           vector[2] == defaultValue[2];
    // The comparison is exact and ignores w. Once a set exists, a default has to be written too,
    // since it may replace an earlier value.
    if (GetPivotSet(set) == nullptr && isDefault) {
        return;  // a default value for an absent set changes nothing
    }
    PivotSetForWrite(set)->SetVector(which, vector);
    if (set != eSourcePivot) {
        return;
    }
    switch (which) {
        case FbxPivotSet::eRotationOffset:
            mTransform.SetRotationOffset(vector);
            break;
        case FbxPivotSet::eRotationPivot:
            mTransform.SetRotationPivot(vector);
            break;
        case FbxPivotSet::ePreRotation:
            mTransform.SetPreRotation(vector);
            break;
        case FbxPivotSet::ePostRotation:
            mTransform.SetPostRotation(vector);
            break;
        case FbxPivotSet::eScalingOffset:
            mTransform.SetScalingOffset(vector);
            break;
        case FbxPivotSet::eScalingPivot:
            mTransform.SetScalingPivot(vector);
            break;
        default:
            return;  // the geometric transform shapes the attribute, not the node
    }
    InvalidateEvaluation();
}

FbxVector4 FbxNode::GetPivotVector(EPivotSet set, FbxPivotSet::EVector which) const {
    const FbxPivotSet* pivots = GetPivotSet(set);
    return pivots ? pivots->GetVector(which) : FbxPivotSet::DefaultVector(which);
}

// Generates one setter and getter pair; Name becomes part of the method names and Field picks the
// vector in FbxPivotSet. A search for SetRotationPivot, for instance, finds no written-out
// definition because it comes from here.
#define VKFBX_NODE_PIVOT_VECTOR(Name, Field)                           \
    void FbxNode::Set##Name(EPivotSet set, const FbxVector4& vector) { \
        SetPivotVector(set, FbxPivotSet::Field, vector);               \
    }                                                                  \
    FbxVector4 FbxNode::Get##Name(EPivotSet set) const {               \
        return GetPivotVector(set, FbxPivotSet::Field);                \
    }

VKFBX_NODE_PIVOT_VECTOR(RotationOffset, eRotationOffset)
VKFBX_NODE_PIVOT_VECTOR(RotationPivot, eRotationPivot)
VKFBX_NODE_PIVOT_VECTOR(PreRotation, ePreRotation)
VKFBX_NODE_PIVOT_VECTOR(PostRotation, ePostRotation)
VKFBX_NODE_PIVOT_VECTOR(ScalingOffset, eScalingOffset)
VKFBX_NODE_PIVOT_VECTOR(ScalingPivot, eScalingPivot)
VKFBX_NODE_PIVOT_VECTOR(GeometricTranslation, eGeometricTranslation)
VKFBX_NODE_PIVOT_VECTOR(GeometricRotation, eGeometricRotation)
VKFBX_NODE_PIVOT_VECTOR(GeometricScaling, eGeometricScaling)

#undef VKFBX_NODE_PIVOT_VECTOR

void FbxNode::SetRotationOrder(EPivotSet set, FbxEuler::EOrder order) {
    PivotSetForWrite(set)->SetRotationOrder(order);
    if (set == eSourcePivot) {
        mTransform.SetRotationOrder(order);
        InvalidateEvaluation();
    }
}

FbxEuler::EOrder FbxNode::GetRotationOrder(EPivotSet set) const {
    const FbxPivotSet* pivots = GetPivotSet(set);
    return pivots ? pivots->GetRotationOrder() : FbxEuler::eOrderXYZ;
}

void FbxNode::SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly) {
    PivotSetForWrite(set)->SetRotationSpaceForLimitOnly(limitOnly);
    if (set == eSourcePivot) {
        mTransform.SetRotationSpaceForLimitOnly(limitOnly);
        InvalidateEvaluation();
    }
}

void FbxNode::SetQuaternionInterpolation(EPivotSet set, EFbxQuatInterpMode mode) {
    PivotSetForWrite(set)->SetQuaternionInterpolation(mode);
    if (set == eSourcePivot) {
        // Written at once, while the rotation order's property waits for
        // UpdatePropertiesFromPivotsAndLimits. mTransform is not given the mode.
        QuaternionInterpolate.Set(static_cast<FbxEnum>(mode));
    }
}

EFbxQuatInterpMode FbxNode::GetQuaternionInterpolation(EPivotSet set) const {
    const FbxPivotSet* pivots = GetPivotSet(set);
    return pivots ? pivots->GetQuaternionInterpolation() : eQuatInterpOff;
}

void FbxNode::SetPivotState(EPivotSet set, FbxPivotSet::EPivotState state) {
    PivotSetForWrite(set)->SetPivotState(state);
}

FbxPivotSet::EPivotState FbxNode::GetPivotState(EPivotSet set) const {
    const FbxPivotSet* pivots = GetPivotSet(set);
    return pivots ? pivots->GetPivotState() : FbxPivotSet::ePivotActive;
}

// --- Limits and inheritance ---

void FbxNode::SetTranslationActive(bool active) {
    // The switch is kept twice, in the limits record and in the property. GetTranslationActive
    // reads the property, so both must be written together. Rotation and scaling work the same
    // way.
    mTransform.GetTranslationLimits().SetActive(active);
    TranslationActive.Set(active);
    InvalidateEvaluation();
}

void FbxNode::SetRotationActive(bool active) {
    mTransform.GetRotationLimits().SetActive(active);
    RotationActive.Set(active);
    InvalidateEvaluation();
}

void FbxNode::SetTranslationLimits(const FbxLimits& limits) {
    // Replaces the whole record, including its active flag, but leaves the TranslationActive
    // property as it was until UpdatePropertiesFromPivotsAndLimits copies the record over.
    mTransform.GetTranslationLimits() = limits;
    InvalidateEvaluation();
}

void FbxNode::SetRotationLimits(const FbxLimits& limits) {
    mTransform.GetRotationLimits() = limits;
    InvalidateEvaluation();
}

void FbxNode::SetScalingLimits(const FbxLimits& limits) {
    mTransform.GetScalingLimits() = limits;
    InvalidateEvaluation();
}

void FbxNode::SetTransformationInheritType(FbxTransform::EInheritType type) {
    mTransform.SetInheritType(type);
    // No direct invalidation here: setting the property reaches PropertyNotify, which drops the
    // cached result.
    InheritType.Set(static_cast<FbxEnum>(type));
}

FbxTransform FbxNode::TransformForPivotSet(EPivotSet set) const {
    // A copy, so the changes below do not reach the node. Limits and inherit type stay those of
    // mTransform for both pivot sets.
    FbxTransform transform = mTransform;
    if (set == eSourcePivot) {
        return transform;
    }
    const FbxPivotSet* pivots = GetPivotSet(set);
    // The destination set stands in for the source set's part of the transform; an absent
    // set has only defaults.
    const FbxPivotSet defaults;
    const FbxPivotSet& p = pivots ? *pivots : defaults;
    transform.SetRotationOffset(p.GetVector(FbxPivotSet::eRotationOffset));
    transform.SetRotationPivot(p.GetVector(FbxPivotSet::eRotationPivot));
    transform.SetScalingOffset(p.GetVector(FbxPivotSet::eScalingOffset));
    transform.SetScalingPivot(p.GetVector(FbxPivotSet::eScalingPivot));
    transform.SetPreRotation(p.GetVector(FbxPivotSet::ePreRotation));
    transform.SetPostRotation(p.GetVector(FbxPivotSet::ePostRotation));
    transform.SetRotationOrder(p.GetRotationOrder());
    transform.SetRotationSpaceForLimitOnly(p.GetRotationSpaceForLimitOnly());
    return transform;
}

void FbxNode::UpdatePropertiesFromPivotsAndLimits() {
    const FbxPivotSet defaults;
    const FbxPivotSet* source = GetPivotSet(eSourcePivot);
    const FbxPivotSet& p = source ? *source : defaults;
    RotationOffset.Set(p.GetVector(FbxPivotSet::eRotationOffset).ToDouble3());
    RotationPivot.Set(p.GetVector(FbxPivotSet::eRotationPivot).ToDouble3());
    PreRotation.Set(p.GetVector(FbxPivotSet::ePreRotation).ToDouble3());
    PostRotation.Set(p.GetVector(FbxPivotSet::ePostRotation).ToDouble3());
    ScalingOffset.Set(p.GetVector(FbxPivotSet::eScalingOffset).ToDouble3());
    ScalingPivot.Set(p.GetVector(FbxPivotSet::eScalingPivot).ToDouble3());
    GeometricTranslation.Set(p.GetVector(FbxPivotSet::eGeometricTranslation).ToDouble3());
    GeometricRotation.Set(p.GetVector(FbxPivotSet::eGeometricRotation).ToDouble3());
    GeometricScaling.Set(p.GetVector(FbxPivotSet::eGeometricScaling).ToDouble3());
    RotationOrder.Set(static_cast<FbxEnum>(p.GetRotationOrder()));
    RotationSpaceForLimitOnly.Set(p.GetRotationSpaceForLimitOnly());
    QuaternionInterpolate.Set(static_cast<FbxEnum>(p.GetQuaternionInterpolation()));

    struct LimitProperties {
        const FbxLimits& mLimits;
        FbxPropertyT<FbxBool>& mActive;
        FbxPropertyT<FbxBool>* mMinFlags[3];
        FbxPropertyT<FbxDouble3>& mMin;
        FbxPropertyT<FbxBool>* mMaxFlags[3];
        FbxPropertyT<FbxDouble3>& mMax;
    };
    // Read through a const transform: a node without limits has no block to make.
    const FbxTransform& transform = mTransform;
    const LimitProperties channels[] = {
        {transform.GetTranslationLimits(),
         TranslationActive,
         {&TranslationMinX, &TranslationMinY, &TranslationMinZ},
         TranslationMin,
         {&TranslationMaxX, &TranslationMaxY, &TranslationMaxZ},
         TranslationMax},
        {transform.GetRotationLimits(),
         RotationActive,
         {&RotationMinX, &RotationMinY, &RotationMinZ},
         RotationMin,
         {&RotationMaxX, &RotationMaxY, &RotationMaxZ},
         RotationMax},
        {transform.GetScalingLimits(),
         ScalingActive,
         {&ScalingMinX, &ScalingMinY, &ScalingMinZ},
         ScalingMin,
         {&ScalingMaxX, &ScalingMaxY, &ScalingMaxZ},
         ScalingMax},
    };
    for (const LimitProperties& channel : channels) {
        bool minOn[3];
        bool maxOn[3];
        channel.mLimits.GetMinActive(minOn[0], minOn[1], minOn[2]);
        channel.mLimits.GetMaxActive(maxOn[0], maxOn[1], maxOn[2]);
        channel.mActive.Set(channel.mLimits.GetActive());
        for (int i = 0; i < 3; ++i) {
            channel.mMinFlags[i]->Set(minOn[i]);
        }
        channel.mMin.Set(channel.mLimits.GetMin().ToDouble3());
        for (int i = 0; i < 3; ++i) {
            channel.mMaxFlags[i]->Set(maxOn[i]);
        }
        channel.mMax.Set(channel.mLimits.GetMax().ToDouble3());
    }
}

// --- Evaluation ---

FbxAnimEvaluator* FbxNode::GetAnimationEvaluator() const {
    // Falls back to the manager's default evaluator when the node is not in a scene or the scene
    // has no evaluator, so loose nodes can be evaluated as well.
    if (FbxScene* scene = GetScene()) {
        if (FbxAnimEvaluator* evaluator = scene->GetAnimationEvaluator()) {
            return evaluator;
        }
    }
    return FbxAnimEvaluator::GetDefaultEvaluator(GetFbxManager());
}

namespace {

// What an evaluation without evaluator (one that could not be created) hands out.
FbxAMatrix& FreshIdentity() {
    // One matrix per thread, reset on each call because the caller gets a writable reference and
    // may have changed it. A later call on the same thread returns the same object, so a result to
    // be kept has to be copied.
    static thread_local FbxAMatrix identity;
    identity = FbxAMatrix();
    return identity;
}

}  // namespace

FbxAMatrix& FbxNode::EvaluateGlobalTransform(FbxTime time, EPivotSet pivotSet, bool applyTarget,
                                             bool forceEval) {
    FbxAnimEvaluator* evaluator = GetAnimationEvaluator();
    return evaluator
               ? evaluator->GetNodeGlobalTransform(this, time, pivotSet, applyTarget, forceEval)
               : FreshIdentity();
}

FbxAMatrix& FbxNode::EvaluateLocalTransform(FbxTime time, EPivotSet pivotSet, bool applyTarget,
                                            bool forceEval) {
    FbxAnimEvaluator* evaluator = GetAnimationEvaluator();
    return evaluator
               ? evaluator->GetNodeLocalTransform(this, time, pivotSet, applyTarget, forceEval)
               : FreshIdentity();
}

// --- Type names and notifications ---

const char* FbxNode::GetTypeName() const {
    // Taken from the default attribute, so changing DefaultAttributeIndex can change the node's
    // type name. Without one the node counts as a "Null".
    const FbxNodeAttribute* attribute = GetNodeAttribute();
    return attribute ? attribute->GetTypeName() : "Null";
}

std::vector<std::string> FbxNode::GetTypeFlags() const {
    const FbxNodeAttribute* attribute = GetNodeAttribute();
    return attribute ? attribute->GetTypeFlags() : std::vector<std::string>{"Null"};
}

// Catches writes made straight to a property, which pass through none of the setters above. The
// event goes on to the parent class in every case.
bool FbxNode::PropertyNotify(EPropertyNotifyType type, FbxProperty& property) {
    if (type == ePropertySet) {
        // Any stored value may shape the matrix (local values, limits switches, inherit
        // type); dropping the cached one is cheaper than telling them apart.
        InvalidateEvaluation();
    }
    return ParentClass::PropertyNotify(type, property);
}

// Reacts only when this node is the source of the link, that is, the child side; gaining a child
// does not move the node. Links from one of its properties are left out by IsRoot.
bool FbxNode::ConnectNotify(const FbxConnectEvent& event) {
    if (event.GetType() == FbxConnectEvent::eConnected ||
        event.GetType() == FbxConnectEvent::eDisconnected) {
        // A new or lost parent moves the node; children notice through their stamps.
        if (event.GetSrc().GetFbxObject() == this && event.GetSrc().IsRoot()) {
            FollowParentLink(event);
            InvalidateEvaluation();
        }
    }
    return ParentClass::ConnectNotify(event);
}

}  // namespace vkfbx
