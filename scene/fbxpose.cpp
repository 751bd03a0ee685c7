/*
 * Keeps a pose's entries, each a matrix, a local flag and a node, in step with the links of
 * "Nodes". Add and Remove change links and entries together, with mEditingNodes set so that
 * ConnectNotify ignores their own events. A node unlinked elsewhere just marks the pose dirty, and
 * Refresh drops its entry at the next lookup, count or removal. Code that reads entries must
 * therefore pass through Refresh first. Find uses a hash table from node address to entry index,
 * rebuilt once indices have shifted.
 */
#include "scene/fbxpose.h"

#include <cstring>
#include <unordered_set>

#include "core/fbxmanager.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxPose);

namespace {

const FbxMatrix kIdentity;
constexpr std::size_t kChunkShift = 6;
constexpr std::size_t kChunkEntries = std::size_t{1} << kChunkShift;  // 9 KB of entries
constexpr std::size_t kMinimumSlots = 16;

// Restores a flag when the scope ends, whatever path leaves it.
class FlagScope {
public:
    // The flag ends false whatever it was before, so two scopes on one flag must not nest.
    explicit FlagScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

}  // namespace

void FbxPose::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    bool wasFound = false;
    Nodes = FbxProperty::Create(this, FbxReferenceObjectDT, sNodes, "", true, &wasFound);
    // A property that already existed keeps its eNotSavable setting unless forceSet is given;
    // eStatic is set either way.
    if (forceSet || !wasFound) {
        Nodes.ModifyFlag(FbxPropertyFlags::eNotSavable, true);
    }
    Nodes.ModifyFlag(FbxPropertyFlags::eStatic, true);
}

const char* FbxPose::GetTypeName() const {
    return IsRestPose() ? "RestPose" : "BindPose";
}

bool FbxPose::ConflictsWithOtherBindPoses(const FbxNode* node, const FbxMatrix& matrix) const {
    const FbxManager* manager = GetFbxManager();
    for (int d = 0, documents = manager->GetDocumentCount(); d < documents; ++d) {
        FbxObject* document = manager->GetDocumentObject(d);
        if (document == nullptr || !document->Is<FbxScene>()) {
            continue;
        }
        const FbxScene* scene = static_cast<const FbxScene*>(document);
        for (int p = 0, poses = scene->GetPoseCount(); p < poses; ++p) {
            const FbxPose* other = scene->GetPose(p);
            if (other == this || other == nullptr || !other->IsBindPose()) {
                continue;
            }
            // Find refreshes the other pose first, so a node it has lost no longer counts as a
            // conflict.
            const int index = other->Find(node);
            if (index >= 0 && other->GetMatrix(index).Compare(matrix) != 0) {
                return true;
            }
        }
    }
    return false;
}

int FbxPose::Add(FbxNode* node, const FbxMatrix& matrix, bool localMatrix, bool multipleBindPose) {
    if (node == nullptr) {
        return -1;
    }
    if (!multipleBindPose && IsBindPose() && ConflictsWithOtherBindPoses(node, matrix)) {
        return -1;
    }
    // Find also drops stale entries, so mCount below is the true end of the list.
    const int existing = Find(node);
    if (existing >= 0) {
        if (!multipleBindPose && Entry(existing).mMatrix.Compare(matrix) != 0) {
            return -1;
        }
        return existing;
    }
    {
        FlagScope editing(mEditingNodes);
        Nodes.ConnectSrcObject(node);
    }
    AppendEntry({matrix, localMatrix, node});
    const int index = mCount - 1;
    if (mIndexValid) {
        IndexEntry(index);
    }
    return index;
}

void FbxPose::Remove(int index) {
    Refresh();
    if (index < 0 || index >= mCount) {
        return;
    }
    FbxNode* node = Entry(index).mNode;
    // Entries move down one place to keep their order: removing index 1 of 4 puts 2 and 3 at 1 and
    // 2.
    for (int i = index; i + 1 < mCount; ++i) {
        Entry(i) = Entry(i + 1);
    }
    TruncateEntries(mCount - 1);
    mIndexValid = false;
    {
        FlagScope editing(mEditingNodes);
        Nodes.DisconnectSrcObject(node);
    }
}

// The high bits pick the chunk and the low six the place in it: index 130 is place 2 of chunk 2,
// counted from 0. There is no range check, so callers test the index first.
FbxPoseInfo& FbxPose::Entry(int index) const {
    return mChunks[static_cast<std::size_t>(index) >> kChunkShift]
                  [static_cast<std::size_t>(index) & (kChunkEntries - 1)];
}

void FbxPose::AppendEntry(const FbxPoseInfo& entry) {
    if (static_cast<std::size_t>(mCount) == mChunks.size() * kChunkEntries) {
        mChunks.push_back(std::make_unique<FbxPoseInfo[]>(kChunkEntries));
    }
    Entry(mCount) = entry;
    ++mCount;
}

void FbxPose::TruncateEntries(int count) const {
    mCount = count;
    // Rounds up to whole chunks: 64 entries need one, 65 need two, and 0 frees them all.
    mChunks.resize((static_cast<std::size_t>(count) + kChunkEntries - 1) >> kChunkShift);
}

// Needs a table with at least one empty slot: the probe ends at the node's entry or at an empty
// slot, and would circle for ever in a full table without the node.
std::size_t FbxPose::FindSlot(const FbxNode* node) const {
    // Addresses are aligned and close together: mixing spreads them over the table. They only
    // place entries in the table; the entry order alone decides what is written.
    std::uint64_t hash = reinterpret_cast<std::uintptr_t>(node);
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    const std::size_t mask = mSlots.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (mSlots[slot] >= 0 && Entry(mSlots[slot]).mNode != node) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

// Called once mCount includes the new entry: with 16 slots the ninth entry gives 18 > 16, and the
// table grows to 32.
void FbxPose::IndexEntry(int index) const {
    if (2 * static_cast<std::size_t>(mCount) > mSlots.size()) {
        RebuildIndex();  // doubles the table, so each entry is placed again O(1) times on average
        return;
    }
    const std::size_t slot = FindSlot(Entry(index).mNode);
    if (mSlots[slot] < 0) {
        mSlots[slot] = index;
    }
}

void FbxPose::RebuildIndex() const {
    mIndexValid = false;  // stays so if the table cannot be allocated
    std::size_t size = kMinimumSlots;
    while (size < 2 * static_cast<std::size_t>(mCount)) {
        size *= 2;
    }
    mSlots.assign(size, -1);
    for (int i = 0; i < mCount; ++i) {
        const std::size_t slot = FindSlot(Entry(i).mNode);
        if (mSlots[slot] < 0) {
            mSlots[slot] = i;  // a node's first entry is the one found
        }
    }
    mIndexValid = true;
}

void FbxPose::Refresh() const {
    if (!mDirty) {
        return;
    }
    // The node of an entry that goes may be destroyed already (it left "Nodes" on its way
    // out), so entries are matched by address against the nodes still linked, never read.
    std::unordered_set<const FbxObject*> linked;
    const int count = Nodes.GetSrcCount();
    linked.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        linked.insert(Nodes.GetSrc(i).GetFbxObject());
    }
    // Cleared after the set is built: if an allocation above throws, the pose stays dirty and the
    // next read tries again.
    mDirty = false;
    // Compacts in place: if the second of three entries goes, the third moves to index 1 and kept
    // ends at 2.
    int kept = 0;
    for (int i = 0; i < mCount; ++i) {
        if (linked.contains(Entry(i).mNode)) {
            if (kept != i) {
                Entry(kept) = Entry(i);
            }
            ++kept;
        }
    }
    // With nothing dropped no index has moved, so the table stays valid.
    if (kept != mCount) {
        TruncateEntries(kept);
        mIndexValid = false;
    }
}

int FbxPose::Find(const FbxNode* node) const {
    Refresh();
    if (node == nullptr) {
        return -1;
    }
    if (!mIndexValid) {
        RebuildIndex();
    }
    // A new pose counts as indexed with no table yet, and FindSlot cannot run on zero slots.
    return mSlots.empty() ? -1 : mSlots[FindSlot(node)];
}

int FbxPose::GetCount() const {
    Refresh();
    return mCount;
}

FbxNode* FbxPose::GetNode(int index) const {
    return index >= 0 && index < GetCount() ? Entry(index).mNode : nullptr;
}

// The reference points into the entry's chunk: after a removal it may show another node's matrix
// or point to freed memory.
const FbxMatrix& FbxPose::GetMatrix(int index) const {
    return index >= 0 && index < GetCount() ? Entry(index).mMatrix : kIdentity;
}

bool FbxPose::SetMatrix(int index, const FbxMatrix& matrix) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    Entry(index).mMatrix = matrix;
    return true;
}

bool FbxPose::IsLocalMatrix(int index) const {
    return index >= 0 && index < GetCount() && Entry(index).mMatrixIsLocal;
}

bool FbxPose::ConnectNotify(const FbxConnectEvent& event) {
    if (!mEditingNodes && event.GetType() == FbxConnectEvent::eDisconnected &&
        event.GetDst() == Nodes) {
        mDirty = true;  // a node left "Nodes" without Remove: its entry goes on next read
    }
    return ParentClass::ConnectNotify(event);
}

}  // namespace vkfbx
