#include "core/fbxconnectionlist.h"

namespace vkfbx {

const FbxConnectionList::Entry& FbxConnectionList::At(int index) const {
    if (mHoles != 0 && index != 0) {
        Compact();
    }
    return mSlots[mHead + static_cast<std::uint32_t>(index)];
}

void FbxConnectionList::Append(FbxConnectionPoint* point, std::uint32_t type) {
    if (mSlots.capacity() == 0) {
        // Most lists hold a few links (a node's parent, document and pose; its children and
        // attribute): room for them at once spares the reallocations of growing one by one.
        mSlots.reserve(kInitialSlots);
    }
    const auto slot = static_cast<std::uint32_t>(mSlots.size());
    mSlots.push_back(Entry{point, type});
    ++mLive;
    if (mIndex) {
        mIndex->emplace(point, slot);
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
    mSlots.insert(mSlots.begin() + index, Entry{point, type});
    ++mLive;
    if (mIndex || mLive >= kIndexThreshold) {
        BuildIndex();
    }
}

std::int64_t FbxConnectionList::FindSlot(const FbxConnectionPoint* point) const {
    if (mIndex) {
        std::int64_t best = -1;
        auto [first, last] = mIndex->equal_range(point);
        for (auto it = first; it != last; ++it) {
            if (best < 0 || it->second < best) {
                best = it->second;
            }
        }
        return best;
    }
    for (std::size_t slot = mHead; slot < mSlots.size(); ++slot) {
        if (mSlots[slot].mPoint == point) {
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
        auto [first, last] = mIndex->equal_range(point);
        for (auto it = first; it != last; ++it) {
            if (it->second == slot) {
                mIndex->erase(it);
                break;
            }
        }
    }
    mSlots[slot].mPoint = nullptr;
    --mLive;
    if (slot == mHead) {
        ++mHead;
        while (mHead < mSlots.size() && !mSlots[mHead].mPoint) {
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
        slot = FindSlot(point);
    }
    return static_cast<int>(slot - mHead);
}

bool FbxConnectionList::Contains(const FbxConnectionPoint* point) const {
    if (!point) {
        return false;
    }
    if (mIndex) {
        return mIndex->find(point) != mIndex->end();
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
        if (mSlots[slot].mPoint) {
            mSlots[out++] = mSlots[slot];
        }
    }
    mSlots.resize(out);
    mHead = 0;
    mHoles = 0;
    if (mIndex) {
        BuildIndex();
    }
}

void FbxConnectionList::BuildIndex() const {
    if (!mIndex) {
        mIndex =
            std::make_unique<std::unordered_multimap<const FbxConnectionPoint*, std::uint32_t>>();
    }
    mIndex->clear();
    mIndex->reserve(mLive);
    for (std::size_t slot = mHead; slot < mSlots.size(); ++slot) {
        if (mSlots[slot].mPoint) {
            mIndex->emplace(mSlots[slot].mPoint, static_cast<std::uint32_t>(slot));
        }
    }
}

}  // namespace vkfbx
