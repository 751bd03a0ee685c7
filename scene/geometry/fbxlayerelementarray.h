// The value arrays behind layer elements: a growable block of fixed-size items of one
// EFbxType. Appending one item at a time stays cheap because the capacity doubles when the
// array is full; the writers read the items as one block.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/fbxcolor.h"
#include "core/fbxpropertytypes.h"
#include "core/fbxvector2.h"
#include "core/fbxvector4.h"

namespace vkfbx {

class FbxObject;

class FbxLayerElementArray {
public:
    // The outcome of the last operation.
    enum EStatus { eSuccess, eTypeMismatch, eIndexOutOfRange, eInsufficientMemory };

    FbxLayerElementArray(EFbxType type, int itemSize);
    virtual ~FbxLayerElementArray();
    FbxLayerElementArray(const FbxLayerElementArray&) = delete;
    FbxLayerElementArray& operator=(const FbxLayerElementArray&) = delete;

    EFbxType GetDataType() const { return mType; }
    int GetItemSize() const { return mItemSize; }
    int GetCount() const { return mCount; }
    int GetCapacity() const { return mCapacity; }
    EStatus GetStatus() const { return mStatus; }

    // Appends a copy of the item (GetItemSize() bytes). Returns its position; -1, storing
    // nothing, when `type` is not 0 and differs from the array's type, or memory runs out.
    int Add(const void* item, EFbxType type) {
        if (type != eFbxUndefined && type != mType) {
            mStatus = eTypeMismatch;
            return -1;
        }
        if (mCount == mCapacity && !Grow(mCount + 1)) {
            return -1;
        }
        std::memcpy(mData + static_cast<std::size_t>(mCount) * mItemSize, item,
                    static_cast<std::size_t>(mItemSize));
        mStatus = eSuccess;
        return mCount++;
    }
    // Exactly `count` items (a negative count empties the array); new items are zero-filled.
    // False when memory runs out, leaving the array as it was.
    bool SetCount(int count);
    // Overwrites item `index`; false for an index outside the items or a type mismatch.
    bool SetAt(int index, const void* item, EFbxType type);
    // Copies item `index` into `item`; false for an index outside the items or a mismatch.
    bool GetAt(int index, void* item, EFbxType type) const;
    // Drops every item and the storage.
    void Clear();
    // Room for at least `capacity` items without further allocation.
    bool Reserve(int capacity);

    // The items as one block (null while the array has no storage). Readers and writers share
    // one thread per scene, so the lock is only a view; Release ends it.
    const void* GetLocked() const { return mData; }
    void* GetLocked() { return mData; }
    void Release() const {}

protected:
    // Add of an item of kBytes bytes (the item size) while the array has room, with a copy
    // of fixed size the compiler can inline; false, storing nothing, when the array is full
    // or of another type, which Add then handles. Hosts append values one call at a time.
    template <std::size_t kBytes>
    bool AddWithinCapacity(const void* item, EFbxType type) {
        if (mCount == mCapacity || type != mType) {
            return false;
        }
        std::memcpy(mData + static_cast<std::size_t>(mCount) * kBytes, item, kBytes);
        ++mCount;
        mStatus = eSuccess;
        return true;
    }

private:
    // Doubles the capacity (from 0 to 1 first) until it holds `needed` items.
    bool Grow(int needed);
    bool Reallocate(int capacity);
    std::size_t CapacityBytes() const {
        return static_cast<std::size_t>(mCapacity) * static_cast<std::size_t>(mItemSize);
    }

    std::byte* mData = nullptr;
    int mCount = 0;
    int mCapacity = 0;
    int mItemSize;
    EFbxType mType;
    mutable EStatus mStatus = eSuccess;
};

// The EFbxType code of the values a layer element array can hold.
template <class T>
struct FbxLayerElementValueType;
template <>
struct FbxLayerElementValueType<FbxVector4> {
    static constexpr EFbxType kType = eFbxDouble4;
};
template <>
struct FbxLayerElementValueType<FbxColor> {
    static constexpr EFbxType kType = eFbxDouble4;
};
template <>
struct FbxLayerElementValueType<FbxVector2> {
    static constexpr EFbxType kType = eFbxDouble2;
};
template <>
struct FbxLayerElementValueType<int> {
    static constexpr EFbxType kType = eFbxInt;
};
template <>
struct FbxLayerElementValueType<double> {
    static constexpr EFbxType kType = eFbxDouble;
};
template <>
struct FbxLayerElementValueType<bool> {
    static constexpr EFbxType kType = eFbxBool;
};
template <>
struct FbxLayerElementValueType<FbxObject*> {
    static constexpr EFbxType kType = eFbxReference;
};

// The typed view of an array of T. It adds no state, so an array made as this type can be
// handled through the untyped base and viewed again.
template <class T>
class FbxLayerElementArrayTemplate final : public FbxLayerElementArray {
public:
    static constexpr EFbxType kType = FbxLayerElementValueType<T>::kType;
    static_assert(sizeof(T) <= 64 && std::is_trivially_copyable_v<T>);

    FbxLayerElementArrayTemplate() : FbxLayerElementArray(kType, static_cast<int>(sizeof(T))) {}

    int Add(const T& item) {
        if (AddWithinCapacity<sizeof(T)>(&item, kType)) {
            return GetCount() - 1;
        }
        return FbxLayerElementArray::Add(&item, kType);
    }
    // Add without growing: false, storing nothing, when the array is full.
    bool TryAdd(const T& item) { return AddWithinCapacity<sizeof(T)>(&item, kType); }
    bool SetAt(int index, const T& item) {
        return FbxLayerElementArray::SetAt(index, &item, kType);
    }
    // Item `index`; a value-initialised T outside the items.
    T GetAt(int index) const {
        T item{};
        FbxLayerElementArray::GetAt(index, &item, kType);
        return item;
    }
    // The items in order; null while the array has no storage.
    const T* GetData() const { return static_cast<const T*>(GetLocked()); }
    T* GetData() { return static_cast<T*>(GetLocked()); }
};

}  // namespace vkfbx
