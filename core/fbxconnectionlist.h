// An ordered list of connection points: the source or destination list of a connection
// point, or one of its filtered views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vkfbx {

class FbxConnectionPoint;

// Keeps connection order and answers "the i-th entry" directly. A scene's source list
// holds every object of the scene, and tearing a scene down removes its members one by
// one, mostly from the front and sometimes far inside; so removal leaves a hole instead of
// shifting the tail, a long list keeps a position index to find entries without a scan,
// and holes are squeezed out only when an index lookup needs it or holes outnumber
// entries. Entries may repeat (the same pair linked twice); removal takes the first.
class FbxConnectionList {
public:
    // A link's far end and the link's type (FbxConnection::EType bits, all within the low
    // eight) in one word: user-space addresses of x86-64 take 47 bits and the type sits
    // above them, so that a handful of links fit in the list itself. A null point is a hole.
    class Entry {
    public:
        Entry() = default;
        Entry(FbxConnectionPoint* point, std::uint32_t type)
            : mBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(point)) |
                    static_cast<std::uint64_t>(type & kTypeMask) << kTypeShift) {}
        FbxConnectionPoint* Point() const {
            return reinterpret_cast<FbxConnectionPoint*>(
                static_cast<std::uintptr_t>(mBits & kPointMask));
        }
        std::uint32_t Type() const { return static_cast<std::uint32_t>(mBits >> kTypeShift); }
        void MakeHole() { mBits = 0; }

    private:
        static constexpr int kTypeShift = 48;
        static constexpr std::uint32_t kTypeMask = 0xFFFFu;
        static constexpr std::uint64_t kPointMask = (std::uint64_t{1} << kTypeShift) - 1;
        std::uint64_t mBits;
    };

    FbxConnectionList() = default;
    FbxConnectionList(const FbxConnectionList&) = delete;
    FbxConnectionList& operator=(const FbxConnectionList&) = delete;

    int Count() const { return static_cast<int>(mLive); }
    bool Empty() const { return mLive == 0; }
    // `index` must lie in [0, Count()).
    const Entry& At(int index) const;

    void Append(FbxConnectionPoint* point, std::uint32_t type);
    // Inserts before the entry at `index`; appends when `index` is Count() or beyond.
    void Insert(int index, FbxConnectionPoint* point, std::uint32_t type);
    // Removes the first entry of `point`; false when there is none.
    bool Remove(const FbxConnectionPoint* point);
    // Position of the first entry of `point`, -1 when there is none.
    int IndexOf(const FbxConnectionPoint* point) const;
    bool Contains(const FbxConnectionPoint* point) const;
    void Clear();

    // Calls `visit(entry)` for the entries in order while it returns true.
    template <class Visitor>
    void ForEach(Visitor&& visit) const {
        for (std::size_t slot = mHead; slot < mSlots.size(); ++slot) {
            if (mSlots[slot].Point() && !visit(mSlots[slot])) {
                return;
            }
        }
    }

private:
    // The entries in slot order: the first few in the list itself, since most lists hold a
    // handful of links (a node's document, parent and pose; a leaf's attribute), longer
    // ones in one heap block that doubles when full; the block's pointer takes the place of
    // the inline entries.
    class SlotStore {
    public:
        SlotStore() = default;
        ~SlotStore() {
            if (mCapacity > kInlineSlots) {
                delete[] mHeap;
            }
        }
        SlotStore(const SlotStore&) = delete;
        SlotStore& operator=(const SlotStore&) = delete;

        std::size_t size() const { return mSize; }
        Entry& operator[](std::size_t slot) { return Data()[slot]; }
        const Entry& operator[](std::size_t slot) const { return Data()[slot]; }
        void push_back(const Entry& entry) {
            if (mSize == mCapacity) {
                Grow();
            }
            Data()[mSize++] = entry;
        }
        void insert(std::size_t slot, const Entry& entry);
        // Keeps the first `size` entries (never more than there are).
        void truncate(std::size_t size) { mSize = static_cast<std::uint32_t>(size); }
        void clear() { mSize = 0; }

    private:
        static constexpr std::uint32_t kInlineSlots = 4;
        Entry* Data() { return mCapacity > kInlineSlots ? mHeap : mInline; }
        const Entry* Data() const { return mCapacity > kInlineSlots ? mHeap : mInline; }
        void Grow();

        union {
            Entry mInline[kInlineSlots] = {};
            Entry* mHeap;  // when mCapacity > kInlineSlots
        };
        std::uint32_t mSize = 0;
        std::uint32_t mCapacity = kInlineSlots;
    };

    // Lists from this length on keep a position index.
    static constexpr std::uint32_t kIndexThreshold = 32;

    // The slots of a long list by point, in one open-addressed table (linear probing) of
    // slot numbers: the point of a cell is read from its slot, so that a scene's list of
    // thousands of members costs four bytes a cell and no allocation per entry to build or
    // to free. A cell always names a slot that still holds the point it was added for (a
    // removal erases the cell before it empties the slot; a move of slots rebuilds the
    // table). A point linked more than once has a cell per link.
    class SlotIndex {
    public:
        void Clear(std::size_t expected);
        void Add(const SlotStore& slots, std::uint32_t slot);
        // The smallest slot of the point; -1 when it has none.
        std::int64_t FirstSlot(const SlotStore& slots, const FbxConnectionPoint* point) const;
        void Erase(const SlotStore& slots, const FbxConnectionPoint* point, std::uint32_t slot);

    private:
        static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;   // never used
        static constexpr std::uint32_t kErased = 0xFFFFFFFEu;  // freed
        std::size_t Home(const FbxConnectionPoint* point) const;
        void Grow(const SlotStore& slots);
        void Place(const FbxConnectionPoint* point, std::uint32_t slot);

        std::vector<std::uint32_t> mCells;  // a power of two in size, at most half in use
        std::size_t mUsed = 0;              // cells that are not empty (erased ones included)
    };

    std::int64_t FindSlot(const FbxConnectionPoint* point) const;
    void Compact() const;
    void BuildIndex() const;

    mutable SlotStore mSlots;          // null points are holes
    mutable std::uint32_t mHead = 0;   // first live slot, or the end
    mutable std::uint32_t mHoles = 0;  // holes after mHead
    std::uint32_t mLive = 0;
    mutable std::unique_ptr<SlotIndex> mIndex;
};

}  // namespace vkfbx
