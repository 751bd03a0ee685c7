#include "fileio/fbxtimecode.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vkfbx {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(FbxTimeCode, ConvertsInternalTicksToFileTicks) {
    const struct {
        std::int64_t mInternal;
        std::int64_t mFile;
    } cases[] = {
        {0, 0},
        {1, 327},                          // Sub-second rest, integer division.
        {141120000, 46186158000},          // One second.
        {-141120000, -46186158000},        // Sign is put back.
        {70560000, 23093079000},           // Half a second.
        {4704000, 1539538600},             // One frame at 30 frames per second.
        {2352000, 769769300},              // One frame at 60 frames per second.
        {508032000000, 166270168800000},   // One hour.
        {1234567890123, 404052916914310},  // Hours, minutes, seconds and a rest.
        {-1234567890123, -404052916914310},
        {kMax, kMax},    // Infinite stays infinite.
        {-kMax, -kMax},  // Minus infinite too.
        {kMin, kMin},
        // Either side of the last whole second that cannot overflow, with the largest rest.
        {28181652569279999, 9223372011521201672},
        {28181652569280000, 9223372011521202000},
        {-28181652569279999, -9223372011521201672},
        {28181652710399999, kMax},  // The last second's largest rest leaves the range.
        {30000000000000000, kMax},  // Beyond the file range: saturates.
        {-30000000000000000, -kMax},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(FbxTCToLegacy(testCase.mInternal), testCase.mFile) << testCase.mInternal;
    }
    // The same values converted in place as one array, as curves convert their key times.
    std::vector<std::int64_t> ticks;
    for (const auto& testCase : cases) {
        ticks.push_back(testCase.mInternal);
    }
    FbxTCToLegacy(ticks.data(), ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i], cases[i].mFile) << cases[i].mInternal;
    }
}

TEST(FbxTimeCode, ConversionIsMonotonicAcrossTheSaturationPoint) {
    // The largest second that still fits, and the one after it.
    const std::int64_t lastSecond = kMax / kFbxFileTicksPerSecond;
    const std::int64_t fits = lastSecond * kFbxInternalTicksPerSecond;
    EXPECT_EQ(FbxTCToLegacy(fits), lastSecond * kFbxFileTicksPerSecond);
    EXPECT_EQ(FbxTCToLegacy(fits + 2 * kFbxInternalTicksPerSecond), kMax);
}

TEST(FbxTimeCode, DefinitionIsTheLegacyOne) {
    EXPECT_EQ(FbxTCGetDefinition(), 127);
}

}  // namespace
}  // namespace vkfbx
