// Euler rotation orders: their axis sequences and parities, and the threshold below which
// an XYZ decomposition counts as gimbal-locked.
#pragma once

namespace vkfbx {

class FbxEuler {
public:
    // The values are those of the "RotationOrder" property.
    enum EOrder : int {
        eOrderXYZ,
        eOrderXZY,
        eOrderYZX,
        eOrderYXZ,
        eOrderZXY,
        eOrderZYX,
        eOrderSphericXYZ
    };

    // The axis sequence (i, j, k) of each of the six Euler orders: rotate about axis i
    // first, then j, then k, all about fixed axes.
    static constexpr int AxisTableSize = 6;
    static constexpr int AxisTable[AxisTableSize][3] = {
        {0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0},
    };

    // Enumeration labels of the "RotationOrder" property, by order.
    static constexpr const char* OrderLabels[] = {
        "Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ", "Euler ZXY", "Euler ZYX", "Spheric XYZ",
    };

    // An order outside the six Euler orders counts as eOrderXYZ in the matrix functions.
    static constexpr EOrder EulerOrder(int order) {
        return order >= 0 && order < AxisTableSize ? static_cast<EOrder>(order) : eOrderXYZ;
    }
    // Odd orders (XZY, YXZ, ZYX) run their axes against the cyclic X, Y, Z sense.
    static constexpr bool IsParityOdd(EOrder order) {
        return (kOrderCodes[EulerOrder(order)] & 2) != 0;
    }
    // Whether the order repeats its first axis (as XYX would); none of the six does.
    static constexpr bool IsRepeat(EOrder order) {
        return (kOrderCodes[EulerOrder(order)] & 1) != 0;
    }

    // Below this length of the first row's xy part, FbxAMatrix::GetROnly takes the matrix
    // as gimbal-locked. Process-wide; safe to read and change from several threads.
    static double GetDegenerateThreshold();
    static void SetDegenerateThreshold(double threshold);

    static constexpr double kDefaultDegenerateThreshold = 1.9073486328125e-06;  // 2^-19

private:
    // Per order: bit 1 the parity, bit 0 the repetition.
    static constexpr int kOrderCodes[AxisTableSize] = {0, 2, 4, 6, 8, 10};
};

}  // namespace vkfbx
