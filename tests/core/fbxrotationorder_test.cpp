#include "core/fbxrotationorder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "rotationreference.h"

namespace vkfbx {
namespace {

// Angles in sequence order (first, middle, last axis of an order); the middle one within
// (-90, 90) so that each triple is the decomposition the converters give back.
const double kSequenceAngles[][3] = {
    {0, 0, 0}, {30, -45, 60}, {-170, 20, 5}, {10, -70, 170}, {120, 10, -100}, {45, 45, 45},
};

// Per-axis angles (a[0] about X, a[1] about Y, a[2] about Z) applied in the order's
// sequence.
reference::Mat3 OrderedRotation(FbxEuler::EOrder order, const double (&a)[3]) {
    const int* axes = FbxEuler::AxisTable[order];
    return reference::SequenceRotation(axes[0], a[axes[0]], axes[1], a[axes[1]], axes[2],
                                       a[axes[2]]);
}

TEST(FbxRotationOrder, EveryEulerOrderConvertsBothWays) {
    for (int o = FbxEuler::eOrderXYZ; o <= FbxEuler::eOrderZYX; ++o) {
        const auto order = static_cast<FbxEuler::EOrder>(o);
        const FbxRotationOrder converter(order);
        ASSERT_EQ(converter.GetOrder(), order);
        for (const auto& sequence : kSequenceAngles) {
            double a[3];  // per axis: a[0] about X, a[1] about Y, a[2] about Z
            for (int n = 0; n < 3; ++n) {
                a[FbxEuler::AxisTable[o][n]] = sequence[n];
            }
            SCOPED_TRACE(testing::Message()
                         << FbxEuler::OrderLabels[o] << ": " << a[0] << " " << a[1] << " " << a[2]);
            FbxAMatrix m;
            m.SetTOnly(FbxVector4(1, 2, 3));
            converter.V2M(m, FbxVector4(a[0], a[1], a[2]));
            reference::ExpectRotationRows(m, OrderedRotation(order, a), 1e-14);
            // XYZ writes the rotation rows only; the other orders rebuild the matrix.
            EXPECT_EQ(m.GetT()[0], order == FbxEuler::eOrderXYZ ? 1.0 : 0.0);

            FbxVector4 back;
            converter.M2V(back, m);
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(back[axis], a[axis], 1e-12) << "axis " << axis;
            }
        }
    }
}

TEST(FbxRotationOrder, GimbalLockInEveryOrder) {
    for (int o = FbxEuler::eOrderXYZ; o <= FbxEuler::eOrderZYX; ++o) {
        const auto order = static_cast<FbxEuler::EOrder>(o);
        const int* axes = FbxEuler::AxisTable[order];
        for (double middle : {90.0, -90.0}) {
            SCOPED_TRACE(testing::Message() << FbxEuler::OrderLabels[o] << " " << middle);
            double a[3] = {0, 0, 0};
            a[axes[0]] = 25;
            a[axes[1]] = middle;
            a[axes[2]] = 40;
            FbxAMatrix m;
            const FbxRotationOrder converter(order);
            converter.V2M(m, FbxVector4(a[0], a[1], a[2]));
            FbxVector4 back;
            converter.M2V(back, m);
            // The last axis of the sequence is dropped; the first carries the rotation.
            EXPECT_EQ(back[axes[2]], 0.0);
            EXPECT_NEAR(back[axes[1]], middle, 1e-6);
            const double recovered[3] = {back[0], back[1], back[2]};
            reference::ExpectRotationRows(m, OrderedRotation(order, recovered), 1e-9);
        }
    }
}

TEST(FbxRotationOrder, SphericalXyzIsARotationVector) {
    const FbxRotationOrder spheric(FbxEuler::eOrderSphericXYZ);
    ASSERT_EQ(spheric.GetOrder(), FbxEuler::eOrderSphericXYZ);
    const double vectors[][3] = {{0, 0, 0}, {0, 0, 90}, {30, -40, 0}, {-60, 20, 100}};
    for (const auto& v : vectors) {
        SCOPED_TRACE(testing::Message() << v[0] << " " << v[1] << " " << v[2]);
        FbxAMatrix m;
        spheric.V2M(m, FbxVector4(v[0], v[1], v[2]));
        const double angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const reference::Mat3 expected =
            angle == 0
                ? reference::XyzRotation(0, 0, 0)
                : reference::AxisAngleRotation({v[0] / angle, v[1] / angle, v[2] / angle}, angle);
        reference::ExpectRotationRows(m, expected, 1e-12);
        FbxVector4 back;
        spheric.M2V(back, m);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(back[axis], v[axis], 1e-9) << "axis " << axis;
        }
    }
}

TEST(FbxRotationOrder, OrdersOutOfRange) {
    FbxRotationOrder converter(FbxEuler::eOrderZYX);
    converter.SetOrder(FbxEuler::eOrderSphericXYZ);  // SetOrder accepts the six Euler orders
    EXPECT_EQ(converter.GetOrder(), FbxEuler::eOrderXYZ);
    converter.SetOrder(static_cast<FbxEuler::EOrder>(-1));
    EXPECT_EQ(converter.GetOrder(), FbxEuler::eOrderXYZ);
    converter.SetOrder(FbxEuler::eOrderYXZ);
    EXPECT_EQ(converter.GetOrder(), FbxEuler::eOrderYXZ);
    EXPECT_EQ(FbxRotationOrder(static_cast<FbxEuler::EOrder>(9)).GetOrder(), FbxEuler::eOrderXYZ);
}

TEST(FbxEuler, ParityOfTheOrders) {
    // Odd orders are those whose axis sequence is not a cyclic shift of X, Y, Z.
    for (int o = 0; o < FbxEuler::AxisTableSize; ++o) {
        const int* axes = FbxEuler::AxisTable[o];
        const bool cyclic = axes[1] == (axes[0] + 1) % 3 && axes[2] == (axes[1] + 1) % 3;
        EXPECT_EQ(FbxEuler::IsParityOdd(static_cast<FbxEuler::EOrder>(o)), !cyclic) << o;
        EXPECT_FALSE(FbxEuler::IsRepeat(static_cast<FbxEuler::EOrder>(o))) << o;
    }
}

}  // namespace
}  // namespace vkfbx
