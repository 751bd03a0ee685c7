// Storage for the scene's growable arrays (control points, layer element arrays, polygon
// tables), sized in bytes by the caller, which keeps each block's byte capacity.
//
// Small blocks come from malloc. A block of kLargeBlockBytes or more is an anonymous mapping
// of its own, aligned to 2 MiB and marked for transparent huge pages: a mesh of a million
// triangles writes some 60 MB of fresh memory while the host makes its calls, and faulting
// that in 4 KiB pages costs the kernel more time than the calls' own work, while a 2 MiB page
// faults once. The kernel backs only the whole 2 MiB steps of a mapping with huge pages, so a
// block's last partial step never makes memory beyond the block resident. A large block grows
// by moving its pages (mremap), not by copying them, and the bytes it gains read as zero.
// Nothing here changes a setting of the process: the marks belong to the library's own
// mappings.
#pragma once

#include <cstddef>

namespace vkfbx {

class FbxBlockAllocator {
public:
    static constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;

    // The block resized from `oldBytes` to `newBytes` (either may be 0; a null block has 0
    // bytes), keeping the first min(oldBytes, newBytes) bytes. Returns null when memory runs
    // out, leaving the block as it was; also null for 0 new bytes, the block then freed.
    // `newBytesZeroed`, when given, tells whether the bytes from oldBytes to newBytes are
    // known to read as zero (true for large blocks).
    static void* Resize(void* block, std::size_t oldBytes, std::size_t newBytes,
                        bool* newBytesZeroed = nullptr);
    // Frees a block of `bytes` bytes (the size it was last given); null is ignored.
    static void Free(void* block, std::size_t bytes);

    static bool IsLarge(std::size_t bytes) { return bytes >= kLargeBlockBytes; }
};

}  // namespace vkfbx
