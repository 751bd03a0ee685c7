// A keyed animation curve. The class is registered with the allocator of its keyed
// implementation (FbxAnimCurveKFCurve), so FbxAnimCurve::Create makes one of those; both
// names stand for one class, written as "AnimationCurve".
#ifndef VKFBX_SCENE_ANIMATION_FBXANIMCURVE_H
#define VKFBX_SCENE_ANIMATION_FBXANIMCURVE_H

#include <cstdint>

#include "scene/animation/fbxanimcurvebase.h"
#include "scene/animation/kfcurvekeyattr.h"

namespace vkfbx {

class KFCurve;

class FbxAnimCurve : public FbxAnimCurveBase {
    VKFBX_ABSTRACT_OBJECT_DECLARE(FbxAnimCurve, FbxAnimCurveBase)

    // Interpolations and tangent modes of KeySet and KeySetInterpolation.
    enum EInterpolationType : std::uint32_t {
        eInterpolationConstant = KFCurveFlags::eInterpolationConstant,
        eInterpolationLinear = KFCurveFlags::eInterpolationLinear,
        eInterpolationCubic = KFCurveFlags::eInterpolationCubic,
    };
    enum ETangentMode : std::uint32_t {
        eTangentAuto = KFCurveFlags::eTangentAuto,
        eTangentTCB = KFCurveFlags::eTangentTCB,
        eTangentUser = KFCurveFlags::eTangentUser,
        eTangentGenericBreak = KFCurveFlags::eTangentGenericBreak,
        eTangentBreak = KFCurveFlags::eTangentGenericBreak | KFCurveFlags::eTangentUser,
        eTangentAutoBreak = KFCurveFlags::eTangentGenericBreak | KFCurveFlags::eTangentAuto,
        eTangentGenericClamp = KFCurveFlags::eTangentGenericClamp,
        eTangentGenericTimeIndependent = KFCurveFlags::eTangentGenericTimeIndependent,
        eTangentGenericClampProgressive = KFCurveFlags::eTangentGenericClampProgressive,
    };
    enum EWeightedMode : std::uint32_t {
        eWeightedNone = 0,
        eWeightedRight = KFCurveFlags::eWeightedRight,
        eWeightedNextLeft = KFCurveFlags::eWeightedNextLeft,
        eWeightedAll = KFCurveFlags::eWeightedMask,
    };

    // Editing brackets: changes inside are collected and, on curves of more than 16 keys,
    // equal key attributes merged when the outermost bracket closes. Begin and End pair.
    virtual void KeyModifyBegin() = 0;
    virtual void KeyModifyEnd() = 0;
    // Adds a key at `time` (value 0, cubic automatic time-independent tangents, weights
    // 1/3); a key at exactly that time is reused. Returns its index (also in `lastIndex`);
    // -1 when the curve cannot hold it.
    virtual int KeyAdd(FbxTime time, int* lastIndex = nullptr) = 0;
    // KeyAdd, and the key (new or reused) takes `value`: what KeyAdd followed by KeySetValue
    // gives, in one call.
    virtual int KeyAddValue(FbxTime time, float value) = 0;
    virtual bool KeySet(int index, FbxTime time, float value,
                        EInterpolationType interpolation = eInterpolationCubic,
                        ETangentMode tangentMode = eTangentAuto, float data0 = 0.0f,
                        float data1 = 0.0f, EWeightedMode weightedMode = eWeightedNone,
                        float weight0 = static_cast<float>(kKFCurveDefaultWeight),
                        float weight1 = static_cast<float>(kKFCurveDefaultWeight),
                        float velocity0 = 0.0f, float velocity1 = 0.0f) = 0;
    virtual void KeySetValue(int index, float value) = 0;
    virtual void KeySetInterpolation(int index, EInterpolationType interpolation) = 0;
    virtual FbxTime KeyGetTime(int index) const = 0;
    virtual float KeyGetValue(int index) const = 0;
    virtual EInterpolationType KeyGetInterpolation(int index) const = 0;
    virtual ETangentMode KeyGetTangentMode(int index) const = 0;
    virtual void KeyClear() = 0;

    // The default value: that of the destination property when the curve drives one (a
    // curve node channel), otherwise the curve's own.
    virtual float GetValue() const = 0;
    virtual void SetValue(float value) = 0;

    // Extrapolation before the first and after the last key (1 constant, with a count).
    virtual void SetPreExtrapolation(int mode, int count = 0) = 0;
    virtual void SetPostExtrapolation(int mode, int count = 0) = 0;

    // The key engine with the curve's extrapolation settings copied in; null when the curve
    // has none.
    virtual KFCurve* GetKFCurve() = 0;
    virtual const KFCurve* GetKFCurve() const = 0;

    // Every key, the default value and extrapolation of `source`.
    virtual void CopyFrom(const FbxAnimCurve& source) = 0;

protected:
    FbxAnimCurve(FbxManager& manager, const char* name) : FbxAnimCurveBase(manager, name) {}
};

}  // namespace vkfbx

#endif  // VKFBX_SCENE_ANIMATION_FBXANIMCURVE_H
