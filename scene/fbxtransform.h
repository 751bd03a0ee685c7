// The transform state of a node that is not held in its properties: how it inherits its
// parent's transform, its pivots and offsets, its limits and its rotation space, and the
// arithmetic that turns local translation, rotation and scaling into a global matrix.
#pragma once

#include <memory>

#include "core/fbxamatrix.h"
#include "core/fbxeuler.h"
#include "core/fbxvector4.h"
#include "scene/fbxlimits.h"

namespace vkfbx {

// A fresh transform holds nothing but its inherit type: the pivots, limits and rotation
// space live in one block that the first change makes, so the nodes of a large hierarchy,
// nearly all of which keep every default, carry a pointer instead of some 600 bytes.
class FbxTransform {
public:
    FbxTransform() = default;
    FbxTransform(const FbxTransform& other);
    FbxTransform& operator=(const FbxTransform& other);
    FbxTransform(FbxTransform&&) noexcept = default;
    FbxTransform& operator=(FbxTransform&&) noexcept = default;
    ~FbxTransform() = default;

    // How a node combines its parent's global rotation (R) and scaling (S) with its own
    // (r, s). The values are those of the "InheritType" property.
    enum EInheritType {
        eInheritRrSs,  // parent rotation, local rotation, parent scaling, local scaling
        eInheritRSrs,  // the parent's whole matrix, then the local one
        eInheritRrs    // as RSrs with the parent's own local scaling taken back out
    };

    // Local translation, rotation (degrees, per axis) and scaling of one evaluation.
    struct LocalValues {
        FbxVector4 mT{0.0, 0.0, 0.0, 0.0};
        FbxVector4 mR{0.0, 0.0, 0.0, 0.0};
        FbxVector4 mS{1.0, 1.0, 1.0, 0.0};
    };

    // Which limits the node asks for ("TranslationActive", "RotationActive",
    // "ScalingActive"); the bounds themselves always come from this transform.
    struct LimitSwitches {
        bool mTranslation = false;
        bool mRotation = false;
        bool mScaling = false;
    };

    // Back to a fresh node's state: no pivots, no limits, no rotation space, RrSs.
    void Reset() { *this = FbxTransform(); }

    void SetInheritType(EInheritType type) { mInheritType = type; }

    void SetRotationOffset(const FbxVector4& offset) { Edit().mRotationOffset = Point(offset); }
    FbxVector4 GetRotationOffset() const { return Read().mRotationOffset; }
    void SetRotationPivot(const FbxVector4& pivot) { Edit().mRotationPivot = Point(pivot); }
    FbxVector4 GetRotationPivot() const { return Read().mRotationPivot; }
    void SetScalingOffset(const FbxVector4& offset) { Edit().mScalingOffset = Point(offset); }
    FbxVector4 GetScalingOffset() const { return Read().mScalingOffset; }
    void SetScalingPivot(const FbxVector4& pivot) { Edit().mScalingPivot = Point(pivot); }
    FbxVector4 GetScalingPivot() const { return Read().mScalingPivot; }

    // The writable forms make the block; read through a const transform to spare that.
    FbxLimits& GetTranslationLimits() { return Edit().mTranslationLimits; }
    const FbxLimits& GetTranslationLimits() const { return Read().mTranslationLimits; }
    FbxLimits& GetRotationLimits() { return Edit().mRotationLimits; }
    const FbxLimits& GetRotationLimits() const { return Read().mRotationLimits; }
    FbxLimits& GetScalingLimits() { return Edit().mScalingLimits; }
    const FbxLimits& GetScalingLimits() const { return Read().mScalingLimits; }

    // With this flag the rotation space (order, pre- and post-rotation) only frames the
    // rotation limits and does not shape the rotation itself.
    void SetRotationSpaceForLimitOnly(bool limitOnly) {
        Edit().mRotationSpaceForLimitOnly = limitOnly;
    }
    bool GetRotationSpaceForLimitOnly() const { return Read().mRotationSpaceForLimitOnly; }

    // The rotation space. Each part is absent until set; absent parts are left out.
    void SetRotationOrder(FbxEuler::EOrder order);
    FbxEuler::EOrder GetRotationOrder() const { return Read().mRotationOrder; }
    // Pre- and post-rotation are given as XYZ Euler angles in degrees.
    void SetPreRotation(const FbxVector4& angles);
    void SetPostRotation(const FbxVector4& angles);
    bool HasPreRotation() const { return Read().mHasPreRotation; }
    const FbxAMatrix& GetPreRotationMatrix() const { return Read().mPreRotation; }

    // Clamps the values the switches ask for. Rotation is clamped in the rotation space
    // (pre- and post-rotation removed, angles in the rotation order) when the rotation
    // space is for limits only; otherwise the per-axis angles are clamped as they are.
    void ApplyLimits(LocalValues& values, const LimitSwitches& switches) const;

    // The local rotation matrix: pre-rotation, rotation in the rotation order, inverse
    // post-rotation while the rotation limits are active and the rotation space is not for
    // limits only; the plain XYZ rotation otherwise.
    FbxAMatrix ComputeLocalRotation(const FbxVector4& rotation) const;

    // A parent's global matrix split into a pure rotation (rebuilt from its XYZ angles) and
    // whatever remains of its linear part (scaling, and shear under RSrs chains).
    // Only nodes with children are split, so a node's cache holds an empty split (a
    // pointer) until one is made; an empty split reads as two identities.
    class ParentSplit {
    public:
        ParentSplit() = default;
        ParentSplit(const FbxAMatrix& rotation, const FbxAMatrix& scaling)
            : mParts(std::make_unique<Parts>(Parts{rotation, scaling})) {}
        ParentSplit(const ParentSplit& other)
            : mParts(other.mParts ? std::make_unique<Parts>(*other.mParts) : nullptr) {}
        ParentSplit& operator=(const ParentSplit& other) {
            if (this != &other) {
                mParts = other.mParts ? std::make_unique<Parts>(*other.mParts) : nullptr;
            }
            return *this;
        }
        ParentSplit(ParentSplit&&) noexcept = default;
        ParentSplit& operator=(ParentSplit&&) noexcept = default;

        const FbxAMatrix& GetRotation() const { return mParts ? mParts->mRotation : Identity(); }
        const FbxAMatrix& GetScaling() const { return mParts ? mParts->mScaling : Identity(); }

    private:
        struct Parts {
            FbxAMatrix mRotation;
            FbxAMatrix mScaling;
        };
        static const FbxAMatrix& Identity();
        std::unique_ptr<Parts> mParts;
    };
    static ParentSplit SplitParent(const FbxAMatrix& parentGlobal);

    // The node's global matrix from its (already clamped) local values, the parent's global
    // matrix (null for a node without parent) and the parent's local scaling, which only
    // eInheritRrs uses.
    FbxAMatrix ComputeGlobal(const LocalValues& values, EInheritType inheritType,
                             const FbxAMatrix* parentGlobal,
                             const FbxVector4& parentLocalScaling) const;
    // The same with the parent's split made already (SplitParent of `parentGlobal`): the
    // children of one parent share it.
    FbxAMatrix ComputeGlobal(const LocalValues& values, EInheritType inheritType,
                             const FbxAMatrix* parentGlobal, const ParentSplit* parentSplit,
                             const FbxVector4& parentLocalScaling) const;

private:
    // Everything but the inherit type, at its defaults when constructed.
    struct Detail {
        FbxVector4 mRotationOffset{0.0, 0.0, 0.0, 0.0};
        FbxVector4 mRotationPivot{0.0, 0.0, 0.0, 0.0};
        FbxVector4 mScalingOffset{0.0, 0.0, 0.0, 0.0};
        FbxVector4 mScalingPivot{0.0, 0.0, 0.0, 0.0};
        FbxLimits mTranslationLimits;
        FbxLimits mRotationLimits;
        FbxLimits mScalingLimits;
        bool mRotationSpaceForLimitOnly = false;
        FbxEuler::EOrder mRotationOrder = FbxEuler::eOrderXYZ;
        bool mHasPreRotation = false;
        bool mHasPostRotation = false;
        FbxAMatrix mPreRotation;
        FbxAMatrix mPostRotation;
    };
    static const Detail& Defaults();
    const Detail& Read() const { return mDetail ? *mDetail : Defaults(); }
    Detail& Edit() {
        if (!mDetail) {
            mDetail = std::make_unique<Detail>();
        }
        return *mDetail;
    }

    static FbxVector4 Point(const FbxVector4& v) { return {v[0], v[1], v[2], 0.0}; }
    bool UsesRotationSpace() const;
    // Rotation in the rotation order with pre- and post-rotation applied, as a matrix.
    FbxAMatrix ComposeInRotationSpace(const FbxVector4& rotation) const;
    FbxVector4 ClampRotationInRotationSpace(const FbxVector4& rotation) const;

    EInheritType mInheritType = eInheritRrSs;
    std::unique_ptr<Detail> mDetail;  // null: every value at its default
};

}  // namespace vkfbx
