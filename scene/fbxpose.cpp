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

// Restores a flag when the scope ends, whatever path leaves it.
class FlagScope {
public:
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
    const int existing = Find(node);
    if (existing >= 0) {
        if (!multipleBindPose && mEntries[existing].mMatrix.Compare(matrix) != 0) {
            return -1;
        }
        return existing;
    }
    {
        FlagScope editing(mEditingNodes);
        Nodes.ConnectSrcObject(node);
    }
    mEntries.push_back({matrix, localMatrix, node});
    const int index = static_cast<int>(mEntries.size()) - 1;
    if (mIndexValid) {
        mFirstIndex.emplace(node, index);
    }
    return index;
}

void FbxPose::Remove(int index) {
    Refresh();
    if (index < 0 || index >= static_cast<int>(mEntries.size())) {
        return;
    }
    FbxNode* node = mEntries[index].mNode;
    mEntries.erase(mEntries.begin() + index);
    {
        FlagScope editing(mEditingNodes);
        Nodes.DisconnectSrcObject(node);
    }
    mIndexValid = false;
}

void FbxPose::RebuildIndex() const {
    mFirstIndex.clear();
    for (int i = 0, count = static_cast<int>(mEntries.size()); i < count; ++i) {
        mFirstIndex.emplace(mEntries[i].mNode, i);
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
    mDirty = false;
    std::erase_if(mEntries,
                  [&linked](const FbxPoseInfo& entry) { return !linked.contains(entry.mNode); });
    mIndexValid = false;
}

int FbxPose::Find(const FbxNode* node) const {
    Refresh();
    if (node == nullptr) {
        return -1;
    }
    if (!mIndexValid) {
        RebuildIndex();
    }
    const auto found = mFirstIndex.find(node);
    return found == mFirstIndex.end() ? -1 : found->second;
}

int FbxPose::GetCount() const {
    Refresh();
    return static_cast<int>(mEntries.size());
}

FbxNode* FbxPose::GetNode(int index) const {
    return index >= 0 && index < GetCount() ? mEntries[index].mNode : nullptr;
}

const FbxMatrix& FbxPose::GetMatrix(int index) const {
    return index >= 0 && index < GetCount() ? mEntries[index].mMatrix : kIdentity;
}

bool FbxPose::SetMatrix(int index, const FbxMatrix& matrix) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    mEntries[index].mMatrix = matrix;
    return true;
}

bool FbxPose::IsLocalMatrix(int index) const {
    return index >= 0 && index < GetCount() && mEntries[index].mMatrixIsLocal;
}

bool FbxPose::ConnectNotify(const FbxConnectEvent& event) {
    if (!mEditingNodes && event.GetType() == FbxConnectEvent::eDisconnected &&
        event.GetDst() == Nodes) {
        mDirty = true;  // a node left "Nodes" without Remove: its entry goes on next read
    }
    return ParentClass::ConnectNotify(event);
}

}  // namespace vkfbx
