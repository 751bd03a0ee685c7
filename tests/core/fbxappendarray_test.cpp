// The append array: growth keeps the items in order, room made beforehand takes exactly the
// appends it was made for, zeroed appends read as zero whether or not their room had to be
// written, and a size that cannot be allocated throws and changes nothing.
#include "core/fbxappendarray.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace vkfbx {
namespace {

struct Triple {
    int mA, mB, mC;
};

TEST(FbxAppendArray, GrowsKeepingItemsInOrder) {
    FbxAppendArray<Triple> array;
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_FALSE(array.HasRoom(1));
    constexpr int kCount = 1000;  // many doublings, and realloc moving the block
    for (int i = 0; i < kCount; ++i) {
        array.Add({i, -i, 2 * i});
    }
    ASSERT_EQ(array.GetCount(), std::size_t{kCount});
    for (int i = 0; i < kCount; ++i) {
        const Triple& item = array[static_cast<std::size_t>(i)];
        ASSERT_EQ(item.mA, i);
        ASSERT_EQ(item.mB, -i);
        ASSERT_EQ(item.mC, 2 * i);
    }
    array.GetLast().mA = 7;
    EXPECT_EQ(array[kCount - 1].mA, 7);
}

TEST(FbxAppendArray, RoomMadeBeforeTakesTheAppendsWithoutGrowth) {
    FbxAppendArray<int> array;
    array.Reserve(4);
    EXPECT_TRUE(array.HasRoom(4));
    EXPECT_FALSE(array.HasRoom(5));
    const int* block = array.GetData();
    for (int i = 0; i < 4; ++i) {
        array.AddInRoom(i);
    }
    EXPECT_EQ(array.GetData(), block);
    EXPECT_FALSE(array.HasRoom(1));
    array.MakeRoom(3);  // doubles until three more fit
    EXPECT_TRUE(array.HasRoom(3));
    EXPECT_EQ(array.GetCount(), std::size_t{4});
    EXPECT_EQ(array[3], 3);
    array.Reserve(2);  // below the capacity: nothing changes
    EXPECT_TRUE(array.HasRoom(3));
}

TEST(FbxAppendArray, ZeroedItemsReadAsZeroInSmallAndLargeStorage) {
    // Small counts stay in malloc storage, whose room is not known to be zero; `crossing`
    // starts there and grows into storage of its own, where fresh room reads as zero, and
    // `large` is there from the start.
    const std::size_t large = FbxBlockAllocator::kLargeBlockBytes / sizeof(Triple) + 10;
    const std::size_t crossing = large / 2 - 1000;
    for (const std::size_t count : {std::size_t{5}, std::size_t{300}, crossing, large}) {
        FbxAppendArray<Triple> array;
        array.Reserve(2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            array.Add({1, 2, 3});
        }
        array.AddZeroed(count);  // into reserved room
        array.Add({4, 5, 6});
        array.AddZeroed(count);  // needs growth
        ASSERT_EQ(array.GetCount(), 3 * count + 1) << count;
        for (std::size_t i = 0; i < array.GetCount(); ++i) {
            const Triple& item = array[i];
            const int expected = i < count ? 1 : i == 2 * count ? 4 : 0;
            ASSERT_EQ(item.mA, expected) << count << " item " << i;
        }
        // Cleared storage that is used again starts from zero too.
        array.Clear();
        EXPECT_TRUE(array.IsEmpty());
        EXPECT_EQ(array.GetData(), nullptr);
        array.Add({7, 7, 7});
        array.AddZeroed(count);
        EXPECT_EQ(array[count].mC, 0) << count;
    }
}

TEST(FbxAppendArray, SizeBeyondMemoryThrowsAndKeepsTheItems) {
    FbxAppendArray<int> array;
    array.Add(5);
    EXPECT_THROW(array.Reserve(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
    EXPECT_THROW(array.Reserve(static_cast<std::size_t>(-1)), std::bad_alloc);
    ASSERT_EQ(array.GetCount(), std::size_t{1});
    EXPECT_EQ(array[0], 5);
}

}  // namespace
}  // namespace vkfbx
