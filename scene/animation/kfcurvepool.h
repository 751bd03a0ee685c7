// The process-wide memory of the curve engine: the pool of key attributes (with the one
// shared default attribute) and the queue of key blocks. Built when the first manager of
// the process is created and released with the last one.
//
// Curves of different managers may be edited on different threads at once, so both pools
// are safe across threads: each thread keeps a small cache of free entries and only refills
// or drains it under the pool's lock, which keeps the lock off the path of a key insertion.
#ifndef VKFBX_SCENE_ANIMATION_KFCURVEPOOL_H
#define VKFBX_SCENE_ANIMATION_KFCURVEPOOL_H

#include <cstddef>

#include "scene/animation/kfcurvekeyattr.h"

namespace vkfbx {

class KFCurvePool {
public:
    // Size of one key block: 42 keys of 24 bytes fit in it.
    static constexpr std::size_t kBlockBytes = 1024;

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
};

}  // namespace vkfbx

#endif  // VKFBX_SCENE_ANIMATION_KFCURVEPOOL_H
