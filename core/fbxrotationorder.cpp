#include "core/fbxrotationorder.h"

#include <cmath>

#include "core/fbxmathconstants.h"
#include "core/fbxquaternion.h"

namespace vkfbx {

namespace {

// Spherical XYZ treats the three angles as one rotation vector: its direction is the axis,
// its length the angle in degrees.
void SphericToMatrix(FbxAMatrix& matrix, const FbxVector4& v) {
    const double angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    FbxQuaternion q;
    if (angle > 1e-10) {
        const double s = std::sin(angle * kFbxPiDiv360) / angle;
        q.Set(v[0] * s, v[1] * s, v[2] * s, std::cos(angle * kFbxPiDiv360));
    }
    matrix.SetQ(q);
}

void MatrixToSpheric(FbxVector4& v, const FbxAMatrix& matrix) {
    FbxQuaternion q = matrix.GetQ();
    if (q[3] < 0.0) {
        q = -q;  // the shorter of the two equal rotations: angle at most 180 degrees
    }
    const double sinHalf = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    if (sinHalf <= 1e-10) {
        v.Set(0.0, 0.0, 0.0, 0.0);
        return;
    }
    const double angle = std::atan2(sinHalf, q[3]) * kFbx360DivPi;
    const double s = angle / sinHalf;
    v.Set(q[0] * s, q[1] * s, q[2] * s, 0.0);
}

}  // namespace

FbxRotationOrder::FbxRotationOrder(FbxEuler::EOrder order)
    : mOrder(order >= FbxEuler::eOrderXYZ && order <= FbxEuler::eOrderSphericXYZ
                 ? order
                 : FbxEuler::eOrderXYZ) {}

void FbxRotationOrder::V2M(FbxAMatrix& matrix, const FbxVector4& v) const {
    if (mOrder == FbxEuler::eOrderXYZ) {
        matrix.SetROnly(v);
        return;
    }
    if (mOrder == FbxEuler::eOrderSphericXYZ) {
        SphericToMatrix(matrix, v);
        return;
    }
    const int* axes = FbxEuler::AxisTable[mOrder];
    matrix.SetR(FbxVector4(v[axes[0]], v[axes[1]], v[axes[2]], 0.0), mOrder);
}

void FbxRotationOrder::M2V(FbxVector4& v, const FbxAMatrix& matrix) const {
    if (mOrder == FbxEuler::eOrderXYZ) {
        v = matrix.GetROnly();
        return;
    }
    if (mOrder == FbxEuler::eOrderSphericXYZ) {
        MatrixToSpheric(v, matrix);
        return;
    }
    const int* axes = FbxEuler::AxisTable[mOrder];
    const FbxVector4 angles = matrix.GetR(mOrder);
    v[axes[0]] = angles[0];
    v[axes[1]] = angles[1];
    v[axes[2]] = angles[2];
}

}  // namespace vkfbx
