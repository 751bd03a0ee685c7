// One set of a node's pivot data: offsets, pivots, pre- and post-rotation, geometric
// transform, rotation order and the related switches. A node keeps two such sets (source and
// destination); each is absent until something is written to it.
#pragma once

#include <optional>

#include "core/fbxeuler.h"
#include "core/fbxvector4.h"

namespace vkfbx {

// How rotation curves are interpolated; the values are those of "QuaternionInterpolate".
enum EFbxQuatInterpMode {
    eQuatInterpOff,
    eQuatInterpClassic,
    eQuatInterpAuto,
    eQuatInterpSlerp,
    eQuatInterpSquad,
    eQuatInterpCount
};

class FbxPivotSet {
public:
    // The vector fields, in record order.
    enum EVector {
        eRotationOffset,
        eRotationPivot,
        ePreRotation,
        ePostRotation,
        eScalingOffset,
        eScalingPivot,
        eGeometricTranslation,
        eGeometricRotation,
        eGeometricScaling,
        eVectorCount
    };

    // Whether the pivot data is in use or only kept for reference.
    enum EPivotState { ePivotActive, ePivotReference };

    // The value of an absent vector: (1, 1, 1) for geometric scaling, zero otherwise.
    static FbxVector4 DefaultVector(EVector which);

    // The stored vector, or its default when absent.
    FbxVector4 GetVector(EVector which) const;
    void SetVector(EVector which, const FbxVector4& value);

    FbxEuler::EOrder GetRotationOrder() const { return mRotationOrder; }
    void SetRotationOrder(FbxEuler::EOrder order) { mRotationOrder = order; }
    bool GetRotationSpaceForLimitOnly() const { return mRotationSpaceForLimitOnly; }
    void SetRotationSpaceForLimitOnly(bool limitOnly) { mRotationSpaceForLimitOnly = limitOnly; }
    EFbxQuatInterpMode GetQuaternionInterpolation() const { return mQuaternionInterpolation; }
    void SetQuaternionInterpolation(EFbxQuatInterpMode mode) { mQuaternionInterpolation = mode; }
    EPivotState GetPivotState() const { return mPivotState; }
    void SetPivotState(EPivotState state) { mPivotState = state; }

private:
    std::optional<FbxVector4> mVectors[eVectorCount];
    FbxEuler::EOrder mRotationOrder = FbxEuler::eOrderXYZ;
    bool mRotationSpaceForLimitOnly = false;
    EFbxQuatInterpMode mQuaternionInterpolation = eQuatInterpOff;
    EPivotState mPivotState = ePivotActive;
};

}  // namespace vkfbx
