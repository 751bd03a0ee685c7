/*
 * Stores a calendar date with a time of day and converts it to and from text of the form
 * day/month/year hour:minute:second.millisecond. The constructor, both setters and the parser
 * write through SetFields, which accepts all seven fields together or clears the object. The
 * parser checks the ranges beforehand, so bad text leaves the old value in place.
 */
#include "core/fbxdatetime.h"

#include <charconv>
#include <cstddef>

#include "core/fbxasciitext.h"

namespace vkfbx {

namespace {

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Each field is checked alone: the day limit is 31 whatever the month, so 30/02/2024 passes. The
// limits also ensure that the narrowing casts in SetFields lose nothing; 32767 is the largest year
// a 16-bit signed field can hold.
bool FieldsValid(int day, int month, int year, int hour, int minute, int second, int millisecond) {
    return InRange(month, 1, 12) && InRange(day, 1, 31) && InRange(year, 0, 32767) &&
           InRange(hour, 0, 23) && InRange(minute, 0, 59) && InRange(second, 0, 59) &&
           InRange(millisecond, 0, 999);
}

// Reads one decimal integer the way a "%d" conversion does: optional white space, an
// optional sign, then digits.
bool ReadInt(std::string_view text, std::size_t& pos, int& value) {
    while (pos < text.size() && FbxIsAsciiSpace(text[pos])) {
        ++pos;
    }
    // White space and the sign are handled by hand because std::from_chars skips no spaces and
    // rejects a leading plus.
    std::size_t start = pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
        ++start;
    }
    // A digit must follow the sign. Without this test "+-5" would pass, since from_chars accepts a
    // minus itself.
    if (start >= text.size() || text[start] < '0' || text[start] > '9') {
        return false;
    }
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // A number too large for int fails here instead of wrapping.
    if (result.ec != std::errc()) {
        return false;
    }
    if (negative) {
        value = -value;
    }
    // The result pointer is turned back into an offset in text. For "-7/" read from 0, the value
    // is -7 and pos ends at 2, on the slash. After a failure pos may already be past spaces or a
    // sign, so the caller has to give up.
    pos = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}

// Moves pos only on a match, and does not skip white space first, so a space before a slash or
// colon is an error.
bool ReadLiteral(std::string_view text, std::size_t& pos, char literal) {
    if (pos < text.size() && text[pos] == literal) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

// The result is dropped: out-of-range arguments leave the object in its cleared state, and isValid
// is the way to find out.
FbxDateTime::FbxDateTime(int day, int month, int year, int hour, int minute, int second,
                         int millisecond) {
    SetFields(day, month, year, hour, minute, second, millisecond);
}

bool FbxDateTime::SetFields(int day, int month, int year, int hour, int minute, int second,
                            int millisecond) {
    if (!FieldsValid(day, month, year, hour, minute, second, millisecond)) {
        clear();
        return false;
    }
    mDay = static_cast<std::uint8_t>(day);
    mMonth = static_cast<std::uint8_t>(month);
    mYear = static_cast<std::int16_t>(year);
    mHour = static_cast<std::uint8_t>(hour);
    mMinute = static_cast<std::uint8_t>(minute);
    mSecond = static_cast<std::uint8_t>(second);
    mMillisecond = static_cast<std::uint16_t>(millisecond);
    return true;
}

// The stored time is checked again along with the new date. A bad date therefore clears the time
// too, rather than keeping the previous value.
void FbxDateTime::setDate(int day, int month, int year) {
    SetFields(day, month, year, mHour, mMinute, mSecond, mMillisecond);
}

// Uses the stored date, so if that date is out of range the call clears the object even when the
// time is good. Set the date first.
void FbxDateTime::setTime(int hour, int minute, int second, int millisecond) {
    SetFields(mDay, mMonth, mYear, hour, minute, second, millisecond);
}

bool FbxDateTime::isValid() const {
    return FieldsValid(mDay, mMonth, mYear, mHour, mMinute, mSecond, mMillisecond);
}

std::string FbxDateTime::toString() const {
    std::string text;
    if (!isValid()) {
        return text;
    }
    // 23 is the length of a text such as "05/03/2024 14:07:09.250": 17 digits and 6 separators.
    text.reserve(23);
    FbxAppendZeroPadded(text, mDay, 2);
    text += '/';
    FbxAppendZeroPadded(text, mMonth, 2);
    text += '/';
    FbxAppendZeroPadded(text, mYear, 4);
    text += ' ';
    FbxAppendZeroPadded(text, mHour, 2);
    text += ':';
    FbxAppendZeroPadded(text, mMinute, 2);
    text += ':';
    FbxAppendZeroPadded(text, mSecond, 2);
    text += '.';
    FbxAppendZeroPadded(text, mMillisecond, 3);
    return text;
}

// Text after the seventh number is ignored. Milliseconds are read as a whole number, not a
// fraction, so ".5" means 5 and not 500.
bool FbxDateTime::fromString(std::string_view text) {
    int fields[7];
    const char separators[6] = {'/', '/', ' ', ':', ':', '.'};
    std::size_t pos = 0;
    for (int i = 0; i < 7; ++i) {
        if (!ReadInt(text, pos, fields[i])) {
            return false;
        }
        // A blank in the format matches any run of white space, as in scanf; the number
        // reader skips it already.
        if (i < 6 && separators[i] != ' ' && !ReadLiteral(text, pos, separators[i])) {
            return false;
        }
    }
    // Checked here as well because SetFields clears the object when a field is out of range, and a
    // failed parse must leave it unchanged.
    if (!FieldsValid(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6])) {
        return false;
    }
    return SetFields(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
}

}  // namespace vkfbx
