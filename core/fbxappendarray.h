// A growable array of trivially copyable items for data that is built one item at a time.
// Next to the usual growing Add, a caller can make room first and then append without any
// growth code on its path (AddInRoom), which keeps a per-item call free of calls and
// register saves. Storage comes from FbxBlockAllocator: big arrays grow by moving pages
// rather than copying items, and their fresh room is known to read as zero, so AddZeroed
// appends zero items there without writing them.
#ifndef VKFBX_CORE_FBXAPPENDARRAY_H
#define VKFBX_CORE_FBXAPPENDARRAY_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/fbxblockallocator.h"

namespace vkfbx {

template <class T>
class FbxAppendArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    FbxAppendArray() = default;
    ~FbxAppendArray() { FbxBlockAllocator::Free(mData, mCapacity * sizeof(T)); }
    FbxAppendArray(const FbxAppendArray&) = delete;
    FbxAppendArray& operator=(const FbxAppendArray&) = delete;

    std::size_t GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    // The items in order; null while the array has no storage.
    T* GetData() { return mData; }
    const T* GetData() const { return mData; }
    T& operator[](std::size_t index) { return mData[index]; }
    const T& operator[](std::size_t index) const { return mData[index]; }
    T& GetLast() { return mData[mCount - 1]; }

    // Whether `extra` more items fit without growing.
    bool HasRoom(std::size_t extra) const { return mCapacity - mCount >= extra; }
    // Room for at least `capacity` items; throws std::bad_alloc when memory runs out,
    // leaving the array as it was.
    void Reserve(std::size_t capacity) {
        if (capacity > mCapacity) {
            Reallocate(capacity);
        }
    }
    // Room for `extra` more items, doubling the capacity as often as that takes.
    void MakeRoom(std::size_t extra) {
        if (!HasRoom(extra)) {
            std::size_t capacity = mCapacity == 0 ? 1 : 2 * mCapacity;
            while (capacity < mCount + extra) {
                capacity *= 2;
            }
            Reallocate(capacity);
        }
    }
    // Appends within room made before (HasRoom(1) holds).
    void AddInRoom(const T& item) { mData[mCount++] = item; }
    void Add(const T& item) {
        MakeRoom(1);
        AddInRoom(item);
    }
    // Appends `count` items whose bytes are all zero, growing as MakeRoom does (Reserve
    // first for an exact fit); throws std::bad_alloc as Reserve does.
    void AddZeroed(std::size_t count) {
        MakeRoom(count);
        const std::size_t end = mCount + count;
        const std::size_t written = std::clamp(mZeroFrom, mCount, end);
        std::memset(static_cast<void*>(mData + mCount), 0, (written - mCount) * sizeof(T));
        mCount = end;
    }
    // Keeps the first `count` items (count <= GetCount()); the storage stays.
    void Truncate(std::size_t count) {
        // The dropped items were written, so the room they leave no longer reads as zero.
        mZeroFrom = std::max(mZeroFrom, mCount);
        mCount = std::min(count, mCount);
    }
    // Drops the items and gives the storage back.
    void Clear() {
        FbxBlockAllocator::Free(mData, mCapacity * sizeof(T));
        mData = nullptr;
        mCount = mCapacity = mZeroFrom = 0;
    }

private:
    void Reallocate(std::size_t capacity) {
        if (capacity > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        bool grownZeroed = false;
        void* data = FbxBlockAllocator::Resize(mData, mCapacity * sizeof(T), capacity * sizeof(T),
                                               &grownZeroed);
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        mData = static_cast<T*>(data);
        // Items are never written past the count except by appending, so the room that was
        // zero stays zero; room that did not come zeroed moves the mark to the new end.
        mZeroFrom = grownZeroed ? std::min(mZeroFrom, capacity) : capacity;
        mCapacity = capacity;
    }

    T* mData = nullptr;
    std::size_t mCount = 0;
    std::size_t mCapacity = 0;
    // Items from max(mCount, mZeroFrom) up to the capacity read as zero.
    std::size_t mZeroFrom = 0;
};

}  // namespace vkfbx

#endif  // VKFBX_CORE_FBXAPPENDARRAY_H
