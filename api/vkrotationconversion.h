// Conversions between XYZ Euler angles and quaternions in 32-bit floats, with the
// conventions of every frame and animation call: degrees, rotate about X first, then Y,
// then Z, about fixed axes.
#pragma once

namespace vkfbx {

// Euler angles in degrees, or any three floats.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A rotation quaternion; w is the scalar part.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float pX, float pY, float pZ, float pW = 1.0f)
        : x(pX), y(pY), z(pZ), w(pW) {}
};

// The XYZ angles of `pQuaternion`. A quaternion of any non-zero length gives the angles of its
// normalised form, the zero quaternion gives (0, 0, 0). x and z lie in (-180, 180],
// y in [-90, 90]; in gimbal lock (y = +-90) z is 0 and x carries the rest.
Vector3 QuaternionToEuler(const Quaternion& pQuaternion) noexcept;

// The unit quaternion of the XYZ angles `pEuler`. w is positive when the rotation matrix has
// a positive trace; otherwise the component of its largest diagonal element is.
Quaternion EulerToQuaternion(const Vector3& pEuler) noexcept;

}  // namespace vkfbx
