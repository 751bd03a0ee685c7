// An element of the transform hierarchy (a frame): its local transform properties, pivots
// and limits, its parent and children, its node attributes and materials, and the
// evaluation of its global matrix.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/fbxamatrix.h"
#include "core/fbxeuler.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "core/fbxtime.h"
#include "core/fbxvector4.h"
#include "scene/fbxlimits.h"
#include "scene/fbxpivotset.h"
#include "scene/fbxtransform.h"

namespace vkfbx {

class FbxAnimEvaluator;
class FbxGeometry;
class FbxMesh;
class FbxNodeAttribute;
class FbxNull;
class FbxSkeleton;
class FbxSurfaceMaterial;

class FbxNode : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxNode, FbxObject)

    // How viewers draw the node; the writers store it as "Shading".
    enum EShadingMode {
        eHardShading,
        eWireFrame,
        eFlatShading,
        eLightShading,
        eTextureShading,
        eFullShading
    };

    // Which of the two pivot sets an operation reads or writes.
    enum EPivotSet { eSourcePivot, eDestinationPivot };

    // Face culling; the writers store it as "Culling".
    enum ECullingType { eCullingOff, eCullingOnCCW, eCullingOnCW };

    // --- Hierarchy (a child is a source object of its parent) ---
    // Moves `child` under this node, taking it from its former parent first; its other
    // links stay. False for null, for this node itself and for an ancestor of this node
    // (which would close a loop), or when the link is refused.
    bool AddChild(FbxNode* child);
    // The child when it was one and is now detached; null otherwise.
    FbxNode* RemoveChild(FbxNode* child);
    // The first destination object of class FbxNode; null for the root and detached nodes.
    // A typed pointer that mirrors that link (kept by the link notifications), so walking up
    // a deep hierarchy costs one load a level.
    FbxNode* GetParent() const { return mParent; }
    // Child nodes in link order; `recursive` counts every descendant.
    int GetChildCount(bool recursive = false) const;
    FbxNode* GetChild(int index) const;
    // The first child of that name, searching depth-first when `recursive`; null when none.
    FbxNode* FindChild(const char* name, bool recursive = true) const;

    // --- Node attributes (sources of class FbxNodeAttribute) ---
    // Replaces every attribute of the node by `attribute` (null leaves the node without one)
    // and returns the former default attribute, now detached but alive; null when there was
    // none. Other former attributes are destroyed unless another node still uses them. An
    // attribute the node already has only becomes the default one, and the result is null.
    FbxNodeAttribute* SetNodeAttribute(FbxNodeAttribute* attribute);
    // False for null or an attribute the node already has; the first attribute becomes the
    // default one.
    bool AddNodeAttribute(FbxNodeAttribute* attribute);
    int GetNodeAttributeCount() const;
    // Null out of range.
    FbxNodeAttribute* GetNodeAttributeByIndex(int index) const;
    // -1 when the attribute is not one of this node's.
    int GetNodeAttributeIndex(const FbxNodeAttribute* attribute) const;
    // The "DefaultAttributeIndex" property; -1 for a node that never had an attribute.
    int GetDefaultNodeAttributeIndex() const;
    // False, changing nothing, for an index outside 0 to count - 1.
    bool SetDefaultNodeAttributeIndex(int index);
    // The attribute at the default index; null when there is none there.
    FbxNodeAttribute* GetNodeAttribute() const;
    // The default attribute when it is a skeleton (a null); null otherwise.
    FbxSkeleton* GetSkeleton() const;
    FbxNull* GetNull() const;
    // The default attribute when it is a mesh; otherwise the first of the node's attributes
    // that is a mesh; null when none is.
    FbxMesh* GetMesh() const;
    // The default attribute when it is a geometry (a mesh or another deformable kind); null
    // otherwise.
    FbxGeometry* GetGeometry() const;

    // --- Materials (sources of class FbxSurfaceMaterial) ---
    // Links the material (again, when it already is one) and returns the material count
    // minus one; a null material links nothing.
    template <class TMaterial>
    int AddMaterial(TMaterial* material) {
        return AddMaterialObject(material);
    }
    int AddMaterialObject(FbxObject* material);
    int GetMaterialCount() const;
    // Null out of range. The typed form compiles where the material class is complete.
    FbxObject* GetMaterialObject(int index) const;
    template <class TMaterial = FbxSurfaceMaterial>
    TMaterial* GetMaterial(int index) const {
        return static_cast<TMaterial*>(GetMaterialObject(index));
    }
    // -1 when the object is not one of this node's materials.
    int GetMaterialIndex(const FbxObject* material) const;
    // Removes the first link of the material; false when it is not one of this node's.
    bool RemoveMaterial(FbxObject* material);
    void RemoveAllMaterials();

    // --- Plain fields ---
    void SetShadingMode(EShadingMode mode) { mShadingMode = mode; }
    EShadingMode GetShadingMode() const { return mShadingMode; }
    void SetCullingType(ECullingType type) { mCullingType = type; }
    ECullingType GetCullingType() const { return mCullingType; }

    // "Visibility" 1.0 or 0.0; visible while it is not 0.0.
    void SetVisibility(bool visible);
    bool GetVisibility() const;
    // "PreferedAngleX", "PreferedAngleY", "PreferedAngleZ" from x, y and z.
    void SetPreferedAngle(const FbxVector4& angles);

    // --- Pivot sets ---
    // The setters write the given set (a vector equal to its default leaves a set that is
    // still absent absent) and, for eSourcePivot, the matching value of the transform the
    // evaluation uses. They do not write the properties; UpdatePropertiesFromPivotsAndLimits
    // does that. Kept whole, each setter with its getter (one macro defines both): the
    // writers write every one of these vectors from the pivot set, so a setter is the only
    // way to change one, and the getter is how a caller reads the set back.
    void SetRotationOffset(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetRotationOffset(EPivotSet set) const;
    void SetRotationPivot(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetRotationPivot(EPivotSet set) const;
    void SetPreRotation(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetPreRotation(EPivotSet set) const;
    void SetPostRotation(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetPostRotation(EPivotSet set) const;
    void SetScalingOffset(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetScalingOffset(EPivotSet set) const;
    void SetScalingPivot(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetScalingPivot(EPivotSet set) const;
    void SetGeometricTranslation(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetGeometricTranslation(EPivotSet set) const;
    void SetGeometricRotation(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetGeometricRotation(EPivotSet set) const;
    void SetGeometricScaling(EPivotSet set, const FbxVector4& vector);
    FbxVector4 GetGeometricScaling(EPivotSet set) const;
    void SetRotationOrder(EPivotSet set, FbxEuler::EOrder order);
    FbxEuler::EOrder GetRotationOrder(EPivotSet set) const;
    void SetUseRotationSpaceForLimitOnly(EPivotSet set, bool limitOnly);
    // Also sets "QuaternionInterpolate" for eSourcePivot.
    void SetQuaternionInterpolation(EPivotSet set, EFbxQuatInterpMode mode);
    EFbxQuatInterpMode GetQuaternionInterpolation(EPivotSet set) const;
    void SetPivotState(EPivotSet set, FbxPivotSet::EPivotState state);
    FbxPivotSet::EPivotState GetPivotState(EPivotSet set) const;
    // Null while the set is absent.
    const FbxPivotSet* GetPivotSet(EPivotSet set) const;

    // --- Limits and inheritance ---
    // Switch the transform's limits and set "TranslationActive" or "RotationActive" (the
    // scaling switch is the active flag of SetScalingLimits' record). The rotation switch also
    // makes pre- and post-rotation and the rotation order take effect.
    void SetTranslationActive(bool active);
    void SetRotationActive(bool active);
    // The bounds the evaluation clamps with (when the matching "...Active" property is
    // true). Setting a record replaces it whole, its active flag included.
    const FbxLimits& GetTranslationLimits() const { return mTransform.GetTranslationLimits(); }
    const FbxLimits& GetRotationLimits() const { return mTransform.GetRotationLimits(); }
    const FbxLimits& GetScalingLimits() const { return mTransform.GetScalingLimits(); }
    void SetTranslationLimits(const FbxLimits& limits);
    void SetRotationLimits(const FbxLimits& limits);
    void SetScalingLimits(const FbxLimits& limits);
    // The "InheritType" property (and the transform's copy of it).
    void SetTransformationInheritType(FbxTransform::EInheritType type);

    // Copies the source pivot set (defaults when absent) and the transform's limits into the
    // properties, with equality-checking sets. The writers call it before they write a node.
    void UpdatePropertiesFromPivotsAndLimits();

    // --- Evaluation ---
    // The node's global matrix at `time` (the infinite time: the property values as they
    // are), cached by the scene's evaluator until a local value of the node or of one of its
    // ancestors changes, the hierarchy above it changes or the time changes.
    FbxAMatrix& EvaluateGlobalTransform(FbxTime time = FbxTime::Infinite(),
                                        EPivotSet pivotSet = eSourcePivot, bool applyTarget = false,
                                        bool forceEval = false);
    // The matrix relative to the parent's global matrix (the global one without parent).
    FbxAMatrix& EvaluateLocalTransform(FbxTime time = FbxTime::Infinite(),
                                       EPivotSet pivotSet = eSourcePivot, bool applyTarget = false,
                                       bool forceEval = false);
    // The scene's evaluator, or the manager-wide one for a node outside any scene.
    FbxAnimEvaluator* GetAnimationEvaluator() const;

    // --- Type names for the writers ---
    // The default attribute's, or "Null" and ["Null"] without attribute.
    const char* GetTypeName() const override;
    std::vector<std::string> GetTypeFlags() const override;

    bool PropertyNotify(EPropertyNotifyType type, FbxProperty& property) override;
    bool ConnectNotify(const FbxConnectEvent& event) override;

    // --- Properties, in creation order ---
    FbxPropertyT<FbxEnum> QuaternionInterpolate;
    FbxPropertyT<FbxDouble3> RotationOffset;
    FbxPropertyT<FbxDouble3> RotationPivot;
    FbxPropertyT<FbxDouble3> ScalingOffset;
    FbxPropertyT<FbxDouble3> ScalingPivot;
    FbxPropertyT<FbxBool> TranslationActive;
    FbxPropertyT<FbxDouble3> TranslationMin;
    FbxPropertyT<FbxDouble3> TranslationMax;
    FbxPropertyT<FbxBool> TranslationMinX;
    FbxPropertyT<FbxBool> TranslationMinY;
    FbxPropertyT<FbxBool> TranslationMinZ;
    FbxPropertyT<FbxBool> TranslationMaxX;
    FbxPropertyT<FbxBool> TranslationMaxY;
    FbxPropertyT<FbxBool> TranslationMaxZ;
    FbxPropertyT<FbxEnum> RotationOrder;
    FbxPropertyT<FbxBool> RotationSpaceForLimitOnly;
    FbxPropertyT<FbxDouble> RotationStiffnessX;
    FbxPropertyT<FbxDouble> RotationStiffnessY;
    FbxPropertyT<FbxDouble> RotationStiffnessZ;
    FbxPropertyT<FbxDouble> AxisLen;
    FbxPropertyT<FbxDouble3> PreRotation;
    FbxPropertyT<FbxDouble3> PostRotation;
    FbxPropertyT<FbxBool> RotationActive;
    FbxPropertyT<FbxDouble3> RotationMin;
    FbxPropertyT<FbxDouble3> RotationMax;
    FbxPropertyT<FbxBool> RotationMinX;
    FbxPropertyT<FbxBool> RotationMinY;
    FbxPropertyT<FbxBool> RotationMinZ;
    FbxPropertyT<FbxBool> RotationMaxX;
    FbxPropertyT<FbxBool> RotationMaxY;
    FbxPropertyT<FbxBool> RotationMaxZ;
    FbxPropertyT<FbxEnum> InheritType;
    FbxPropertyT<FbxBool> ScalingActive;
    FbxPropertyT<FbxDouble3> ScalingMin;
    FbxPropertyT<FbxDouble3> ScalingMax;
    FbxPropertyT<FbxBool> ScalingMinX;
    FbxPropertyT<FbxBool> ScalingMinY;
    FbxPropertyT<FbxBool> ScalingMinZ;
    FbxPropertyT<FbxBool> ScalingMaxX;
    FbxPropertyT<FbxBool> ScalingMaxY;
    FbxPropertyT<FbxBool> ScalingMaxZ;
    FbxPropertyT<FbxDouble3> GeometricTranslation;
    FbxPropertyT<FbxDouble3> GeometricRotation;
    FbxPropertyT<FbxDouble3> GeometricScaling;
    FbxPropertyT<FbxDouble> MinDampRangeX;
    FbxPropertyT<FbxDouble> MinDampRangeY;
    FbxPropertyT<FbxDouble> MinDampRangeZ;
    FbxPropertyT<FbxDouble> MaxDampRangeX;
    FbxPropertyT<FbxDouble> MaxDampRangeY;
    FbxPropertyT<FbxDouble> MaxDampRangeZ;
    FbxPropertyT<FbxDouble> MinDampStrengthX;
    FbxPropertyT<FbxDouble> MinDampStrengthY;
    FbxPropertyT<FbxDouble> MinDampStrengthZ;
    FbxPropertyT<FbxDouble> MaxDampStrengthX;
    FbxPropertyT<FbxDouble> MaxDampStrengthY;
    FbxPropertyT<FbxDouble> MaxDampStrengthZ;
    FbxPropertyT<FbxDouble> PreferedAngleX;
    FbxPropertyT<FbxDouble> PreferedAngleY;
    FbxPropertyT<FbxDouble> PreferedAngleZ;
    FbxProperty LookAtProperty;  // "object": its value is its links
    FbxProperty UpVectorProperty;
    FbxPropertyT<FbxBool> Show;
    FbxPropertyT<FbxBool> NegativePercentShapeSupport;
    FbxPropertyT<FbxInt> DefaultAttributeIndex;
    FbxPropertyT<FbxBool> Freeze;
    FbxPropertyT<FbxBool> LODBox;
    FbxPropertyT<FbxDouble3> LclTranslation;
    FbxPropertyT<FbxDouble3> LclRotation;
    FbxPropertyT<FbxDouble3> LclScaling;
    FbxPropertyT<FbxDouble> Visibility;
    FbxPropertyT<FbxBool> VisibilityInheritance;

protected:
    FbxNode(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    friend class FbxAnimEvaluator;

    // A matrix made on its first use: only local evaluations ask for the local matrix,
    // while every node of a large hierarchy keeps a cache entry. It assigns from and reads
    // as an FbxAMatrix (an identity until assigned).
    class LazyMatrix {
    public:
        LazyMatrix& operator=(const FbxAMatrix& matrix) {
            Get() = matrix;
            return *this;
        }
        operator FbxAMatrix&() { return Get(); }

    private:
        FbxAMatrix& Get() {
            if (!mMatrix) {
                mMatrix = std::make_unique<FbxAMatrix>();
            }
            return *mMatrix;
        }
        std::unique_ptr<FbxAMatrix> mMatrix;
    };

    // The evaluator's cached state of this node. Kept on the node so that a lookup costs no
    // search; it is tagged with the evaluator and its state so that a stale entry is never
    // taken for a fresh one.
    struct EvaluationCache {
        FbxUInt64 mEvaluatorId = 0;
        FbxUInt64 mStateEpoch = 0;
        // Stamp of the last computation (0: never computed); children compare it with the
        // stamp they recorded for their parent, which makes a change anywhere above a node
        // reach it without walking down the tree.
        FbxUInt64 mStamp = 0;
        const FbxNode* mParent = nullptr;
        FbxUInt64 mParentStamp = 0;
        // The hierarchy epoch at which this entry and those of all its ancestors were last
        // found fresh together; while the epoch is unchanged no ancestor needs a look.
        FbxUInt64 mChainEpoch = 0;
        EPivotSet mPivotSet = eSourcePivot;
        bool mDirty = true;
        // Some other node's entry was computed from this one: a change here must advance
        // the hierarchy epoch.
        bool mHasDependents = false;
        bool mLocalValid = false;
        // mSplit holds FbxTransform::SplitParent of mGlobal: each child needs it, so it is
        // made once per computation of this node instead of once per child.
        bool mSplitValid = false;
        FbxVector4 mLocalScaling{1.0, 1.0, 1.0, 0.0};
        FbxAMatrix mGlobal;
        LazyMatrix mLocal;
        FbxTransform::ParentSplit mSplit;
    };

    FbxPivotSet* PivotSetForWrite(EPivotSet set);
    // Kept: the pivot accessors of VKFBX_NODE_PIVOT_VECTOR in fbxnode.cpp call these two.
    void SetPivotVector(EPivotSet set, FbxPivotSet::EVector which, const FbxVector4& vector);
    FbxVector4 GetPivotVector(EPivotSet set, FbxPivotSet::EVector which) const;
    // The transform with the destination pivot set's values in place of the source ones.
    FbxTransform TransformForPivotSet(EPivotSet set) const;
    void InvalidateEvaluation() {
        mEvaluation.mDirty = true;
        if (mEvaluation.mHasDependents) {
            AdvanceHierarchyEpoch();
        }
    }
    // Advanced whenever a node that other cached entries were computed from changes (or is
    // recomputed), which ends every shortcut taken on the strength of an unchanged epoch.
    static FbxUInt64 GetHierarchyEpoch();
    static void AdvanceHierarchyEpoch();
    // Sets mParent to the first destination node other than `leaving`.
    void RefreshParent(const FbxNode* leaving = nullptr);
    void SetParentPointer(FbxNode* parent);
    // Keeps mParent in step with a link made or removed from this node's root.
    void FollowParentLink(const FbxConnectEvent& event);
    // Hands this node's children their next parent before its own links go (links can be
    // dropped without notifications while an object is destroyed).
    void ReleaseChildren();
    bool IsAncestorOf(const FbxNode* node) const;
    // Removes this node's entry from every pose that holds it.
    void RemoveFromPoses();

    EShadingMode mShadingMode = eLightShading;
    ECullingType mCullingType = eCullingOff;
    // Absent on almost every node, so kept out of line.
    std::unique_ptr<FbxPivotSet> mPivotSets[2];
    FbxTransform mTransform;
    FbxNode* mParent = nullptr;
    // How many nodes have this one as mParent: with none, this node cannot be an ancestor.
    int mParentOfCount = 0;
    EvaluationCache mEvaluation;
};

}  // namespace vkfbx
