// The Euler filter on three rotation curves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/fbxamatrix.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvefilterunroll.h"
#include "scene/animation/kfcurve.h"
#include "scenefixture.h"

namespace vkfbx {
namespace {

using Triple = std::array<double, 3>;

FbxTime Frame(int frame) {
    return FbxTime(frame * (141120000 / 30));
}

class UnrollTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        for (FbxAnimCurve*& curve : mCurves) {
            curve = FbxAnimCurve::Create(mScene, "");
        }
    }
    void SetKeys(const std::vector<Triple>& keys) {
        for (int axis = 0; axis < 3; ++axis) {
            mCurves[axis]->KeyModifyBegin();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const FbxTime time = Frame(static_cast<int>(i));
                const int index = mCurves[axis]->KeyAdd(time);
                mCurves[axis]->KeySet(index, time, static_cast<float>(keys[i][axis]));
            }
            mCurves[axis]->KeyModifyEnd();
        }
    }
    Triple Key(int index) const {
        return {mCurves[0]->KeyGetValue(index), mCurves[1]->KeyGetValue(index),
                mCurves[2]->KeyGetValue(index)};
    }
    bool Apply(std::string* error = nullptr) {
        FbxAnimCurveFilterUnroll filter;
        return filter.Apply(mCurves.data(), 3, error);
    }
    std::array<FbxAnimCurve*, 3> mCurves{};
};

void ExpectTriple(const Triple& actual, const Triple& expected, const char* what) {
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(actual[axis], expected[axis], 1e-4) << what << " axis " << axis;
    }
}

TEST_F(UnrollTest, CasesOfTheFilter) {
    struct Case {
        const char* mName;
        std::vector<Triple> mKeys;
        std::vector<Triple> mExpected;
    };
    const Case cases[] = {
        {"wrap of X",
         {{170, 0, 0}, {-170, 0, 0}, {170, 0, 0}},
         {{170, 0, 0}, {190, 0, 0}, {170, 0, 0}}},
        {"other triple is closer", {{0, 0, 0}, {180, 0, 180}}, {{0, 0, 0}, {0, 180, 0}}},
        {"first key against zero", {{370, 0, 0}, {371, 0, 0}}, {{10, 0, 0}, {11, 0, 0}}},
        {"first keys near a turn", {{0, 0, 350}, {0, 0, 355}}, {{0, 0, -10}, {0, 0, -5}}},
        {"single key stays", {{370, 0, 0}}, {{370, 0, 0}}},
        // Gimbal lock in XYZ: at Y 90 only X - Z is fixed, at Y -90 only X + Z.
        {"gimbal at 90", {{20, 80, 10}, {50, 90, 20}}, {{20, 80, 10}, {30, 90, 0}}},
        {"gimbal at -90", {{20, -80, 10}, {50, -90, 20}}, {{20, -80, 10}, {40, -90, 30}}},
        // Both triples equally far from the reference (25650 square degrees from zero): the
        // other triple is taken.
        {"tie takes the other triple",
         {{105, 60, 105}, {105, 60, 105}},
         {{-75, 120, -75}, {-75, 120, -75}}},
        // Exactly half a turn from the reference, either way: the angle keeps its turn.
        {"half a turn below", {{10, 0, 0}, {190, 0, 0}}, {{10, 0, 0}, {190, 0, 0}}},
        {"half a turn above", {{10, 0, 0}, {-170, 0, 0}}, {{10, 0, 0}, {-170, 0, 0}}},
    };
    for (const Case& c : cases) {
        TearDown();  // a fresh scene per case
        SetUp();
        SetKeys(c.mKeys);
        std::string error;
        EXPECT_TRUE(Apply(&error)) << c.mName << ": " << error;
        ASSERT_EQ(mCurves[0]->KeyGetCount(), static_cast<int>(c.mExpected.size())) << c.mName;
        for (std::size_t i = 0; i < c.mExpected.size(); ++i) {
            ExpectTriple(Key(static_cast<int>(i)), c.mExpected[i], c.mName);
        }
    }
}

TEST_F(UnrollTest, FilteredKeysKeepTheirOrientation) {
    // Every result must describe the same rotation as the key it replaces.
    const std::vector<Triple> keys = {{10, 20, 30},    {-170, 160, -150}, {179, -89, 1},
                                      {-179, 89.5, 0}, {90, 90, 90},      {0, 0, 0}};
    SetKeys(keys);
    ASSERT_TRUE(Apply());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        FbxAMatrix before;
        FbxAMatrix after;
        before.SetR(FbxVector4(keys[i][0], keys[i][1], keys[i][2]));
        const Triple k = Key(static_cast<int>(i));
        after.SetR(FbxVector4(k[0], k[1], k[2]));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(before.Get(r, c), after.Get(r, c), 1e-5) << i;
            }
        }
    }
}

TEST_F(UnrollTest, LongSpinUnrollsMonotonically) {
    // Three turns about Z in 7-degree steps, handed over wrapped to [-180, 180].
    std::vector<Triple> keys;
    for (int i = 0; i <= 160; ++i) {
        const double angle = std::remainder(7.0 * i, 360.0);
        keys.push_back({0, 0, angle});
    }
    SetKeys(keys);
    ASSERT_TRUE(Apply());
    for (int i = 0; i <= 160; ++i) {
        EXPECT_NEAR(mCurves[2]->KeyGetValue(i), 7.0 * i, 1e-3) << i;
        EXPECT_EQ(mCurves[2]->KeyGetTime(i), Frame(i));
    }
    // The rewritten curve still shares one attribute record, as a bracketed long curve does.
    const KFCurve& z = *mCurves[2]->GetKFCurve();
    for (int i = 1; i <= 160; ++i) {
        EXPECT_EQ(z.KeyGetAttrRecord(i), z.KeyGetAttrRecord(0)) << i;
    }
    EXPECT_EQ(z.KeyGetAttr(0).mFlags, 0x2108u);
}

TEST_F(UnrollTest, FailuresLeaveTheCurvesAndNoTemporaryCurves) {
    const int members = mScene->GetSrcObjectCount();
    std::string error;
    EXPECT_FALSE(Apply(&error));
    EXPECT_EQ(error, "No keys");
    FbxAnimCurveFilterUnroll filter;
    EXPECT_FALSE(filter.Apply(mCurves.data(), 2, &error));
    EXPECT_EQ(error, "Number of animation curves is not 3");
    FbxAnimCurve* withNull[3] = {mCurves[0], nullptr, mCurves[2]};
    EXPECT_FALSE(filter.Apply(withNull, 3, &error));
    EXPECT_EQ(error, "Not enough animation curves found");
    // X without keys and the others' keys all after the stop time: nothing to filter.
    for (int axis = 1; axis < 3; ++axis) {
        const int index = mCurves[axis]->KeyAdd(Frame(1));
        mCurves[axis]->KeySet(index, Frame(1), 370.0f);
    }
    filter.SetStopTime(FbxTime(-1));
    EXPECT_FALSE(filter.Apply(mCurves.data(), 3, &error));
    EXPECT_EQ(error, "No key to be filtered");
    EXPECT_EQ(mCurves[0]->KeyGetCount(), 0);
    EXPECT_FLOAT_EQ(mCurves[1]->KeyGetValue(0), 370.0f);
    EXPECT_EQ(mScene->GetSrcObjectCount(), members);
    // With the full span the keys are filtered; X takes keys at the others' times.
    for (int axis = 1; axis < 3; ++axis) {
        mCurves[axis]->KeyClear();
    }
    SetKeys({{370, 0, 0}, {380, 0, 0}});
    EXPECT_EQ(mScene->GetSrcObjectCount(), members);
    filter.Reset();
    EXPECT_TRUE(filter.Apply(mCurves.data(), 3, &error));
    EXPECT_FLOAT_EQ(mCurves[0]->KeyGetValue(0), 10.0f);
    EXPECT_EQ(mScene->GetSrcObjectCount(), members);
}

TEST_F(UnrollTest, CurvesWithDifferentKeyTimesAreSynchronised) {
    // Y and Z hold a single key; X has two. The copies get keys at both times.
    for (int axis = 0; axis < 3; ++axis) {
        const int index = mCurves[axis]->KeyAdd(Frame(0));
        mCurves[axis]->KeySet(index, Frame(0), 0.0f);
    }
    const int index = mCurves[0]->KeyAdd(Frame(1));
    mCurves[0]->KeySet(index, Frame(1), 350.0f);
    ASSERT_TRUE(Apply());
    ASSERT_EQ(mCurves[1]->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(mCurves[0]->KeyGetValue(1), -10.0f);
    EXPECT_FLOAT_EQ(mCurves[1]->KeyGetValue(1), 0.0f);
}

TEST_F(UnrollTest, PathTestMovesTheReferenceOnlyAlongGoodPaths) {
    // The quality of a step is its rotation angle squared over the squared Euler distance:
    // 1 for a turn about one axis, 0.5 when the triple travels twice as far as the rotation.
    const double zero[3] = {0, 0, 0};
    const double aboutX[3] = {170, 0, 0};
    const double flipped[3] = {180, 0, 180};
    EXPECT_NEAR(FbxAnimCurveFilterUnroll::InterpolationQualityFactor(zero, aboutX), 1.0, 1e-9);
    EXPECT_NEAR(FbxAnimCurveFilterUnroll::InterpolationQualityFactor(zero, flipped), 0.5, 1e-9);
    EXPECT_EQ(FbxAnimCurveFilterUnroll::InterpolationQualityFactor(aboutX, aboutX), 100.0);
    struct Case {
        double mTolerance;
        std::vector<Triple> mExpected;
    };
    // Below the tolerance the reference stays at zero and each key is unrolled against it.
    const Case cases[] = {{0.5, {{170, 0, 0}, {190, 0, 0}, {170, 0, 0}}},
                          {2.0, {{170, 0, 0}, {-170, 0, 0}, {170, 0, 0}}}};
    for (const Case& c : cases) {
        TearDown();  // a fresh scene per case
        SetUp();
        SetKeys({{170, 0, 0}, {-170, 0, 0}, {170, 0, 0}});
        FbxAnimCurveFilterUnroll filter;
        filter.SetTestForPath(true);
        filter.SetQualityTolerance(c.mTolerance);
        ASSERT_TRUE(filter.Apply(mCurves.data(), 3));
        for (std::size_t i = 0; i < c.mExpected.size(); ++i) {
            ExpectTriple(Key(static_cast<int>(i)), c.mExpected[i], "path test");
        }
    }
}

TEST_F(UnrollTest, ResetRestoresTheDefaults) {
    FbxAnimCurveFilterUnroll filter;
    filter.SetQualityTolerance(3.0);
    filter.SetTestForPath(true);
    filter.SetForceAutoTangents(true);
    filter.Reset();
    EXPECT_DOUBLE_EQ(filter.GetQualityTolerance(), 0.25);
    EXPECT_FALSE(filter.GetTestForPath());
    EXPECT_FALSE(filter.GetForceAutoTangents());
    EXPECT_EQ(filter.GetStopTime(), FbxTime::Infinite());
    EXPECT_STREQ(filter.GetName(), "Unroll Filter");
}

}  // namespace
}  // namespace vkfbx
