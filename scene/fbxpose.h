// A list of node matrices: a bind pose (the matrices a skin was bound with) or a rest pose.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/fbxmatrix.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"

namespace vkfbx {

class FbxNode;

// One entry of a pose.
struct FbxPoseInfo {
    FbxMatrix mMatrix;            // the node's matrix
    bool mMatrixIsLocal = false;  // relative to the parent node (true) or global (false)
    FbxNode* mNode = nullptr;
};

class FbxPose : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxPose, FbxObject)

    static constexpr const char* sNodes = "Nodes";

    // A new pose is a rest pose ('r'); true makes it a bind pose ('b').
    void SetIsBindPose(bool isBindPose) { mType = isBindPose ? 'b' : 'r'; }
    bool IsBindPose() const { return mType == 'b'; }
    bool IsRestPose() const { return mType == 'r'; }
    // "BindPose" for a bind pose, "RestPose" otherwise.
    const char* GetTypeName() const override;

    // Adds an entry for `node` and returns its index; when the node already has one, returns
    // that index and leaves its matrix and flag as they are. Without `multipleBindPose`, a
    // node whose matrix differs (beyond 1e-6 in any element) from the one it has here, or,
    // for a bind pose, in another bind pose of a scene of this manager, is refused: -1. A
    // null node gives -1.
    int Add(FbxNode* node, const FbxMatrix& matrix, bool localMatrix = false,
            bool multipleBindPose = true);
    // Removes the entry at `index` (nothing out of range).
    void Remove(int index);
    // Index of the first entry of `node`; -1 when it has none.
    int Find(const FbxNode* node) const;
    int GetCount() const;
    // Null out of range.
    FbxNode* GetNode(int index) const;
    // The identity out of range.
    const FbxMatrix& GetMatrix(int index) const;
    // False out of range.
    bool SetMatrix(int index, const FbxMatrix& matrix);
    bool IsLocalMatrix(int index) const;

    bool ConnectNotify(const FbxConnectEvent& event) override;

    // "Nodes" ("object", eStatic | eNotSavable): the nodes of the entries, in entry order.
    FbxProperty Nodes;

protected:
    FbxPose(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override;

private:
    // Another bind pose of a scene of this manager holds `node` with a different matrix.
    bool ConflictsWithOtherBindPoses(const FbxNode* node, const FbxMatrix& matrix) const;
    // Drops entries whose node was unlinked from "Nodes" behind the pose's back.
    void Refresh() const;
    FbxPoseInfo& Entry(int index) const;
    // Appends an entry; chunks keep earlier entries where they are and nothing is copied.
    void AppendEntry(const FbxPoseInfo& entry);
    // Drops the entries from `count` on, and the chunks they leave empty.
    void TruncateEntries(int count) const;
    // The slot of the index table that holds `node`'s entry, or the empty slot where it goes.
    std::size_t FindSlot(const FbxNode* node) const;
    void IndexEntry(int index) const;
    void RebuildIndex() const;

    char mType = 'r';
    // Entries in fixed-size chunks: a pose of thousands of nodes grows without reallocating
    // and copying its matrices, and keeps at most one chunk unused.
    mutable std::vector<std::unique_ptr<FbxPoseInfo[]>> mChunks;
    mutable int mCount = 0;
    // Open-addressing table of entry indices by node (-1 empty; a power of two in size, at most
    // half full), kept up to date by Add so that adding thousands of nodes stays linear.
    // Removals shift indices, so they leave it to be rebuilt on the next lookup.
    mutable std::vector<std::int32_t> mSlots;
    mutable bool mIndexValid = true;
    mutable bool mDirty = false;
    // Set while the pose itself links or unlinks nodes, which must not mark it dirty.
    bool mEditingNodes = false;
};

}  // namespace vkfbx
