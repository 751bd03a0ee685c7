/*
 * Converts a time held as a 64-bit count of ticks to and from seconds, frames and text, and keeps
 * the process-wide time mode. Work with frames first resolves the mode, with eDefaultMode standing
 * for the global one, and then takes the frame length in whole ticks from a table or, for eCustom,
 * from the current custom rate. Changing the global state therefore changes how existing times
 * read as frames in those two modes, but not their ticks. Setters that calculate ticks clamp to
 * the infinite values, while parsing rejects a text that overflows.
 */
#include "core/fbxtime.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/fbxasciitext.h"

namespace vkfbx {

// Looked up by mode number, so the order of the entries must match the enum values, as must that
// of kTicksPerFrame. For eCustom the rate here is just the initial one; GetFrameRate reads
// gsCustomFrameRate instead.
const FbxTimeModeList gTimeModeList = {{
    {0.0, "", FbxTime::eDefaultMode, FbxTime::eOldDefaultMode, "", 3},
    {120.0, "120", FbxTime::eFrames120, FbxTime::eOldFrames120, "120 fps", 3},
    {100.0, "100", FbxTime::eFrames100, FbxTime::eOldFrames100, "100 fps", 3},
    {60.0, "60", FbxTime::eFrames60, FbxTime::eOldFrames60, "60 fps", 3},
    {50.0, "50", FbxTime::eFrames50, FbxTime::eOldFrames50, "50 fps", 3},
    {48.0, "48", FbxTime::eFrames48, FbxTime::eOldDefaultMode, "48 fps", 3},
    {30.0, "30", FbxTime::eFrames30, FbxTime::eOldFrames30, "30 fps", 3},
    {0.0, "", FbxTime::eFrames30Drop, FbxTime::eOldDefaultMode, "", 3},
    {30000.0 / 1001.0, "29.97 drop", FbxTime::eNTSCDropFrame, FbxTime::eOldNTSCDropFrame,
     "NTSC Drop", 3},
    {30000.0 / 1001.0, "29.97 full", FbxTime::eNTSCFullFrame, FbxTime::eOldNTSCFullFrame,
     "NTSC Full", 3},
    {25.0, "25", FbxTime::ePAL, FbxTime::eOldPAL, "PAL", 3},
    {24.0, "24", FbxTime::eFrames24, FbxTime::eOldCinema, "24 fps", 3},
    {1000.0, "1000", FbxTime::eFrames1000, FbxTime::eOldFrames1000, "1000 fps", 0},
    {24000.0 / 1001.0, "23.976", FbxTime::eFilmFullFrame, FbxTime::eOldDefaultMode, "23.976 fps",
     3},
    {12.5, "", FbxTime::eCustom, FbxTime::eOldDefaultMode, "Custom", 3},
    {96.0, "96", FbxTime::eFrames96, FbxTime::eOldDefaultMode, "96 fps", 3},
    {72.0, "72", FbxTime::eFrames72, FbxTime::eOldDefaultMode, "72 fps", 3},
    {60000.0 / 1001.0, "59.94", FbxTime::eFrames59dot94, FbxTime::eOldDefaultMode, "59.94 fps", 3},
    {120000.0 / 1001.0, "119.88", FbxTime::eFrames119dot88, FbxTime::eOldDefaultMode, "119.88 fps",
     3},
}};

namespace {

// Frame lengths as exact integers: computing them from the fractional NTSC rates in double
// could land one tick off. eDefaultMode and eCustom are resolved before this table is read.
constexpr FbxLongLong kTicksPerFrame[FbxTime::eModesCount] = {
    0,       1176000, 1411200, 2352000, 2822400, 2940000, 4704000, 0,       4708704, 4708704,
    5644800, 5880000, 141120,  5885880, 0,       1470000, 1960000, 2354352, 1177176,
};

constexpr double kInitialCustomFrameRate = 12.5;

// Process-wide time state. Each value is read on every frame query, so it is kept in
// lock-free atomics: managers on several threads may read it while another sets it.
std::atomic<int> gsGlobalTimeMode{FbxTime::eFrames30};
std::atomic<double> gsCustomFrameRate{kInitialCustomFrameRate};
// The custom entry has no rate text until a custom rate has been set explicitly.
std::atomic<bool> gsCustomFrameRateSet{false};

bool IsTableMode(int mode) {
    return mode > FbxTime::eDefaultMode && mode < FbxTime::eModesCount;
}

// eDefaultMode means the global mode; anything outside the table stays as it is and finds
// no entry.
int ResolveMode(FbxTime::EMode mode) {
    // One step is enough, because SetGlobalTimeMode refuses eDefaultMode as the global mode.
    return mode == FbxTime::eDefaultMode ? gsGlobalTimeMode.load(std::memory_order_relaxed)
                                         : static_cast<int>(mode);
}

// Returns 0 for a mode without a frame length, such as eFrames30Drop, so callers must check before
// dividing.
FbxLongLong TicksPerFrame(int mode) {
    if (!IsTableMode(mode)) {
        return 0;
    }
    if (mode == FbxTime::eCustom) {
        const double rate = gsCustomFrameRate.load(std::memory_order_relaxed);
        // The cast drops no fraction, as the stored rate is either the initial 12.5 or one
        // accepted by FbxIsValidCustomFrameRate: 141120000 ticks / 12.5 is 11289600.
        return static_cast<FbxLongLong>(static_cast<double>(kFbxTicksPerSecond) / rate);
    }
    return kTicksPerFrame[mode];
}

// The custom rate printed as printf's "%g" would, without depending on the locale.
const char* CustomFrameRateText() {
    // The acquire load pairs with the release store in SetGlobalTimeMode, so a thread that sees
    // the flag set also sees the rate stored before it.
    if (!gsCustomFrameRateSet.load(std::memory_order_acquire)) {
        return "";
    }
    // The buffer belongs to the thread and is overwritten by its next call, so a caller that keeps
    // the text must copy it. One byte is held back for the terminator, and a failed conversion
    // gives an empty text.
    thread_local char text[20];
    const double rate = gsCustomFrameRate.load(std::memory_order_relaxed);
    const auto result =
        std::to_chars(text, text + sizeof(text) - 1, rate, std::chars_format::general, 6);
    *(result.ec == std::errc() ? result.ptr : text) = '\0';
    return text;
}

// Times outside the 64-bit tick range saturate to the infinite values instead of wrapping
// (or, for doubles, converting to whatever the processor makes of them); NaN is time zero.
FbxLongLong SaturatedTicks(double ticks) {
    // Exactly 2^63, one more than the largest 64-bit value, so the upper test must be >= and not
    // >.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(ticks)) {
        return 0;
    }
    if (ticks >= kTwoTo63) {
        return kFbxTimeInfinite;
    }
    if (ticks <= -kTwoTo63) {
        return kFbxTimeMinusInfinite;
    }
    return static_cast<FbxLongLong>(ticks);
}

FbxLongLong SaturatedProduct(FbxLongLong a, FbxLongLong b) {
    FbxLongLong product;
    if (__builtin_mul_overflow(a, b, &product)) {
        // Neither factor can be zero when the product overflows, so the signs alone give the
        // direction.
        return (a < 0) != (b < 0) ? kFbxTimeMinusInfinite : kFbxTimeInfinite;
    }
    return product;
}

FbxLongLong SaturatedSum(FbxLongLong a, FbxLongLong b) {
    FbxLongLong sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A sum overflows only when both terms have the same sign, so testing a is enough.
        return a < 0 ? kFbxTimeMinusInfinite : kFbxTimeInfinite;
    }
    // Keeps the lowest 64-bit value, which is below minus infinity, from becoming a time.
    return sum < kFbxTimeMinusInfinite ? kFbxTimeMinusInfinite : sum;
}

}  // namespace

void FbxTime::SetSecondDouble(double seconds) {
    double ticks = seconds * static_cast<double>(kFbxTicksPerSecond);
    // Conversion to ticks truncates, so a small nudge away from zero keeps a product just under a
    // whole tick, such as 4703999.9999, from losing that tick.
    ticks += seconds >= 0.0 ? 0.005 : -0.005;
    mTicks = SaturatedTicks(ticks);
}

double FbxTime::GetSecondDouble() const {
    return static_cast<double>(mTicks) / static_cast<double>(kFbxTicksPerSecond);
}

// Parts may be negative or exceed their usual range and are simply added up. At eFrames30, 1
// second, 15 frames and 1 field make 141120000 + 70560000 + 2352000 = 214032000 ticks, a field
// being half a frame.
void FbxTime::SetTime(int hour, int minute, int second, int frame, int field, EMode mode) {
    const FbxLongLong oneFrame = GetOneFrameValue(mode);
    const FbxLongLong parts[] = {
        SaturatedProduct(hour, kFbxTicksPerHour), SaturatedProduct(minute, kFbxTicksPerMinute),
        SaturatedProduct(second, kFbxTicksPerSecond), SaturatedProduct(frame, oneFrame),
        SaturatedProduct(field, oneFrame / 2)};
    FbxLongLong ticks = 0;
    for (FbxLongLong part : parts) {
        ticks = SaturatedSum(ticks, part);
    }
    mTicks = ticks;
}

void FbxTime::SetFrame(FbxLongLong frames, EMode mode) {
    // Adding to 0 clamps a product that fits 64 bits but lies below minus infinity.
    mTicks = SaturatedSum(0, SaturatedProduct(frames, GetOneFrameValue(mode)));
}

void FbxTime::SetFramePrecise(double frames, EMode mode) {
    mTicks = SaturatedTicks(static_cast<double>(GetOneFrameValue(mode)) * frames);
}

FbxLongLong FbxTime::GetFrameCount(EMode mode) const {
    const FbxLongLong oneFrame = GetOneFrameValue(mode);
    // Integer division drops a part frame towards zero, so one tick before zero is frame 0, not
    // -1.
    return oneFrame == 0 ? 0 : mTicks / oneFrame;
}

double FbxTime::GetFrameCountPrecise(EMode mode) const {
    const FbxLongLong oneFrame = GetOneFrameValue(mode);
    return oneFrame == 0 ? 0.0 : static_cast<double>(mTicks) / static_cast<double>(oneFrame);
}

std::string FbxTime::GetTimeString(EMode mode, EProtocol protocol) const {
    if (mTicks == kFbxTimeInfinite) {
        return "Infinity";
    }
    // The lowest 64-bit value has no positive counterpart; it reads as minus infinity too.
    if (mTicks <= kFbxTimeMinusInfinite) {
        return "-Infinity";
    }
    std::string text;
    if (mTicks < 0) {
        text += '-';
    }
    // Negation cannot overflow here, as the lowest value has already returned.
    const FbxTime magnitude(mTicks < 0 ? -mTicks : mTicks);
    if (protocol == eFrameCount) {
        FbxAppendZeroPadded(text, magnitude.GetFrameCount(mode), 1);
        return text;
    }
    // Each unit is divided out and the remainder passed on, so 3723 seconds and 5 frames give
    // hours 1, minutes 2, seconds 3 and frame 5.
    FbxLongLong rest = magnitude.Get();
    const FbxLongLong hours = rest / kFbxTicksPerHour;
    rest %= kFbxTicksPerHour;
    const FbxLongLong minutes = rest / kFbxTicksPerMinute;
    rest %= kFbxTicksPerMinute;
    const FbxLongLong seconds = rest / kFbxTicksPerSecond;
    rest %= kFbxTicksPerSecond;
    FbxAppendZeroPadded(text, hours, 1);
    text += ':';
    FbxAppendZeroPadded(text, minutes, 2);
    text += ':';
    FbxAppendZeroPadded(text, seconds, 2);
    text += ':';
    FbxAppendZeroPadded(text, FbxTime(rest).GetFrameCount(mode), 2);
    return text;
}

// mTicks is written only on success, so a rejected text leaves the time unchanged.
bool FbxTime::SetTimeString(std::string_view text, EMode mode) {
    if (text == "Infinity") {
        mTicks = kFbxTimeInfinite;
        return true;
    }
    if (text == "-Infinity") {
        mTicks = kFbxTimeMinusInfinite;
        return true;
    }
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    // Up to four fields, [[hours:]minutes:]seconds:frames, or frames alone.
    FbxLongLong fields[4] = {0, 0, 0, 0};
    int count = 0;
    while (true) {
        if (count == 4) {
            return false;
        }
        const size_t colon = text.find(':');
        const std::string_view field = text.substr(0, colon);
        FbxLongLong value = 0;
        const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
        // from_chars stops at the first character it cannot use, so the end pointer reveals
        // trailing text. It does accept a minus sign, hence the test of value. An empty field, as
        // in "1::2" or after a trailing colon, fails too.
        if (field.empty() || result.ec != std::errc() ||
            result.ptr != field.data() + field.size() || value < 0) {
            return false;
        }
        fields[count++] = value;
        if (colon == std::string_view::npos) {
            break;
        }
        text.remove_prefix(colon + 1);
    }
    // Too large to be a time: rejected rather than wrapped.
    FbxLongLong ticks = 0;
    const FbxLongLong units[4] = {kFbxTicksPerHour, kFbxTicksPerMinute, kFbxTicksPerSecond, 0};
    for (int i = 0; i < count; ++i) {
        // Fields are aligned to the right: in "1:02:03" count is 3, so 1 takes units[1], minutes,
        // 02 takes units[2], seconds, and 03 is frames. Fields have no upper limit of their own,
        // so "90:0" is 90 seconds.
        const FbxLongLong unit = i == count - 1 ? GetOneFrameValue(mode) : units[4 - count + i];
        FbxLongLong part;
        if (__builtin_mul_overflow(fields[i], unit, &part) ||
            __builtin_add_overflow(ticks, part, &ticks)) {
            return false;
        }
    }
    mTicks = negative ? -ticks : ticks;
    return true;
}

FbxLongLong FbxTime::GetOneFrameValue(EMode mode) {
    return TicksPerFrame(ResolveMode(mode));
}

double FbxTime::GetFrameRate(EMode mode) {
    const int resolved = ResolveMode(mode);
    if (!IsTableMode(resolved)) {
        return 0.0;
    }
    if (resolved == eCustom) {
        return gsCustomFrameRate.load(std::memory_order_relaxed);
    }
    return gTimeModeList.mEntries[resolved].mFrameRate;
}

FbxTime::EMode FbxTime::ConvertFrameRateToTimeMode(double rate, double precision) {
    // The first match wins: 29.97 with a precision of 0.01 gives eNTSCDropFrame, which comes
    // before eNTSCFullFrame at the same rate. eCustom is compared by its current rate.
    for (int mode = eFrames120; mode < eModesCount; ++mode) {
        const double modeRate = GetFrameRate(static_cast<EMode>(mode));
        if (modeRate >= rate - precision && modeRate <= rate + precision) {
            return static_cast<EMode>(mode);
        }
    }
    return eDefaultMode;
}

bool FbxTime::IsDropFrame(EMode mode) {
    return ResolveMode(mode) == eNTSCDropFrame;
}

void FbxTime::SetGlobalTimeMode(EMode mode, double customFrameRate) {
    // eDefaultMode cannot be the global mode: it is defined as the global mode.
    if (!IsTableMode(mode)) {
        return;
    }
    // If the rate is not valid, eCustom still becomes the global mode and uses the custom rate
    // already stored.
    const bool newCustomRate = mode == eCustom && FbxIsValidCustomFrameRate(customFrameRate);
    if (mode == gsGlobalTimeMode.load(std::memory_order_relaxed) &&
        !(newCustomRate && customFrameRate != gsCustomFrameRate.load(std::memory_order_relaxed))) {
        return;
    }
    if (newCustomRate) {
        gsCustomFrameRate.store(customFrameRate, std::memory_order_relaxed);
        gsCustomFrameRateSet.store(true, std::memory_order_release);
    }
    gsGlobalTimeMode.store(mode, std::memory_order_relaxed);
}

FbxTime::EMode FbxTime::GetGlobalTimeMode() {
    return static_cast<EMode>(gsGlobalTimeMode.load(std::memory_order_relaxed));
}

void FbxTime::ResetGlobalTimeMode() {
    // Clearing the flag empties the custom rate text again, although a rate of 12.5 is still
    // stored.
    gsCustomFrameRateSet.store(false, std::memory_order_release);
    gsCustomFrameRate.store(kInitialCustomFrameRate, std::memory_order_relaxed);
    gsGlobalTimeMode.store(eFrames30, std::memory_order_relaxed);
}

double FbxGetFrameRate(FbxTime::EMode mode) {
    return FbxTime::GetFrameRate(mode);
}

const char* FbxGetGlobalFrameRateString(FbxTime::EMode mode) {
    const int resolved = ResolveMode(mode);
    if (!IsTableMode(resolved)) {
        return "";
    }
    if (resolved == FbxTime::eCustom) {
        return CustomFrameRateText();
    }
    return gTimeModeList.mEntries[resolved].mFrameRateString;
}

const char* FbxGetTimeModeName(FbxTime::EMode mode) {
    const int resolved = ResolveMode(mode);
    return IsTableMode(resolved) ? gTimeModeList.mEntries[resolved].mName : "";
}

const char* FbxGetGlobalTimeModeString(FbxTime::EMode mode) {
    return FbxGetTimeModeName(mode);
}

bool FbxIsValidCustomFrameRate(double frameRate) {
    // Written as a negated comparison so that NaN is rejected as well.
    if (!(frameRate >= 1.0)) {
        return false;
    }
    // One correctly rounded division: when the exact frame length is a whole number of
    // ticks the quotient is exactly that number, which 1000 / rate * 141120 would not
    // always be.
    const double ticksPerFrame = static_cast<double>(kFbxTicksPerSecond) / frameRate;
    // 12.5 gives 11289600 and passes; 11 gives about 12829090.9 and fails, because a frame would
    // not be a whole number of ticks.
    return ticksPerFrame == std::floor(ticksPerFrame);
}

}  // namespace vkfbx
