// Conversion of time values between the in-memory tick base and the tick base FBX files store.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vkfbx {

// Internal ticks per second (the in-memory time base).
inline constexpr std::int64_t kFbxInternalTicksPerSecond = 141120000;
// Ticks per second of time values stored in FBX files.
inline constexpr std::int64_t kFbxFileTicksPerSecond = 46186158000;
// The time-code definition that asks for the conversion to file ticks.
inline constexpr int kFbxTCDefinitionLegacy = 127;

// The process's time-code definition; always kFbxTCDefinitionLegacy.
int FbxTCGetDefinition();

// Converts internal ticks to file ticks. 0 and the infinity markers (the largest value and the
// most negative value plus one) are kept; values whose conversion leaves the 64-bit range
// saturate to the infinity marker of their sign instead of wrapping around.
std::int64_t FbxTCToLegacy(std::int64_t pTicks);
// FbxTCToLegacy on each of pCount values in place (the key times of a curve in one pass).
void FbxTCToLegacy(std::int64_t* pTicks, std::size_t pCount);

}  // namespace vkfbx
