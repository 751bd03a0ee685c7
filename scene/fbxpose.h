// A list of node matrices: a bind pose (the matrices a skin was bound with) or a rest pose.
#pragma once

#include <unordered_map>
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
    void RebuildIndex() const;

    char mType = 'r';
    mutable std::vector<FbxPoseInfo> mEntries;
    // First entry index per node, so that adding thousands of nodes stays linear.
    mutable std::unordered_map<const FbxNode*, int> mFirstIndex;
    mutable bool mIndexValid = true;
    mutable bool mDirty = false;
    // Set while the pose itself links or unlinks nodes, which must not mark it dirty.
    bool mEditingNodes = false;
};

}  // namespace vkfbx
