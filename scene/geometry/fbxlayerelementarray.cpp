/*
 * Manages the storage behind an untyped item array: one block of mCapacity items, each mItemSize
 * bytes, resized and freed through FbxBlockAllocator. SetCount asks Grow for room, Grow and
 * Reserve hand the new capacity to Reallocate, and the count changes once the room is there. SetAt
 * and GetAt copy raw bytes, checked by type code and position; eFbxUndefined skips the type check.
 */
#include "scene/geometry/fbxlayerelementarray.h"

#include <limits>

#include "core/fbxblockallocator.h"

namespace vkfbx {

FbxLayerElementArray::FbxLayerElementArray(EFbxType type, int itemSize)
    : mItemSize(itemSize > 0 ? itemSize : 1), mType(type) {}

FbxLayerElementArray::~FbxLayerElementArray() {
    FbxBlockAllocator::Free(mData, CapacityBytes());
}

bool FbxLayerElementArray::Reallocate(int capacity) {
    const std::size_t bytes =
        static_cast<std::size_t>(capacity) * static_cast<std::size_t>(mItemSize);
    // Keeps the items; big blocks grow by moving their pages rather than copying them.
    void* data = FbxBlockAllocator::Resize(mData, CapacityBytes(), bytes);
    // On failure mData and mCapacity keep their values, so they still describe the same block.
    if (data == nullptr) {
        mStatus = eInsufficientMemory;
        return false;
    }
    mData = static_cast<std::byte*>(data);
    mCapacity = capacity;
    return true;
}

bool FbxLayerElementArray::Grow(int needed) {
    constexpr int kMaxCapacity = std::numeric_limits<int>::max();
    if (needed <= mCapacity) {
        return true;
    }
    // Counted in long long because doubling can pass the int range. Capacity 4 with 9 needed goes
    // to 8, then 16.
    long long capacity = mCapacity == 0 ? 1 : mCapacity;
    while (capacity < needed) {
        capacity *= 2;
    }
    if (capacity > kMaxCapacity) {
        capacity = kMaxCapacity;
    }
    return Reallocate(static_cast<int>(capacity));
}

bool FbxLayerElementArray::Reserve(int capacity) {
    if (capacity <= mCapacity) {
        return true;
    }
    return Reallocate(capacity);
}

bool FbxLayerElementArray::SetCount(int count) {
    if (count <= 0) {
        mCount = 0;
        mStatus = eSuccess;
        return true;
    }
    if (count > mCapacity && !Grow(count)) {
        return false;
    }
    if (count > mCount) {
        // Zeroed even where the block held items before: cutting 5 items to 2 and then asking for
        // 4 clears items 2 and 3.
        std::memset(mData + static_cast<std::size_t>(mCount) * mItemSize, 0,
                    static_cast<std::size_t>(count - mCount) * mItemSize);
    }
    mCount = count;
    mStatus = eSuccess;
    return true;
}

bool FbxLayerElementArray::SetAt(int index, const void* item, EFbxType type) {
    if (type != eFbxUndefined && type != mType) {
        mStatus = eTypeMismatch;
        return false;
    }
    if (index < 0 || index >= mCount) {
        mStatus = eIndexOutOfRange;
        return false;
    }
    std::memcpy(mData + static_cast<std::size_t>(index) * mItemSize, item,
                static_cast<std::size_t>(mItemSize));
    mStatus = eSuccess;
    return true;
}

bool FbxLayerElementArray::GetAt(int index, void* item, EFbxType type) const {
    if (type != eFbxUndefined && type != mType) {
        mStatus = eTypeMismatch;
        return false;
    }
    if (index < 0 || index >= mCount) {
        mStatus = eIndexOutOfRange;
        return false;
    }
    std::memcpy(item, mData + static_cast<std::size_t>(index) * mItemSize,
                static_cast<std::size_t>(mItemSize));
    mStatus = eSuccess;
    return true;
}

void FbxLayerElementArray::Clear() {
    // Free takes the old size, so it runs before mCapacity becomes 0.
    FbxBlockAllocator::Free(mData, CapacityBytes());
    mData = nullptr;
    mCount = 0;
    mCapacity = 0;
    mStatus = eSuccess;
}

}  // namespace vkfbx
