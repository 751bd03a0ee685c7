/*
 * Answers the key and value calls of an animation curve by passing them to an owned KFCurve, after
 * checking that the curve exists and that the key index is in range. Calls that fail the check do
 * nothing or return a fixed fallback. The current value lives elsewhere once the curve is
 * connected: GetValue and SetValue then work on the destination property. Extrapolation settings
 * are held in this object and written into the KFCurve whenever GetKFCurve hands it out.
 */
#include "scene/animation/fbxanimcurvekfcurve.h"

#include <new>

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxAnimCurveKFCurve);

// The nothrow form leaves mCurve null when the allocation fails, which is why the methods below
// test it before use.
FbxAnimCurveKFCurve::FbxAnimCurveKFCurve(FbxManager& manager, const char* name)
    : FbxAnimCurve(manager, name), mCurve(new (std::nothrow) KFCurve) {}

void FbxAnimCurveKFCurve::Destruct(bool recursive) {
    mCurve.reset();
    ParentClass::Destruct(recursive);
}

void FbxAnimCurveKFCurve::KeyModifyBegin() {
    if (mCurve)
        mCurve->KeyModifyBegin();
}

void FbxAnimCurveKFCurve::KeyModifyEnd() {
    if (mCurve)
        mCurve->KeyModifyEnd();
}

int FbxAnimCurveKFCurve::KeyGetCount() const {
    return mCurve ? mCurve->KeyGetCount() : 0;
}

// The new key starts with value 0 and default attributes. Without a KFCurve the result is 0 and
// lastIndex is not written.
int FbxAnimCurveKFCurve::KeyAdd(FbxTime time, int* lastIndex) {
    if (!mCurve) {
        return 0;
    }
    return mCurve->KeyAdd(time, 0.0f, KFCurveKeyAttrValues::Default(), lastIndex);
}

int FbxAnimCurveKFCurve::KeyAddValue(FbxTime time, float value) {
    if (!mCurve) {
        return 0;
    }
    return mCurve->KeyAdd(time, value, KFCurveKeyAttrValues::Default());
}

bool FbxAnimCurveKFCurve::KeySet(int index, FbxTime time, float value,
                                 EInterpolationType interpolation, ETangentMode tangentMode,
                                 float data0, float data1, EWeightedMode weightedMode,
                                 float weight0, float weight1, float velocity0, float velocity1) {
    if (!ValidIndex(index)) {
        return false;
    }
    return mCurve->KeySet(index, time, value, interpolation, tangentMode, data0, data1,
                          weightedMode, weight0, weight1, velocity0, velocity1);
}

void FbxAnimCurveKFCurve::KeySetValue(int index, float value) {
    if (ValidIndex(index))
        mCurve->KeySetValue(index, value);
}

void FbxAnimCurveKFCurve::KeySetInterpolation(int index, EInterpolationType interpolation) {
    if (ValidIndex(index))
        mCurve->KeySetInterpolation(index, interpolation);
}

// A bad index yields a default FbxTime, which the result alone does not reveal, so callers should
// check the index against KeyGetCount first.
FbxTime FbxAnimCurveKFCurve::KeyGetTime(int index) const {
    return ValidIndex(index) ? mCurve->KeyGetTime(index) : FbxTime();
}

float FbxAnimCurveKFCurve::KeyGetValue(int index) const {
    return ValidIndex(index) ? mCurve->KeyGetValue(index) : 0.0f;
}

// The cast relies on both enumerations using the same numbers. The fallback is constant, although
// KeySet defaults to cubic.
FbxAnimCurve::EInterpolationType FbxAnimCurveKFCurve::KeyGetInterpolation(int index) const {
    return ValidIndex(index) ? static_cast<EInterpolationType>(mCurve->KeyGetInterpolation(index))
                             : eInterpolationConstant;
}

FbxAnimCurve::ETangentMode FbxAnimCurveKFCurve::KeyGetTangentMode(int index) const {
    return ValidIndex(index) ? static_cast<ETangentMode>(mCurve->KeyGetTangentMode(index))
                             : eTangentAuto;
}

void FbxAnimCurveKFCurve::KeyClear() {
    if (mCurve)
        mCurve->KeyClear();
}

// Takes the first and last key as the ends, so it relies on keys being in time order. Keys at 1 s
// and 4 s give 1 s to 4 s; a single key gives false and leaves the span as it was.
bool FbxAnimCurveKFCurve::GetTimeInterval(FbxTimeSpan& span) const {
    if (!mCurve || mCurve->KeyGetCount() < 2) {
        return false;
    }
    span.Set(mCurve->KeyGetTime(0), mCurve->KeyGetTime(mCurve->KeyGetCount() - 1));
    return true;
}

float FbxAnimCurveKFCurve::Evaluate(FbxTime time) const {
    return mCurve ? mCurve->Evaluate(time) : 0.0f;
}

// Only the first destination counts; further connections are ignored by GetValue and SetValue.
FbxProperty FbxAnimCurveKFCurve::DestinationProperty() const {
    return GetDstPropertyCount() > 0 ? GetDstProperty(0) : FbxProperty();
}

float FbxAnimCurveKFCurve::GetValue() const {
    const FbxProperty destination = DestinationProperty();
    if (destination.IsValid()) {
        return static_cast<float>(destination.Get<double>());
    }
    return mCurve ? mCurve->GetValue() : 0.0f;
}

// With a valid destination only the property is written, and the value stored in the KFCurve stays
// as it was.
void FbxAnimCurveKFCurve::SetValue(float value) {
    FbxProperty destination = DestinationProperty();
    if (destination.IsValid()) {
        destination.Set(static_cast<double>(value));
    } else if (mCurve) {
        mCurve->SetValue(value);
    }
}

void FbxAnimCurveKFCurve::SetPreExtrapolation(int mode, int count) {
    mPreExtrapolation = KFCurveExtrapolation{mode, count};
}

void FbxAnimCurveKFCurve::SetPostExtrapolation(int mode, int count) {
    mPostExtrapolation = KFCurveExtrapolation{mode, count};
}

// Can write from a const method because a const unique_ptr still gives access to a non-const
// KFCurve. Extrapolation set directly on the KFCurve is overwritten here.
void FbxAnimCurveKFCurve::SyncExtrapolation() const {
    if (mCurve) {
        mCurve->PreExtrapolation() = mPreExtrapolation;
        mCurve->PostExtrapolation() = mPostExtrapolation;
    }
}

KFCurve* FbxAnimCurveKFCurve::GetKFCurve() {
    SyncExtrapolation();
    return mCurve.get();
}

const KFCurve* FbxAnimCurveKFCurve::GetKFCurve() const {
    SyncExtrapolation();
    return mCurve.get();
}

// Reading through the source's GetKFCurve brings its extrapolation up to date first when it is a
// curve of this class. If either side has no KFCurve, nothing changes.
void FbxAnimCurveKFCurve::CopyFrom(const FbxAnimCurve& source) {
    const KFCurve* from = source.GetKFCurve();
    if (!mCurve || from == nullptr) {
        return;
    }
    mCurve->CopyFrom(*from);
    // The members must follow the copy, or the next SyncExtrapolation would put the former
    // settings back.
    mPreExtrapolation = from->PreExtrapolation();
    mPostExtrapolation = from->PostExtrapolation();
}

}  // namespace vkfbx
