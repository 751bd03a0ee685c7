/*
 * Reads and writes one pivot vector by field, substituting a default while its slot is empty.
 */
#include "scene/fbxpivotset.h"

namespace vkfbx {

FbxVector4 FbxPivotSet::DefaultVector(EVector which) {
    return which == eGeometricScaling ? FbxVector4(1.0, 1.0, 1.0, 0.0)
                                      : FbxVector4(0.0, 0.0, 0.0, 0.0);
}

FbxVector4 FbxPivotSet::GetVector(EVector which) const {
    return mVectors[which] ? *mVectors[which] : DefaultVector(which);
}

void FbxPivotSet::SetVector(EVector which, const FbxVector4& value) {
    // The fourth component is dropped: (1, 2, 3, 1) is stored as (1, 2, 3, 0).
    mVectors[which] = FbxVector4(value[0], value[1], value[2], 0.0);
}

}  // namespace vkfbx
