// A calendar date with a time of day to the millisecond, the value of date-time properties.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vkfbx {

// Ten bytes, in this order. The all-zero value (the default) is not a valid date; its text
// form is empty.
class FbxDateTime {
public:
    FbxDateTime() = default;
    // Day, month, year, hour, minute, second, millisecond; all zero when the result is not
    // a valid date and time.
    FbxDateTime(int day, int month, int year, int hour, int minute, int second,
                int millisecond = 0);

    // Each setter clears the whole value when the result is not valid.
    void setDate(int day, int month, int year);
    void setTime(int hour, int minute, int second, int millisecond = 0);
    void clear() { *this = FbxDateTime(); }

    // Month 1-12, day 1-31, year not negative, hour at most 23, minute and second at most
    // 59, millisecond at most 999.
    bool isValid() const;

    int getDay() const { return mDay; }
    int getMonth() const { return mMonth; }
    int getYear() const { return mYear; }
    int getHour() const { return mHour; }
    int getMinute() const { return mMinute; }
    int getSecond() const { return mSecond; }
    int getMillisecond() const { return mMillisecond; }

    // "dd/mm/yyyy hh:mm:ss.mmm" for a valid value, "" otherwise.
    std::string toString() const;
    // Reads the form of toString; true and the value taken only when all seven numbers are
    // read and form a valid date and time. Otherwise false and the value unchanged.
    bool fromString(std::string_view text);

    bool operator==(const FbxDateTime& other) const = default;

private:
    bool SetFields(int day, int month, int year, int hour, int minute, int second, int millisecond);

    std::uint16_t mMillisecond = 0;
    std::int16_t mYear = 0;
    std::uint8_t mMonth = 0;
    std::uint8_t mDay = 0;
    std::uint8_t mHour = 0;
    std::uint8_t mMinute = 0;
    std::uint8_t mSecond = 0;
};

}  // namespace vkfbx
