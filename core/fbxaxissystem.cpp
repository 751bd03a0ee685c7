/*
 * Loads one of the predefined conventions into the stored axis and sign pairs, and works back from
 * those pairs to the enum values. Up and front come back as a positive enum with the direction in
 * `sign`, while handedness is computed from all three axes.
 */
#include "core/fbxaxissystem.h"

namespace vkfbx {

FbxAxisSystem::FbxAxisSystem(EPreDefinedAxisSystem axisSystem) {
    switch (axisSystem) {
        case eMayaZUp:
            *this = MayaZUp;
            break;
        case eMayaYUp:
            *this = MayaYUp;
            break;
        case eMax:
            *this = Max;
            break;
        case eOpenGL:
            *this = OpenGL;
            break;
        case eDirectX:
            *this = DirectX;
            break;
        case eLightwave:
            *this = Lightwave;
            break;
        case eMotionBuilder:
        default:
            *this = Motionbuilder;
            break;
    }
}

FbxAxisSystem::EUpVector FbxAxisSystem::GetUpVector(int& sign) const {
    sign = mUpVector.mSign;
    return static_cast<EUpVector>(mUpVector.mAxis + 1);
}

FbxAxisSystem::EFrontVector FbxAxisSystem::GetFrontVector(int& sign) const {
    sign = mFrontVector.mSign;
    // The front axis is the first (even) or second (odd) of the two axes other than up.
    const int firstOther = mUpVector.mAxis == 0 ? 1 : 0;
    return mFrontVector.mAxis == firstOther ? eParityEven : eParityOdd;
}

FbxAxisSystem::ECoordSystem FbxAxisSystem::GetCoorSystem() const {
    // Parity is 1 when front follows up in the cycle X, Y, Z, X; adding 3 keeps the remainder
    // non-negative. MayaZUp has up 2 and front 1 negative: (1 - 2 + 3) % 3 is 2, so parity is -1,
    // and 1 * -1 * -1 gives 1, its stored third sign: right-handed.
    const int parity = (mFrontVector.mAxis - mUpVector.mAxis + 3) % 3 == 1 ? 1 : -1;
    const int rightHandedSign = mUpVector.mSign * mFrontVector.mSign * parity;
    return mCoorSystem.mSign == rightHandedSign ? eRightHanded : eLeftHanded;
}

}  // namespace vkfbx
