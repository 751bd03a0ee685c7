// Exported rotation conversions: context-free, so they only convert and write through the
// out-pointers the host gave.
#include "VelkorFBXNative.h"
#include "api/vkrotationconversion.h"

namespace {

void Write(float* out, float value) {
    if (out != nullptr) {
        *out = value;
    }
}

}  // namespace

extern "C" {

VKFBX_API void VkUtilQuaternionToEuler(float* pOutX, float* pOutY, float* pOutZ, float pQx,
                                       float pQy, float pQz, float pQw) {
    try {
        const vkfbx::Vector3 euler =
            vkfbx::QuaternionToEuler(vkfbx::Quaternion(pQx, pQy, pQz, pQw));
        Write(pOutX, euler.x);
        Write(pOutY, euler.y);
        Write(pOutZ, euler.z);
    } catch (...) {
        // Nothing to report: the conversion has no failure, and no exception may reach
        // the host.
    }
}

VKFBX_API void VkUtilEulerToQuaternion(float* pOutX, float* pOutY, float* pOutZ, float* pOutW,
                                       float pEx, float pEy, float pEz) {
    try {
        const vkfbx::Quaternion q = vkfbx::EulerToQuaternion(vkfbx::Vector3{pEx, pEy, pEz});
        Write(pOutX, q.x);
        Write(pOutY, q.y);
        Write(pOutZ, q.z);
        Write(pOutW, q.w);
    } catch (...) {
        // As above.
    }
}

}  // extern "C"
