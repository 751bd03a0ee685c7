// Constants shared by the vector, quaternion and matrix arithmetic.
#pragma once

namespace vkfbx {

// Angles cross every interface in degrees; these convert to and from radians, the last two
// for the half angles of quaternions.
inline constexpr double kFbxPiDiv180 = 0.017453292519943295;
inline constexpr double kFbx180DivPi = 57.29577951308232;
inline constexpr double kFbxPiDiv360 = 0.008726646259971648;
inline constexpr double kFbx360DivPi = 114.59155902616465;

// The spacing of doubles at 1.0 (2^-52), the bound below which lengths and determinants
// count as zero.
inline constexpr double kFbxDoubleEpsilon = 2.220446049250313e-16;

}  // namespace vkfbx
