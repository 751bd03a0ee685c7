/*
 * Rescales a signed tick count by converting its magnitude and putting the sign back, so positive
 * and negative times round toward zero alike.
 */
#include "fileio/fbxtimecode.h"

#include <limits>

namespace vkfbx {

namespace {

constexpr std::int64_t kInfinite = std::numeric_limits<std::int64_t>::max();
// One above the smallest 64-bit value, so negating either marker cannot overflow.
constexpr std::int64_t kMinusInfinite = -kInfinite;
constexpr std::int64_t kTicksPerHour = 508032000000;
constexpr std::int64_t kTicksPerMinute = 8467200000;

// Whole seconds are scaled exactly and the sub-second rest by the ratio of the two bases
// (46186158000 / 141120000 = 46186158 / 141120), so the result does not drift with length.
std::int64_t ConvertMagnitude(std::uint64_t pTicks) {
    const std::uint64_t hours = pTicks / kTicksPerHour;
    std::uint64_t rest = pTicks % kTicksPerHour;
    const std::uint64_t minutes = rest / kTicksPerMinute;
    rest %= kTicksPerMinute;
    const std::uint64_t seconds = rest / kFbxInternalTicksPerSecond;
    rest %= kFbxInternalTicksPerSecond;
    const unsigned __int128 totalSeconds = static_cast<unsigned __int128>(hours) * 3600 +
                                           static_cast<unsigned __int128>(minutes) * 60 + seconds;
    // 2.5 seconds are 352800000 ticks: 2 seconds and a rest of 70560000 give 92372316000 +
    // 23093079000 = 115465395000. The largest inputs pass 64 bits here, hence the wide type.
    const unsigned __int128 converted = totalSeconds * kFbxFileTicksPerSecond +
                                        static_cast<unsigned __int128>(rest) * 46186158 / 141120;
    if (converted >= static_cast<unsigned __int128>(kInfinite)) {
        return kInfinite;
    }
    return static_cast<std::int64_t>(converted);
}

}  // namespace

int FbxTCGetDefinition() {
    return kFbxTCDefinitionLegacy;
}

std::int64_t FbxTCToLegacy(std::int64_t pTicks) {
    // The smallest 64-bit value also leaves here unchanged, because negating it further down would
    // overflow.
    if (pTicks == 0 || pTicks == kInfinite || pTicks <= kMinusInfinite) {
        return pTicks;
    }
    if (pTicks > 0) {
        return ConvertMagnitude(static_cast<std::uint64_t>(pTicks));
    }
    // The magnitude is capped at kInfinite, so the negated result goes no lower than
    // kMinusInfinite.
    return -ConvertMagnitude(static_cast<std::uint64_t>(-pTicks));
}

}  // namespace vkfbx
