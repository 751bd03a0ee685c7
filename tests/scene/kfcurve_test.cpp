// The key engine: ordering, exact-time replacement, attribute sharing and merging, brackets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/fbxmanager.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/kfcurve.h"
#include "scene/animation/kfcurvepool.h"
#include "scenefixture.h"

namespace vkfbx {
namespace {

// Expected times go through the same conversion as the keys' times, so the tests can compare ticks
// for equality even where a fraction of a second is rounded.
FbxTime Seconds(double seconds) {
    FbxTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// What the animation calls do for one key: add, then set value and cubic automatic tangents.
int AddWrapperKey(FbxAnimCurve& curve, FbxTime time, float value) {
    // KeyAdd returns the index of the existing key if there is one at this time. KeySet gets the
    // same time again, so the key keeps its place and the index stays good for the caller.
    const int index = curve.KeyAdd(time);
    curve.KeySet(index, time, value, FbxAnimCurve::eInterpolationCubic, FbxAnimCurve::eTangentAuto,
                 0.0f, 0.0f, FbxAnimCurve::eWeightedNone, 0.3333333432674408f, 0.3333333432674408f,
                 0.0f, 0.0f);
    return index;
}

// Collects addresses, not contents: two records with equal attributes count as two, so the size of
// the set tells how many records the keys really use.
std::set<const KFCurveKeyAttr*> Records(const KFCurve& curve) {
    std::set<const KFCurveKeyAttr*> records;
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        records.insert(curve.KeyGetAttrRecord(i));
    }
    return records;
}

class KFCurveTest : public SceneTest {
protected:
    // Each call gives a new, empty curve in the fixture's scene, so the cases of a loop do not see
    // each other's keys.
    FbxAnimCurve* NewCurve() { return FbxAnimCurve::Create(mScene, ""); }
};

TEST_F(KFCurveTest, CreatingTheAbstractCurveGivesTheKeyedImplementation) {
    FbxAnimCurve* curve = NewCurve();
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(curve->GetKFCurve(), nullptr);
    EXPECT_STREQ(curve->GetRuntimeClassId().GetFbxFileTypeName(true), "AnimationCurve");
    EXPECT_EQ(curve->GetNameWithNameSpacePrefix(), "AnimCurve::");
}

TEST_F(KFCurveTest, KeysAddedInAnyOrderEndSortedAcrossBlocks) {
    FbxAnimCurve* curve = NewCurve();
    // 100 keys (three blocks) in decreasing order, then one before the first.
    for (int i = 99; i >= 0; --i) {
        // In decreasing order each key goes in at index 0 and pushes all earlier ones back, across
        // block ends once there are enough of them.
        AddWrapperKey(*curve, Seconds(i + 1), static_cast<float>(i));
    }
    EXPECT_EQ(AddWrapperKey(*curve, Seconds(0.5), -1.0f), 0);
    ASSERT_EQ(curve->KeyGetCount(), 101);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), -1.0f);
    // The key at 0.5 seconds took index 0, so the key at index i lies at second i and holds i - 1:
    // index 1 has second 1 and value 0.
    for (int i = 1; i < 101; ++i) {
        EXPECT_EQ(curve->KeyGetTime(i), Seconds(i)) << i;
        EXPECT_FLOAT_EQ(curve->KeyGetValue(i), static_cast<float>(i - 1)) << i;
    }
}

// The writers' bulk reads give the keys' own times and values for any range: within one
// block, across block ends, from the start, to the end, and empty.
TEST_F(KFCurveTest, TimesAndValuesOfARangeAreThoseOfItsKeys) {
    FbxAnimCurve* curve = NewCurve();
    for (int i = 0; i < 200; ++i) {
        // Times and values differ from key to key, and the values rise unevenly, so a read that
        // starts at the wrong key or skips one at a block end shows up.
        AddWrapperKey(*curve, Seconds(0.25 * i + 1.0), static_cast<float>(i * i) * 0.5f);
    }
    const KFCurve& keys = *curve->GetKFCurve();
    ASSERT_EQ(keys.KeyGetCount(), 200);
    const struct {
        int mFirst;
        int mCount;
    } ranges[] = {{0, 200}, {0, 1},   {5, 10},  {60, 8},   {63, 1},
                  {64, 64}, {1, 190}, {199, 1}, {128, 72}, {70, 0}};
    for (const auto& range : ranges) {
        // One element more than the range needs, filled with -7, which no key has as time or
        // value. For the empty range it is the only element and must survive the call.
        std::vector<FbxLongLong> times(static_cast<std::size_t>(range.mCount) + 1, -7);
        std::vector<float> values(static_cast<std::size_t>(range.mCount) + 1, -7.0f);
        keys.KeyGetTimes(range.mFirst, range.mCount, times.data());
        keys.KeyGetValues(range.mFirst, range.mCount, values.data());
        for (int i = 0; i < range.mCount; ++i) {
            EXPECT_EQ(times[static_cast<std::size_t>(i)], keys.Key(range.mFirst + i).mTime)
                << range.mFirst << "+" << i;
            EXPECT_EQ(values[static_cast<std::size_t>(i)], keys.Key(range.mFirst + i).mValue)
                << range.mFirst << "+" << i;
        }
        // Nothing beyond the range is written.
        EXPECT_EQ(times.back(), -7) << range.mFirst << ", " << range.mCount;
        EXPECT_EQ(values.back(), -7.0f) << range.mFirst << ", " << range.mCount;
    }
    EXPECT_EQ(keys.Key(130).mTime, Seconds(0.25 * 130 + 1.0).Get());
}

// A finished edit leaves the last block no bigger than its keys need; whatever comes next
// (keys added after it inside and outside brackets, keys removed, a copy, clearing) sees
// every key as it was set.
TEST_F(KFCurveTest, KeysStayWholeAroundTheShortLastBlock) {
    // A failed ASSERT leaves only this lambda, not the test, so later steps still run; the step
    // name in the message tells which state was wrong.
    const auto expectKeys = [](const KFCurve& pCurve, int pCount, const char* pStep) {
        ASSERT_EQ(pCurve.KeyGetCount(), pCount) << pStep;
        for (int i = 0; i < pCount; ++i) {
            ASSERT_EQ(pCurve.Key(i).mTime, Seconds(i + 1).Get()) << pStep << ", key " << i;
            ASSERT_EQ(pCurve.Key(i).mValue, static_cast<float>(i) * 0.5f) << pStep << ", key " << i;
        }
    };
    // The counts run from a single key to many blocks and include neighbours such as 7, 8, 9 and
    // 63, 64, 65, so that last blocks of different fill are tried.
    for (const int count : {1, 7, 8, 9, 40, 63, 64, 65, 100, 1000}) {
        SCOPED_TRACE(count);
        FbxAnimCurve* curve = NewCurve();
        curve->KeyModifyBegin();
        for (int i = 0; i < count; ++i) {
            AddWrapperKey(*curve, Seconds(i + 1), static_cast<float>(i) * 0.5f);
        }
        curve->KeyModifyEnd();
        KFCurve& keys = *curve->GetKFCurve();
        expectKeys(keys, count, "after the bracket");
        // One past the short block, outside a bracket, then nine more inside one.
        AddWrapperKey(*curve, Seconds(count + 1), static_cast<float>(count) * 0.5f);
        expectKeys(keys, count + 1, "one key added");
        curve->KeyModifyBegin();
        for (int i = count + 1; i < count + 10; ++i) {
            AddWrapperKey(*curve, Seconds(i + 1), static_cast<float>(i) * 0.5f);
        }
        curve->KeyModifyEnd();
        expectKeys(keys, count + 10, "ten keys added");
        // Both ends are included: from count to count + 9 makes ten keys, which are exactly those
        // added since the first bracket.
        keys.KeyRemove(count, count + 9);
        expectKeys(keys, count, "ten keys removed");
        KFCurve copy;
        copy.CopyFrom(keys);
        expectKeys(copy, count, "the copy");
        // The new key goes into the copy only. The original still has its count keys, and its
        // first key lends the attribute, so the call reads from one curve while writing to the
        // other.
        copy.KeyAdd(Seconds(count + 1), static_cast<float>(count) * 0.5f, keys.KeyGetAttr(0));
        expectKeys(copy, count + 1, "the copy with one key more");
        // Clearing the original must leave the copy's keys and their attributes whole, so the copy
        // may not lean on storage that the original gives back.
        keys.KeyClear();
        EXPECT_EQ(keys.KeyGetCount(), 0);
        expectKeys(copy, count + 1, "the copy after the original is cleared");
    }
}

TEST_F(KFCurveTest, KeyAtTheSameTimeReplacesOnlyThatKey) {
    FbxAnimCurve* curve = NewCurve();
    AddWrapperKey(*curve, Seconds(1.0), 1.0f);
    AddWrapperKey(*curve, Seconds(2.0), 2.0f);
    // Index 0 and a count that stays at 2 show that the key was replaced rather than put beside
    // the old one.
    EXPECT_EQ(AddWrapperKey(*curve, Seconds(1.0), 5.0f), 0);
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(0), 5.0f);
    // KeyAdd alone resets the value to 0 (the fresh key's), as the replacement rule says.
    EXPECT_EQ(curve->KeyAdd(Seconds(2.0)), 1);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(1), 0.0f);
}

TEST_F(KFCurveTest, KeysOneTickApartAreKeptApart) {
    // Near times give fractional indices a hair from whole numbers; only equal ticks match.
    FbxAnimCurve* curve = NewCurve();
    // One step is 2352000 ticks, so a key one tick off a neighbour differs from a whole index by
    // only about 4e-7. A lookup that rounds such an index would take the two for the same key.
    const FbxLongLong frame60 = 141120000 / 60;
    for (int frame = 0; frame < 120; ++frame) {
        AddWrapperKey(*curve, FbxTime(frame * frame60), static_cast<float>(frame));
    }
    // With both extra keys in place, the one a tick before step 50 has index 50, step 50 itself
    // moves to 51, the one a tick after gets 52 and step 51 ends at 53.
    AddWrapperKey(*curve, FbxTime(50 * frame60 + 1), 1000.0f);
    AddWrapperKey(*curve, FbxTime(50 * frame60 - 1), 2000.0f);
    ASSERT_EQ(curve->KeyGetCount(), 122);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(50), 2000.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(51), 50.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(52), 1000.0f);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(53), 51.0f);
}

// A key just after a key whose next neighbour is far away: its fractional index is whole
// in double precision, yet the key goes after its neighbour, never before it.
TEST_F(KFCurveTest, AKeyJustAfterAKeyBeforeALongGapStaysInOrder) {
    // For the first case the fraction is 1 / (86400 * 46186158000), about 2.5e-16, while doubles
    // near 4 are about 8.9e-16 apart, so 4 plus the fraction is exactly 4. The largest gap, about
    // 4e18 ticks, still fits in 64 bits.
    constexpr FbxLongLong kTicksPerSecond = 46186158000LL;
    constexpr FbxLongLong kDay = 86400 * kTicksPerSecond;
    const struct {
        FbxLongLong mGap;
        FbxLongLong mAfter;
    } cases[] = {
        {kDay, 1},
        {10 * kDay, 1},
        {1000 * kDay, 1},
        // One float step after four seconds, as a host's float times give it.
        {10 * kDay, 22023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mGap) + " " + std::to_string(c.mAfter));
        FbxAnimCurve* curve = NewCurve();
        for (int second = 0; second <= 4; ++second) {
            AddWrapperKey(*curve, FbxTime(second * kTicksPerSecond), static_cast<float>(second));
        }
        // The far key has to be there first: it makes the long gap in which the next key's index
        // loses its fraction. That next key must get index 5 and push the far one to 6.
        AddWrapperKey(*curve, FbxTime(4 * kTicksPerSecond + c.mGap), 100.0f);
        EXPECT_EQ(AddWrapperKey(*curve, FbxTime(4 * kTicksPerSecond + c.mAfter), 50.0f), 5);
        ASSERT_EQ(curve->KeyGetCount(), 7);
        for (int i = 1; i < curve->KeyGetCount(); ++i) {
            EXPECT_LT(curve->KeyGetTime(i - 1).Get(), curve->KeyGetTime(i).Get()) << i;
        }
        EXPECT_FLOAT_EQ(curve->KeyGetValue(4), 4.0f);
        EXPECT_FLOAT_EQ(curve->KeyGetValue(5), 50.0f);
        EXPECT_FLOAT_EQ(curve->KeyGetValue(6), 100.0f);
    }
}

TEST_F(KFCurveTest, KeyFindGivesFractionalIndices) {
    FbxAnimCurve* curve = NewCurve();
    // An empty curve has no index to give and answers -1, which differs from the -0.5 for a time
    // before the first key.
    EXPECT_EQ(curve->GetKFCurve()->KeyFind(Seconds(1)), -1.0);
    AddWrapperKey(*curve, Seconds(1), 0.0f);
    AddWrapperKey(*curve, Seconds(3), 0.0f);
    const KFCurve& keys = *curve->GetKFCurve();
    // A time outside the keys lies half an index beyond the end: -0.5 before the first key, and
    // 1.5 after the last of two.
    EXPECT_EQ(keys.KeyFind(Seconds(0)), -0.5);
    EXPECT_EQ(keys.KeyFind(Seconds(1)), 0.0);
    // Between keys the fraction is the share of the time gap: (2.5 - 1) / (3 - 1) = 0.75, added to
    // index 0.
    EXPECT_DOUBLE_EQ(keys.KeyFind(Seconds(2.5)), 0.75);
    EXPECT_EQ(keys.KeyFind(Seconds(3)), 1.0);
    EXPECT_EQ(keys.KeyFind(Seconds(4)), 1.5);
}

// Sixteen equal keys keep sixteen records, while seventeen end up on one record with a reference
// count of 17. The values differ from key to key and do not hinder this, since only attributes are
// compared.
TEST_F(KFCurveTest, BracketMergesAttributesOnlyAboveSixteenKeys) {
    struct Case {
        int mKeys;
        std::size_t mRecords;
        std::uint32_t mFirstCount;
    };
    for (const Case c : {Case{16, 16, 1}, Case{17, 1, 17}, Case{3, 3, 1}, Case{20, 1, 20}}) {
        FbxAnimCurve* curve = NewCurve();
        curve->KeyModifyBegin();
        for (int i = 0; i < c.mKeys; ++i) {
            AddWrapperKey(*curve, Seconds(i / 30.0), static_cast<float>(i));
        }
        curve->KeyModifyEnd();
        const KFCurve& keys = *curve->GetKFCurve();
        EXPECT_EQ(Records(keys).size(), c.mRecords) << c.mKeys;
        EXPECT_EQ(keys.KeyGetAttrRecord(0)->mRefCount, c.mFirstCount) << c.mKeys;
        // Merging changes who owns the attribute, not what it says: flags and weights are the same
        // for merged and unmerged keys.
        EXPECT_EQ(keys.KeyGetAttr(0).mFlags, 0x2108u);
        EXPECT_EQ(keys.KeyGetAttr(0).mWeight[0], 3333);
        EXPECT_EQ(keys.KeyGetAttr(0).mWeight[1], 3333);
    }
}

// A second bracket on a merged curve: the merge starts at the key before the first one
// changed, so a key made like its neighbours again shares the record of the key before it, and
// an appended key unlike the last keeps its own.
TEST_F(KFCurveTest, ASecondBracketMergesWithTheKeyBeforeIt) {
    const struct {
        const char* mLabel;
        int mChanged;  // the key whose interpolation goes linear; 20 appends it
        bool mBack;    // and back to cubic in the same bracket
        std::size_t mRecords;
    } cases[] = {
        {"key 10 changed and back", 10, true, 1},
        {"key 19 changed and back", 19, true, 1},
        {"appended like the last", 20, true, 1},
        {"appended unlike the last", 20, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLabel);
        FbxAnimCurve* curve = NewCurve();
        curve->KeyModifyBegin();
        for (int i = 0; i < 20; ++i) {
            AddWrapperKey(*curve, Seconds(i), static_cast<float>(i));
        }
        curve->KeyModifyEnd();
        // The second bracket is meant to start from a fully merged curve; without this check a
        // failed first merge could pass for a fault of the second.
        ASSERT_EQ(Records(*curve->GetKFCurve()).size(), 1u);
        curve->KeyModifyBegin();
        if (c.mChanged == 20) {
            AddWrapperKey(*curve, Seconds(20), 20.0f);
        }
        // The key shares its record with its neighbours at this point, so the change has to give
        // it one of its own; otherwise all keys of the run would turn linear.
        curve->KeySetInterpolation(c.mChanged, FbxAnimCurve::eInterpolationLinear);
        if (c.mBack) {
            curve->KeySetInterpolation(c.mChanged, FbxAnimCurve::eInterpolationCubic);
        }
        curve->KeyModifyEnd();
        const KFCurve& keys = *curve->GetKFCurve();
        EXPECT_EQ(Records(keys).size(), c.mRecords);
        // With one record in all, the changed key must point to the same one as the key before it;
        // with two, the appended linear key must hold the second.
        EXPECT_EQ(keys.KeyGetAttrRecord(c.mChanged) == keys.KeyGetAttrRecord(c.mChanged - 1),
                  c.mRecords == 1);
    }
}

TEST_F(KFCurveTest, KeysOutsideABracketAreNotMerged) {
    FbxAnimCurve* curve = NewCurve();
    for (int i = 0; i < 20; ++i) {
        AddWrapperKey(*curve, Seconds(i), 1.0f);
    }
    // Twenty equal keys are above the threshold, yet each keeps its own record, because merging
    // happens only when a bracket ends.
    EXPECT_EQ(Records(*curve->GetKFCurve()).size(), 20u);
}

// The depth is not held at zero: the stray end takes it to -1, the next begin to 0 and its end
// back to -1. A balanced pair on this curve therefore never closes at depth 0, and the twenty keys
// stay unmerged.
TEST_F(KFCurveTest, UnmatchedEndStopsMergingForGood) {
    FbxAnimCurve* curve = NewCurve();
    curve->KeyModifyEnd();
    EXPECT_EQ(curve->GetKFCurve()->GetModificationDepth(), -1);
    curve->KeyModifyBegin();
    for (int i = 0; i < 20; ++i) {
        AddWrapperKey(*curve, Seconds(i), 1.0f);
    }
    curve->KeyModifyEnd();
    EXPECT_EQ(curve->GetKFCurve()->GetModificationDepth(), -1);
    EXPECT_EQ(curve->KeyGetCount(), 20);
    EXPECT_EQ(Records(*curve->GetKFCurve()).size(), 20u);
}

TEST_F(KFCurveTest, DifferentAttributesStaySeparateRuns) {
    FbxAnimCurve* curve = NewCurve();
    curve->KeyModifyBegin();
    for (int i = 0; i < 20; ++i) {
        AddWrapperKey(*curve, Seconds(i), 1.0f);
    }
    // The appended keys may already share a record here, so this must change key 10 alone. Keys 9
    // and 11 are checked below to still be cubic.
    curve->KeySetInterpolation(10, FbxAnimCurve::eInterpolationLinear);
    curve->KeyModifyEnd();
    const KFCurve& keys = *curve->GetKFCurve();
    EXPECT_EQ(keys.KeyGetInterpolation(10), KFCurveFlags::eInterpolationLinear);
    EXPECT_EQ(keys.KeyGetInterpolation(9), KFCurveFlags::eInterpolationCubic);
    EXPECT_EQ(keys.KeyGetInterpolation(11), KFCurveFlags::eInterpolationCubic);
    EXPECT_EQ(keys.KeyGetAttrRecord(9), keys.KeyGetAttrRecord(0));
    EXPECT_NE(keys.KeyGetAttrRecord(10), keys.KeyGetAttrRecord(9));
    // Only the break after key 10 is checked. Whether the later keys return to the first run's
    // record is left open.
    EXPECT_NE(keys.KeyGetAttrRecord(11), keys.KeyGetAttrRecord(10));
}

TEST_F(KFCurveTest, KeyAddGivesTheAttributeOfACubicAutomaticKey) {
    // The animation calls add a key and set only its value: the key must equal one set in
    // full to cubic automatic tangents with default weights, also where it replaces a key at
    // the same time that had another attribute.
    struct Case {
        const char* mName;
        void (*mBefore)(FbxAnimCurve&);
    };
    const Case cases[] = {
        {"empty curve", [](FbxAnimCurve&) {}},
        {"after other keys", [](FbxAnimCurve& c) { AddWrapperKey(c, Seconds(0.5), 3.0f); }},
        {"before other keys", [](FbxAnimCurve& c) { AddWrapperKey(c, Seconds(2.0), 3.0f); }},
        {"replacing a linear key",
         [](FbxAnimCurve& c) {
             const int i = AddWrapperKey(c, Seconds(1.0), 3.0f);
             c.KeySetInterpolation(i, FbxAnimCurve::eInterpolationLinear);
         }},
        {"replacing a weighted user key",
         [](FbxAnimCurve& c) {
             const int i = c.KeyAdd(Seconds(1.0));
             c.KeySet(i, Seconds(1.0), 3.0f, FbxAnimCurve::eInterpolationCubic,
                      FbxAnimCurve::eTangentUser, 0.5f, -0.5f, FbxAnimCurve::eWeightedAll, 0.2f,
                      0.7f, 0.1f, 0.2f);
         }},
    };
    for (const Case& c : cases) {
        FbxAnimCurve* full = NewCurve();
        FbxAnimCurve* valueOnly = NewCurve();
        FbxAnimCurve* oneCall = NewCurve();
        // All three curves start from the same state, so any difference afterwards comes from the
        // way the key at second 1 is added.
        for (FbxAnimCurve* curve : {full, valueOnly, oneCall}) {
            c.mBefore(*curve);
        }
        const int fullIndex = AddWrapperKey(*full, Seconds(1.0), 7.0f);
        const int index = valueOnly->KeyAdd(Seconds(1.0));
        valueOnly->KeySetValue(index, 7.0f);
        ASSERT_EQ(index, fullIndex) << c.mName;
        ASSERT_EQ(oneCall->KeyAddValue(Seconds(1.0), 7.0f), fullIndex) << c.mName;
        for (const FbxAnimCurve* curve : {valueOnly, oneCall}) {
            ASSERT_EQ(curve->KeyGetCount(), full->KeyGetCount()) << c.mName;
            EXPECT_EQ(curve->KeyGetValue(fullIndex), 7.0f) << c.mName;
            // Compared by content, since separate curves need not share a record. In the replacing
            // cases this also shows that nothing of the old key's interpolation, tangents or
            // weights is left.
            EXPECT_TRUE(curve->GetKFCurve()->KeyGetAttr(fullIndex).SameContent(
                full->GetKFCurve()->KeyGetAttr(fullIndex)))
                << c.mName;
        }
    }
}

// Lengths of the runs of consecutive keys that refer to one record, as the writers store them.
std::vector<int> Runs(const KFCurve& curve) {
    std::vector<int> runs;
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        if (i == 0 || curve.KeyGetAttrRecord(i) != curve.KeyGetAttrRecord(i - 1)) {
            runs.push_back(0);
        }
        ++runs.back();
    }
    return runs;
}

TEST_F(KFCurveTest, RunsAfterABracketDependOnlyOnWhetherItMerges) {
    // Keys appended in a bracket may share records before its end; whatever happens inside,
    // the runs at its end must be those of the merge, or one key a run when it does not run.
    struct Case {
        const char* mName;
        void (*mInside)(FbxAnimCurve&, KFCurve&);
        std::vector<int> mRuns;
    };
    const std::vector<int> twentySingles(20, 1);
    const Case cases[] = {
        {"merging", [](FbxAnimCurve&, KFCurve&) {}, {20}},
        {"removed down to the threshold",
         [](FbxAnimCurve&, KFCurve& keys) { keys.KeyRemove(10, 19); }, std::vector<int>(10, 1)},
        {"merging switched off",
         [](FbxAnimCurve&, KFCurve& keys) { keys.SetFlags(KFCurve::eCallbackEnabled); },
         twentySingles},
        {"a key inserted in the middle",
         [](FbxAnimCurve& curve, KFCurve&) { AddWrapperKey(curve, Seconds(4.5), 9.0f); },
         {21}},
        {"a linear key",
         [](FbxAnimCurve& curve, KFCurve&) {
             curve.KeySetInterpolation(10, FbxAnimCurve::eInterpolationLinear);
         },
         {10, 1, 9}},
        {"an inner bracket",
         [](FbxAnimCurve& curve, KFCurve&) {
             // The inner end only lowers the depth and the outer bracket is still open. The key
             // added here has to join the other twenty when that one closes.
             curve.KeyModifyBegin();
             AddWrapperKey(curve, Seconds(30), 1.0f);
             curve.KeyModifyEnd();
         },
         {21}},
        {"merged by hand, then too few to merge",
         [](FbxAnimCurve&, KFCurve& keys) {
             // This joins keys 0 to 6 into one run of seven. Removing ten keys then leaves too few
             // for the merge at the end, which must neither undo the joined run nor touch keys 7
             // to 9.
             keys.KeyAttrShrink(0, 5);
             keys.KeyRemove(10, 19);
         },
         {7, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        FbxAnimCurve* curve = NewCurve();
        KFCurve& keys = *curve->GetKFCurve();
        curve->KeyModifyBegin();
        for (int i = 0; i < 20; ++i) {
            AddWrapperKey(*curve, Seconds(i), 1.0f);
        }
        c.mInside(*curve, keys);
        curve->KeyModifyEnd();
        // The runs are compared in order with their lengths, so a merge that joins the right
        // number of keys in the wrong place fails too.
        EXPECT_EQ(Runs(keys), c.mRuns) << c.mName;
    }
}

TEST_F(KFCurveTest, WeightsAreStoredTimesNineThousandNineHundredNinetyNine) {
    struct Case {
        float mWeight;
        std::int16_t mStored;
    };
    FbxAnimCurve* curve = NewCurve();
    const int index = curve->KeyAdd(Seconds(1));
    // The fraction is cut off: 0.5 * 9999 = 4999.5 is stored as 4999, and 0.25 * 9999 = 2499.75 as
    // 2499. The ends are held inside the range: 1.0 gives 9899, which is 0.99 * 9999 cut, and 0.0
    // gives 1.
    for (const Case c : {Case{1.0f, 9899}, Case{0.0f, 1}, Case{0.5f, 4999}, Case{0.25f, 2499}}) {
        curve->KeySet(index, Seconds(1), 0.0f, FbxAnimCurve::eInterpolationCubic,
                      FbxAnimCurve::eTangentUser, 0.0f, 0.0f, FbxAnimCurve::eWeightedAll, c.mWeight,
                      c.mWeight);
        const KFCurveKeyAttrValues& attr = curve->GetKFCurve()->KeyGetAttr(index);
        EXPECT_EQ(attr.mWeight[0], c.mStored) << c.mWeight;
        EXPECT_EQ(attr.mWeight[1], c.mStored) << c.mWeight;
        // eWeightedAll has to set each bit of the weight mask, so the masked flags are compared
        // with the whole mask.
        EXPECT_EQ(attr.mFlags & KFCurveFlags::eWeightedMask, KFCurveFlags::eWeightedMask);
        EXPECT_EQ(attr.mFlags & KFCurveFlags::eTangentMask, KFCurveFlags::eTangentUser);
    }
}

// Both calls write the same key, so the second also shows that nothing of the linear setting
// remains. The bit 0x2000 comes in with the cubic call only.
TEST_F(KFCurveTest, AutomaticTangentsBecomeTimeIndependent) {
    FbxAnimCurve* curve = NewCurve();
    const int index = curve->KeyAdd(Seconds(1));
    curve->KeySet(index, Seconds(1), 2.0f, FbxAnimCurve::eInterpolationLinear);
    EXPECT_EQ(curve->GetKFCurve()->KeyGetAttr(index).mFlags, 0x0104u);
    curve->KeySet(index, Seconds(1), 2.0f, FbxAnimCurve::eInterpolationCubic);
    EXPECT_EQ(curve->GetKFCurve()->KeyGetAttr(index).mFlags, 0x2108u);
}

TEST_F(KFCurveTest, IntervalNeedsTwoKeys) {
    FbxAnimCurve* curve = NewCurve();
    // The span starts with times that no key has, so the check after the failed call proves it was
    // left untouched.
    FbxTimeSpan span(Seconds(7), Seconds(8));
    AddWrapperKey(*curve, Seconds(1), 0.0f);
    EXPECT_FALSE(curve->GetTimeInterval(span));
    EXPECT_EQ(span, FbxTimeSpan(Seconds(7), Seconds(8)));
    AddWrapperKey(*curve, Seconds(2), 0.0f);
    EXPECT_TRUE(curve->GetTimeInterval(span));
    EXPECT_EQ(span, FbxTimeSpan(Seconds(1), Seconds(2)));
}

TEST_F(KFCurveTest, EvaluationHitsKeysAndInterpolatesBetween) {
    FbxAnimCurve* curve = NewCurve();
    curve->KeyModifyBegin();
    AddWrapperKey(*curve, Seconds(0), 0.0f);
    AddWrapperKey(*curve, Seconds(1), 10.0f);
    AddWrapperKey(*curve, Seconds(2), 20.0f);
    const int linear = curve->KeyAdd(Seconds(3));
    curve->KeySet(linear, Seconds(3), 40.0f, FbxAnimCurve::eInterpolationLinear);
    AddWrapperKey(*curve, Seconds(4), 0.0f);
    curve->KeyModifyEnd();
    // Outside the keys the curve holds the value of the nearest end key, here 0 at both ends.
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(-1)), 0.0f);
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(1)), 10.0f);
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(2)), 20.0f);
    // Automatic slopes on evenly rising keys keep the first segment straight.
    EXPECT_NEAR(curve->Evaluate(Seconds(0.5)), 5.0f, 1e-4);
    // The rise from 20 to 40 after second 2 may bend the curve before it, so only bounds are
    // checked here and not an exact value.
    const float between = curve->Evaluate(Seconds(1.5));
    EXPECT_GT(between, 10.0f);
    EXPECT_LT(between, 20.0f);
    // The key at second 3 is linear and rules the segment that follows it, although the next key
    // is cubic: halfway from 40 to 0 is 20.
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(3.5)), 20.0f);
    EXPECT_FLOAT_EQ(curve->Evaluate(Seconds(9)), 0.0f);
}

TEST_F(KFCurveTest, CurvesOfManyManagersOnThePoolAgree) {
    // The pool outlives a manager only while another one lives; a second manager's curves
    // start from fresh pools and keep working.
    EXPECT_TRUE(KFCurvePool::GlobalsAllocated());
    FbxManager* other = FbxManager::Create();
    FbxScene* scene = FbxScene::Create(other, "");
    FbxAnimCurve* curve = FbxAnimCurve::Create(scene, "");
    for (int i = 0; i < 500; ++i) {
        AddWrapperKey(*curve, Seconds(i), static_cast<float>(i));
    }
    EXPECT_EQ(curve->KeyGetCount(), 500);
    EXPECT_FLOAT_EQ(curve->KeyGetValue(499), 499.0f);
    // This takes the second manager's scene and curve with it, so neither pointer may be used
    // afterwards. The fixture's manager still lives, which is why the pool must remain.
    other->Destroy();
    EXPECT_TRUE(KFCurvePool::GlobalsAllocated());
}

}  // namespace
}  // namespace vkfbx
