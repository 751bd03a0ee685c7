// The keyed curve: an FbxAnimCurve whose keys live in a KFCurve it owns.
#ifndef VKFBX_SCENE_ANIMATION_FBXANIMCURVEKFCURVE_H
#define VKFBX_SCENE_ANIMATION_FBXANIMCURVEKFCURVE_H

#include <memory>

#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/kfcurve.h"

namespace vkfbx {

class FbxAnimCurveKFCurve : public FbxAnimCurve {
    VKFBX_OBJECT_DECLARE(FbxAnimCurveKFCurve, FbxAnimCurve)

    void KeyModifyBegin() override;
    void KeyModifyEnd() override;
    int KeyGetCount() const override;
    int KeyAdd(FbxTime time, int* lastIndex = nullptr) override;
    int KeyAddValue(FbxTime time, float value) override;
    // Arguments left out are passed on as these defaults rather than meaning "keep what the key
    // has". Changing only the value or the interpolation of a key is the job of the two setters
    // below.
    bool KeySet(int index, FbxTime time, float value,
                EInterpolationType interpolation = eInterpolationCubic,
                ETangentMode tangentMode = eTangentAuto, float data0 = 0.0f, float data1 = 0.0f,
                EWeightedMode weightedMode = eWeightedNone,
                float weight0 = static_cast<float>(kKFCurveDefaultWeight),
                float weight1 = static_cast<float>(kKFCurveDefaultWeight), float velocity0 = 0.0f,
                float velocity1 = 0.0f) override;
    void KeySetValue(int index, float value) override;
    void KeySetInterpolation(int index, EInterpolationType interpolation) override;
    FbxTime KeyGetTime(int index) const override;
    float KeyGetValue(int index) const override;
    EInterpolationType KeyGetInterpolation(int index) const override;
    ETangentMode KeyGetTangentMode(int index) const override;
    void KeyClear() override;
    bool GetTimeInterval(FbxTimeSpan& span) const override;
    float Evaluate(FbxTime time) const override;
    float GetValue() const override;
    void SetValue(float value) override;
    // Only recorded in the member; the KFCurve receives it at the next GetKFCurve call.
    void SetPreExtrapolation(int mode, int count = 0) override;
    void SetPostExtrapolation(int mode, int count = 0) override;
    // The pointer is borrowed: this object keeps ownership, and the pointer dies with it. It can
    // be null.
    KFCurve* GetKFCurve() override;
    const KFCurve* GetKFCurve() const override;
    void CopyFrom(const FbxAnimCurve& source) override;

protected:
    FbxAnimCurveKFCurve(FbxManager& manager, const char* name);
    void Destruct(bool recursive) override;

private:
    // The property this curve drives, when it is connected to one.
    FbxProperty DestinationProperty() const;
    void SyncExtrapolation() const;
    // The null test comes first so that the key count is only read from an existing curve. With
    // three keys, 0 to 2 pass while -1 and 3 fail.
    bool ValidIndex(int index) const {
        return mCurve && index >= 0 && index < mCurve->KeyGetCount();
    }

    // These two are the master copies, and the ones inside the KFCurve are overwritten from them.
    KFCurveExtrapolation mPreExtrapolation;
    KFCurveExtrapolation mPostExtrapolation;
    // Null after a failed allocation and again once Destruct has run.
    std::unique_ptr<KFCurve> mCurve;
};

}  // namespace vkfbx

#endif  // VKFBX_SCENE_ANIMATION_FBXANIMCURVEKFCURVE_H
