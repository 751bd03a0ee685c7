// An object that groups other objects: its members are its source objects.
#pragma once

#include "core/fbxcriteria.h"
#include "core/fbxobject.h"

namespace vkfbx {

class FbxCollection : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxCollection, FbxObject)

    // Links `member` as a source; false for null or a refused link.
    bool AddMember(FbxObject* member) { return ConnectSrcObject(member); }
    bool RemoveMember(FbxObject* member) { return DisconnectSrcObject(member); }
    int GetMemberCount() const { return GetSrcObjectCount(); }
    int GetMemberCount(const FbxCriteria& criteria) const { return GetSrcObjectCount(criteria); }
    // Null out of range.
    FbxObject* GetMember(int index = 0) const { return GetSrcObject(index); }
    FbxObject* GetMember(const FbxCriteria& criteria, int index = 0) const {
        return GetSrcObject(criteria, index);
    }
    bool IsMember(const FbxObject* member) const { return IsConnectedSrcObject(member); }
    // Unlinks every member; false when any unlink was refused.
    bool Clear() { return DisconnectAllSrcObject(); }

protected:
    FbxCollection(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
};

}  // namespace vkfbx
