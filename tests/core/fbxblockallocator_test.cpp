// The block allocator: bytes survive every resize (small to small, small to large, large to
// large in both directions, large back to small), the bytes a large block gains read as zero
// even after it shrank, and large blocks are their own 2 MiB-aligned mappings marked for huge
// pages.
#include "core/fbxblockallocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace vkfbx {
namespace {

constexpr std::size_t kLarge = FbxBlockAllocator::kLargeBlockBytes;

std::byte Pattern(std::size_t index) {
    return static_cast<std::byte>((index * 131 + 7) & 0xff);
}

void Fill(void* block, std::size_t from, std::size_t to) {
    auto* bytes = static_cast<std::byte*>(block);
    for (std::size_t i = from; i < to; ++i) {
        bytes[i] = Pattern(i);
    }
}

// The first byte in [from, to) that does not hold the pattern, or `to`.
std::size_t FirstPatternMismatch(const void* block, std::size_t from, std::size_t to) {
    const auto* bytes = static_cast<const std::byte*>(block);
    for (std::size_t i = from; i < to; ++i) {
        if (bytes[i] != Pattern(i)) {
            return i;
        }
    }
    return to;
}

std::size_t FirstNonZero(const void* block, std::size_t from, std::size_t to) {
    const auto* bytes = static_cast<const std::byte*>(block);
    for (std::size_t i = from; i < to; ++i) {
        if (bytes[i] != std::byte{0}) {
            return i;
        }
    }
    return to;
}

TEST(FbxBlockAllocator, EveryResizeKeepsTheSharedBytes) {
    // Each step resizes the block to the next size; the bytes both sizes share must survive,
    // and the block is then filled to its new size for the next step.
    const std::vector<std::size_t> sizes = {
        100,        1000,       kLarge - 1,    kLarge, kLarge + 1, 3 * kLarge + 12345,
        3 * kLarge, kLarge + 5, kLarge - 4096, 64,     5 * kLarge, 2 * kLarge + 4096,
    };
    void* block = nullptr;
    std::size_t bytes = 0;
    for (const std::size_t size : sizes) {
        bool zeroed = false;
        void* resized = FbxBlockAllocator::Resize(block, bytes, size, &zeroed);
        ASSERT_NE(resized, nullptr) << size;
        const std::size_t kept = std::min(bytes, size);
        ASSERT_EQ(FirstPatternMismatch(resized, 0, kept), kept) << bytes << " -> " << size;
        EXPECT_EQ(zeroed, FbxBlockAllocator::IsLarge(size)) << size;
        if (zeroed) {
            EXPECT_EQ(FirstNonZero(resized, kept, size), size) << bytes << " -> " << size;
        }
        Fill(resized, 0, size);
        block = resized;
        bytes = size;
    }
    FbxBlockAllocator::Free(block, bytes);
}

TEST(FbxBlockAllocator, BytesGainedAfterShrinkingReadAsZero) {
    // The shrunk size ends inside a page, so the rest of that page held the caller's bytes.
    const std::size_t big = 2 * kLarge, small = kLarge + 100;
    void* block = FbxBlockAllocator::Resize(nullptr, 0, big);
    ASSERT_NE(block, nullptr);
    Fill(block, 0, big);
    block = FbxBlockAllocator::Resize(block, big, small);
    ASSERT_NE(block, nullptr);
    bool zeroed = false;
    block = FbxBlockAllocator::Resize(block, small, big, &zeroed);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(zeroed);
    EXPECT_EQ(FirstPatternMismatch(block, 0, small), small);
    EXPECT_EQ(FirstNonZero(block, small, big), big);
    FbxBlockAllocator::Free(block, big);
}

TEST(FbxBlockAllocator, ZeroBytesFreeTheBlockAndNullIsAnEmptyBlock) {
    void* block = FbxBlockAllocator::Resize(nullptr, 12345, kLarge);  // null has no bytes
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(FirstNonZero(block, 0, kLarge), kLarge);
    EXPECT_EQ(FbxBlockAllocator::Resize(block, kLarge, 0), nullptr);
    FbxBlockAllocator::Free(nullptr, kLarge);
    FbxBlockAllocator::Free(nullptr, 10);
}

TEST(FbxBlockAllocator, SizesBeyondTheAddressSpaceFailAndKeepTheBlock) {
    void* block = FbxBlockAllocator::Resize(nullptr, 0, kLarge);
    ASSERT_NE(block, nullptr);
    Fill(block, 0, kLarge);
    for (const std::size_t size :
         {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max() - 4095,
          std::numeric_limits<std::size_t>::max() / 2}) {
        EXPECT_EQ(FbxBlockAllocator::Resize(block, kLarge, size), nullptr) << size;
        EXPECT_EQ(FbxBlockAllocator::Resize(nullptr, 0, size), nullptr) << size;
    }
    EXPECT_EQ(FirstPatternMismatch(block, 0, kLarge), kLarge);
    FbxBlockAllocator::Free(block, kLarge);
}

// The VmFlags line of the mapping that holds `address`, from /proc/self/smaps.
std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto target = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-' &&
            line.find(':') > line.find(' ')) {
            inside = target >= start && target < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

TEST(FbxBlockAllocator, LargeBlocksAreAlignedMappingsAskingForHugePages) {
    const std::size_t bytes = 3 * kLarge + 100;
    void* block = FbxBlockAllocator::Resize(nullptr, 0, bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::uintptr_t{2} << 20), 0u);
    if (std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
        const std::string flags = MappingFlags(block);
        EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
        // Growth that moves the pages keeps the mark.
        void* grown = FbxBlockAllocator::Resize(block, bytes, 4 * bytes);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown) % (std::uintptr_t{2} << 20), 0u);
        EXPECT_NE(MappingFlags(grown).find(" hg"), std::string::npos) << MappingFlags(grown);
        block = grown;
        FbxBlockAllocator::Free(block, 4 * bytes);
    } else {
        FbxBlockAllocator::Free(block, bytes);
    }
}

}  // namespace
}  // namespace vkfbx
