/*
 * Checks how a creation time becomes the 16 digits from which the file ID and the footer code are
 * made, and how it is written as text and parsed. Known bytes pin the result for one time; the
 * other tests vary single fields and go out of range to pin the digit order and the clamping.
 */
#include "fileio/fbxfileid.h"

#include <gtest/gtest.h>

namespace vkfbx {
namespace {

// Stores the fields unchecked, so tests can pass values that are out of range.
FbxCreationTime MakeTime(int pYear, int pMonth, int pDay, int pHour, int pMinute, int pSecond,
                         int pMillisecond) {
    FbxCreationTime time;
    time.mYear = pYear;
    time.mMonth = pMonth;
    time.mDay = pDay;
    time.mHour = pHour;
    time.mMinute = pMinute;
    time.mSecond = pSecond;
    time.mMillisecond = pMillisecond;
    return time;
}

TEST(FbxFileId, KnownAnswer) {
    const FbxCreationTime time = MakeTime(1970, 1, 1, 10, 0, 0, 0);
    // Read as 00 01 10 01 00 1970 00: second, month, hour, day, hundredths, year, minute.
    EXPECT_EQ(FbxFileIdTimeDigits(time), "0001100100197000");
    const FbxFileIdBytes fileId = {0x28, 0xB3, 0x2A, 0xEB, 0xB6, 0x24, 0xCC, 0xC2,
                                   0xBF, 0xC8, 0xB0, 0x2A, 0xA9, 0x2B, 0xFC, 0xF1};
    const FbxFileIdBytes footer = {0xFA, 0xBC, 0xAB, 0x09, 0xD0, 0xC8, 0xD4, 0x66,
                                   0xB1, 0x76, 0xFB, 0x83, 0x1C, 0xF7, 0x26, 0x7E};
    EXPECT_EQ(FbxMakeFileId(time), fileId);
    EXPECT_EQ(FbxMakeFooterCode(time), footer);
}

TEST(FbxFileId, DigitsFollowTheFieldOrder) {
    // second, month, hour, day, millisecond / 10, year, minute
    EXPECT_EQ(FbxFileIdTimeDigits(MakeTime(2023, 12, 25, 13, 45, 56, 789)), "5612132578202345");
    // Out-of-range fields are clamped first: month 13 to 12, day 0 to 1, hour 24 to 23, minute 60
    // to 59, second 61 to 60, millisecond 1000 to 999, which gives 99, and the year to 9999.
    EXPECT_EQ(FbxFileIdTimeDigits(MakeTime(99999, 13, 0, 24, 60, 61, 1000)), "6012230199999959");
}

TEST(FbxFileId, EveryTimeFieldChangesTheIdentifiers) {
    const FbxCreationTime base = MakeTime(2024, 6, 15, 12, 30, 30, 500);
    FbxCreationTime variants[7] = {base, base, base, base, base, base, base};
    ++variants[0].mYear;
    ++variants[1].mMonth;
    ++variants[2].mDay;
    ++variants[3].mHour;
    ++variants[4].mSecond;
    // Steps by 10 because the digits hold the millisecond divided by 10; 501 would give the same
    // 50 as 500.
    variants[5].mMillisecond += 10;
    // The minute must stay the last variant, since the footer loop below stops before it.
    ++variants[6].mMinute;
    for (const FbxCreationTime& variant : variants) {
        EXPECT_NE(FbxMakeFileId(variant), FbxMakeFileId(base));
    }
    // The footer code's last pass cancels the last two digits (the minute): each of them
    // enters that byte and the one after it twice.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(FbxMakeFooterCode(variants[i]), FbxMakeFooterCode(base)) << i;
    }
    EXPECT_EQ(FbxMakeFooterCode(variants[6]), FbxMakeFooterCode(base));
}

TEST(FbxCreationTime, FormatsParsesAndClamps) {
    EXPECT_EQ(MakeTime(2024, 3, 7, 8, 9, 5, 42).ToString(), "2024-03-07 08:09:05:042");
    // Each field is clamped by itself: a day of 40 becomes 31 whatever the month, and second 60 is
    // allowed.
    EXPECT_EQ(MakeTime(-5, 0, 40, 25, -1, 99, 5000).ToString(), "0000-01-31 23:00:60:999");

    FbxCreationTime parsed;
    ASSERT_TRUE(FbxCreationTime::Parse("2024-3-7 8:9:5:42", parsed));
    EXPECT_EQ(parsed, MakeTime(2024, 3, 7, 8, 9, 5, 42));
    // Kept to show that a failed Parse leaves its output as it was.
    const FbxCreationTime before = parsed;
    EXPECT_FALSE(FbxCreationTime::Parse("2024-03-07 08:09", parsed));
    EXPECT_FALSE(FbxCreationTime::Parse("yesterday", parsed));
    EXPECT_EQ(parsed, before);
}

}  // namespace
}  // namespace vkfbx
