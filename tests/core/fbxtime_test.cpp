/*
 * Exercises time values stored as 64-bit counts of ticks, 141,120,000 to the second, and their
 * conversion to and from seconds, frames and text. Frame conversions go through a mode, which
 * gives a frame rate and a whole number of ticks per frame; eDefaultMode stands for the
 * process-wide global mode. Because that mode and the custom rate are shared state, the fixture
 * resets them around each test, and several expectations hold only from that initial state.
 */
#include "core/fbxtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/fbxtimespan.h"

namespace vkfbx {
namespace {

// Every test leaves the process-wide time state as it found it.
class FbxTimeTest : public ::testing::Test {
protected:
    // The reset brings back eFrames30 and the custom rate 12.5, which tests here rely on without
    // setting them. Doing it before a test as well covers a mode changed elsewhere in the same
    // process.
    void SetUp() override { FbxTime::ResetGlobalTimeMode(); }
    void TearDown() override { FbxTime::ResetGlobalTimeMode(); }
};

// The magnitude is scaled to ticks, 0.005 is added and the fraction is dropped. For 0.7f that is
// 0.699999988 * 141120000 = 98783998.3, giving 98783998. The small addition lets a product a hair
// below a whole tick still reach it.
TEST_F(FbxTimeTest, SetSecondDoubleRoundsAwayFromZeroThenTruncates) {
    struct Case {
        double seconds;
        FbxLongLong ticks;
    };
    const Case cases[] = {
        {static_cast<double>(0.7f), 98783998},    // 0.699999988... s
        {static_cast<double>(-0.7f), -98783998},  // the sign is put back
        {1.0, 141120000},
        {-0.5, -70560000},
        {1e-9, 0},  // 0.14112 ticks + 0.005 truncates to 0
        {0.0, 0},
        {static_cast<double>(1.0f / 3.0f), 47040001},  // 0.3333333432674408 s
        {3600.0, 508032000000},
    };
    for (const Case& c : cases) {
        FbxTime time;
        time.SetSecondDouble(c.seconds);
        EXPECT_EQ(time.Get(), c.ticks) << "seconds " << c.seconds;
    }
}

TEST_F(FbxTimeTest, TimesBeyondTheTickRangeSaturate) {
    struct Case {
        double seconds;
        FbxLongLong ticks;
    };
    // The last row fits because 6.5e10 * 141120000 = 9.1728e18 stays below the 64-bit maximum of
    // about 9.22e18. NaN has no direction to saturate in and becomes 0.
    const Case cases[] = {
        {1e30, kFbxTimeInfinite},
        {-1e30, kFbxTimeMinusInfinite},
        {static_cast<double>(3.4028235e38f), kFbxTimeInfinite},
        {std::numeric_limits<double>::infinity(), kFbxTimeInfinite},
        {-std::numeric_limits<double>::infinity(), kFbxTimeMinusInfinite},
        {std::nan(""), 0},
        {6.5e10, 9172800000000000000},  // still in range: 65e9 s
    };
    for (const Case& c : cases) {
        FbxTime time(123);
        time.SetSecondDouble(c.seconds);
        EXPECT_EQ(time.Get(), c.ticks) << c.seconds;
    }
    FbxTime time;
    // About 9.2e15 frames of 4704000 ticks would need 4.3e22 ticks, so the product has to be
    // caught before it wraps around in 64 bits.
    time.SetFrame(std::numeric_limits<FbxLongLong>::max() / 1000, FbxTime::eFrames30);
    EXPECT_EQ(time.Get(), kFbxTimeInfinite);
    time.SetFrame(-(std::numeric_limits<FbxLongLong>::max() / 1000), FbxTime::eFrames30);
    EXPECT_EQ(time.Get(), kFbxTimeMinusInfinite);
    time.SetFramePrecise(1e300, FbxTime::eFrames30);
    EXPECT_EQ(time.Get(), kFbxTimeInfinite);
    time.SetTime(2000000000, 2000000000, 0, 0, 0, FbxTime::eFrames30);
    EXPECT_EQ(time.Get(), kFbxTimeInfinite);
    time.SetTime(-2000000000, 0, 0, 0, 0, FbxTime::eFrames30);
    EXPECT_EQ(time.Get(), kFbxTimeMinusInfinite);
    // Minus infinity is the negation of infinity, so the smallest 64-bit value lies below it; it
    // still prints as minus infinity.
    EXPECT_EQ(FbxTime(std::numeric_limits<FbxLongLong>::min()).GetTimeString(), "-Infinity");

    FbxTime unchanged(5);
    // Text behaves differently from numbers: a value too large for the range is refused and the
    // time keeps its old ticks, rather than saturating.
    EXPECT_FALSE(unchanged.SetTimeString("99999999999:00:00:00"));
    EXPECT_FALSE(unchanged.SetTimeString("9223372036854775807"));
    EXPECT_EQ(unchanged.Get(), 5);
}

TEST_F(FbxTimeTest, GetSecondDoubleDividesByTheTickRate) {
    EXPECT_EQ(FbxTime(70560000).GetSecondDouble(), 0.5);
    EXPECT_EQ(FbxTime(-141120000 * 3).GetSecondDouble(), -3.0);
}

// The whole mode table, one row per mode, as the file format defines it.
struct ModeRow {
    FbxTime::EMode mode;
    double frameRate;
    const char* rateText;
    const char* name;
    int oldMode;
    // Ticks per second divided by the rate, for example 141120000 * 1001 / 30000 = 4708704.
    FbxLongLong ticksPerFrame;
    int precision;
};

// eFrames30Drop has rate 0, empty texts and a zero frame length. The eCustom row holds only while
// the custom rate is still the initial 12.5: 141120000 / 12.5 = 11289600.
const ModeRow kModeRows[] = {
    {FbxTime::eFrames120, 120.0, "120", "120 fps", 8, 1176000, 3},
    {FbxTime::eFrames100, 100.0, "100", "100 fps", 7, 1411200, 3},
    {FbxTime::eFrames60, 60.0, "60", "60 fps", 6, 2352000, 3},
    {FbxTime::eFrames50, 50.0, "50", "50 fps", 5, 2822400, 3},
    {FbxTime::eFrames48, 48.0, "48", "48 fps", 0, 2940000, 3},
    {FbxTime::eFrames30, 30.0, "30", "30 fps", 3, 4704000, 3},
    {FbxTime::eFrames30Drop, 0.0, "", "", 0, 0, 3},
    {FbxTime::eNTSCDropFrame, 30000.0 / 1001.0, "29.97 drop", "NTSC Drop", 4, 4708704, 3},
    {FbxTime::eNTSCFullFrame, 30000.0 / 1001.0, "29.97 full", "NTSC Full", 9, 4708704, 3},
    {FbxTime::ePAL, 25.0, "25", "PAL", 2, 5644800, 3},
    {FbxTime::eFrames24, 24.0, "24", "24 fps", 1, 5880000, 3},
    {FbxTime::eFrames1000, 1000.0, "1000", "1000 fps", 11, 141120, 0},
    {FbxTime::eFilmFullFrame, 24000.0 / 1001.0, "23.976", "23.976 fps", 0, 5885880, 3},
    {FbxTime::eCustom, 12.5, "", "Custom", 0, 11289600, 3},
    {FbxTime::eFrames96, 96.0, "96", "96 fps", 0, 1470000, 3},
    {FbxTime::eFrames72, 72.0, "72", "72 fps", 0, 1960000, 3},
    {FbxTime::eFrames59dot94, 60000.0 / 1001.0, "59.94", "59.94 fps", 0, 2354352, 3},
    {FbxTime::eFrames119dot88, 120000.0 / 1001.0, "119.88", "119.88 fps", 0, 1177176, 3},
};

TEST_F(FbxTimeTest, ModeTableMatchesTheFormat) {
    for (const ModeRow& row : kModeRows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(FbxTime::GetFrameRate(row.mode), row.frameRate);
        EXPECT_DOUBLE_EQ(FbxGetFrameRate(row.mode), row.frameRate);
        EXPECT_STREQ(FbxGetGlobalFrameRateString(row.mode), row.rateText);
        EXPECT_STREQ(FbxGetTimeModeName(row.mode), row.name);
        EXPECT_STREQ(FbxGetGlobalTimeModeString(row.mode), row.name);
        EXPECT_EQ(FbxTime::GetOneFrameValue(row.mode), row.ticksPerFrame);
        // Of these modes only eNTSCDropFrame reports drop frames; eFrames30Drop does not, despite
        // its name.
        EXPECT_EQ(FbxTime::IsDropFrame(row.mode), row.mode == FbxTime::eNTSCDropFrame);

        // The mode value is the index into the table, so the entries must stay in enum order;
        // comparing mMode catches a shifted row.
        const FbxTimeModeObject& entry = gTimeModeList.mEntries[row.mode];
        EXPECT_EQ(entry.mMode, row.mode);
        EXPECT_EQ(static_cast<int>(entry.mOldMode), row.oldMode);
        EXPECT_EQ(entry.mPrecision, row.precision);
        // The custom rate can change at run time, so its texts are checked only through the
        // functions above, not in the table entry.
        if (row.mode != FbxTime::eCustom) {
            EXPECT_STREQ(entry.mFrameRateString, row.rateText);
            EXPECT_STREQ(entry.mName, row.name);
        }
    }
}

TEST_F(FbxTimeTest, FrameLengthsAreExactInTicks) {
    // One frame at each rate, from the rate itself as an exact fraction of a second.
    struct Rate {
        FbxTime::EMode mode;
        FbxLongLong numerator;  // frames per `denominator` seconds
        FbxLongLong denominator;
    };
    const Rate rates[] = {
        {FbxTime::eNTSCDropFrame, 30000, 1001},   {FbxTime::eNTSCFullFrame, 30000, 1001},
        {FbxTime::eFilmFullFrame, 24000, 1001},   {FbxTime::eFrames59dot94, 60000, 1001},
        {FbxTime::eFrames119dot88, 120000, 1001}, {FbxTime::eFrames96, 96, 1},
        {FbxTime::eFrames1000, 1000, 1},
    };
    for (const Rate& rate : rates) {
        // Multiplying across keeps the check in integers: 4708704 * 30000 equals 141120000 * 1001,
        // with no rounding to hide a remainder.
        EXPECT_EQ(FbxTime::GetOneFrameValue(rate.mode) * rate.numerator,
                  kFbxTicksPerSecond * rate.denominator)
            << FbxGetTimeModeName(rate.mode);
    }
}

TEST_F(FbxTimeTest, DefaultModeIsTheGlobalMode) {
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::eFrames30);
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eDefaultMode), 30.0);
    EXPECT_EQ(FbxTime::GetOneFrameValue(), 4704000);
    EXPECT_STREQ(FbxGetGlobalFrameRateString(FbxTime::eDefaultMode), "30");

    FbxTime::SetGlobalTimeMode(FbxTime::eFrames60);
    // eDefaultMode is resolved at the time of the call, so the same argument now yields 60 instead
    // of 30.
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eDefaultMode), 60.0);
    EXPECT_EQ(FbxTime(kFbxTicksPerSecond).GetFrameCount(), 60);
    EXPECT_STREQ(FbxGetTimeModeName(FbxTime::eDefaultMode), "60 fps");

    // eDefaultMode cannot itself become the global mode.
    FbxTime::SetGlobalTimeMode(FbxTime::eDefaultMode);
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::eFrames60);
    FbxTime::SetGlobalTimeMode(FbxTime::eModesCount);
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::eFrames60);
}

TEST_F(FbxTimeTest, CustomRateAndItsText) {
    // The custom text is empty until a rate has been set, although the rate itself is already
    // 12.5.
    EXPECT_STREQ(FbxGetGlobalFrameRateString(FbxTime::eCustom), "");

    FbxTime::SetGlobalTimeMode(FbxTime::eCustom, 7.5);
    EXPECT_EQ(FbxTime::GetGlobalTimeMode(), FbxTime::eCustom);
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eCustom), 7.5);
    EXPECT_STREQ(FbxGetGlobalFrameRateString(FbxTime::eCustom), "7.5");
    EXPECT_EQ(FbxTime::GetOneFrameValue(), 18816000);

    // A new valid rate is taken even though the mode already is eCustom.
    FbxTime::SetGlobalTimeMode(FbxTime::eCustom, 150.0);
    EXPECT_STREQ(FbxGetGlobalFrameRateString(FbxTime::eDefaultMode), "150");
    EXPECT_EQ(FbxTime::GetOneFrameValue(), 940800);

    // An invalid rate changes nothing about the rate.
    FbxTime::SetGlobalTimeMode(FbxTime::eCustom, 13.0);
    // 141120000 / 13 is not a whole number of ticks, so the earlier 150 stays in force.
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eCustom), 150.0);

    // Switching away and back without a rate keeps the custom rate.
    FbxTime::SetGlobalTimeMode(FbxTime::eFrames24);
    FbxTime::SetGlobalTimeMode(FbxTime::eCustom);
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eDefaultMode), 150.0);

    FbxTime::ResetGlobalTimeMode();
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eCustom), 12.5);
    EXPECT_STREQ(FbxGetGlobalFrameRateString(FbxTime::eCustom), "");
}

TEST_F(FbxTimeTest, CustomRateTextFollowsPercentG) {
    struct Case {
        double rate;
        // With its six significant digits, "%g" writes the seven-digit 2205000 in exponent form,
        // as 2.205e+06.
        const char* text;
    };
    // Rates that divide 141,120,000 ticks evenly, with their "%g" texts.
    const Case cases[] = {{12.5, "12.5"}, {1.0, "1"},   {141120000.0, "1.4112e+08"},
                          {2.5, "2.5"},   {15.0, "15"}, {2205000.0, "2.205e+06"}};
    for (const Case& c : cases) {
        // Setting an invalid rate would silently keep the previous one, and the text compared
        // below would then belong to the row before.
        ASSERT_TRUE(FbxIsValidCustomFrameRate(c.rate)) << c.rate;
        FbxTime::SetGlobalTimeMode(FbxTime::eCustom, c.rate);
        EXPECT_STREQ(FbxGetGlobalFrameRateString(FbxTime::eCustom), c.text);
    }
}

TEST_F(FbxTimeTest, ValidCustomFrameRates) {
    struct Case {
        double rate;
        bool valid;
    };
    // One frame must be a whole number of ticks: 7 passes with 20160000, while 29.97 fails with
    // about 4708708.7. That alone is not enough, as 0.5 is refused although its frame would be
    // 282240000 ticks.
    const Case cases[] = {
        {12.5, true},
        {1.0, true},
        {7.0, true},
        {49.0, true},
        {1000.0, true},
        {13.0, false},
        {0.5, false},
        {0.0, false},
        {-25.0, false},
        {29.97, false},
        {141120001.0, false},
        // 30000/1001 is not exact in binary, but its frame length is a whole 4,708,704 ticks.
        {30000.0 / 1001.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FbxIsValidCustomFrameRate(c.rate), c.valid) << c.rate;
    }
    EXPECT_FALSE(FbxIsValidCustomFrameRate(std::nan("")));
}

TEST_F(FbxTimeTest, FrameCounts) {
    EXPECT_EQ(FbxTime(141120000).GetFrameCount(FbxTime::eFrames60), 60);
    // One tick short of a second counts as 59 frames, because a partial frame is dropped.
    EXPECT_EQ(FbxTime(141119999).GetFrameCount(FbxTime::eFrames60), 59);
    EXPECT_EQ(FbxTime(-2352000 * 3).GetFrameCount(FbxTime::eFrames60), -3);
    // The frame length of this mode is 0, so the count has to come back as 0 instead of dividing
    // by it.
    EXPECT_EQ(FbxTime(141120000).GetFrameCount(FbxTime::eFrames30Drop), 0);
    EXPECT_EQ(FbxTime(141120000).GetFrameCountPrecise(FbxTime::eFrames30Drop), 0.0);
    EXPECT_DOUBLE_EQ(FbxTime(3528000).GetFrameCountPrecise(FbxTime::eFrames60), 1.5);

    FbxTime time;
    time.SetFrame(90, FbxTime::eFrames30);
    EXPECT_EQ(time.Get(), 3 * kFbxTicksPerSecond);
    time.SetFrame(30000, FbxTime::eNTSCFullFrame);
    EXPECT_EQ(time.Get(), 1001 * kFbxTicksPerSecond);
    time.SetFramePrecise(2.5, FbxTime::eFrames24);
    EXPECT_EQ(time.Get(), 14700000);
    time.SetFramePrecise(1.0 / 3.0, FbxTime::eFrames1000);  // 47040 ticks, truncated
    EXPECT_EQ(time.Get(), 47040);
    time.SetTime(1, 2, 3, 4, 1, FbxTime::eFrames50);
    // 1:02:03 is 3723 seconds, plus 4 frames of 2822400 ticks; the fifth argument adds half a
    // frame, 1411200.
    EXPECT_EQ(time.Get(), 3723 * kFbxTicksPerSecond + 4 * 2822400 + 1411200);
}

TEST_F(FbxTimeTest, FrameRateToMode) {
    struct Case {
        double rate;
        double precision;
        FbxTime::EMode mode;
    };
    // A mode matches when its rate is within the given distance, and eDefaultMode means that none
    // did. 30.5 is exactly 0.5 away from 30, so a bound of 0.4 misses and 0.5 hits.
    const Case cases[] = {
        {60.0, 0.01, FbxTime::eFrames60},
        {29.97, 0.01, FbxTime::eNTSCDropFrame},  // the first of the two 29.97 modes
        {23.976, 0.001, FbxTime::eFilmFullFrame},
        {59.94, 0.01, FbxTime::eFrames59dot94},
        {12.5, 0.0, FbxTime::eCustom},  // the initial custom rate
        {0.0, 0.0, FbxTime::eFrames30Drop},
        {7.0, 0.01, FbxTime::eDefaultMode},
        {30.5, 0.4, FbxTime::eDefaultMode},
        {30.5, 0.5, FbxTime::eFrames30},  // the bound itself is within
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode(c.rate, c.precision), c.mode)
            << c.rate << " +- " << c.precision;
    }
}

TEST_F(FbxTimeTest, OutOfRangeModesFindNothing) {
    const auto bad = static_cast<FbxTime::EMode>(42);
    EXPECT_EQ(FbxTime::GetOneFrameValue(bad), 0);
    EXPECT_EQ(FbxTime::GetFrameRate(bad), 0.0);
    EXPECT_STREQ(FbxGetGlobalFrameRateString(bad), "");
    EXPECT_STREQ(FbxGetTimeModeName(static_cast<FbxTime::EMode>(-1)), "");
    EXPECT_EQ(FbxTime(kFbxTicksPerSecond).GetFrameCount(bad), 0);
}

TEST_F(FbxTimeTest, TimeStringsRoundTrip) {
    struct Case {
        FbxLongLong ticks;
        FbxTime::EProtocol protocol;
        const char* text;
    };
    const Case cases[] = {
        {0, FbxTime::eSMPTE, "0:00:00:00"},
        {kFbxTicksPerHour + 2 * kFbxTicksPerMinute + 3 * kFbxTicksPerSecond + 4 * 4704000,
         FbxTime::eSMPTE, "1:02:03:04"},
        {-(5 * kFbxTicksPerSecond + 29 * 4704000), FbxTime::eDefaultProtocol, "-0:00:05:29"},
        {95 * 4704000, FbxTime::eFrameCount, "95"},
        {-3 * 4704000, FbxTime::eFrameCount, "-3"},
        {kFbxTimeInfinite, FbxTime::eSMPTE, "Infinity"},
        {kFbxTimeMinusInfinite, FbxTime::eFrameCount, "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FbxTime(c.ticks).GetTimeString(FbxTime::eFrames30, c.protocol), c.text);
        FbxTime parsed(12345);
        // SetTimeString is given no protocol: colons separate hours, minutes, seconds and frames,
        // while a plain number is a frame count, so "95" becomes 95 * 4704000 ticks.
        EXPECT_TRUE(parsed.SetTimeString(c.text, FbxTime::eFrames30)) << c.text;
        EXPECT_EQ(parsed.Get(), c.ticks) << c.text;
    }
    // Apart from the infinity words, fields must be non-empty digits, at most four of them, after
    // at most one minus sign.
    for (const char* bad : {"", "-", "1::2", "a", "1:2:3:4:5", "1.5", ":3", "3:", "--3"}) {
        FbxTime unchanged(777);
        EXPECT_FALSE(unchanged.SetTimeString(bad)) << bad;
        EXPECT_EQ(unchanged.Get(), 777) << bad;
    }
}

TEST_F(FbxTimeTest, ArithmeticWorksOnTicks) {
    const FbxTime a(300), b(120);
    EXPECT_EQ((a + b).Get(), 420);
    EXPECT_EQ((a - b).Get(), 180);
    EXPECT_EQ((b * 3).Get(), 360);
    EXPECT_EQ(a / b, 2);
    EXPECT_EQ(FbxTime::MinusInfinite().Get(), -FbxTime::Infinite().Get());
    EXPECT_LT(FbxTime::MinusInfinite(), a);

    FbxTimeSpan span(FbxTime(100), FbxTime(200));
    // The union moves a bound only outwards: the start drops from 100 to 50 and the end stays at
    // 200. The next union raises the end to 900, so the duration is 900 - 50 = 850.
    span.UnionAssignment(FbxTimeSpan(FbxTime(50), FbxTime(150)));
    EXPECT_EQ(span, FbxTimeSpan(FbxTime(50), FbxTime(200)));
    span.UnionAssignment(FbxTimeSpan(FbxTime(120), FbxTime(900)));
    EXPECT_EQ(span.GetDuration().Get(), 850);
}

}  // namespace
}  // namespace vkfbx
