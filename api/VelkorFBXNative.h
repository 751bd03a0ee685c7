/*
 * VelkorFBXNative: write 3D scenes to FBX files through a flat C interface.
 *
 * This header is the whole public interface of libVelkorFBXNative.so. It compiles as C99
 * and as C++. Every function has C linkage. Handles are pointers to incomplete types: the
 * host only passes them back to the library.
 *
 * Conventions shared by every function:
 * - Floating-point values are 32-bit floats, integer flags are 32-bit ints in which any
 *   non-zero value means true.
 * - Angles are Euler angles in degrees, XYZ order (rotate about X first, then Y, then Z,
 *   about fixed axes).
 * - A null handle makes a function do nothing and return null, false or -1; nothing is
 *   printed and nothing aborts.
 * - Each exported function has a matching function-pointer type PFN_<name> for hosts that
 *   resolve the functions with dlsym.
 */
#ifndef VELKORFBXNATIVE_H
#define VELKORFBXNATIVE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(VKFBX_BUILDING_LIBRARY)
#define VKFBX_API __attribute__((visibility("default")))
#else
#define VKFBX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------
 * Rotation utilities. Context-free conversions between unit quaternions (x, y, z, w with
 * w the scalar part) and XYZ Euler angles in degrees, with the conventions every frame and
 * animation call uses. Each out-pointer is written only when it is not null.
 * ------------------------------------------------------------------------------------- */

/* Writes the XYZ Euler angles (degrees) of the quaternion (qx, qy, qz, qw). A quaternion
 * that is not of unit length gives the angles of its normalised form, a quaternion and its
 * negation give the same angles, and the zero quaternion gives (0, 0, 0). x and z lie in
 * [-180, 180], y in [-90, 90]. Within about 1e-4 degrees of y = +-90 (gimbal lock) z is 0
 * and x carries the whole rotation about the remaining axis. Null out-pointers are
 * skipped. */
VKFBX_API void VkUtilQuaternionToEuler(float* pOutX, float* pOutY, float* pOutZ, float pQx,
                                       float pQy, float pQz, float pQw);
typedef void (*PFN_VkUtilQuaternionToEuler)(float*, float*, float*, float, float, float, float);

/* Writes the unit quaternion (x, y, z, w) of the XYZ Euler angles (pEx, pEy, pEz) in
 * degrees. Of the two quaternions of a rotation, the one written has w > 0 when the
 * rotation matrix has a positive trace, and otherwise a positive component for the axis
 * with the largest diagonal element (so (180, 0, 0) gives (1, 0, 0, 0)). Null out-pointers
 * are skipped. */
VKFBX_API void VkUtilEulerToQuaternion(float* pOutX, float* pOutY, float* pOutZ, float* pOutW,
                                       float pEx, float pEy, float pEz);
typedef void (*PFN_VkUtilEulerToQuaternion)(float*, float*, float*, float*, float, float, float);

#ifdef __cplusplus
}
#endif

#endif /* VELKORFBXNATIVE_H */
