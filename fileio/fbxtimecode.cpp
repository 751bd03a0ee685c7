#include "fileio/fbxtimecode.h"

#include <limits>

namespace vkfbx {

namespace {

constexpr std::int64_t kInfinite = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinusInfinite = -kInfinite;

// Whole seconds are scaled exactly and the sub-second rest by the ratio of the two bases
// (46186158000 / 141120000 = 46186158 / 141120), so the result does not drift with length.
// The rest is below 141,120,000 (28 bits), so its product with 46,186,158 (26 bits) fits 64
// bits and the division by the constant compiles to a multiplication; only times within a
// second of the saturation point (about 6 years) need the wide product to decide.
std::int64_t ConvertMagnitude(std::uint64_t pTicks) {
    const std::uint64_t seconds = pTicks / kFbxInternalTicksPerSecond;
    const std::uint64_t rest = pTicks % kFbxInternalTicksPerSecond;
    const std::uint64_t scaledRest = rest * 46186158 / 141120;
    constexpr std::uint64_t kSafeSeconds = kInfinite / kFbxFileTicksPerSecond;
    if (seconds < kSafeSeconds) {
        // seconds * F + scaledRest < kSafeSeconds * F <= kInfinite.
        return static_cast<std::int64_t>(seconds * kFbxFileTicksPerSecond + scaledRest);
    }
    const unsigned __int128 converted =
        static_cast<unsigned __int128>(seconds) * kFbxFileTicksPerSecond + scaledRest;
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

void FbxTCToLegacy(std::int64_t* pTicks, std::size_t pCount) {
    for (std::size_t i = 0; i < pCount; ++i) {
        pTicks[i] = FbxTCToLegacy(pTicks[i]);
    }
}

}  // namespace vkfbx
