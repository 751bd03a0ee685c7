/*
 * Packs weights and velocities into 16-bit fixed point; only weights are range-limited.
 */
#include "scene/animation/kfcurvekeyattr.h"

namespace vkfbx {

std::int16_t KFCurveEncodeWeight(double weight) {
    if (weight > kKFCurveMaxWeight) {
        return 9899;
    }
    // Without this, 1e-4 would scale to 0.9999 and truncate to 0.
    if (weight < 1.0001e-4) {
        return 1;
    }
    return static_cast<std::int16_t>(weight * kKFCurveWeightDivisor);
}

std::int16_t KFCurveEncodeVelocity(double velocity) {
    return static_cast<std::int16_t>(velocity * kKFCurveWeightDivisor);
}

}  // namespace vkfbx
