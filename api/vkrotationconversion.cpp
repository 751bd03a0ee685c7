#include "api/vkrotationconversion.h"

#include "core/fbxamatrix.h"
#include "core/fbxquaternion.h"
#include "core/fbxvector4.h"

namespace vkfbx {

// Both directions go through FbxAMatrix exactly as the scene's own transforms do, so that
// a host converting with these functions lands on the angles the exported file holds,
// gimbal-lock branch and all.
Vector3 QuaternionToEuler(const Quaternion& pQuaternion) noexcept {
    FbxAMatrix matrix;
    // On the identity, SetQ scales by 2 / |q|^2, which makes any non-zero quaternion q a pure
    // rotation and the zero quaternion none.
    matrix.SetQ(FbxQuaternion(pQuaternion.x, pQuaternion.y, pQuaternion.z, pQuaternion.w));
    const FbxVector4 angles = matrix.GetR();
    return {static_cast<float>(angles[0]), static_cast<float>(angles[1]),
            static_cast<float>(angles[2])};
}

Quaternion EulerToQuaternion(const Vector3& pEuler) noexcept {
    FbxAMatrix matrix;
    matrix.SetR(FbxVector4(pEuler.x, pEuler.y, pEuler.z, 1.0));
    const FbxQuaternion q = matrix.GetQ();
    return {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
            static_cast<float>(q[3])};
}

}  // namespace vkfbx
