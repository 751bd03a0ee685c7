#include "scene/animation/kfcurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "scene/animation/kfcurvepool.h"

namespace vkfbx {

static_assert(sizeof(KFCurveKey) == 16, "a key is a time, a value and a record index");
static_assert(sizeof(KFCurveKey) * KFCurve::kKeysPerBlock <= KFCurvePool::kBlockBytes,
              "a key block holds 64 keys");

namespace {

// The default record counts as shared whatever its mRefCount says, because Retain and ReleaseAttr
// leave that count alone. The argument must not be null.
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

// Calls f(record index, key count) for each run of consecutive keys from first to last that
// refer to one record: keys of one run take and give back their references together.
template <class F>
void KFCurve::ForEachRecordRun(int first, int last, F&& f) const {
    std::uint32_t current = 0;
    std::uint32_t run = 0;
    for (int i = first; i <= last;) {
        const KFCurveKey* block = mBlocks[static_cast<std::size_t>(i / kKeysPerBlock)];
        const int blockLast = std::min(last, (i / kKeysPerBlock + 1) * kKeysPerBlock - 1);
        for (; i <= blockLast; ++i) {
            const std::uint32_t record = block[i % kKeysPerBlock].mAttrIndex;
            if (run > 0 && record == current) {
                ++run;
                continue;
            }
            if (run > 0) {
                f(current, run);
            }
            current = record;
            run = 1;
        }
    }
    if (run > 0) {
        f(current, run);
    }
}

void KFCurve::RetainKeys(int first, int last) const {
    ForEachRecordRun(first, last, [](std::uint32_t record, std::uint32_t count) {
        if (record != KFCurvePool::DefaultAttr()->mIndex) {
            KFCurvePool::AttrAt(record)->mRefCount += count;
        }
    });
}

void KFCurve::ReleaseKeys(int first, int last) const {
    ForEachRecordRun(first, last, [](std::uint32_t record, std::uint32_t count) {
        if (record == KFCurvePool::DefaultAttr()->mIndex) {
            return;
        }
        KFCurveKeyAttr* attr = KFCurvePool::AttrAt(record);
        attr->mRefCount -= count;
        if (attr->mRefCount == 0) {
            KFCurvePool::FreeAttr(attr);
        }
    });
}

// Gives up one key's hold on a record and frees the record with the last hold. Null is accepted
// because KeyAttrSet also releases the absent record of a key that is just being added.
void KFCurve::ReleaseAttr(KFCurveKeyAttr* attr) {
    if (attr == nullptr || KFCurvePool::IsDefaultAttr(attr)) {
        return;
    }
    if (--attr->mRefCount == 0) {
        KFCurvePool::FreeAttr(attr);
    }
}

std::size_t KFCurve::BlocksFor(int count) {
    return (static_cast<std::size_t>(count) + kKeysPerBlock - 1) / kKeysPerBlock;
}

bool KFCurve::Reserve(int count) {
    const std::size_t needed = BlocksFor(count);
    if (mTailCapacity<kKeysPerBlock&& static_cast<std::size_t>(count)>(mBlocks.size() - 1) *
                kKeysPerBlock +
            static_cast<std::size_t>(mTailCapacity) &&
        !WidenTail()) {
        return false;
    }
    while (mBlocks.size() < needed) {
        void* block = KFCurvePool::AllocateBlock();
        if (block == nullptr) {
            return false;
        }
        mBlocks.push_back(static_cast<KFCurveKey*>(block));
    }
    return true;
}

void KFCurve::ShrinkBlocks(int count) {
    const std::size_t needed = BlocksFor(count);
    while (mBlocks.size() > needed) {
        FreeLastBlock();
    }
}

void KFCurve::FreeLastBlock() {
    if (mTailCapacity < kKeysPerBlock) {
        KFCurvePool::FreeShortBlock(mBlocks.back(), mTailCapacity);
        mTailCapacity = kKeysPerBlock;
    } else {
        KFCurvePool::FreeBlock(mBlocks.back());
    }
    mBlocks.pop_back();
}

bool KFCurve::WidenTail() {
    void* block = KFCurvePool::AllocateBlock();
    if (block == nullptr) {
        return false;
    }
    const int inTail = std::clamp(mKeyCount - static_cast<int>(mBlocks.size() - 1) * kKeysPerBlock,
                                  0, mTailCapacity);
    std::memcpy(block, mBlocks.back(), static_cast<std::size_t>(inTail) * sizeof(KFCurveKey));
    KFCurvePool::FreeShortBlock(mBlocks.back(), mTailCapacity);
    mBlocks.back() = static_cast<KFCurveKey*>(block);
    mTailCapacity = kKeysPerBlock;
    return true;
}

void KFCurve::ShortenTail() {
    if (mTailCapacity < kKeysPerBlock || mKeyCount == 0 || mBlocks.size() != BlocksFor(mKeyCount)) {
        return;
    }
    const int inTail = mKeyCount - static_cast<int>(mBlocks.size() - 1) * kKeysPerBlock;
    const int room = (inTail + KFCurvePool::kShortBlockStep - 1) / KFCurvePool::kShortBlockStep *
                     KFCurvePool::kShortBlockStep;
    if (room >= kKeysPerBlock) {
        return;
    }
    void* block = KFCurvePool::AllocateShortBlock(room);
    if (block == nullptr) {
        return;  // the full block stays
    }
    std::memcpy(block, mBlocks.back(), static_cast<std::size_t>(inTail) * sizeof(KFCurveKey));
    KFCurvePool::FreeBlock(mBlocks.back());
    mBlocks.back() = static_cast<KFCurveKey*>(block);
    mTailCapacity = room;
}

void KFCurve::RecordChange(std::uint32_t kind, int first, int last) {
    if (mModificationDepth == 0) {
        // Outside a bracket a change is delivered at once; nobody listens, so nothing stays.
        return;
    }
    // The pending changes collapse into one range that covers them all: a change at 5 to 5
    // followed by one at 2 to 3 leaves 2 to 5. A first index of -1 means that nothing is pending.
    mPendingKinds |= kind;
    mPendingFirst = mPendingFirst < 0 ? first : std::min(mPendingFirst, first);
    mPendingLast = std::max(mPendingLast, last);
    ++mPendingCount;
}

namespace {

// Runs copy(keys, run, offset) for the runs of keys first to first + count - 1 that lie in
// one block each, offset counting from first.
template <class Copy>
void ForEachBlockRun(KFCurveKey* const* blocks, int first, int count, Copy&& copy) {
    int offset = 0;
    while (offset < count) {
        const int index = first + offset;
        const int within = index % KFCurve::kKeysPerBlock;
        const int run = std::min(KFCurve::kKeysPerBlock - within, count - offset);
        copy(blocks[index / KFCurve::kKeysPerBlock] + within, run, offset);
        offset += run;
    }
}

}  // namespace

void KFCurve::KeyGetTimes(int first, int count, FbxLongLong* out) const {
    ForEachBlockRun(mBlocks.data(), first, count,
                    [out](const KFCurveKey* keys, int run, int offset) {
                        for (int i = 0; i < run; ++i) {
                            out[offset + i] = keys[i].mTime;
                        }
                    });
}

void KFCurve::KeyGetValues(int first, int count, float* out) const {
    ForEachBlockRun(mBlocks.data(), first, count,
                    [out](const KFCurveKey* keys, int run, int offset) {
                        for (int i = 0; i < run; ++i) {
                            out[offset + i] = keys[i].mValue;
                        }
                    });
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
    const FbxLongLong t = time.Get();
    // A key after the last one (the usual way keys come) needs no search.
    if (mKeyCount > 0 && t <= Key(mKeyCount - 1).mTime) {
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
    if (index < mKeyCount) {
        // Keys move: the shares taken ahead of the merge must not move with them.
        UndoEarlyShares();
    }
    if (!Reserve(mKeyCount + 1)) {
        return -1;
    }
    for (int i = mKeyCount; i > index; --i) {
        MutableKey(i) = Key(i - 1);
    }
    KFCurveKey& key = MutableKey(index);
    key.mTime = t;
    key.mValue = value;
    ++mKeyCount;
    if (!ShareEarly(index, attr)) {
        AttachNewAttr(key, attr);
    }
    RecordChange(eChangeAttr, index, index);
    RecordChange(eChangeKeyAdded, index, index == mKeyCount - 1 ? index : mKeyCount - 1);
    mLastSearchIndex = index;
    if (outIndex)
        *outIndex = index;
    return index;
}

void KFCurve::AttachNewAttr(KFCurveKey& key, const KFCurveKeyAttrValues& attr) {
    KFCurveKeyAttr* record = KFCurvePool::AllocateAttr();
    if (record == nullptr) {
        // Out of memory: a new key shares the default.
        key.SetAttr(KFCurvePool::DefaultAttr());
        return;
    }
    record->mValues = attr;
    record->mRefCount = 1;
    key.SetAttr(record);
}

bool KFCurve::ShareEarly(int index, const KFCurveKeyAttrValues& attr) {
    // Only a key appended inside a bracket that will merge: the merge at its end would give
    // this key its predecessor's record anyway, so it takes it now instead of a record of its
    // own that the merge would free again. Should the merge not run after all, KeyModifyEnd
    // gives these keys their own records back (UndoEarlyShares).
    if (index == 0 || index != mKeyCount - 1 || mModificationDepth <= 0 ||
        (mFlags & eAttrOptimizationEnabled) == 0) {
        return false;
    }
    KFCurveKey& previous = MutableKey(index - 1);
    KFCurveKeyAttr* record = previous.Attr();
    if (!record->mValues.SameContent(attr)) {
        return false;
    }
    Retain(record);
    MutableKey(index).mAttrIndex = previous.mAttrIndex;
    if (mEarlyShareFirst < 0) {
        mEarlyShareFirst = index;
    }
    return true;
}

void KFCurve::UndoEarlyShares() {
    if (mEarlyShareFirst < 0) {
        return;
    }
    // Since the first early share only keys after it were appended, and sharing among them
    // comes from nothing else, so each key sharing its predecessor's record took it early.
    // Compared with the record the predecessor had before it was given its own.
    const int first = std::max(mEarlyShareFirst, 1);
    std::uint32_t previous = first <= mKeyCount ? Key(first - 1).mAttrIndex : 0;
    for (int i = first; i < mKeyCount; ++i) {
        const std::uint32_t record = Key(i).mAttrIndex;
        if (record == previous) {
            SeparateAttr(i);
        }
        previous = record;
    }
    mEarlyShareFirst = -1;
}

void KFCurve::KeyAttrSet(int index, const KFCurveKeyAttrValues& attr) {
    KFCurveKey& key = MutableKey(index);
    KFCurveKeyAttr* current = key.Attr();
    if (current->mValues.SameContent(attr)) {
        return;
    }
    KFCurveKeyAttr* record = current;
    if (IsShared(current)) {
        record = KFCurvePool::AllocateAttr();
        if (record == nullptr) {
            // Out of memory: the key keeps what it had.
            return;
        }
        ReleaseAttr(current);
    }
    record->mValues = attr;
    record->mRefCount = 1;
    key.SetAttr(record);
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

    std::uint32_t flags = key.Attr()->mValues.mFlags;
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
    KFCurveKeyAttr* current = key.Attr();
    if (!IsShared(current)) {
        return current;
    }
    KFCurveKeyAttr* record = KFCurvePool::AllocateAttr();
    if (record == nullptr) {
        return nullptr;
    }
    record->mValues = current->mValues;
    record->mRefCount = 1;
    ReleaseAttr(current);
    key.SetAttr(record);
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
        // A key that becomes cubic starts with default weights and zero velocities, and its
        // weighted and velocity bits are cleared to match. The tangent data in mData stay as they
        // were.
        values.mWeight[0] = values.mWeight[1] = kKFCurveDefaultWeightStored;
        values.mVelocity[0] = values.mVelocity[1] = 0;
        values.mFlags &= ~(F::eWeightedMask | F::eVelocityMask);
    }
    values.mFlags = (values.mFlags & ~F::eInterpolationMask) | interpolation;
    RecordChange(eChangeAttr, index, index);
}

void KFCurve::KeyRemove(int first, int last) {
    UndoEarlyShares();
    first = std::max(first, 0);
    last = std::min(last, mKeyCount - 1);
    if (first > last) {
        return;
    }
    const int removed = last - first + 1;
    ReleaseKeys(first, last);
    for (int i = last + 1; i < mKeyCount; ++i) {
        MutableKey(i - removed) = Key(i);
    }
    mKeyCount -= removed;
    ShrinkBlocks(mKeyCount);
    mLastSearchIndex = 0;
    RecordChange(eChangeKeyRemoved, first, std::max(first, mKeyCount - 1));
}

void KFCurve::KeyClear() {
    mEarlyShareFirst = -1;
    ReleaseKeys(0, mKeyCount - 1);
    while (!mBlocks.empty()) {
        FreeLastBlock();
    }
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
        MergeEqualAttrs(mPendingFirst, mPendingLast);
        mEarlyShareFirst = -1;
    } else {
        UndoEarlyShares();
    }
    mLastSearchIndex = 0;
    // The edit is over: the last block need not keep room for keys to come.
    ShortenTail();
    // Re-enabling the callbacks delivers the pending changes; nobody listens.
    mPendingKinds = 0;
    mPendingFirst = -1;
    mPendingLast = -1;
    mPendingCount = 0;
}

void KFCurve::KeyAttrShrink(int first, int last) {
    // Asked for outside the bracket's own merge: the early shares may reach beyond the range.
    UndoEarlyShares();
    MergeEqualAttrs(first, last);
}

void KFCurve::MergeEqualAttrs(int first, int last) {
    const int begin = std::max(first - 1, 0);
    const int end = std::min(last, mKeyCount - 2);
    const KFCurveKeyAttr* defaultAttr = KFCurvePool::DefaultAttr();
    // Keys added in one bracket each hold their own attribute, scattered over the pool; the
    // one compared a few keys from now is fetched while this one is looked at.
    constexpr int kPrefetchDistance = 8;
    for (int i = begin; i <= end; ++i) {
        if (i + 1 + kPrefetchDistance <= end + 1) {
            __builtin_prefetch(Key(i + 1 + kPrefetchDistance).Attr());
        }
        const std::uint32_t currentIndex = Key(i).mAttrIndex;
        KFCurveKey& next = MutableKey(i + 1);
        if (next.mAttrIndex == currentIndex) {
            continue;
        }
        KFCurveKeyAttr* current = KFCurvePool::AttrAt(currentIndex);
        KFCurveKeyAttr* nextRecord = next.Attr();
        if (nextRecord->mValues.SameContent(current->mValues)) {
            Retain(current);
            ReleaseAttr(nextRecord);
            next.SetAttr(current);
        } else if (nextRecord != defaultAttr &&
                   nextRecord->mValues.SameContent(defaultAttr->mValues)) {
            ReleaseAttr(nextRecord);
            next.SetAttr(defaultAttr);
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
        MutableKey(i) = source.Key(i);
    }
    mKeyCount = source.mKeyCount;
    RetainKeys(0, mKeyCount - 1);
    mDefaultValue = source.mDefaultValue;
    std::copy(std::begin(source.mColor), std::end(source.mColor), mColor);
    mPreExtrapolation = source.mPreExtrapolation;
    mPostExtrapolation = source.mPostExtrapolation;
    if (mKeyCount > 0) {
        RecordChange(eChangeKeyAdded, 0, mKeyCount - 1);
    }
    if (mModificationDepth == 0) {
        ShortenTail();
    }
}

void KFCurve::Replace(const KFCurve& source, FbxTime start, FbxTime stop) {
    UndoEarlyShares();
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
        if (mKeyCount == 0 || (Key(0).mTime >= from && Key(mKeyCount - 1).mTime <= to)) {
            // No key of this curve stays (a filter giving back its whole span): the source's
            // keys are copied straight into the blocks.
            ReplaceAllKeys(source, first, last);
            KeyModifyEnd();
            return;
        }
        std::vector<KFCurveKey> keys;
        keys.reserve(static_cast<std::size_t>(mKeyCount + last - first + 1));
        int position = -1;
        for (int i = 0; i < mKeyCount; ++i) {
            const KFCurveKey& key = Key(i);
            if (key.mTime >= from && key.mTime <= to) {
                ReleaseAttr(key.Attr());
                continue;
            }
            if (key.mTime > to && position < 0) {
                position = static_cast<int>(keys.size());
                for (int j = first; j <= last; ++j) {
                    keys.push_back(source.Key(j));
                    Retain(keys.back().Attr());
                }
            }
            keys.push_back(key);
        }
        if (position < 0) {
            position = static_cast<int>(keys.size());
            for (int j = first; j <= last; ++j) {
                keys.push_back(source.Key(j));
                Retain(keys.back().Attr());
            }
        }
        const int count = static_cast<int>(keys.size());
        if (Reserve(count)) {
            for (int i = 0; i < count; ++i) {
                MutableKey(i) = keys[static_cast<std::size_t>(i)];
            }
            mKeyCount = count;
            ShrinkBlocks(count);
        } else {
            // Out of memory: the curve loses its keys rather than keeping dangling records.
            for (const KFCurveKey& key : keys) {
                ReleaseAttr(key.Attr());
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

void KFCurve::ReplaceAllKeys(const KFCurve& source, int first, int last) {
    const int count = last - first + 1;
    // Taken before this curve's own are given back: the two may share records.
    source.RetainKeys(first, last);
    ReleaseKeys(0, mKeyCount - 1);
    mKeyCount = 0;
    if (!Reserve(count)) {
        // Out of memory: the curve loses its keys rather than keeping dangling records.
        source.ReleaseKeys(first, last);
        mLastSearchIndex = 0;
        return;
    }
    for (int i = 0; i < count; ++i) {
        MutableKey(i) = source.Key(first + i);
    }
    mKeyCount = count;
    ShrinkBlocks(count);
    mLastSearchIndex = 0;
    RecordChange(eChangeKeyAdded, 0, count - 1);
}

double KFCurve::AutoSlope(int index) const {
    if (mKeyCount < 2) {
        return 0.0;
    }
    // The slope spans both neighbours, or one side at the ends. Values 0, 10 and 40 at 0, 1 and 2
    // seconds give 10, (40 - 0) / 2 = 20 and 30. Keys without a time distance give 0.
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
    const std::uint32_t flags = key.Attr()->mValues.mFlags;
    const std::uint32_t interpolation = flags & F::eInterpolationMask;
    if (interpolation == F::eInterpolationConstant) {
        return (flags & F::eConstantNext) != 0 ? next.mValue : key.mValue;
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
