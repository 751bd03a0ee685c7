/*
 * Turns local translation, rotation and scaling into a global matrix, taking pivots, offsets,
 * limits and the parent into account. A caller clamps its values with ApplyLimits first, then
 * passes them to ComputeGlobal, which does no clamping itself. ComputeGlobal builds the local
 * rotation and a pivot-corrected translation, then merges them with the parent's rotation and
 * scaling, which SplitParent separates. The rotation space either shapes the rotation or merely
 * frames its limits, and both the clamping and the rotation step consult that choice.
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

void FbxTransform::SetRotationOrder(FbxEuler::EOrder order) {
    mRotationOrder = order;
}

void FbxTransform::SetPreRotation(const FbxVector4& angles) {
    mPreRotation = XyzRotationMatrix(angles);
    mHasPreRotation = true;
}

void FbxTransform::SetPostRotation(const FbxVector4& angles) {
    mPostRotation = XyzRotationMatrix(angles);
    mHasPostRotation = true;
}

// While this is false, ComputeLocalRotation ignores the rotation order and the pre- and
// post-rotation even if they have been set.
bool FbxTransform::UsesRotationSpace() const {
    return mRotationLimits.GetActive() && !mRotationSpaceForLimitOnly;
}

// Builds Rpre * R * Rpost^-1. The rightmost factor acts on a point first, so the sides of the two
// multiplications matter. ClampRotationInRotationSpace relies on this being the exact reverse of
// its own mapping.
FbxAMatrix FbxTransform::ComposeInRotationSpace(const FbxVector4& rotation) const {
    FbxAMatrix result;
    FbxRotationOrder(mRotationOrder).V2M(result, rotation);
    if (mHasPreRotation) {
        result = mPreRotation * result;
    }
    if (mHasPostRotation) {
        result = result * mPostRotation.Inverse();
    }
    return result;
}

FbxVector4 FbxTransform::ClampRotationInRotationSpace(const FbxVector4& rotation) const {
    // The rotation as given is an XYZ rotation; express it in the rotation space
    // (Rpre^-1 * R * Rpost), clamp the angles of the rotation order there and map back.
    FbxAMatrix inSpace = XyzRotationMatrix(rotation);
    if (mHasPreRotation) {
        inSpace = mPreRotation.Inverse() * inSpace;
    }
    if (mHasPostRotation) {
        inSpace = inSpace * mPostRotation;
    }
    const FbxRotationOrder order(mRotationOrder);
    FbxVector4 angles;
    order.M2V(angles, inSpace);
    const FbxVector4 clamped = mRotationLimits.Apply(angles);
    // The trip through a matrix can return different angles for the same rotation: with no pre- or
    // post-rotation, 370 degrees about X comes back as about 10. Comparing clamped angles with the
    // extracted ones, not with the input, lets an unclamped 370 survive.
    if (clamped.Compare(angles, 0.0) == 0) {
        return rotation;  // within the limits: keep the caller's angles exactly
    }
    // Returned as XYZ angles because ComputeLocalRotation reads them as a plain XYZ rotation when
    // the rotation space is for limits only.
    return ComposeInRotationSpace(clamped).GetROnly();
}

void FbxTransform::ApplyLimits(LocalValues& values, const LimitSwitches& switches) const {
    if (switches.mTranslation) {
        values.mT = mTranslationLimits.Apply(values.mT);
    }
    if (switches.mRotation) {
        values.mR = mRotationSpaceForLimitOnly ? ClampRotationInRotationSpace(values.mR)
                                               : mRotationLimits.Apply(values.mR);
    }
    if (switches.mScaling) {
        values.mS = mScalingLimits.Apply(values.mS);
    }
}

FbxAMatrix FbxTransform::ComputeLocalRotation(const FbxVector4& rotation) const {
    return UsesRotationSpace() ? ComposeInRotationSpace(rotation) : XyzRotationMatrix(rotation);
}

FbxTransform::ParentSplit FbxTransform::SplitParent(const FbxAMatrix& parentGlobal) {
    ParentSplit split;
    split.mRotation.SetR(parentGlobal.GetR());
    split.mScaling = split.mRotation.Inverse() * parentGlobal;
    // The product above still carries the parent's translation, turned by the inverse rotation. It
    // is cleared because ComputeGlobal applies the translation separately through the parent's
    // full matrix.
    split.mScaling.SetTOnly(Direction(0.0, 0.0, 0.0));
    return split;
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
    const FbxVector4& rOff = mRotationOffset;
    const FbxVector4& rPiv = mRotationPivot;
    const FbxVector4& sOff = mScalingOffset;
    const FbxVector4& sPiv = mScalingPivot;
    FbxVector4 pivotTerm;
    for (int i = 0; i < 3; ++i) {
        // Worked on one axis without rotation: s = 2, sPiv = 3 and all else 0 gives 0 + 3 - 6 - 0
        // = -3. The point 3 then maps to 2 * 3 - 3 = 3, so the scaling pivot stays in place.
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
        const FbxAMatrix& parentRotation = parentSplit->mRotation;
        const FbxAMatrix& parentScaling = parentSplit->mScaling;
        globalRotation = parentRotation * localRotation;
        // The parent's whole matrix moves the child's origin, so parent scaling affects its
        // position under every inherit type; the switch below changes only the scaling part.
        globalTranslation = parentGlobal->MultT(localTranslation);
        switch (inheritType) {
            case eInheritRSrs:
                // After multiplication by globalRotation the inner rotations cancel, leaving
                // Rparent * Sparent * Rlocal * Slocal. Uneven parent scaling can thus shear a
                // rotated child.
                globalScaling =
                    localRotation.Inverse() * parentScaling * localRotation * localScaling;
                break;
            case eInheritRrs:
                // Dividing out the parent's own scaling keeps what it inherited: a parent scaled
                // by 2 under a grandparent scaled by 3 has 6 in total, and 6 / 2 = 3 reaches this
                // node.
                globalScaling = localRotation.Inverse() * parentScaling *
                                ScalingMatrix(parentLocalScaling).Inverse() * localRotation *
                                localScaling;
                break;
            case eInheritRrSs:
            default:
                // Parent scaling acts along the child's own axes here. With parent scaling (2, 1,
                // 1) and a child turned 90 degrees about Z, the child's X is stretched; under RSrs
                // its Y would be.
                globalScaling = parentScaling * localScaling;
                break;
        }
    }
    globalTranslation[3] = 0.0;
    return TranslationMatrix(globalTranslation) * globalRotation * globalScaling;
}

}  // namespace vkfbx
