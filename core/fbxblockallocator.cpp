#include "core/fbxblockallocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vkfbx {

namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

std::size_t PageBytes() {
    static const std::size_t bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

// The length of the mapping that holds a large block of `bytes` bytes.
std::size_t MappedLength(std::size_t bytes) {
    const std::size_t page = PageBytes();
    return (bytes + page - 1) / page * page;
}

// Asks for huge pages over the whole mapping. The kernel only uses them for 2 MiB steps that
// lie wholly inside it, so the mapping's last partial step keeps small pages. A kernel without
// transparent huge pages refuses the hint, and the block simply stays in small pages.
void AskForHugePages(void* mapping, std::size_t length) {
    madvise(mapping, length, MADV_HUGEPAGE);
}

// `length` bytes of fresh, zeroed, readable and writable memory starting on a 2 MiB boundary;
// null when the system has none. Maps 2 MiB more than asked and gives back the ends.
void* MapAligned(std::size_t length) {
    const std::size_t span = length + kHugePageBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t end = aligned + length;
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    if (start + span > end) {
        munmap(reinterpret_cast<void*>(end), start + span - end);
    }
    return reinterpret_cast<void*>(aligned);
}

void* NewLargeBlock(std::size_t bytes) {
    const std::size_t length = MappedLength(bytes);
    void* mapping = MapAligned(length);
    if (mapping != nullptr) {
        AskForHugePages(mapping, length);
    }
    return mapping;
}

// Grows a large block, in place when the addresses after it are free, else by moving its
// pages to a new aligned range (the page tables move; the bytes are not copied).
void* GrowLargeBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    const std::size_t oldLength = MappedLength(oldBytes);
    const std::size_t newLength = MappedLength(newBytes);
    if (newLength == oldLength) {
        return block;
    }
    if (mremap(block, oldLength, newLength, 0) != MAP_FAILED) {
        AskForHugePages(block, newLength);
        return block;
    }
    void* target = MapAligned(newLength);
    if (target == nullptr) {
        return nullptr;
    }
    // The move replaces the range reserved at `target`.
    void* moved = mremap(block, oldLength, newLength, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
        munmap(target, newLength);
        return nullptr;
    }
    AskForHugePages(moved, newLength);
    return moved;
}

// Shrinks a large block in place. The bytes past the new size on its last page are cleared,
// so that a later growth can still promise zeroed bytes.
void* ShrinkLargeBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    const std::size_t oldLength = MappedLength(oldBytes);
    const std::size_t newLength = MappedLength(newBytes);
    std::memset(static_cast<std::byte*>(block) + newBytes, 0, newLength - newBytes);
    if (newLength < oldLength) {
        munmap(static_cast<std::byte*>(block) + newLength, oldLength - newLength);
    }
    return block;
}

// Moves a block into a new block of the other kind (small to large or back), keeping the
// bytes both sizes share.
void* MoveBetweenKinds(void* block, std::size_t oldBytes, std::size_t newBytes) {
    void* moved =
        FbxBlockAllocator::IsLarge(newBytes) ? NewLargeBlock(newBytes) : std::malloc(newBytes);
    if (moved == nullptr) {
        return nullptr;
    }
    if (block != nullptr) {
        std::memcpy(moved, block, std::min(oldBytes, newBytes));
        FbxBlockAllocator::Free(block, oldBytes);
    }
    return moved;
}

}  // namespace

void* FbxBlockAllocator::Resize(void* block, std::size_t oldBytes, std::size_t newBytes,
                                bool* newBytesZeroed) {
    if (block == nullptr) {
        oldBytes = 0;
    }
    if (newBytesZeroed != nullptr) {
        *newBytesZeroed = IsLarge(newBytes);
    }
    if (newBytes == 0) {
        Free(block, oldBytes);
        return nullptr;
    }
    // A size whose mapping length (rounded up to pages, plus the alignment slack) would wrap
    // around cannot exist.
    if (newBytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePageBytes) {
        return nullptr;
    }
    const bool wasLarge = block != nullptr && IsLarge(oldBytes);
    if (wasLarge != IsLarge(newBytes)) {
        return MoveBetweenKinds(block, oldBytes, newBytes);
    }
    if (!wasLarge) {
        return std::realloc(block, newBytes);
    }
    return newBytes >= oldBytes ? GrowLargeBlock(block, oldBytes, newBytes)
                                : ShrinkLargeBlock(block, oldBytes, newBytes);
}

void FbxBlockAllocator::Free(void* block, std::size_t bytes) {
    if (block == nullptr) {
        return;
    }
    if (IsLarge(bytes)) {
        munmap(block, MappedLength(bytes));
    } else {
        std::free(block);
    }
}

}  // namespace vkfbx
