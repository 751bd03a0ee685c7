#include "core/fbxconnectionlist.h"

#include <algorithm>

namespace vkfbx {

void FbxConnectionList::SlotIndex::Clear(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected * 2) {
        size *= 2;
    }
    mCells.assign(size, kEmpty);
    mUsed = 0;
}

std::size_t FbxConnectionList::SlotIndex::Home(const FbxConnectionPoint* point) const {
    // Points are heap addresses: the low bits carry no information, the multiply spreads
    // the rest over the table.
    const auto bits = reinterpret_cast<std::uintptr_t>(point) >> 4;
    return static_cast<std::size_t>(bits * 0x9e3779b97f4a7c15ull >> 20) & (mCells.size() - 1);
}

void FbxConnectionList::SlotIndex::Place(const FbxConnectionPoint* point, std::uint32_t slot) {
    for (std::size_t at = Home(point);; at = (at + 1) & (mCells.size() - 1)) {
        if (mCells[at] == kEmpty || mCells[at] == kErased) {
            mUsed += mCells[at] == kEmpty ? 1 : 0;
            mCells[at] = slot;
            return;
        }
    }
}

void FbxConnectionList::SlotIndex::Grow(const SlotStore& slots) {
    std::vector<std::uint32_t> old = std::move(mCells);
    std::size_t live = 0;
    for (std::uint32_t cell : old) {
        live += cell != kEmpty && cell != kErased ? 1 : 0;
    }
    Clear(2 * live + 1);
    for (std::uint32_t cell : old) {
        if (cell != kEmpty && cell != kErased) {
            Place(slots[cell].Point(), cell);
        }
    }
}

void FbxConnectionList::SlotIndex::Add(const SlotStore& slots, std::uint32_t slot) {
    if (mCells.empty() || (mUsed + 1) * 2 > mCells.size()) {
        Grow(slots);
    }
    Place(slots[slot].Point(), slot);
}

std::int64_t FbxConnectionList::SlotIndex::FirstSlot(const SlotStore& slots,
                                                     const FbxConnectionPoint* point) const {
    std::int64_t best = -1;
    if (mCells.empty()) {
        return best;
    }
    for (std::size_t at = Home(point); mCells[at] != kEmpty; at = (at + 1) & (mCells.size() - 1)) {
        const std::uint32_t cell = mCells[at];
        if (cell != kErased && slots[cell].Point() == point && (best < 0 || cell < best)) {
            best = cell;
        }
    }
    return best;
}

void FbxConnectionList::SlotIndex::Erase(const SlotStore& slots, const FbxConnectionPoint* point,
                                         std::uint32_t slot) {
    if (mCells.empty()) {
        return;
    }
    for (std::size_t at = Home(point); mCells[at] != kEmpty; at = (at + 1) & (mCells.size() - 1)) {
        if (mCells[at] == slot && slots[slot].Point() == point) {
            mCells[at] = kErased;
            return;
        }
    }
}

void FbxConnectionList::SlotStore::Grow() {
    const std::uint32_t capacity = mCapacity * 2;
    Entry* heap = new Entry[capacity];
    std::copy(Data(), Data() + mSize, heap);
    if (mCapacity > kInlineSlots) {
        delete[] mHeap;
    }
    mHeap = heap;
    mCapacity = capacity;
}

void FbxConnectionList::SlotStore::insert(std::size_t slot, const Entry& entry) {
    if (mSize == mCapacity) {
        Grow();
    }
    Entry* data = Data();
    // The ranges overlap, so copying starts from the back to avoid overwriting entries not yet
    // moved.
    std::copy_backward(data + slot, data + mSize, data + mSize + 1);
    data[slot] = entry;
    ++mSize;
}

const FbxConnectionList::Entry& FbxConnectionList::At(int index) const {
    // mHead rests on the first live slot, so index 0 needs no compaction and taking entries from
    // the front stays cheap.
    if (mHoles != 0 && index != 0) {
        Compact();
    }
    return mSlots[mHead + static_cast<std::uint32_t>(index)];
}

void FbxConnectionList::Append(FbxConnectionPoint* point, std::uint32_t type) {
    const auto slot = static_cast<std::uint32_t>(mSlots.size());
    mSlots.push_back(Entry(point, type));
    ++mLive;
    if (mIndex) {
        mIndex->Add(mSlots, slot);
    } else if (mLive >= kIndexThreshold) {
        BuildIndex();
    }
}

void FbxConnectionList::Insert(int index, FbxConnectionPoint* point, std::uint32_t type) {
    if (index < 0) {
        index = 0;
    }
    if (static_cast<std::uint32_t>(index) >= mLive) {
        Append(point, type);
        return;
    }
    Compact();
    mSlots.insert(static_cast<std::size_t>(index), Entry(point, type));
    ++mLive;
    if (mIndex || mLive >= kIndexThreshold) {
        BuildIndex();
    }
}

std::int64_t FbxConnectionList::FindSlot(const FbxConnectionPoint* point) const {
    if (mIndex) {
        return mIndex->FirstSlot(mSlots, point);
    }
    for (std::size_t slot = mHead; slot < mSlots.size(); ++slot) {
        if (mSlots[slot].Point() == point) {
            return static_cast<std::int64_t>(slot);
        }
    }
    return -1;
}

bool FbxConnectionList::Remove(const FbxConnectionPoint* point) {
    if (!point) {
        return false;
    }
    const std::int64_t found = FindSlot(point);
    if (found < 0) {
        return false;
    }
    const auto slot = static_cast<std::uint32_t>(found);
    if (mIndex) {
        mIndex->Erase(mSlots, point, slot);
    }
    mSlots[slot].MakeHole();
    --mLive;
    if (slot == mHead) {
        ++mHead;
        while (mHead < mSlots.size() && !mSlots[mHead].Point()) {
            ++mHead;
            --mHoles;
        }
    } else {
        ++mHoles;
    }
    if (mLive == 0) {
        Clear();
    } else if ((mHoles > kIndexThreshold && mHoles > mLive) ||
               (mHead > kIndexThreshold && mHead > mSlots.size() / 2)) {
        Compact();
    }
    return true;
}

int FbxConnectionList::IndexOf(const FbxConnectionPoint* point) const {
    if (!point) {
        return -1;
    }
    std::int64_t slot = FindSlot(point);
    if (slot < 0) {
        return -1;
    }
    // Positions count live entries only; with the holes squeezed out, slot and position agree.
    if (mHoles != 0) {
        Compact();
        // Compacting moved the entries, so the slot found before it is stale.
        slot = FindSlot(point);
    }
    return static_cast<int>(slot - mHead);
}

bool FbxConnectionList::Contains(const FbxConnectionPoint* point) const {
    if (!point) {
        return false;
    }
    if (mIndex) {
        return mIndex->FirstSlot(mSlots, point) >= 0;
    }
    return FindSlot(point) >= 0;
}

void FbxConnectionList::Clear() {
    mSlots.clear();
    mHead = 0;
    mHoles = 0;
    mLive = 0;
    mIndex.reset();
}

void FbxConnectionList::Compact() const {
    if (mHead == 0 && mHoles == 0) {
        return;
    }
    std::size_t out = 0;
    for (std::size_t slot = mHead; slot < mSlots.size(); ++slot) {
        if (mSlots[slot].Point()) {
            mSlots[out++] = mSlots[slot];
        }
    }
    mSlots.truncate(out);
    mHead = 0;
    mHoles = 0;
    if (mIndex) {
        BuildIndex();
    }
}

void FbxConnectionList::BuildIndex() const {
    if (!mIndex) {
        mIndex = std::make_unique<SlotIndex>();
    }
    mIndex->Clear(mLive);
    for (std::size_t slot = mHead; slot < mSlots.size(); ++slot) {
        if (mSlots[slot].Point()) {
            mIndex->Add(mSlots, static_cast<std::uint32_t>(slot));
        }
    }
}

}  // namespace vkfbx
