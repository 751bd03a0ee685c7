/*
 * Turns a node's local translation, rotation and scaling into its global matrix, taking in pivots,
 * offsets, limits and rotation space. Setters write through Edit, which makes the detail block
 * when needed, while the arithmetic reads through Read and falls back to shared defaults. A caller
 * runs ApplyLimits on the local values before ComputeGlobal, which does no clamping itself.
 * ComputeGlobal folds the pivots into the translation, then joins rotation and scaling with the
 * parent's factors from SplitParent as the inherit type argument asks.
 */
#include "scene/fbxtransform.h"

#include "core/fbxrotationorder.h"

namespace vkfbx {
namespace {

FbxAMatrix ScalingMatrix(const FbxVector4& s) {
    FbxAMatrix m;
    m.MultSM(s);
    return m;
}

FbxAMatrix TranslationMatrix(const FbxVector4& t) {
    FbxAMatrix m;
    m.SetTOnly(t);
    return m;
}

FbxAMatrix XyzRotationMatrix(const FbxVector4& angles) {
    FbxAMatrix m;
    m.SetROnly(angles);
    return m;
}

FbxVector4 Direction(double x, double y, double z) {
    return {x, y, z, 0.0};
}

}  // namespace

FbxTransform::FbxTransform(const FbxTransform& other)
    : mInheritType(other.mInheritType),
      mDetail(other.mDetail ? std::make_unique<Detail>(*other.mDetail) : nullptr) {}

FbxTransform& FbxTransform::operator=(const FbxTransform& other) {
    // The copy is complete before anything here changes, so an allocation that throws leaves this
    // object as it was; the move cannot throw.
    if (this != &other) {
        FbxTransform copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const FbxTransform::Detail& FbxTransform::Defaults() {
    // One constant block stands in for transforms without their own, so reading allocates nothing.
    // A reference into it does not follow the transform once Edit makes a block.
    static const Detail defaults;
    return defaults;
}

void FbxTransform::SetRotationOrder(FbxEuler::EOrder order) {
    Edit().mRotationOrder = order;
}

void FbxTransform::SetPreRotation(const FbxVector4& angles) {
    Detail& detail = Edit();
    detail.mPreRotation = XyzRotationMatrix(angles);
    // Zero angles set the flag too, and it stays set until Reset or an assignment replaces the
    // block.
    detail.mHasPreRotation = true;
}

void FbxTransform::SetPostRotation(const FbxVector4& angles) {
    Detail& detail = Edit();
    detail.mPostRotation = XyzRotationMatrix(angles);
    detail.mHasPostRotation = true;
}

bool FbxTransform::UsesRotationSpace() const {
    const Detail& detail = Read();
    return detail.mRotationLimits.GetActive() && !detail.mRotationSpaceForLimitOnly;
}

FbxAMatrix FbxTransform::ComposeInRotationSpace(const FbxVector4& rotation) const {
    const Detail& detail = Read();
    FbxAMatrix result;
    FbxRotationOrder(detail.mRotationOrder).V2M(result, rotation);
    if (detail.mHasPreRotation) {
        result = detail.mPreRotation * result;
    }
    if (detail.mHasPostRotation) {
        result = result * detail.mPostRotation.Inverse();
    }
    return result;
}

FbxVector4 FbxTransform::ClampRotationInRotationSpace(const FbxVector4& rotation) const {
    // The rotation as given is an XYZ rotation; express it in the rotation space
    // (Rpre^-1 * R * Rpost), clamp the angles of the rotation order there and map back.
    const Detail& detail = Read();
    FbxAMatrix inSpace = XyzRotationMatrix(rotation);
    if (detail.mHasPreRotation) {
        inSpace = detail.mPreRotation.Inverse() * inSpace;
    }
    if (detail.mHasPostRotation) {
        inSpace = inSpace * detail.mPostRotation;
    }
    // With a pre-rotation of 30 about x, a rotation of 90 about x reads as 60 here. An x maximum
    // of 45 clamps that to 45, and composing it again gives the caller 75.
    const FbxRotationOrder order(detail.mRotationOrder);
    FbxVector4 angles;
    order.M2V(angles, inSpace);
    const FbxVector4 clamped = detail.mRotationLimits.Apply(angles);
    if (clamped.Compare(angles, 0.0) == 0) {
        return rotation;  // within the limits: keep the caller's angles exactly
    }
    // The result goes back as XYZ angles because ComputeLocalRotation reads them that way while
    // the rotation space is for limits only.
    return ComposeInRotationSpace(clamped).GetROnly();
}

void FbxTransform::ApplyLimits(LocalValues& values, const LimitSwitches& switches) const {
    const Detail& detail = Read();
    if (switches.mTranslation) {
        values.mT = detail.mTranslationLimits.Apply(values.mT);
    }
    if (switches.mRotation) {
        values.mR = detail.mRotationSpaceForLimitOnly ? ClampRotationInRotationSpace(values.mR)
                                                      : detail.mRotationLimits.Apply(values.mR);
    }
    if (switches.mScaling) {
        values.mS = detail.mScalingLimits.Apply(values.mS);
    }
}

FbxAMatrix FbxTransform::ComputeLocalRotation(const FbxVector4& rotation) const {
    return UsesRotationSpace() ? ComposeInRotationSpace(rotation) : XyzRotationMatrix(rotation);
}

const FbxAMatrix& FbxTransform::ParentSplit::Identity() {
    static const FbxAMatrix identity;
    return identity;
}

FbxTransform::ParentSplit FbxTransform::SplitParent(const FbxAMatrix& parentGlobal) {
    FbxAMatrix rotation;
    rotation.SetR(parentGlobal.GetR());
    // Taking the rotation off the left leaves scaling and shear, plus a translation turned by the
    // inverse rotation. That translation is cleared because ComputeGlobal places the child with
    // the whole parent matrix instead.
    FbxAMatrix scaling = rotation.Inverse() * parentGlobal;
    scaling.SetTOnly(Direction(0.0, 0.0, 0.0));
    return ParentSplit(rotation, scaling);
}

FbxAMatrix FbxTransform::ComputeGlobal(const LocalValues& values, EInheritType inheritType,
                                       const FbxAMatrix* parentGlobal,
                                       const FbxVector4& parentLocalScaling) const {
    if (parentGlobal == nullptr) {
        return ComputeGlobal(values, inheritType, nullptr, nullptr, parentLocalScaling);
    }
    const ParentSplit split = SplitParent(*parentGlobal);
    return ComputeGlobal(values, inheritType, parentGlobal, &split, parentLocalScaling);
}

FbxAMatrix FbxTransform::ComputeGlobal(const LocalValues& values, EInheritType inheritType,
                                       const FbxAMatrix* parentGlobal,
                                       const ParentSplit* parentSplit,
                                       const FbxVector4& parentLocalScaling) const {
    const FbxVector4& t = values.mT;
    const FbxVector4& s = values.mS;
    const FbxAMatrix localRotation = ComputeLocalRotation(values.mR);
    const FbxAMatrix localScaling = ScalingMatrix(s);

    // The local translation with the pivots folded in: the point the local origin lands on
    // after scaling about the scaling pivot and rotating about the rotation pivot.
    const Detail& detail = Read();
    const FbxVector4& rOff = detail.mRotationOffset;
    const FbxVector4& rPiv = detail.mRotationPivot;
    const FbxVector4& sOff = detail.mScalingOffset;
    const FbxVector4& sPiv = detail.mScalingPivot;
    FbxVector4 pivotTerm;
    for (int i = 0; i < 3; ++i) {
        // Scaling by 2 about a scaling pivot at 1, with the other terms zero, gives 0 + 1 - 2 * 1
        // - 0 = -1. The pivot then lands on 2 * 1 - 1 = 1 and stays put. The rotation pivot is
        // subtracted here and added back after the rotation.
        pivotTerm[i] = sOff[i] + sPiv[i] - s[i] * sPiv[i] - rPiv[i];
    }
    pivotTerm[3] = 0.0;
    const FbxVector4 rotatedPivotTerm = localRotation.MultT(pivotTerm);
    const FbxVector4 localTranslation = Direction(t[0] + rOff[0] + rPiv[0] + rotatedPivotTerm[0],
                                                  t[1] + rOff[1] + rPiv[1] + rotatedPivotTerm[1],
                                                  t[2] + rOff[2] + rPiv[2] + rotatedPivotTerm[2]);

    FbxAMatrix globalRotation = localRotation;
    FbxAMatrix globalScaling = localScaling;
    FbxVector4 globalTranslation = localTranslation;
    if (parentGlobal != nullptr && parentSplit != nullptr) {
        const FbxAMatrix& parentRotation = parentSplit->GetRotation();
        const FbxAMatrix& parentScaling = parentSplit->GetScaling();
        globalRotation = parentRotation * localRotation;
        globalTranslation = parentGlobal->MultT(localTranslation);
        switch (inheritType) {
            // The last line multiplies by localRotation before this factor, so the leading inverse
            // cancels it and the product becomes parent rotation, parent scaling, local rotation,
            // local scaling. Non-uniform parent scaling can therefore shear a rotated child.
            case eInheritRSrs:
                globalScaling =
                    localRotation.Inverse() * parentScaling * localRotation * localScaling;
                break;
            case eInheritRrs:
                // A parent with global scaling 6 and local scaling 2 passes on 6 / 2 = 3, which is
                // what it inherited itself.
                globalScaling = localRotation.Inverse() * parentScaling *
                                ScalingMatrix(parentLocalScaling).Inverse() * localRotation *
                                localScaling;
                break;
            case eInheritRrSs:
            default:
                globalScaling = parentScaling * localScaling;
                break;
        }
    }
    globalTranslation[3] = 0.0;
    return TranslationMatrix(globalTranslation) * globalRotation * globalScaling;
}

}  // namespace vkfbx
