#include "scene/animation/kfcurvepool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/fbxclassregistry.h"

namespace vkfbx {
namespace {

struct FreeEntry {
    FreeEntry* mNext;
};

// A pool of fixed-size entries carved from large chunks. Entries go back to the pool, never
// to the system, until the pool itself is destroyed.
class FixedPool {
public:
    FixedPool(std::size_t entryBytes, std::size_t entriesPerChunk)
        : mEntryBytes((entryBytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                      alignof(std::max_align_t)),
          mEntriesPerChunk(entriesPerChunk) {}

    // Moves up to `count` free entries into the list `head`; returns how many.
    std::size_t Take(FreeEntry*& head, std::size_t count) {
        std::lock_guard lock(mMutex);
        std::size_t taken = 0;
        while (taken < count) {
            if (mFree == nullptr && !Grow()) {
                break;
            }
            FreeEntry* entry = mFree;
            mFree = entry->mNext;
            entry->mNext = head;
            head = entry;
            ++taken;
        }
        return taken;
    }

    // Gives back `count` entries of the list `head`.
    void Give(FreeEntry* head, FreeEntry* tail) {
        std::lock_guard lock(mMutex);
        tail->mNext = mFree;
        mFree = head;
    }

private:
    bool Grow() {
        std::unique_ptr<std::byte[]> chunk(new (std::nothrow)
                                               std::byte[mEntryBytes * mEntriesPerChunk]);
        if (!chunk) {
            return false;
        }
        for (std::size_t i = 0; i < mEntriesPerChunk; ++i) {
            auto* entry = reinterpret_cast<FreeEntry*>(chunk.get() + i * mEntryBytes);
            entry->mNext = mFree;
            mFree = entry;
        }
        mChunks.push_back(std::move(chunk));
        return true;
    }

    const std::size_t mEntryBytes;
    const std::size_t mEntriesPerChunk;
    std::mutex mMutex;
    FreeEntry* mFree = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> mChunks;
};

struct Globals {
    FixedPool mAttrs{sizeof(KFCurveKeyAttr), 4096};
    FixedPool mBlocks{KFCurvePool::kBlockBytes, 256};
    std::uint64_t mGeneration;
};

// The default attribute lives outside the pools: it never changes after start-up.
KFCurveKeyAttr gDefaultAttr{KFCurveKeyAttrValues::Default(), 1};

std::mutex gGlobalsMutex;
std::atomic<Globals*> gGlobals{nullptr};
std::atomic<std::uint64_t> gNextGeneration{1};

// A thread's spare entries of one pool. Entries of a pool that has since been destroyed are
// recognised by its generation and dropped unread.
struct ThreadCache {
    std::uint64_t mGeneration = 0;
    FreeEntry* mHead = nullptr;
    std::size_t mCount = 0;
};

constexpr std::size_t kAttrRefill = 256;
constexpr std::size_t kAttrCacheLimit = 1024;
constexpr std::size_t kBlockRefill = 32;
constexpr std::size_t kBlockCacheLimit = 128;

thread_local ThreadCache tAttrCache;
thread_local ThreadCache tBlockCache;

void* TakeFromCache(ThreadCache& cache, FixedPool Globals::*pool, std::size_t refill) {
    Globals* globals = gGlobals.load(std::memory_order_acquire);
    if (globals == nullptr) {
        return nullptr;
    }
    if (cache.mGeneration != globals->mGeneration) {
        cache = ThreadCache{globals->mGeneration, nullptr, 0};
    }
    if (cache.mHead == nullptr) {
        cache.mCount += (globals->*pool).Take(cache.mHead, refill);
        if (cache.mHead == nullptr) {
            return nullptr;
        }
    }
    FreeEntry* entry = cache.mHead;
    cache.mHead = entry->mNext;
    --cache.mCount;
    return entry;
}

void GiveToCache(ThreadCache& cache, FixedPool Globals::*pool, std::size_t limit, void* memory) {
    Globals* globals = gGlobals.load(std::memory_order_acquire);
    if (globals == nullptr || memory == nullptr) {
        return;  // the chunks are gone with the pool
    }
    if (cache.mGeneration != globals->mGeneration) {
        cache = ThreadCache{globals->mGeneration, nullptr, 0};
    }
    auto* entry = static_cast<FreeEntry*>(memory);
    entry->mNext = cache.mHead;
    cache.mHead = entry;
    ++cache.mCount;
    if (cache.mCount > limit) {
        // Hand half back so that entries freed here can serve other threads.
        FreeEntry* tail = cache.mHead;
        for (std::size_t i = 1; i < limit / 2; ++i) {
            tail = tail->mNext;
        }
        FreeEntry* kept = tail->mNext;
        (globals->*pool).Give(cache.mHead, tail);
        cache.mHead = kept;
        cache.mCount -= limit / 2;
    }
}

// The manager runs these when the first manager is created and after the last is destroyed.
const FbxProcessHookRegistrar sCurveGlobals(&KFCurvePool::AllocateGlobals,
                                            &KFCurvePool::FreeGlobals);

}  // namespace

void KFCurvePool::AllocateGlobals() {
    std::lock_guard lock(gGlobalsMutex);
    if (gGlobals.load() == nullptr) {
        auto* globals = new Globals;
        globals->mGeneration = gNextGeneration.fetch_add(1);
        gGlobals.store(globals, std::memory_order_release);
    }
}

void KFCurvePool::FreeGlobals() {
    std::lock_guard lock(gGlobalsMutex);
    delete gGlobals.exchange(nullptr);
}

bool KFCurvePool::GlobalsAllocated() {
    return gGlobals.load(std::memory_order_acquire) != nullptr;
}

KFCurveKeyAttr* KFCurvePool::AllocateAttr() {
    void* memory = TakeFromCache(tAttrCache, &Globals::mAttrs, kAttrRefill);
    return memory != nullptr ? new (memory) KFCurveKeyAttr{} : nullptr;
}

void KFCurvePool::FreeAttr(KFCurveKeyAttr* attr) {
    if (attr == nullptr || IsDefaultAttr(attr)) {
        return;
    }
    GiveToCache(tAttrCache, &Globals::mAttrs, kAttrCacheLimit, attr);
}

KFCurveKeyAttr* KFCurvePool::DefaultAttr() {
    return &gDefaultAttr;
}

void* KFCurvePool::AllocateBlock() {
    return TakeFromCache(tBlockCache, &Globals::mBlocks, kBlockRefill);
}

void KFCurvePool::FreeBlock(void* block) {
    GiveToCache(tBlockCache, &Globals::mBlocks, kBlockCacheLimit, block);
}

}  // namespace vkfbx
