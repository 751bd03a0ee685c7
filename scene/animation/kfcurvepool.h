// The process-wide memory of the curve engine: the pool of key attributes (with the one
// shared default attribute) and the queue of key blocks. Built when the first manager of
// the process is created and released with the last one.
//
// Curves of different managers may be edited on different threads at once, so both pools
// are safe across threads: each thread keeps a small cache of free entries and only refills
// or drains it under the pool's lock, which keeps the lock off the path of a key insertion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/animation/kfcurvekeyattr.h"

namespace vkfbx {

class KFCurvePool {
public:
    // Size of one key block: 64 keys of 16 bytes fit in it.
    static constexpr std::size_t kBlockBytes = 1024;

    // Attribute records are carved in chunks of kAttrsPerChunk; a record's index is its
    // chunk's number times kAttrsPerChunk plus its place in the chunk. Chunk number 0 holds
    // only the default attribute, at index 0.
    static constexpr std::uint32_t kAttrChunkShift = 12;
    static constexpr std::uint32_t kAttrsPerChunk = 1u << kAttrChunkShift;
    static constexpr std::size_t kMaxAttrChunks = std::size_t{1} << (32 - kAttrChunkShift);
    // The record of `index`, an index the pool handed out (or 0) and whose record lives.
    static KFCurveKeyAttr* AttrAt(std::uint32_t index) {
        return reinterpret_cast<KFCurveKeyAttr*>(sAttrChunks[index >> kAttrChunkShift] +
                                                 (index & (kAttrsPerChunk - 1)) * kAttrStride);
    }
    // Bytes from one record to the next in a chunk.
    static constexpr std::size_t kAttrStride =
        (sizeof(KFCurveKeyAttr) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
        alignof(std::max_align_t);

    // Run by the manager's process hooks; safe to call again while the pools exist.
    static void AllocateGlobals();
    static void FreeGlobals();
    static bool GlobalsAllocated();

    // A record with zero content and count; null when memory runs out or no manager lives.
    static KFCurveKeyAttr* AllocateAttr();
    // Takes back a record; the shared default attribute is never freed.
    static void FreeAttr(KFCurveKeyAttr* attr);
    // The shared default attribute: 0x2108, no data, weights 3333 and 3333. It is never
    // counted or freed, so that curves on different threads can share it.
    static KFCurveKeyAttr* DefaultAttr();
    static bool IsDefaultAttr(const KFCurveKeyAttr* attr) { return attr == DefaultAttr(); }

    // A block of kBlockBytes bytes, uninitialised; null when memory runs out or no manager
    // lives.
    static void* AllocateBlock();
    static void FreeBlock(void* block);

    // Shorter blocks for the last keys of a finished curve: room for `keys` keys of 16 bytes,
    // `keys` a multiple of kShortBlockStep below a full block's 64 (other counts get null, as
    // do a lack of memory and no manager). A curve of 1,000 keys then holds 1,000 keys' room,
    // not 1,024. They are taken far less often than full blocks: no per-thread cache.
    static constexpr int kShortBlockStep = 8;
    static void* AllocateShortBlock(int keys);
    // Gives back a short block of `keys` keys.
    static void FreeShortBlock(void* block, int keys);

    // Where each chunk of records starts (slot 0: the default attribute, set when the pools
    // are made). A slot is written under the pool's lock before any index in its chunk is
    // handed out, and the chunks of the pools of a process follow one another, so a slot is
    // never read while written.
    static std::byte* sAttrChunks[kMaxAttrChunks];
};

}  // namespace vkfbx
