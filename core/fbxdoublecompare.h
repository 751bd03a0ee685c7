// The element-wise comparison behind the Compare members of the vector, quaternion and
// matrix classes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

namespace vkfbx {

// 0 when the first `count` doubles of `a` and `b` agree within `tolerance`, 1 otherwise. A
// tolerance of exactly 0 compares the bits, so that -0.0 and 0.0 differ and a NaN equals the
// same NaN.
inline int FbxCompareDoubles(const double* a, const double* b, int count, double tolerance) {
    if (tolerance == 0.0) {
        return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(double)) != 0 ? 1 : 0;
    }
    for (int i = 0; i < count; ++i) {
        if (std::fabs(a[i] - b[i]) > tolerance) {
            return 1;
        }
    }
    return 0;
}

}  // namespace vkfbx
