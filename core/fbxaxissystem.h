// The scene's axis convention: which axis points up, which to the front, and the handedness.
#pragma once

namespace vkfbx {

class FbxAxisSystem {
public:
    // A negative value means the negative direction of the axis.
    enum EUpVector : int { eXAxis = 1, eYAxis = 2, eZAxis = 3 };
    // Which of the two axes other than up is the front axis, in ascending axis order; a
    // negative value means its negative direction.
    enum EFrontVector : int { eParityEven = 1, eParityOdd = 2 };
    enum ECoordSystem : int { eRightHanded = 0, eLeftHanded = 1 };
    enum EPreDefinedAxisSystem : int {
        eMayaZUp = 0,
        eMayaYUp = 1,
        eMax = 2,
        eMotionBuilder = 3,
        eOpenGL = 4,
        eDirectX = 5,
        eLightwave = 6
    };

    // One stored axis: index 0 for X, 1 for Y, 2 for Z, and a sign of +1 or -1.
    struct AxisDef {
        int mAxis;
        int mSign;
        constexpr bool operator==(const AxisDef& other) const = default;
    };

    // Motionbuilder: Y up, Z front, X as the third axis, right-handed.
    constexpr FbxAxisSystem() = default;
    // An up vector outside +-1..3 or a front vector outside +-1..2 names no axis system and
    // gives Motionbuilder.
    constexpr FbxAxisSystem(EUpVector upVector, EFrontVector frontVector,
                            ECoordSystem coordSystem) {
        const int up = upVector < 0 ? -upVector : upVector;
        const int front = frontVector < 0 ? -frontVector : frontVector;
        if (up < 1 || up > 3 || front < 1 || front > 2) {
            return;
        }
        mUpVector = {up - 1, upVector < 0 ? -1 : 1};
        // The two axes other than up, in ascending order; the parity picks one of them.
        const int others[2] = {up == 1 ? 1 : 0, up == 3 ? 1 : 2};
        mFrontVector = {others[front - 1], frontVector < 0 ? -1 : 1};
        mCoorSystem.mAxis = others[2 - front];
        // The third axis makes (up, front, coord) right-handed when (front - up) mod 3 is 1
        // with positive signs; each negative sign and the left hand flip it.
        const int parity = (mFrontVector.mAxis - mUpVector.mAxis + 3) % 3 == 1 ? 1 : -1;
        const int hand = coordSystem == eLeftHanded ? -1 : 1;
        mCoorSystem.mSign = mUpVector.mSign * mFrontVector.mSign * parity * hand;
    }
    // Any value outside eMayaZUp..eLightwave gives Motionbuilder.
    explicit FbxAxisSystem(EPreDefinedAxisSystem axisSystem);
    // From the six stored numbers, as the global settings keep them.
    constexpr FbxAxisSystem(AxisDef up, AxisDef front, AxisDef coord)
        : mUpVector(up), mFrontVector(front), mCoorSystem(coord) {}

    constexpr bool operator==(const FbxAxisSystem& other) const = default;

    EUpVector GetUpVector(int& sign) const;
    EFrontVector GetFrontVector(int& sign) const;
    ECoordSystem GetCoorSystem() const;

    constexpr AxisDef GetUpAxis() const { return mUpVector; }
    constexpr AxisDef GetFrontAxis() const { return mFrontVector; }
    constexpr AxisDef GetCoorAxis() const { return mCoorSystem; }

    static const FbxAxisSystem MayaZUp;
    static const FbxAxisSystem MayaYUp;
    static const FbxAxisSystem Max;
    static const FbxAxisSystem Motionbuilder;
    static const FbxAxisSystem OpenGL;
    static const FbxAxisSystem DirectX;
    static const FbxAxisSystem Lightwave;

private:
    AxisDef mUpVector{1, 1};
    AxisDef mFrontVector{2, 1};
    AxisDef mCoorSystem{0, 1};
};

inline constexpr FbxAxisSystem FbxAxisSystem::MayaZUp{
    FbxAxisSystem::eZAxis, FbxAxisSystem::EFrontVector(-FbxAxisSystem::eParityOdd),
    FbxAxisSystem::eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::MayaYUp{
    FbxAxisSystem::eYAxis, FbxAxisSystem::eParityOdd, FbxAxisSystem::eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::Max{
    FbxAxisSystem::eZAxis, FbxAxisSystem::EFrontVector(-FbxAxisSystem::eParityOdd),
    FbxAxisSystem::eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::Motionbuilder{
    FbxAxisSystem::eYAxis, FbxAxisSystem::eParityOdd, FbxAxisSystem::eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::OpenGL{
    FbxAxisSystem::eYAxis, FbxAxisSystem::eParityOdd, FbxAxisSystem::eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::DirectX{
    FbxAxisSystem::eYAxis, FbxAxisSystem::eParityOdd, FbxAxisSystem::eLeftHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::Lightwave{
    FbxAxisSystem::eYAxis, FbxAxisSystem::eParityOdd, FbxAxisSystem::eLeftHanded};

}  // namespace vkfbx
