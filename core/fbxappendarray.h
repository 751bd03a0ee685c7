// A growable array of trivially copyable items for data that is built one item at a time.
// Next to the usual growing Add, a caller can make room first and then append without any
// growth code on its path (AddInRoom), which keeps a per-item call free of calls and
// register saves. Growth goes through realloc, which can extend large blocks in place
// rather than copy them.
#ifndef VKFBX_CORE_FBXAPPENDARRAY_H
#define VKFBX_CORE_FBXAPPENDARRAY_H

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace vkfbx {

template <class T>
class FbxAppendArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    FbxAppendArray() = default;
    ~FbxAppendArray() { std::free(mData); }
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

private:
    void Reallocate(std::size_t capacity) {
        if (capacity > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* data = std::realloc(mData, capacity * sizeof(T));
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        mData = static_cast<T*>(data);
        mCapacity = capacity;
    }

    T* mData = nullptr;
    std::size_t mCount = 0;
    std::size_t mCapacity = 0;
};

}  // namespace vkfbx

#endif  // VKFBX_CORE_FBXAPPENDARRAY_H
