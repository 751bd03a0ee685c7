// A point in time as a signed count of ticks, and the table of frame-rate modes.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vkfbx {

using FbxLongLong = std::int64_t;

// One second in ticks. The rate is divisible by every supported frame rate, the NTSC rates
// included (30000/1001 fps is 4,708,704 ticks a frame), so frame times are exact.
inline constexpr FbxLongLong kFbxTicksPerSecond = 141120000;
inline constexpr FbxLongLong kFbxTicksPerMinute = kFbxTicksPerSecond * 60;
inline constexpr FbxLongLong kFbxTicksPerHour = kFbxTicksPerMinute * 60;
// The largest tick count stands for "no particular time"; its negation for minus infinity.
inline constexpr FbxLongLong kFbxTimeInfinite = std::numeric_limits<FbxLongLong>::max();
inline constexpr FbxLongLong kFbxTimeMinusInfinite = -kFbxTimeInfinite;
inline constexpr FbxLongLong kFbxTimeZero = 0;

class FbxTime {
public:
    // Frame-rate modes; the values are stored in files ("TimeMode") and must not change.
    enum EMode : int {
        eDefaultMode,  // the process-wide global mode
        eFrames120,
        eFrames100,
        eFrames60,
        eFrames50,
        eFrames48,
        eFrames30,
        eFrames30Drop,  // has no frame length: every frame query gives 0
        eNTSCDropFrame,
        eNTSCFullFrame,
        ePAL,
        eFrames24,
        eFrames1000,
        eFilmFullFrame,
        eCustom,
        eFrames96,
        eFrames72,
        eFrames59dot94,
        eFrames119dot88,
        eModesCount
    };

    // Mode numbers of older files, kept in the mode table for translation.
    enum EOldMode : int {
        eOldDefaultMode = 0,
        eOldCinema = 1,  // 24 fps
        eOldPAL = 2,
        eOldFrames30 = 3,
        eOldNTSCDropFrame = 4,
        eOldFrames50 = 5,
        eOldFrames60 = 6,
        eOldFrames100 = 7,
        eOldFrames120 = 8,
        eOldNTSCFullFrame = 9,
        eOldFrames1000 = 11
    };

    // How GetTimeString writes a time and SetTimeString reads one.
    enum EProtocol : int {
        eSMPTE,       // [-]hours:minutes:seconds:frames
        eFrameCount,  // [-]frames
        eDefaultProtocol
    };

    constexpr FbxTime() = default;
    constexpr explicit FbxTime(FbxLongLong ticks) : mTicks(ticks) {}

    constexpr void Set(FbxLongLong ticks) { mTicks = ticks; }
    constexpr FbxLongLong Get() const { return mTicks; }

    // Adds 0.005 ticks away from zero before truncating toward zero, so that a product
    // falling a rounding error short of a whole tick still reaches it. A float widened to
    // double keeps its own error: 0.7f (0.699999988...) gives 98,783,998 ticks.
    void SetSecondDouble(double seconds);
    double GetSecondDouble() const;

    // Sets hours, minutes, seconds, frames and fields (half frames) of `mode`.
    void SetTime(int hour, int minute, int second, int frame = 0, int field = 0,
                 EMode mode = eDefaultMode);
    void SetFrame(FbxLongLong frames, EMode mode = eDefaultMode);
    void SetFramePrecise(double frames, EMode mode = eDefaultMode);
    // Whole frames of `mode` (0 when the mode has no frame length).
    FbxLongLong GetFrameCount(EMode mode = eDefaultMode) const;
    double GetFrameCountPrecise(EMode mode = eDefaultMode) const;

    // "[-]h:mm:ss:ff" (SMPTE) or "[-]frames"; the infinite values read "Infinity" and
    // "-Infinity".
    std::string GetTimeString(EMode mode = eDefaultMode,
                              EProtocol protocol = eDefaultProtocol) const;
    // Reads either form of GetTimeString; false, leaving the time unchanged, on bad text.
    bool SetTimeString(std::string_view text, EMode mode = eDefaultMode);

    // Ticks of one frame of `mode` (0 for eFrames30Drop).
    static FbxLongLong GetOneFrameValue(EMode mode = eDefaultMode);
    static double GetFrameRate(EMode mode);
    // The first mode (in table order) whose frame rate lies within rate +- precision;
    // eDefaultMode when none does.
    static EMode ConvertFrameRateToTimeMode(double rate, double precision = 0.00000001);
    static bool IsDropFrame(EMode mode = eDefaultMode);

    // The process-wide mode that eDefaultMode stands for. Changing it does nothing when
    // `mode` already is the global mode, except that a new valid custom rate still replaces
    // the old one while the global mode is eCustom.
    static void SetGlobalTimeMode(EMode mode, double customFrameRate = 0.0);
    static EMode GetGlobalTimeMode();
    // Restores the start-up state: global mode eFrames30, custom rate 12.5 with no text.
    static void ResetGlobalTimeMode();

    static constexpr FbxTime Infinite() { return FbxTime(kFbxTimeInfinite); }
    static constexpr FbxTime MinusInfinite() { return FbxTime(kFbxTimeMinusInfinite); }

    constexpr FbxTime& operator+=(const FbxTime& other) {
        mTicks += other.mTicks;
        return *this;
    }
    constexpr FbxTime& operator-=(const FbxTime& other) {
        mTicks -= other.mTicks;
        return *this;
    }
    constexpr FbxTime operator+(const FbxTime& other) const {
        return FbxTime(mTicks + other.mTicks);
    }
    constexpr FbxTime operator-(const FbxTime& other) const {
        return FbxTime(mTicks - other.mTicks);
    }
    constexpr FbxTime operator-() const { return FbxTime(-mTicks); }
    constexpr FbxTime operator*(int factor) const { return FbxTime(mTicks * factor); }
    constexpr FbxTime operator*(FbxLongLong factor) const { return FbxTime(mTicks * factor); }
    // How many whole `other` fit into this time; the caller keeps `other` non-zero.
    constexpr FbxLongLong operator/(const FbxTime& other) const { return mTicks / other.mTicks; }

    constexpr bool operator==(const FbxTime& other) const = default;
    constexpr auto operator<=>(const FbxTime& other) const = default;

private:
    FbxLongLong mTicks = 0;
};

// One entry of the frame-rate table.
struct FbxTimeModeObject {
    double mFrameRate;             // frames per second, 0 for a mode without frame length
    const char* mFrameRateString;  // short rate text, e.g. "29.97 drop"
    FbxTime::EMode mMode;
    FbxTime::EOldMode mOldMode;
    const char* mName;  // display name, e.g. "NTSC Drop"
    int mPrecision;     // decimals shown for a time in this mode
};

// The table indexed by mode. The eCustom entry shows the initial custom rate and an empty
// text; the current custom rate and text are read through the functions below.
struct FbxTimeModeList {
    FbxTimeModeObject mEntries[FbxTime::eModesCount];
};
extern const FbxTimeModeList gTimeModeList;

// Frames per second of `mode` (eDefaultMode: of the global mode, eCustom: the custom rate).
double FbxGetFrameRate(FbxTime::EMode mode);
// Short rate text of `mode`, "" for modes without one or out of range. For eCustom the text
// of the current custom rate, valid until this thread next asks for it.
const char* FbxGetGlobalFrameRateString(FbxTime::EMode mode);
// Display name of `mode`, "" when out of range.
const char* FbxGetTimeModeName(FbxTime::EMode mode);
const char* FbxGetGlobalTimeModeString(FbxTime::EMode mode);
// A custom rate must be at least one frame per second and divide the tick rate evenly.
bool FbxIsValidCustomFrameRate(double frameRate);

}  // namespace vkfbx
