#include "scene/animation/kfcurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/animation/kfcurvepool.h"

namespace vkfbx {

static_assert(sizeof(KFCurveKey) * KFCurve::kKeysPerBlock <= KFCurvePool::kBlockBytes,
              "a key block holds 42 keys");

namespace {

bool IsShared(const KFCurveKeyAttr* attr) {
    return KFCurvePool::IsDefaultAttr(attr) || attr->mRefCount > 1;
}

void Retain(KFCurveKeyAttr* attr) {
    if (!KFCurvePool::IsDefaultAttr(attr)) {
        ++attr->mRefCount;
    }
}

double TicksToSeconds(FbxLongLong ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kFbxTicksPerSecond);
}

}  // namespace

KFCurve::~KFCurve() {
    KeyClear();
}

void KFCurve::ReleaseAttr(KFCurveKeyAttr* attr) {
    if (attr == nullptr || KFCurvePool::IsDefaultAttr(attr)) {
        return;
    }
    if (--attr->mRefCount == 0) {
        KFCurvePool::FreeAttr(attr);
    }
}

bool KFCurve::Reserve(int count) {
    const std::size_t needed =
        (static_cast<std::size_t>(count) + kKeysPerBlock - 1) / kKeysPerBlock;
    while (mBlocks.size() < needed) {
        void* block = KFCurvePool::AllocateBlock();
        if (block == nullptr) {
            return false;
        }
        mBlocks.push_back(static_cast<KFCurveKey*>(block));
    }
    return true;
}

void KFCurve::RecordChange(std::uint32_t kind, int first, int last) {
    if (mModificationDepth == 0) {
        // Outside a bracket a change is delivered at once; nobody listens, so nothing stays.
        return;
    }
    mPendingKinds |= kind;
    mPendingFirst = mPendingFirst < 0 ? first : std::min(mPendingFirst, first);
    mPendingLast = std::max(mPendingLast, last);
    ++mPendingCount;
}

double KFCurve::KeyFind(FbxTime time, int* hint) const {
    if (mKeyCount == 0) {
        return -1.0;
    }
    const FbxLongLong t = time.Get();
    const int last = mKeyCount - 1;
    if (t < Key(0).mTime) {
        if (hint)
            *hint = 0;
        return -0.5;
    }
    if (t > Key(last).mTime) {
        if (hint)
            *hint = last;
        return mKeyCount - 0.5;
    }
    int index = std::clamp(hint ? *hint : mLastSearchIndex, 0, last);
    // Walk from the hint when the time is near it (the usual case of consecutive queries),
    // otherwise bisect.
    if (Key(index).mTime > t) {
        if (index > 0 && Key(index - 1).mTime <= t) {
            --index;
        } else {
            int low = 0;
            int high = index;  // Key(high).mTime > t
            while (high - low > 1) {
                const int middle = low + (high - low) / 2;
                (Key(middle).mTime <= t ? low : high) = middle;
            }
            index = low;
        }
    } else if (index < last && Key(index + 1).mTime <= t) {
        if (index + 1 == last || Key(index + 2).mTime > t) {
            ++index;
        } else {
            int low = index + 1;  // Key(low).mTime <= t
            int high = last;
            if (Key(high).mTime <= t) {
                low = high;
            } else {
                while (high - low > 1) {
                    const int middle = low + (high - low) / 2;
                    (Key(middle).mTime <= t ? low : high) = middle;
                }
            }
            index = low;
        }
    }
    if (hint)
        *hint = index;
    mLastSearchIndex = index;
    const FbxLongLong keyTime = Key(index).mTime;
    if (keyTime == t || index == last) {
        return index;
    }
    const FbxLongLong nextTime = Key(index + 1).mTime;
    return index + static_cast<double>(t - keyTime) / static_cast<double>(nextTime - keyTime);
}

int KFCurve::KeyAdd(FbxTime time, float value, const KFCurveKeyAttrValues& attr, int* outIndex) {
    int index = mKeyCount;
    if (mKeyCount > 0) {
        const FbxLongLong t = time.Get();
        int hint = mLastSearchIndex;
        const double found = KeyFind(time, &hint);
        // Only a key at exactly the same tick is replaced: a neighbour at a nearby time stays
        // (the fractional index of a near time can round to a whole number).
        if (found >= 0.0 && Key(hint).mTime == t) {
            KFCurveKey& key = MutableKey(hint);
            key.mValue = value;
            KeyAttrSet(hint, attr);
            RecordChange(eChangeValue, hint, hint);
            if (outIndex)
                *outIndex = hint;
            return hint;
        }
        // The new key goes after the key the search stopped at (the last one at or before
        // the time). The fractional index cannot say so: a time just after a key whose next
        // neighbour is far away gives a fraction below the double's resolution, whole again.
        index = found < 0.0 ? 0 : hint + 1;
    }
    if (!Reserve(mKeyCount + 1)) {
        return -1;
    }
    for (int i = mKeyCount; i > index; --i) {
        MutableKey(i) = Key(i - 1);
    }
    KFCurveKey& key = MutableKey(index);
    key.mTime = time.Get();
    key.mValue = value;
    key.mAttr = nullptr;
    ++mKeyCount;
    KeyAttrSet(index, attr);
    RecordChange(eChangeKeyAdded, index, index == mKeyCount - 1 ? index : mKeyCount - 1);
    mLastSearchIndex = index;
    if (outIndex)
        *outIndex = index;
    return index;
}

void KFCurve::KeyAttrSet(int index, const KFCurveKeyAttrValues& attr) {
    KFCurveKey& key = MutableKey(index);
    KFCurveKeyAttr* current = key.mAttr;
    if (current != nullptr && current->mValues.SameContent(attr)) {
        return;
    }
    KFCurveKeyAttr* record = current;
    if (current == nullptr || IsShared(current)) {
        record = KFCurvePool::AllocateAttr();
        if (record == nullptr) {
            // Out of memory: the key keeps what it had (a new key shares the default).
            if (current == nullptr) {
                key.mAttr = KFCurvePool::DefaultAttr();
            }
            return;
        }
        ReleaseAttr(current);
    }
    record->mValues = attr;
    record->mRefCount = 1;
    key.mAttr = record;
    RecordChange(eChangeAttr, index, index);
}

bool KFCurve::KeySet(int index, FbxTime time, float value, std::uint32_t interpolation,
                     std::uint32_t tangentMode, float data0, float data1,
                     std::uint32_t weightedMode, double weight0, double weight1, double velocity0,
                     double velocity1) {
    namespace F = KFCurveFlags;
    if (index < 0 || index >= mKeyCount) {
        return false;
    }
    KFCurveKey& key = MutableKey(index);
    key.mTime = time.Get();
    key.mValue = value;

    std::uint32_t flags = key.mAttr ? key.mAttr->mValues.mFlags : 0;
    interpolation &= F::eInterpolationMask;
    if (interpolation == F::eInterpolationCubic &&
        (flags & F::eInterpolationMask) != F::eInterpolationCubic) {
        flags &= ~(F::eInterpolationMask | F::eWeightedMask | F::eVelocityMask);
        flags |= F::eInterpolationCubic;
    } else {
        flags = (flags & ~F::eInterpolationMask) | interpolation;
    }
    if ((flags & F::eInterpolationMask) == F::eInterpolationCubic &&
        (tangentMode & F::eTangentAuto) != 0) {
        // Automatic tangents are always made time-independent.
        tangentMode |= F::eTangentGenericTimeIndependent;
    }
    flags = (flags & ~F::eTangentMask) | (tangentMode & F::eTangentMask);
    flags = (flags & ~F::eWeightedMask) | (weightedMode & F::eWeightedMask);
    flags &= ~F::eTangentVisibilityMask;

    KFCurveKeyAttrValues attr;
    attr.mFlags = flags;
    attr.mData[0] = data0;
    attr.mData[1] = data1;
    attr.mWeight[0] = KFCurveEncodeWeight(weight0);
    attr.mWeight[1] = KFCurveEncodeWeight(weight1);
    attr.mVelocity[0] = KFCurveEncodeVelocity(velocity0);
    attr.mVelocity[1] = KFCurveEncodeVelocity(velocity1);
    KeyAttrSet(index, attr);
    RecordChange(eChangeValue | eChangeTime, index, index);
    return true;
}

void KFCurve::KeySetValue(int index, float value) {
    if (index < 0 || index >= mKeyCount) {
        return;
    }
    MutableKey(index).mValue = value;
    RecordChange(eChangeValue, index, index);
}

KFCurveKeyAttr* KFCurve::SeparateAttr(int index) {
    KFCurveKey& key = MutableKey(index);
    if (!IsShared(key.mAttr)) {
        return key.mAttr;
    }
    KFCurveKeyAttr* record = KFCurvePool::AllocateAttr();
    if (record == nullptr) {
        return nullptr;
    }
    record->mValues = key.mAttr->mValues;
    record->mRefCount = 1;
    ReleaseAttr(key.mAttr);
    key.mAttr = record;
    return record;
}

void KFCurve::KeySetInterpolation(int index, std::uint32_t interpolation) {
    namespace F = KFCurveFlags;
    if (index < 0 || index >= mKeyCount) {
        return;
    }
    interpolation &= F::eInterpolationMask;
    const std::uint32_t old = KeyGetInterpolation(index);
    if (old == interpolation) {
        return;
    }
    KFCurveKeyAttr* record = SeparateAttr(index);
    if (record == nullptr) {
        return;
    }
    KFCurveKeyAttrValues& values = record->mValues;
    if (interpolation == F::eInterpolationCubic) {
        values.mWeight[0] = values.mWeight[1] = kKFCurveDefaultWeightStored;
        values.mVelocity[0] = values.mVelocity[1] = 0;
        values.mFlags &= ~(F::eWeightedMask | F::eVelocityMask);
    }
    values.mFlags = (values.mFlags & ~F::eInterpolationMask) | interpolation;
    RecordChange(eChangeAttr, index, index);
}

void KFCurve::KeyRemove(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, mKeyCount - 1);
    if (first > last) {
        return;
    }
    const int removed = last - first + 1;
    for (int i = first; i <= last; ++i) {
        ReleaseAttr(Key(i).mAttr);
    }
    for (int i = last + 1; i < mKeyCount; ++i) {
        MutableKey(i - removed) = Key(i);
    }
    mKeyCount -= removed;
    const std::size_t needed =
        (static_cast<std::size_t>(mKeyCount) + kKeysPerBlock - 1) / kKeysPerBlock;
    while (mBlocks.size() > needed) {
        KFCurvePool::FreeBlock(mBlocks.back());
        mBlocks.pop_back();
    }
    mLastSearchIndex = 0;
    RecordChange(eChangeKeyRemoved, first, std::max(first, mKeyCount - 1));
}

void KFCurve::KeyClear() {
    for (int i = 0; i < mKeyCount; ++i) {
        ReleaseAttr(Key(i).mAttr);
    }
    for (KFCurveKey* block : mBlocks) {
        KFCurvePool::FreeBlock(block);
    }
    mBlocks.clear();
    mKeyCount = 0;
    mLastSearchIndex = 0;
}

void KFCurve::KeyModifyBegin() {
    ++mModificationDepth;
}

void KFCurve::KeyModifyEnd() {
    --mModificationDepth;
    if (mModificationDepth != 0) {
        // Still inside a bracket, or below zero after an unmatched End: callbacks stay
        // suspended and nothing is merged.
        return;
    }
    if ((mFlags & eAttrOptimizationEnabled) != 0 && mPendingCount > 0 &&
        mKeyCount > mOptimizationThreshold &&
        (mPendingKinds & (eChangeKeyAdded | eChangeAttr)) != 0) {
        KeyAttrShrink(mPendingFirst, mPendingLast);
    }
    mLastSearchIndex = 0;
    // Re-enabling the callbacks delivers the pending changes; nobody listens.
    mPendingKinds = 0;
    mPendingFirst = -1;
    mPendingLast = -1;
    mPendingCount = 0;
}

void KFCurve::KeyAttrShrink(int first, int last) {
    const int begin = std::max(first - 1, 0);
    const int end = std::min(last, mKeyCount - 2);
    const KFCurveKeyAttr* defaultAttr = KFCurvePool::DefaultAttr();
    // Keys added in one bracket each hold their own attribute, scattered over the pool; the
    // one compared a few keys from now is fetched while this one is looked at.
    constexpr int kPrefetchDistance = 8;
    for (int i = begin; i <= end; ++i) {
        if (i + 1 + kPrefetchDistance <= end + 1) {
            __builtin_prefetch(Key(i + 1 + kPrefetchDistance).mAttr);
        }
        KFCurveKeyAttr* current = Key(i).mAttr;
        KFCurveKey& next = MutableKey(i + 1);
        if (next.mAttr == current) {
            continue;
        }
        if (next.mAttr->mValues.SameContent(current->mValues)) {
            Retain(current);
            ReleaseAttr(next.mAttr);
            next.mAttr = current;
        } else if (next.mAttr != defaultAttr &&
                   next.mAttr->mValues.SameContent(defaultAttr->mValues)) {
            ReleaseAttr(next.mAttr);
            next.mAttr = KFCurvePool::DefaultAttr();
        }
    }
}

void KFCurve::SetColor(float red, float green, float blue) {
    mColor[0] = red;
    mColor[1] = green;
    mColor[2] = blue;
}

void KFCurve::CopyFrom(const KFCurve& source) {
    if (&source == this) {
        return;
    }
    KeyClear();
    if (!Reserve(source.mKeyCount)) {
        KeyClear();
        return;
    }
    for (int i = 0; i < source.mKeyCount; ++i) {
        KFCurveKey& key = MutableKey(i);
        key = source.Key(i);
        Retain(key.mAttr);
    }
    mKeyCount = source.mKeyCount;
    mDefaultValue = source.mDefaultValue;
    std::copy(std::begin(source.mColor), std::end(source.mColor), mColor);
    mPreExtrapolation = source.mPreExtrapolation;
    mPostExtrapolation = source.mPostExtrapolation;
    if (mKeyCount > 0) {
        RecordChange(eChangeKeyAdded, 0, mKeyCount - 1);
    }
}

void KFCurve::Replace(const KFCurve& source, FbxTime start, FbxTime stop) {
    KeyModifyBegin();
    int first = -1;
    int last = -1;
    for (int i = 0; i < source.mKeyCount; ++i) {
        const FbxLongLong t = source.Key(i).mTime;
        if (t >= start.Get() && t <= stop.Get()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first >= 0) {
        const FbxLongLong from = source.Key(first).mTime - 1;
        const FbxLongLong to = source.Key(last).mTime + 1;
        std::vector<KFCurveKey> keys;
        keys.reserve(static_cast<std::size_t>(mKeyCount + last - first + 1));
        int position = -1;
        for (int i = 0; i < mKeyCount; ++i) {
            const KFCurveKey& key = Key(i);
            if (key.mTime >= from && key.mTime <= to) {
                ReleaseAttr(key.mAttr);
                continue;
            }
            if (key.mTime > to && position < 0) {
                position = static_cast<int>(keys.size());
                for (int j = first; j <= last; ++j) {
                    keys.push_back(source.Key(j));
                    Retain(keys.back().mAttr);
                }
            }
            keys.push_back(key);
        }
        if (position < 0) {
            position = static_cast<int>(keys.size());
            for (int j = first; j <= last; ++j) {
                keys.push_back(source.Key(j));
                Retain(keys.back().mAttr);
            }
        }
        const int count = static_cast<int>(keys.size());
        if (Reserve(count)) {
            for (int i = 0; i < count; ++i) {
                MutableKey(i) = keys[static_cast<std::size_t>(i)];
            }
            mKeyCount = count;
            const std::size_t needed =
                (static_cast<std::size_t>(count) + kKeysPerBlock - 1) / kKeysPerBlock;
            while (mBlocks.size() > needed) {
                KFCurvePool::FreeBlock(mBlocks.back());
                mBlocks.pop_back();
            }
        } else {
            // Out of memory: the curve loses its keys rather than keeping dangling records.
            for (const KFCurveKey& key : keys) {
                ReleaseAttr(key.mAttr);
            }
            mKeyCount = 0;
        }
        mLastSearchIndex = 0;
        if (mKeyCount > 0) {
            RecordChange(eChangeKeyAdded, position,
                         std::min(position + last - first, mKeyCount - 1));
        }
    }
    KeyModifyEnd();
}

double KFCurve::AutoSlope(int index) const {
    if (mKeyCount < 2) {
        return 0.0;
    }
    const int before = std::max(index - 1, 0);
    const int after = std::min(index + 1, mKeyCount - 1);
    const double span = TicksToSeconds(Key(after).mTime - Key(before).mTime);
    return span > 0.0 ? (Key(after).mValue - Key(before).mValue) / span : 0.0;
}

void KFCurve::KeyGetDerivatives(int index, double& left, double& right) const {
    namespace F = KFCurveFlags;
    left = right = 0.0;
    if (index < 0 || index >= mKeyCount) {
        return;
    }
    const std::uint32_t tangent =
        KeyGetTangentMode(index) & (F::eTangentUser | F::eTangentTCB | F::eTangentAuto);
    if (tangent == F::eTangentUser) {
        right = KeyGetAttr(index).mData[0];
        left = index > 0 ? KeyGetAttr(index - 1).mData[1] : right;
        return;
    }
    left = right = AutoSlope(index);
}

float KFCurve::Evaluate(FbxTime time) const {
    namespace F = KFCurveFlags;
    if (mKeyCount == 0) {
        return mDefaultValue;
    }
    const FbxLongLong t = time.Get();
    if (t <= Key(0).mTime) {
        return Key(0).mValue;
    }
    if (t >= Key(mKeyCount - 1).mTime) {
        return Key(mKeyCount - 1).mValue;
    }
    int index = mLastSearchIndex;
    KeyFind(time, &index);
    const KFCurveKey& key = Key(index);
    if (key.mTime == t) {
        return key.mValue;
    }
    const KFCurveKey& next = Key(index + 1);
    const std::uint32_t interpolation = key.mAttr->mValues.mFlags & F::eInterpolationMask;
    if (interpolation == F::eInterpolationConstant) {
        return (key.mAttr->mValues.mFlags & F::eConstantNext) != 0 ? next.mValue : key.mValue;
    }
    const double u =
        static_cast<double>(t - key.mTime) / static_cast<double>(next.mTime - key.mTime);
    if (interpolation != F::eInterpolationCubic) {
        return static_cast<float>(key.mValue + (next.mValue - key.mValue) * u);
    }
    double unusedLeft = 0.0;
    double rightSlope = 0.0;
    double nextLeftSlope = 0.0;
    double unusedRight = 0.0;
    KeyGetDerivatives(index, unusedLeft, rightSlope);
    KeyGetDerivatives(index + 1, nextLeftSlope, unusedRight);
    const double span = TicksToSeconds(next.mTime - key.mTime);
    const double u2 = u * u;
    const double u3 = u2 * u;
    const double value = (2 * u3 - 3 * u2 + 1) * key.mValue +
                         (u3 - 2 * u2 + u) * span * rightSlope + (-2 * u3 + 3 * u2) * next.mValue +
                         (u3 - u2) * span * nextLeftSlope;
    return static_cast<float>(value);
}

}  // namespace vkfbx
