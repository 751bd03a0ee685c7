// The shared attribute of animation keys: interpolation and tangent flags, tangent data,
// weights and velocities. Keys refer to an attribute record; keys with equal attributes may
// share one record, which the writers store as one run.
#ifndef VKFBX_SCENE_ANIMATION_KFCURVEKEYATTR_H
#define VKFBX_SCENE_ANIMATION_KFCURVEKEYATTR_H

#include <cstdint>
#include <cstring>

namespace vkfbx {

// Bits of KFCurveKeyAttr::mFlags.
namespace KFCurveFlags {
inline constexpr std::uint32_t eInterpolationMask = 0xE;
inline constexpr std::uint32_t eInterpolationConstant = 0x2;
inline constexpr std::uint32_t eInterpolationLinear = 0x4;
inline constexpr std::uint32_t eInterpolationCubic = 0x8;

inline constexpr std::uint32_t eTangentMask = 0x7F00;
inline constexpr std::uint32_t eTangentAuto = 0x100;
inline constexpr std::uint32_t eTangentTCB = 0x200;
inline constexpr std::uint32_t eTangentUser = 0x400;
inline constexpr std::uint32_t eTangentGenericBreak = 0x800;
inline constexpr std::uint32_t eTangentGenericClamp = 0x1000;
inline constexpr std::uint32_t eTangentGenericTimeIndependent = 0x2000;
inline constexpr std::uint32_t eTangentGenericClampProgressive = 0x4000;
// A constant key whose value holds until the next key's time ("constant next").
inline constexpr std::uint32_t eConstantNext = 0x100;

inline constexpr std::uint32_t eSelectionMask = 0x70000;
inline constexpr std::uint32_t eTangentVisibilityMask = 0x300000;
inline constexpr std::uint32_t eWeightedMask = 0x3000000;
inline constexpr std::uint32_t eWeightedRight = 0x1000000;
inline constexpr std::uint32_t eWeightedNextLeft = 0x2000000;
inline constexpr std::uint32_t eVelocityMask = 0x30000000;
}  // namespace KFCurveFlags

// Weights and velocities are kept as value x 9999, truncated.
inline constexpr double kKFCurveDefaultWeight = 0.3333333432674408;
inline constexpr double kKFCurveMinWeight = 9.999999747378752e-05;
inline constexpr double kKFCurveMaxWeight = 0.9900000095367432;
inline constexpr double kKFCurveDefaultVelocity = 0.0;
inline constexpr std::int16_t kKFCurveWeightDivisor = 9999;
inline constexpr std::int16_t kKFCurveDefaultWeightStored = 3333;

// A weight as stored: x 9999 truncated, with values outside [min, max] pinned to 1 and 9899.
std::int16_t KFCurveEncodeWeight(double weight);
// A velocity as stored: x 9999 truncated.
std::int16_t KFCurveEncodeVelocity(double velocity);

// The content of a key attribute, without its reference count.
struct KFCurveKeyAttrValues {
    std::uint32_t mFlags = 0;
    float mData[2] = {0.0f, 0.0f};
    std::int16_t mWeight[2] = {0, 0};    // right, next-left
    std::int16_t mVelocity[2] = {0, 0};  // right, next-left

    // The weights packed as one word: right weight low, next-left weight high.
    std::uint32_t WeightWord() const {
        return static_cast<std::uint16_t>(mWeight[0]) |
               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(mWeight[1])) << 16);
    }
    std::uint32_t VelocityWord() const {
        return static_cast<std::uint16_t>(mVelocity[0]) |
               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(mVelocity[1])) << 16);
    }
    // Equal flags, data bits and packed words: what makes two keys share a record. Data are
    // compared bit for bit: they are stored unchanged, so -0 and 0 differ in files.
    bool SameContent(const KFCurveKeyAttrValues& other) const {
        return mFlags == other.mFlags && std::memcmp(mData, other.mData, sizeof(mData)) == 0 &&
               WeightWord() == other.WeightWord() && VelocityWord() == other.VelocityWord();
    }

    // What a key made by FbxAnimCurve::KeyAdd carries: cubic, automatic and time-independent
    // (0x2108), no data, weights 3333 and 3333, velocities 0.
    static constexpr KFCurveKeyAttrValues Default() {
        KFCurveKeyAttrValues values;
        values.mFlags = KFCurveFlags::eInterpolationCubic | KFCurveFlags::eTangentAuto |
                        KFCurveFlags::eTangentGenericTimeIndependent;
        values.mWeight[0] = kKFCurveDefaultWeightStored;
        values.mWeight[1] = kKFCurveDefaultWeightStored;
        return values;
    }
};

// A record shared by mRefCount keys. Keys name their record by its index in the pool
// (KFCurvePool::AttrAt), which is half the size of an address; the record knows it.
struct KFCurveKeyAttr {
    KFCurveKeyAttrValues mValues;
    std::uint32_t mRefCount = 0;
    std::uint32_t mIndex = 0;  // set by the pool, kept while the record lives
};

}  // namespace vkfbx

#endif  // VKFBX_SCENE_ANIMATION_KFCURVEKEYATTR_H
