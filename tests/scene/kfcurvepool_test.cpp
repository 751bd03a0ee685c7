// The curve engine's pools: entries are distinct and whole while held, and entries given back
// are handed out again instead of the pool growing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "scene/animation/kfcurvepool.h"
#include "scenefixture.h"

namespace vkfbx {
namespace {

using KFCurvePoolTest = SceneTest;

// Takes `count` entries from `take`, checks them and writes a pattern of their own into each,
// checks no entry overwrote another, gives them all back, and returns their addresses.
template <class TTake, class TWrite, class TRead, class TGive>
std::vector<void*> HoldAndGiveBack(int count, TTake&& take, TWrite&& write, TRead&& read,
                                   TGive&& give) {
    std::vector<void*> held;
    for (int i = 0; i < count; ++i) {
        void* entry = take();
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr) {
            break;
        }
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry) % alignof(std::max_align_t), 0u);
        write(entry, i);
        held.push_back(entry);
    }
    EXPECT_EQ(std::set<void*>(held.begin(), held.end()).size(), held.size())
        << "an entry was handed out twice";
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_TRUE(read(held[i], static_cast<int>(i))) << "entry " << i << " was overwritten";
    }
    for (void* entry : held) {
        give(entry);
    }
    return held;
}

TEST_F(KFCurvePoolTest, EntriesGivenBackAreHandedOutAgain) {
    // More than a thread keeps aside and than one chunk holds, so that entries go back to
    // the shared pool and the pool grows; the second round must find the first round's
    // entries instead of growing further.
    struct Case {
        const char* mName;
        int mCount;
        std::size_t mEntriesPerChunk;
        bool mAttrs;
    };
    const Case cases[] = {{"attributes", 20000, 4096, true}, {"key blocks", 1000, 256, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.mName);
        const auto take = [&]() -> void* {
            return each.mAttrs ? static_cast<void*>(KFCurvePool::AllocateAttr())
                               : KFCurvePool::AllocateBlock();
        };
        const auto write = [&](void* pEntry, int pIndex) {
            if (each.mAttrs) {
                auto* attr = static_cast<KFCurveKeyAttr*>(pEntry);
                EXPECT_EQ(attr->mRefCount, 0);
                EXPECT_EQ(attr->mValues.mFlags, 0u);
                attr->mValues.mFlags = static_cast<std::uint32_t>(pIndex);
                attr->mRefCount = pIndex + 1;
            } else {
                std::memset(pEntry, pIndex & 0xFF, KFCurvePool::kBlockBytes);
            }
        };
        const auto read = [&](void* pEntry, int pIndex) {
            if (each.mAttrs) {
                const auto* attr = static_cast<const KFCurveKeyAttr*>(pEntry);
                // Keys name records by index: the index must lead back to the record.
                return attr->mValues.mFlags == static_cast<std::uint32_t>(pIndex) &&
                       attr->mRefCount == static_cast<std::uint32_t>(pIndex) + 1 &&
                       KFCurvePool::AttrAt(attr->mIndex) == attr;
            }
            const auto* bytes = static_cast<const unsigned char*>(pEntry);
            for (std::size_t b = 0; b < KFCurvePool::kBlockBytes; ++b) {
                if (bytes[b] != (pIndex & 0xFF)) {
                    return false;
                }
            }
            return true;
        };
        const auto give = [&](void* pEntry) {
            if (each.mAttrs) {
                KFCurvePool::FreeAttr(static_cast<KFCurveKeyAttr*>(pEntry));
            } else {
                KFCurvePool::FreeBlock(pEntry);
            }
        };
        const std::vector<void*> first = HoldAndGiveBack(each.mCount, take, write, read, give);
        const std::vector<void*> second = HoldAndGiveBack(each.mCount, take, write, read, give);
        std::set<void*> seen(first.begin(), first.end());
        seen.insert(second.begin(), second.end());
        const std::size_t chunks =
            (static_cast<std::size_t>(each.mCount) + each.mEntriesPerChunk - 1) /
            each.mEntriesPerChunk;
        EXPECT_LE(seen.size(), chunks * each.mEntriesPerChunk);
    }
}

// Short blocks, one pool per size: whole and distinct while held, handed out again once given
// back, and refused for sizes without a pool.
TEST_F(KFCurvePoolTest, ShortBlocksAreWholeAndComeBack) {
    for (int keys = KFCurvePool::kShortBlockStep; keys < 64; keys += KFCurvePool::kShortBlockStep) {
        SCOPED_TRACE(keys);
        const std::size_t bytes = static_cast<std::size_t>(keys) * KFCurvePool::kBlockBytes / 64;
        const auto take = [&] { return KFCurvePool::AllocateShortBlock(keys); };
        const auto write = [&](void* pEntry, int pIndex) {
            std::memset(pEntry, pIndex & 0xFF, bytes);
        };
        const auto read = [&](void* pEntry, int pIndex) {
            const auto* data = static_cast<const unsigned char*>(pEntry);
            for (std::size_t b = 0; b < bytes; ++b) {
                if (data[b] != (pIndex & 0xFF)) {
                    return false;
                }
            }
            return true;
        };
        const auto give = [&](void* pEntry) { KFCurvePool::FreeShortBlock(pEntry, keys); };
        const std::vector<void*> first = HoldAndGiveBack(600, take, write, read, give);
        const std::vector<void*> second = HoldAndGiveBack(600, take, write, read, give);
        std::set<void*> seen(first.begin(), first.end());
        seen.insert(second.begin(), second.end());
        EXPECT_LE(seen.size(), 3u * 256u);  // three chunks hold 600
    }
    for (const int keys : {0, -8, 4, 12, 63, 64, 72}) {
        EXPECT_EQ(KFCurvePool::AllocateShortBlock(keys), nullptr) << keys;
    }
}

TEST_F(KFCurvePoolTest, DefaultAttributeIsIndexZero) {
    EXPECT_EQ(KFCurvePool::DefaultAttr()->mIndex, 0u);
    EXPECT_EQ(KFCurvePool::AttrAt(0), KFCurvePool::DefaultAttr());
    KFCurveKeyAttr* record = KFCurvePool::AllocateAttr();
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->mIndex, 0u);
    EXPECT_EQ(KFCurvePool::AttrAt(record->mIndex), record);
    KFCurvePool::FreeAttr(record);
}

}  // namespace
}  // namespace vkfbx
