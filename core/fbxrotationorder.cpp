/*
 * Turns three angles in degrees into a rotation matrix and back, and picks the equivalent angle
 * triple nearest a reference. The XYZ order goes straight to the matrix's own methods and the
 * spherical order goes through a quaternion. The others reorder the angles with
 * FbxEuler::AxisTable, because callers index angles by axis while SetR and GetR take them by
 * position in the order.
 */
#include "core/fbxrotationorder.h"

#include <cmath>
#include <initializer_list>

#include "core/fbxmathconstants.h"
#include "core/fbxquaternion.h"

namespace vkfbx {

namespace {

// Spherical XYZ treats the three angles as one rotation vector: its direction is the axis,
// its length the angle in degrees.
void SphericToMatrix(FbxAMatrix& matrix, const FbxVector4& v) {
    const double angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    FbxQuaternion q;
    // For v = (90, 0, 0) q becomes (sin 45°, 0, 0, cos 45°), as kFbxPiDiv360 turns degrees into
    // half the angle in radians. For a vanishing angle the division is skipped and q stays the
    // identity.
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
    // atan2 gives half the angle in radians; kFbx360DivPi doubles it and converts it to degrees.
    const double angle = std::atan2(sinHalf, q[3]) * kFbx360DivPi;
    const double s = angle / sinHalf;
    v.Set(q[0] * s, q[1] * s, q[2] * s, 0.0);
}

}  // namespace

// mOrder indexes AxisTable, so a value outside the range is replaced here.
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

namespace {

// `angle` plus the whole turns that bring it closest to `reference`; a difference of exactly
// half a turn keeps the truncated count.
double ClosestEquivalent(double angle, double reference) {
    // Angle 350 with reference 10 gives about -0.94 turns, which truncates to 0 and is then
    // lowered to -1, so the result is -10.
    const double turns = (reference - angle) / 360.0;
    double whole = std::trunc(turns);
    const double fraction = turns - whole;
    if (fraction > 0.5) {
        whole += 1.0;
    } else if (fraction < -0.5) {
        whole -= 1.0;
    }
    return angle + 360.0 * whole;
}

double NormalizedAngle(double angle) {
    // The inner fmod can be negative, so a turn is added before the second: -90 becomes 270.
    return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
}

}  // namespace

bool FbxRotationOrder::V2VRef(FbxVector4& result, const FbxVector4& v,
                              const FbxVector4& reference) const {
    // result may be the same object as v, but not as reference, which is still read below.
    result = v;
    if (mOrder == FbxEuler::eOrderSphericXYZ) {
        return false;
    }
    const int* axes = FbxEuler::AxisTable[FbxEuler::EulerOrder(mOrder)];
    const int i = axes[0];
    const int j = axes[1];
    const int k = axes[2];
    FbxVector4 a = v;
    a[i] = ClosestEquivalent(v[i], reference[i]);
    a[j] = ClosestEquivalent(v[j], reference[j]);
    a[k] = ClosestEquivalent(v[k], reference[k]);
    // b is the other triple of the same rotation. For v = (170, 100, 170) and a zero reference, a
    // stays as it is while b becomes (-10, 80, -10) in XYZ order, which is closer.
    FbxVector4 b = v;
    b[i] = ClosestEquivalent(v[i] + 180.0, reference[i]);
    b[j] = ClosestEquivalent(180.0 - v[j], reference[j]);
    b[k] = ClosestEquivalent(v[k] + 180.0, reference[k]);
    const auto distance = [&](const FbxVector4& c) {
        double sum = 0.0;
        for (const int axis : {i, j, k}) {
            const double d = reference[axis] - c[axis];
            sum += d * d;
        }
        return sum;
    };
    const bool tookB = !(distance(b) > distance(a));
    result = tookB ? b : a;

    constexpr double kGimbalTolerance = 1e-6;
    const double middle = NormalizedAngle(result[j]);
    const bool at90 = std::fabs(middle - 90.0) <= kGimbalTolerance;
    const bool at270 = std::fabs(middle - 270.0) <= kGimbalTolerance;
    if (at90 || at270) {
        // Only the sum or the difference of the outer angles is fixed by the rotation: move
        // both towards the reference without changing it.
        const double di = reference[i] - result[i];
        const double dk = reference[k] - result[k];
        // Where the sum of the outer angles is fixed they move in opposite directions, otherwise
        // together: with di = 30 and dk = 10 the step is 10 or 20.
        if (at90 == FbxEuler::IsParityOdd(mOrder)) {
            const double half = (di - dk) / 2.0;
            result[i] += half;
            result[k] -= half;
        } else {
            const double half = (di + dk) / 2.0;
            result[i] += half;
            result[k] += half;
        }
    }
    return tookB;
}

}  // namespace vkfbx
