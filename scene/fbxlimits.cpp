#include "scene/fbxlimits.h"

namespace vkfbx {

void FbxLimits::SetMinActive(bool x, bool y, bool z) {
    mMinActive[0] = x;
    mMinActive[1] = y;
    mMinActive[2] = z;
}

void FbxLimits::GetMinActive(bool& x, bool& y, bool& z) const {
    x = mMinActive[0];
    y = mMinActive[1];
    z = mMinActive[2];
}

void FbxLimits::SetMaxActive(bool x, bool y, bool z) {
    mMaxActive[0] = x;
    mMaxActive[1] = y;
    mMaxActive[2] = z;
}

void FbxLimits::GetMaxActive(bool& x, bool& y, bool& z) const {
    x = mMaxActive[0];
    y = mMaxActive[1];
    z = mMaxActive[2];
}

void FbxLimits::SetMin(const FbxVector4& min) {
    mMin.Set(min[0], min[1], min[2], 0.0);
}

void FbxLimits::SetMax(const FbxVector4& max) {
    mMax.Set(max[0], max[1], max[2], 0.0);
}

// The upper test looks at the value after the lower one has acted: with minimum 5, maximum 2 and
// both flags on, 3 is raised to 5 and then cut to 2. w passes through unchanged.
FbxVector4 FbxLimits::Apply(const FbxVector4& value) const {
    FbxVector4 result = value;
    for (int i = 0; i < 3; ++i) {
        if (mMinActive[i] && result[i] < mMin[i]) {
            result[i] = mMin[i];
        }
        if (mMaxActive[i] && result[i] > mMax[i]) {
            result[i] = mMax[i];
        }
    }
    return result;
}

}  // namespace vkfbx
