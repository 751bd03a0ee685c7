#include "scene/animation/kfcurvepool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/fbxclassregistry.h"

namespace vkfbx {
namespace {

// A pool of fixed-size entries carved from large chunks. Entries go back to the pool, never
// to the system, until the pool itself is destroyed.
//
// Free entries are kept as a stack of addresses, not as a list threaded through the entries
// themselves: a curve's key bracket frees tens of thousands of attributes at once, in an
// order unrelated to their addresses, and handing them out again through a list would read
// each one (a cache miss, one after the other) just to find the next. With the addresses in
// an array, taking or giving back a run of entries copies pointers, and each entry is only
// touched by whoever uses it.
class FixedPool {
public:
    // `prepareChunk`, when given, runs on each new chunk with its number (0 for the first)
    // before any of its entries is handed out; false refuses the chunk.
    using PrepareChunk = bool (*)(std::byte* chunk, std::size_t number);

    FixedPool(std::size_t entryBytes, std::size_t entriesPerChunk,
              PrepareChunk prepareChunk = nullptr)
        : mEntryBytes((entryBytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                      alignof(std::max_align_t)),
          mEntriesPerChunk(entriesPerChunk),
          mPrepareChunk(prepareChunk) {}

    // Copies up to `count` free entries to `out`; returns how many.
    std::size_t Take(void** out, std::size_t count) {
        std::lock_guard lock(mMutex);
        if (mFree.size() < count) {
            Grow();  // on failure, whatever is left is handed out
        }
        const std::size_t taken = std::min(count, mFree.size());
        std::copy(mFree.end() - static_cast<std::ptrdiff_t>(taken), mFree.end(), out);
        mFree.resize(mFree.size() - taken);
        return taken;
    }

    // Takes back `count` entries. Never allocates: the stack has room for every entry the
    // pool owns, so giving back cannot fail (it runs from destructors).
    void Give(void* const* entries, std::size_t count) {
        std::lock_guard lock(mMutex);
        mFree.insert(mFree.end(), entries, entries + count);
    }

private:
    bool Grow() {
        std::unique_ptr<std::byte[]> chunk(new (std::nothrow)
                                               std::byte[mEntryBytes * mEntriesPerChunk]);
        if (!chunk) {
            return false;
        }
        if (mPrepareChunk != nullptr && !mPrepareChunk(chunk.get(), mChunks.size())) {
            return false;
        }
        try {
            // Grown by a quarter: the stack's spare room is memory the pool holds for nothing
            // while its entries are in use (a large animation owns a hundred thousand blocks).
            const std::size_t room = mOwned + mEntriesPerChunk;
            if (mFree.capacity() < room) {
                mFree.reserve(std::max(room, mFree.capacity() + mFree.capacity() / 4));
            }
            mChunks.push_back(std::move(chunk));
        } catch (const std::bad_alloc&) {
            return false;
        }
        mOwned += mEntriesPerChunk;
        // Pushed from the last entry down, so that they are handed out in address order.
        std::byte* first = mChunks.back().get();
        for (std::size_t i = mEntriesPerChunk; i-- > 0;) {
            mFree.push_back(first + i * mEntryBytes);
        }
        return true;
    }

    const std::size_t mEntryBytes;
    const std::size_t mEntriesPerChunk;
    const PrepareChunk mPrepareChunk;
    std::mutex mMutex;
    std::vector<void*> mFree;  // capacity >= mOwned
    std::size_t mOwned = 0;
    std::vector<std::unique_ptr<std::byte[]>> mChunks;
};

// Chunk `number` of attribute records takes slot number + 1 (slot 0 is the default
// attribute's), and each record learns its index.
bool PrepareAttrChunk(std::byte* pChunk, std::size_t pNumber) {
    const std::size_t slot = pNumber + 1;
    if (slot >= KFCurvePool::kMaxAttrChunks) {
        return false;
    }
    KFCurvePool::sAttrChunks[slot] = pChunk;
    for (std::uint32_t i = 0; i < KFCurvePool::kAttrsPerChunk; ++i) {
        auto* record = new (pChunk + i * KFCurvePool::kAttrStride) KFCurveKeyAttr{};
        record->mIndex = static_cast<std::uint32_t>(slot << KFCurvePool::kAttrChunkShift) | i;
    }
    return true;
}

constexpr std::size_t kKeyBytes = KFCurvePool::kBlockBytes / 64;
constexpr int kShortBlockKinds = 64 / KFCurvePool::kShortBlockStep - 1;

struct Globals {
    FixedPool mAttrs{KFCurvePool::kAttrStride, KFCurvePool::kAttrsPerChunk, &PrepareAttrChunk};
    FixedPool mBlocks{KFCurvePool::kBlockBytes, 256};
    // Short blocks of 8, 16, ... 56 keys.
    FixedPool mShortBlocks[kShortBlockKinds] = {
        {8 * kKeyBytes, 256},  {16 * kKeyBytes, 256}, {24 * kKeyBytes, 256}, {32 * kKeyBytes, 256},
        {40 * kKeyBytes, 256}, {48 * kKeyBytes, 256}, {56 * kKeyBytes, 256}};
    std::uint64_t mGeneration;
};

// The pool of short blocks of `keys` keys, or null for a count without one.
FixedPool* ShortBlockPool(Globals* globals, int keys) {
    if (globals == nullptr || keys <= 0 || keys % KFCurvePool::kShortBlockStep != 0 ||
        keys / KFCurvePool::kShortBlockStep > kShortBlockKinds) {
        return nullptr;
    }
    return &globals->mShortBlocks[keys / KFCurvePool::kShortBlockStep - 1];
}

// The default attribute lives outside the pools: it never changes after start-up. Its
// index is 0: slot 0 of the chunk table points at it.
KFCurveKeyAttr gDefaultAttr{KFCurveKeyAttrValues::Default(), 1, 0};

std::mutex gGlobalsMutex;
std::atomic<Globals*> gGlobals{nullptr};
std::atomic<std::uint64_t> gNextGeneration{1};

// A thread's spare entries of one pool, most recently freed last. Entries of a pool that has
// since been destroyed are recognised by its generation and dropped unread.
template <std::size_t kCapacity>
struct ThreadCache {
    static constexpr std::size_t kLimit = kCapacity;
    std::uint64_t mGeneration = 0;
    std::size_t mCount = 0;
    void* mEntries[kCapacity] = {};
};

constexpr std::size_t kAttrRefill = 256;
constexpr std::size_t kBlockRefill = 32;
constexpr std::size_t kPrefetchDistance = 8;

thread_local ThreadCache<1024> tAttrCache;
thread_local ThreadCache<128> tBlockCache;

template <class TCache>
void* TakeFromCache(TCache& cache, FixedPool Globals::*pool, std::size_t refill) {
    Globals* globals = gGlobals.load(std::memory_order_acquire);
    if (globals == nullptr) {
        return nullptr;
    }
    if (cache.mGeneration != globals->mGeneration) {
        cache.mGeneration = globals->mGeneration;
        cache.mCount = 0;
    }
    if (cache.mCount == 0) {
        cache.mCount = (globals->*pool).Take(cache.mEntries, refill);
        if (cache.mCount == 0) {
            return nullptr;
        }
    }
    // The entries come back in no useful order, so the one handed out a few calls from now is
    // fetched while this one is used: the first touch of each would otherwise stall its caller.
    if (cache.mCount > kPrefetchDistance) {
        __builtin_prefetch(cache.mEntries[cache.mCount - 1 - kPrefetchDistance], 1);
    }
    return cache.mEntries[--cache.mCount];
}

template <class TCache>
void GiveToCache(TCache& cache, FixedPool Globals::*pool, void* memory) {
    Globals* globals = gGlobals.load(std::memory_order_acquire);
    if (globals == nullptr || memory == nullptr) {
        return;  // the chunks are gone with the pool
    }
    if (cache.mGeneration != globals->mGeneration) {
        cache.mGeneration = globals->mGeneration;
        cache.mCount = 0;
    }
    if (cache.mCount == TCache::kLimit) {
        // Hand the older half back so that entries freed here can serve other threads; the
        // recently freed ones, likelier still in this core's cache, stay.
        constexpr std::size_t half = TCache::kLimit / 2;
        (globals->*pool).Give(cache.mEntries, half);
        std::copy(cache.mEntries + half, cache.mEntries + TCache::kLimit, cache.mEntries);
        cache.mCount -= half;
    }
    cache.mEntries[cache.mCount++] = memory;
}

// The manager runs these when the first manager is created and after the last is destroyed.
const FbxProcessHookRegistrar sCurveGlobals(&KFCurvePool::AllocateGlobals,
                                            &KFCurvePool::FreeGlobals);

}  // namespace

// Zero-initialised, so that the table takes no room in the library file and only the slots
// in use take memory; slot 0 is set with the pools.
std::byte* KFCurvePool::sAttrChunks[KFCurvePool::kMaxAttrChunks];

void KFCurvePool::AllocateGlobals() {
    std::lock_guard lock(gGlobalsMutex);
    if (gGlobals.load() == nullptr) {
        sAttrChunks[0] = reinterpret_cast<std::byte*>(&gDefaultAttr);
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
    if (memory == nullptr) {
        return nullptr;
    }
    auto* record = static_cast<KFCurveKeyAttr*>(memory);
    const std::uint32_t index = record->mIndex;
    record->mValues = KFCurveKeyAttrValues{};
    record->mRefCount = 0;
    record->mIndex = index;
    return record;
}

void KFCurvePool::FreeAttr(KFCurveKeyAttr* attr) {
    if (attr == nullptr || IsDefaultAttr(attr)) {
        return;
    }
    GiveToCache(tAttrCache, &Globals::mAttrs, attr);
}

KFCurveKeyAttr* KFCurvePool::DefaultAttr() {
    return &gDefaultAttr;
}

void* KFCurvePool::AllocateBlock() {
    return TakeFromCache(tBlockCache, &Globals::mBlocks, kBlockRefill);
}

void KFCurvePool::FreeBlock(void* block) {
    GiveToCache(tBlockCache, &Globals::mBlocks, block);
}

void* KFCurvePool::AllocateShortBlock(int keys) {
    FixedPool* pool = ShortBlockPool(gGlobals.load(std::memory_order_acquire), keys);
    void* block = nullptr;
    if (pool == nullptr || pool->Take(&block, 1) == 0) {
        return nullptr;
    }
    return block;
}

void KFCurvePool::FreeShortBlock(void* block, int keys) {
    FixedPool* pool = ShortBlockPool(gGlobals.load(std::memory_order_acquire), keys);
    if (pool != nullptr && block != nullptr) {
        pool->Give(&block, 1);
    }
}

}  // namespace vkfbx
