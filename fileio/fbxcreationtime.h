// The creation time of a file: one value feeds "CreationTime", "CreationTimeStamp", "FileId"
// and the footer code, so a pinned creation time gives byte-identical files.
#pragma once

#include <string>
#include <string_view>

namespace vkfbx {

struct FbxCreationTime {
    int mYear = 1970;      // Calendar year, 0 to 9999 when formatted.
    int mMonth = 1;        // 1 to 12.
    int mDay = 1;          // 1 to 31.
    int mHour = 0;         // 0 to 23.
    int mMinute = 0;       // 0 to 59.
    int mSecond = 0;       // 0 to 59 (60 on a leap second).
    int mMillisecond = 0;  // 0 to 999.

    // The local wall-clock time now.
    static FbxCreationTime Now();

    // Parses "year-month-day hour:minute:second:millisecond" (decimal integers); false, with
    // pTime untouched, when the text does not have that shape.
    static bool Parse(std::string_view pText, FbxCreationTime& pTime);

    // "YYYY-MM-DD hh:mm:ss:mmm" with every field clamped to its range.
    std::string ToString() const;

    // The same fields with every field clamped to its range.
    FbxCreationTime Clamped() const;

    bool operator==(const FbxCreationTime&) const = default;
};

}  // namespace vkfbx
