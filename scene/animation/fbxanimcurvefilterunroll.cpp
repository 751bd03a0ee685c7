/*
 * Rewrites three rotation curves, one per axis, so that each key's angles follow on from a running
 * reference instead of jumping. Apply does the work on private copies: it checks the inputs, clips
 * the span to the keys, evens out the key times, walks the keys in order and adjusts each triple
 * against the reference. Only the last loop touches the input curves, so a call that returns false
 * leaves their keys as they were. The span, tolerance, rotation order and tangent settings are
 * members that Reset puts back to defaults.
 */
#include "scene/animation/fbxanimcurvefilterunroll.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "core/fbxamatrix.h"
#include "core/fbxmathconstants.h"
#include "core/fbxrotationorder.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/kfcurve.h"

namespace vkfbx {
namespace {

using Curves = std::array<FbxAnimCurve*, 3>;

// Returns false in every case so that a caller can report and leave in one statement; a null error
// just drops the message.
bool Fail(std::string* error, const char* message) {
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

// The three copies the filter works on: bare key lists, not curve objects of the scene, so
// that filtering creates and destroys nothing in the object model.
class TemporaryCurves {
public:
    // Dereferences each input and its key engine unchecked, so Apply must rule out nulls before
    // constructing this.
    explicit TemporaryCurves(const Curves& inputs) {
        for (int i = 0; i < 3; ++i) {
            mCopies[i].CopyFrom(*inputs[i]->GetKFCurve());
        }
    }
    TemporaryCurves(const TemporaryCurves&) = delete;
    TemporaryCurves& operator=(const TemporaryCurves&) = delete;

    // A copy that lacks keys of its input ran out of memory.
    bool Valid(const Curves& inputs) const {
        for (int i = 0; i < 3; ++i) {
            if (mCopies[i].KeyGetCount() != inputs[i]->GetKFCurve()->KeyGetCount()) {
                return false;
            }
        }
        return true;
    }
    KFCurve& operator[](int index) { return mCopies[index]; }

private:
    std::array<KFCurve, 3> mCopies;
};

// Gives the three curves the same key times within [start, stop]: at every key time of any
// of them, each curve lacking a key gets one holding the value it had there before.
void SynchronizeKeys(TemporaryCurves& copies, FbxTime start, FbxTime stop) {
    // Compares whole curves, not just the span. The key loop runs only while the counts match, so
    // index i exists in all three copies.
    bool differ = copies[0].KeyGetCount() != copies[1].KeyGetCount() ||
                  copies[0].KeyGetCount() != copies[2].KeyGetCount();
    for (int i = 0; !differ && i < copies[0].KeyGetCount(); ++i) {
        differ = copies[0].KeyGetTime(i) != copies[1].KeyGetTime(i) ||
                 copies[0].KeyGetTime(i) != copies[2].KeyGetTime(i);
    }
    if (!differ) {
        return;
    }
    // The set sorts the times and drops duplicates. With X keyed at 0 and 10, Y at 0 and 20 and Z
    // at 0, it holds 0, 10 and 20: X then gains 20, Y gains 10, and Z gains both.
    std::set<FbxLongLong> times;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < copies[c].KeyGetCount(); ++i) {
            const FbxLongLong t = copies[c].KeyGetTime(i).Get();
            if (t >= start.Get() && t <= stop.Get()) {
                times.insert(t);
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        KFCurve& curve = copies[c];
        // The values before any insertion, so that a new key cannot bend the curve it samples.
        std::vector<std::pair<FbxLongLong, float>> missing;
        for (const FbxLongLong t : times) {
            int hint = 0;
            const double found = curve.KeyFind(FbxTime(t), &hint);
            // A position from KeyFind does not prove that a key sits there, so the key's time must
            // equal t exactly. The negative case is tested first, so hint is not used when nothing
            // was found.
            if (found < 0.0 || curve.Key(hint).mTime != t) {
                missing.emplace_back(t, curve.Evaluate(FbxTime(t)));
            }
        }
        curve.KeyModifyBegin();
        for (const auto& [t, value] : missing) {
            // Only the value is sampled from the curve; the new key's tangents and interpolation
            // are the defaults, not those of its neighbours.
            curve.KeyAdd(FbxTime(t), value, KFCurveKeyAttrValues::Default());
        }
        curve.KeyModifyEnd();
    }
}

}  // namespace

void FbxAnimCurveFilterUnroll::Reset() {
    // Bounds this wide leave the span to the keys, since Apply takes the later start and the
    // earlier stop.
    mStart = FbxTime(std::numeric_limits<FbxLongLong>::min() + 1);
    mStop = FbxTime(std::numeric_limits<FbxLongLong>::max());
    mQualityTolerance = kDefaultQualityTolerance;
    mTestForPath = kDefaultTestForPath;
    mRotationOrder = FbxEuler::eOrderXYZ;
    mRotationOrderSet = false;
    mForceAutoTangents = false;
    mCurveNodeKind = 0;
}

void FbxAnimCurveFilterUnroll::SetRotationOrder(int order) {
    mRotationOrder = FbxEuler::EulerOrder(order);
    mRotationOrderSet = true;
}

// Rates a step as the squared angle of the actual rotation, in degrees, over the squared distance
// between the Euler triples. From (0, 0, 0) to (10, 0, 0) both are 100, giving 1; a large change
// of angles that hardly rotates anything gives a value near 0.
double FbxAnimCurveFilterUnroll::InterpolationQualityFactor(const double previous[3],
                                                            const double next[3]) {
    double distance = 0.0;
    for (int i = 0; i < 3; ++i) {
        distance += (previous[i] - next[i]) * (previous[i] - next[i]);
    }
    FbxAMatrix from;
    FbxAMatrix to;
    from.SetR(FbxVector4(previous[0], previous[1], previous[2]));
    to.SetR(FbxVector4(next[0], next[1], next[2]));
    const FbxQuaternion q = (from.Inverse() * to).GetQ();
    // Rounding can push the component slightly past 1, where acos would return NaN.
    const double w = std::clamp(q[3], -1.0, 1.0);
    const double angle = 2.0 * std::acos(w) * kFbx180DivPi;
    // Practically equal triples would divide by zero, so they get the fixed rating 100.
    return distance > 2.220446049250313e-16 ? angle * angle / distance : 100.0;
}

bool FbxAnimCurveFilterUnroll::Apply(FbxAnimCurve** curves, int count, std::string* error) {
    if (curves == nullptr || count != 3) {
        return Fail(error, "Number of animation curves is not 3");
    }
    // Reading three entries relies on the count check above.
    const Curves inputs{curves[0], curves[1], curves[2]};
    if (std::any_of(inputs.begin(), inputs.end(), [](const FbxAnimCurve* c) {
            return c == nullptr || c->GetKFCurve() == nullptr;
        })) {
        return Fail(error, "Not enough animation curves found");
    }
    int totalKeys = 0;
    // These extremes are placeholders that any key replaces; the check for zero keys returns
    // before they could be used as times.
    FbxLongLong earliest = std::numeric_limits<FbxLongLong>::max();
    FbxLongLong latest = std::numeric_limits<FbxLongLong>::min();
    for (const FbxAnimCurve* curve : inputs) {
        const int keys = curve->KeyGetCount();
        totalKeys += keys;
        if (keys > 0) {
            earliest = std::min(earliest, curve->KeyGetTime(0).Get());
            latest = std::max(latest, curve->KeyGetTime(keys - 1).Get());
        }
    }
    if (totalKeys == 0) {
        return Fail(error, "No keys");
    }
    // The span is the overlap of the configured range and the keys: keys from 0 to 100 with mStart
    // at 20 and an open stop give 20 to 100.
    const FbxTime start(std::max(mStart.Get(), earliest));
    const FbxTime end(std::min(latest, mStop.Get()));

    TemporaryCurves copies(inputs);
    if (!copies.Valid(inputs)) {
        return Fail(error, "Not enough animation curves found");
    }
    SynchronizeKeys(copies, start, end);

    const double firstFound = copies[0].KeyFind(start);
    if (firstFound < 0.0) {
        return Fail(error, "No key to be filtered");
    }
    // The cast drops the fraction of a position between keys, so 2.4 becomes 2.
    const int first = static_cast<int>(firstFound);
    const int last =
        std::min(static_cast<int>(copies[0].KeyFind(end)), copies[0].KeyGetCount() - 1);

    // A walk from the curve's first key is measured against zero angles. One that begins later is
    // measured against the values of its own first key.
    FbxVector4 reference(0.0, 0.0, 0.0);
    if (first != 0) {
        for (int axis = 0; axis < 3; ++axis) {
            reference[axis] = copies[axis].KeyGetValue(first);
        }
    }
    const FbxRotationOrder order(static_cast<FbxEuler::EOrder>(mRotationOrder));
    for (int index = first; index <= last; ++index) {
        FbxVector4 value;
        for (int axis = 0; axis < 3; ++axis) {
            value[axis] = copies[axis].KeyGetValue(index);
        }
        FbxVector4 unrolled;
        // The reference holds already adjusted angles, not the raw previous key, so each
        // correction carries forward to later keys.
        const bool flipped = order.V2VRef(unrolled, value, reference);
        for (int axis = 0; axis < 3; ++axis) {
            copies[axis].KeySetValue(index, static_cast<float>(unrolled[axis]));
        }
        // Applies only to keys that V2VRef reports as flipped. Masking out the break bit lets
        // broken user tangents match as well as plain ones.
        if (mForceAutoTangents && flipped) {
            for (int axis = 0; axis < 3; ++axis) {
                KFCurve& copy = copies[axis];
                const std::uint32_t tangent =
                    copy.KeyGetTangentMode(index) & ~KFCurveFlags::eTangentGenericBreak;
                if (copy.KeyGetInterpolation(index) == KFCurveFlags::eInterpolationCubic &&
                    tangent == KFCurveFlags::eTangentUser) {
                    // Time, the adjusted value and the weighted-mode bits are kept, while slopes
                    // go to zero and weights to their default. The value must already have been
                    // set above, as it is read back here.
                    copy.KeySet(index, copy.KeyGetTime(index), copy.KeyGetValue(index),
                                KFCurveFlags::eInterpolationCubic, 0x6100, 0.0f, 0.0f,
                                copy.KeyGetAttr(index).mFlags & KFCurveFlags::eWeightedMask,
                                kKFCurveDefaultWeight, kKFCurveDefaultWeight, 0.0, 0.0);
                }
            }
        }
        const double from[3] = {reference[0], reference[1], reference[2]};
        const double to[3] = {unrolled[0], unrolled[1], unrolled[2]};
        // With the path test on, a step rated below the tolerance keeps its new values but does
        // not become the reference, so the next key is still measured against the earlier one.
        // With the test off, every key becomes the reference.
        if (!mTestForPath || InterpolationQualityFactor(from, to) >= mQualityTolerance) {
            reference = unrolled;
        }
    }
    if (first == last) {
        return true;  // a single key in the span: the inputs stay as they are
    }
    for (int axis = 0; axis < 3; ++axis) {
        KFCurve& copy = copies[axis];
        // An empty copy has no first or last key to take times from.
        if (copy.KeyGetCount() == 0) {
            continue;
        }
        const FbxTime from(std::max(mStart.Get(), copy.KeyGetTime(0).Get()));
        const FbxTime to(std::min(mStop.Get(), copy.KeyGetTime(copy.KeyGetCount() - 1).Get()));
        // The range is clipped again for each axis, to that copy's own first and last key. Keys
        // added by SynchronizeKeys are part of the copy, so an input can end up with more keys
        // than it had.
        inputs[axis]->GetKFCurve()->Replace(copy, from, to);
    }
    return true;
}

}  // namespace vkfbx
