// The key engine of animation curves: a sorted list of keys (time, value, shared attribute)
// held in blocks of 64, with editing brackets that merge equal attributes, and evaluation.
// The writers read the keys and attribute records directly.
#pragma once

#include <cstdint>
#include <vector>

#include "core/fbxtime.h"
#include "scene/animation/kfcurvekeyattr.h"
#include "scene/animation/kfcurvepool.h"

namespace vkfbx {

// 16 bytes: the attribute is named by its pool index, not its address, which keeps the keys
// of large animations a third smaller.
struct KFCurveKey {
    FbxLongLong mTime;  // ticks
    float mValue;
    std::uint32_t mAttrIndex;  // KFCurvePool index of the key's attribute record

    KFCurveKeyAttr* Attr() const { return KFCurvePool::AttrAt(mAttrIndex); }
    void SetAttr(const KFCurveKeyAttr* attr) { mAttrIndex = attr->mIndex; }
};

// Pre- and post-extrapolation: how the curve continues before its first and after its last
// key. Modes: 1 constant, 2 repetition, 3 mirror repetition, 4 keep slope, 5 relative
// repetition.
struct KFCurveExtrapolation {
    int mMode = 1;
    int mCount = 0;
};

class KFCurve {
public:
    static constexpr int kKeysPerBlock = 64;
    static constexpr int kDefaultOptimizationThreshold = 16;

    // Bits of the flags word.
    static constexpr std::uint32_t eCallbackEnabled = 0x1;
    static constexpr std::uint32_t eAttrOptimizationEnabled = 0x2;

    // Kinds of pending changes.
    static constexpr std::uint32_t eChangeKeyAdded = 0x1;
    static constexpr std::uint32_t eChangeKeyRemoved = 0x2;
    static constexpr std::uint32_t eChangeValue = 0x4;
    static constexpr std::uint32_t eChangeAttr = 0x8;
    static constexpr std::uint32_t eChangeTime = 0x10;

    KFCurve() = default;
    ~KFCurve();
    KFCurve(const KFCurve&) = delete;
    KFCurve& operator=(const KFCurve&) = delete;

    // --- Keys ---
    int KeyGetCount() const { return mKeyCount; }
    const KFCurveKey& Key(int index) const {
        return mBlocks[index / kKeysPerBlock][index % kKeysPerBlock];
    }
    FbxTime KeyGetTime(int index) const { return FbxTime(Key(index).mTime); }
    float KeyGetValue(int index) const { return Key(index).mValue; }
    const KFCurveKeyAttrValues& KeyGetAttr(int index) const { return Key(index).Attr()->mValues; }
    std::uint32_t KeyGetInterpolation(int index) const {
        return KeyGetAttr(index).mFlags & KFCurveFlags::eInterpolationMask;
    }
    std::uint32_t KeyGetTangentMode(int index) const {
        return KeyGetAttr(index).mFlags & KFCurveFlags::eTangentMask;
    }
    // The times (ticks) and values of the keys first to first + count - 1, block by block
    // (the writers' key arrays); the range must lie within the keys.
    void KeyGetTimes(int first, int count, FbxLongLong* out) const;
    void KeyGetValues(int first, int count, float* out) const;
    // The record a key refers to; consecutive keys with the same record form one run.
    const KFCurveKeyAttr* KeyGetAttrRecord(int index) const { return Key(index).Attr(); }

    // The fractional index of `time`: -1 without keys; i for a key at exactly that time
    // (ticks compared exactly); -0.5 before the first key, count - 0.5 after the last, and
    // i + (time - t(i)) / (t(i+1) - t(i)) between keys i and i+1. `hint` (in/out, may be
    // null) is where the search starts and where it ended.
    double KeyFind(FbxTime time, int* hint = nullptr) const;

    // Adds a key at `time` with `value` and attribute `attr`; a key already at exactly that
    // time is replaced instead. Returns the key's index (also through `outIndex`), or -1
    // when memory runs out.
    int KeyAdd(FbxTime time, float value, const KFCurveKeyAttrValues& attr,
               int* outIndex = nullptr);
    // Rewrites key `index`: time, value, and the attribute built from the interpolation,
    // tangent mode, data, weighted mode, weights and velocities. False for a bad index.
    bool KeySet(int index, FbxTime time, float value, std::uint32_t interpolation,
                std::uint32_t tangentMode, float data0, float data1, std::uint32_t weightedMode,
                double weight0, double weight1, double velocity0, double velocity1);
    // Gives key `index` the attribute content `attr` (sharing rules of the engine).
    void KeyAttrSet(int index, const KFCurveKeyAttrValues& attr);
    void KeySetValue(int index, float value);
    void KeySetInterpolation(int index, std::uint32_t interpolation);
    // Removes keys `first` to `last` inclusive.
    void KeyRemove(int first, int last);
    void KeyClear();

    // --- Editing brackets ---
    void KeyModifyBegin();
    void KeyModifyEnd();
    int GetModificationDepth() const { return mModificationDepth; }
    // Merges equal neighbouring attributes from the key before `first` to `last`.
    void KeyAttrShrink(int first, int last);

    // --- Curve-wide values ---
    float GetValue() const { return mDefaultValue; }
    void SetValue(float value) { mDefaultValue = value; }
    const float* GetColor() const { return mColor; }
    // The curve records write the colour; the setter, unused so far, is the way to change it.
    void SetColor(float red, float green, float blue);
    std::uint32_t GetFlags() const { return mFlags; }
    void SetFlags(std::uint32_t flags) { mFlags = flags; }
    KFCurveExtrapolation& PreExtrapolation() { return mPreExtrapolation; }
    KFCurveExtrapolation& PostExtrapolation() { return mPostExtrapolation; }
    const KFCurveExtrapolation& PreExtrapolation() const { return mPreExtrapolation; }
    const KFCurveExtrapolation& PostExtrapolation() const { return mPostExtrapolation; }

    // --- Whole curves ---
    // Every key (sharing its attribute record), the default value, colour and extrapolation.
    void CopyFrom(const KFCurve& source);
    // Replaces the keys from one tick before `start` to one tick after `stop` by the keys
    // of `source` in [start, stop], inside an editing bracket.
    void Replace(const KFCurve& source, FbxTime start, FbxTime stop);

    // --- Evaluation ---
    // The value at `time`: the default value without keys; the key values at key times;
    // between keys by each key's interpolation (cubic keys as Hermite segments whose slopes
    // come from the tangent mode); constant outside the keys.
    float Evaluate(FbxTime time) const;
    // The slopes left and right of key `index` (value per second) as evaluation uses them.
    void KeyGetDerivatives(int index, double& left, double& right) const;

private:
    KFCurveKey& MutableKey(int index) {
        return mBlocks[index / kKeysPerBlock][index % kKeysPerBlock];
    }
    // Blocks that hold count keys.
    static std::size_t BlocksFor(int count);
    bool Reserve(int count);
    // Gives back the blocks beyond those that count keys need.
    void ShrinkBlocks(int count);
    // The last block, which may be short (see mTailCapacity), back to its pool.
    void FreeLastBlock();
    // A short last block replaced by a full one holding its keys; false without memory.
    bool WidenTail();
    // A finished curve's last block, when full, replaced by the shortest that holds its keys.
    void ShortenTail();
    // Gives a key just made its own record with `attr` (the shared default when memory runs
    // out).
    void AttachNewAttr(KFCurveKey& key, const KFCurveKeyAttrValues& attr);
    // Inside a bracket that merges, a key appended with its predecessor's attribute content
    // takes its predecessor's record at once (true) rather than one of its own.
    bool ShareEarly(int index, const KFCurveKeyAttrValues& attr);
    // Gives every key that shared early a record of its own again, as it would have had.
    void UndoEarlyShares();
    void MergeEqualAttrs(int first, int last);
    template <class F>
    void ForEachRecordRun(int first, int last, F&& f) const;
    // Take or give back the references of keys first to last (records are shared, so this
    // changes no key of the curve; the default record is never counted).
    void RetainKeys(int first, int last) const;
    void ReleaseKeys(int first, int last) const;
    // Replace when none of this curve's keys stays: the keys become source's first to last.
    void ReplaceAllKeys(const KFCurve& source, int first, int last);
    void ReleaseAttr(KFCurveKeyAttr* attr);
    // A record of the key's own (count 1), copied from its current one when that is shared.
    KFCurveKeyAttr* SeparateAttr(int index);
    void RecordChange(std::uint32_t kind, int first, int last);
    double AutoSlope(int index) const;

    std::vector<KFCurveKey*> mBlocks;
    int mKeyCount = 0;
    // Keys the last block has room for: kKeysPerBlock, or fewer for a short block that a
    // finished edit left (KFCurvePool::AllocateShortBlock); every other block is full.
    int mTailCapacity = kKeysPerBlock;
    float mColor[3] = {1.0f, 1.0f, 1.0f};
    float mDefaultValue = 0.0f;
    std::uint32_t mFlags = eCallbackEnabled | eAttrOptimizationEnabled;
    int mOptimizationThreshold = kDefaultOptimizationThreshold;
    int mModificationDepth = 0;
    KFCurveExtrapolation mPreExtrapolation;
    KFCurveExtrapolation mPostExtrapolation;
    mutable int mLastSearchIndex = 0;

    // Changes not delivered yet (callbacks are suspended inside a bracket).
    std::uint32_t mPendingKinds = 0;
    int mPendingFirst = -1;
    int mPendingLast = -1;
    int mPendingCount = 0;
    // The first key that took its predecessor's record early in the open bracket, or -1.
    int mEarlyShareFirst = -1;
};

}  // namespace vkfbx
