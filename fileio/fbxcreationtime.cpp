/*
 * Reads the local clock, and converts a time between its fields and a fixed-width text. Parsing
 * eats the text from the front, number by number and separator by separator, while writing clamps
 * the fields first so that each one fits its width. The parser checks the layout and not the
 * ranges.
 */
#include "fileio/fbxcreationtime.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "core/fbxasciitext.h"

namespace vkfbx {

namespace {

bool ParseInt(std::string_view& pText, int& pValue) {
    // Leading blanks are accepted, as a scanf-style reader does.
    while (!pText.empty() && (pText.front() == ' ' || pText.front() == '\t')) {
        pText.remove_prefix(1);
    }
    const char* first = pText.data();
    // from_chars takes a minus sign but no plus sign, so a plus is stepped over here.
    if (!pText.empty() && pText.front() == '+') {
        ++first;
    }
    const auto result = std::from_chars(first, pText.data() + pText.size(), pValue);
    // This covers a missing number as well as one too large for an int.
    if (result.ec != std::errc()) {
        return false;
    }
    // Only the digits read are removed. For "7-05" this leaves "-05", and Expect must take the
    // dash before the next call, or it would be read as a minus sign.
    pText.remove_prefix(static_cast<std::size_t>(result.ptr - pText.data()));
    return true;
}

bool Expect(std::string_view& pText, char pSeparator) {
    if (pText.empty() || pText.front() != pSeparator) {
        return false;
    }
    pText.remove_prefix(1);
    return true;
}

}  // namespace

FbxCreationTime FbxCreationTime::Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    FbxCreationTime time;
    // The C library counts years from 1900 and months from 0.
    time.mYear = local.tm_year + 1900;
    time.mMonth = local.tm_mon + 1;
    time.mDay = local.tm_mday;
    time.mHour = local.tm_hour;
    time.mMinute = local.tm_min;
    time.mSecond = local.tm_sec;
    // Nanoseconds are cut and not rounded: 987654321 gives 987, so the result never reaches 1000.
    time.mMillisecond = static_cast<int>(now.tv_nsec / 1000000);
    return time;
}

bool FbxCreationTime::Parse(std::string_view pText, FbxCreationTime& pTime) {
    FbxCreationTime time;
    std::string_view rest = pText;
    // The chain stops at the first mismatch. Fields are gathered in a local copy, so pTime stays
    // untouched on failure; text after the milliseconds is ignored.
    const bool ok = ParseInt(rest, time.mYear) && Expect(rest, '-') &&
                    ParseInt(rest, time.mMonth) && Expect(rest, '-') && ParseInt(rest, time.mDay) &&
                    Expect(rest, ' ') && ParseInt(rest, time.mHour) && Expect(rest, ':') &&
                    ParseInt(rest, time.mMinute) && Expect(rest, ':') &&
                    ParseInt(rest, time.mSecond) && Expect(rest, ':') &&
                    ParseInt(rest, time.mMillisecond);
    if (ok) {
        pTime = time;
    }
    return ok;
}

FbxCreationTime FbxCreationTime::Clamped() const {
    FbxCreationTime time;
    time.mYear = std::clamp(mYear, 0, 9999);
    time.mMonth = std::clamp(mMonth, 1, 12);
    // The day is limited without regard to the month, so day 31 stays even in a shorter month.
    time.mDay = std::clamp(mDay, 1, 31);
    time.mHour = std::clamp(mHour, 0, 23);
    time.mMinute = std::clamp(mMinute, 0, 59);
    // The limit of 60 leaves room for a leap second, which the C library's time fields allow.
    time.mSecond = std::clamp(mSecond, 0, 60);
    time.mMillisecond = std::clamp(mMillisecond, 0, 999);
    return time;
}

std::string FbxCreationTime::ToString() const {
    const FbxCreationTime time = Clamped();
    std::string text;
    // Seventeen digits and six separators make 23 characters.
    text.reserve(23);
    FbxAppendZeroPadded(text, time.mYear, 4);
    text += '-';
    FbxAppendZeroPadded(text, time.mMonth, 2);
    text += '-';
    FbxAppendZeroPadded(text, time.mDay, 2);
    text += ' ';
    FbxAppendZeroPadded(text, time.mHour, 2);
    text += ':';
    FbxAppendZeroPadded(text, time.mMinute, 2);
    text += ':';
    FbxAppendZeroPadded(text, time.mSecond, 2);
    text += ':';
    FbxAppendZeroPadded(text, time.mMillisecond, 3);
    return text;
}

}  // namespace vkfbx
