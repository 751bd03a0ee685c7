// Exported rotation conversions: context-free, so they only convert and write through the
// out-pointers the host gave.
#include <cmath>
#include <limits>

#include "VelkorFBXNative.h"
#include "api/vkfbxwall.h"
#include "api/vkrotationconversion.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool Finite(float pA, float pB, float pC, float pD = 0.0f) {
    return std::isfinite(pA) && std::isfinite(pB) && std::isfinite(pC) && std::isfinite(pD);
}

void Write(float* pOut, float pValue) {
    if (pOut != nullptr) {
        *pOut = pValue;
    }
}

}  // namespace

extern "C" {

VKFBX_API void VkUtilQuaternionToEuler(float* pOutX, float* pOutY, float* pOutZ, float pQx,
                                       float pQy, float pQz, float pQw) {
    // A NaN or infinite input has no rotation; NaN says so instead of a made-up angle.
    if (!Finite(pQx, pQy, pQz, pQw)) {
        Write(pOutX, kNaN);
        Write(pOutY, kNaN);
        Write(pOutZ, kNaN);
        return;
    }
    // Nothing to report: the conversion has no failure, and no exception may reach the host.
    vkfbx::Guarded([&] {
        const vkfbx::Vector3 euler =
            vkfbx::QuaternionToEuler(vkfbx::Quaternion(pQx, pQy, pQz, pQw));
        Write(pOutX, euler.x);
        Write(pOutY, euler.y);
        Write(pOutZ, euler.z);
    });
}

VKFBX_API void VkUtilEulerToQuaternion(float* pOutX, float* pOutY, float* pOutZ, float* pOutW,
                                       float pEx, float pEy, float pEz) {
    if (!Finite(pEx, pEy, pEz)) {
        Write(pOutX, kNaN);
        Write(pOutY, kNaN);
        Write(pOutZ, kNaN);
        Write(pOutW, kNaN);
        return;
    }
    vkfbx::Guarded([&] {
        const vkfbx::Quaternion q = vkfbx::EulerToQuaternion(vkfbx::Vector3{pEx, pEy, pEz});
        Write(pOutX, q.x);
        Write(pOutY, q.y);
        Write(pOutZ, q.z);
        Write(pOutW, q.w);
    });
}

}  // extern "C"
