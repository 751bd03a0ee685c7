// The append array: growth keeps the items in order, room made beforehand takes exactly the
// appends it was made for, and a size that cannot be allocated throws and changes nothing.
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
