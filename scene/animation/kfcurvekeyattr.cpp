/*
 * Converts weights and velocities to 16-bit fixed point, compares attribute contents for sharing,
 * and builds the default attribute.
 */
#include "scene/animation/kfcurvekeyattr.h"

#include <cstring>

namespace vkfbx {

std::int16_t KFCurveEncodeWeight(double weight) {
    if (weight > kKFCurveMaxWeight) {
        return 9899;
    }
    if (weight < 1.0001e-4) {
        return 1;
    }
    return static_cast<std::int16_t>(weight * kKFCurveWeightDivisor);
}

std::int16_t KFCurveEncodeVelocity(double velocity) {
    // The cast truncates toward zero, so -0.5 becomes -4999. Unlike weights, velocities are not
    // clamped: the product has to fit 16 bits, which limits the input to a magnitude of about
    // 3.27.
    return static_cast<std::int16_t>(velocity * kKFCurveWeightDivisor);
}

bool KFCurveKeyAttrValues::SameContent(const KFCurveKeyAttrValues& other) const {
    // Data are compared bit for bit: they are stored unchanged, so -0 and 0 differ in files.
    return mFlags == other.mFlags && std::memcmp(mData, other.mData, sizeof(mData)) == 0 &&
           WeightWord() == other.WeightWord() && VelocityWord() == other.VelocityWord();
}

KFCurveKeyAttrValues KFCurveKeyAttrValues::Default() {
    KFCurveKeyAttrValues values;
    values.mFlags = KFCurveFlags::eInterpolationCubic | KFCurveFlags::eTangentAuto |
                    KFCurveFlags::eTangentGenericTimeIndependent;
    values.mWeight[0] = kKFCurveDefaultWeightStored;
    values.mWeight[1] = kKFCurveDefaultWeightStored;
    return values;
}

}  // namespace vkfbx
