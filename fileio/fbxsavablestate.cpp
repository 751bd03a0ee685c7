/*
 * Switches savable flags off for one write and back on afterwards. The Exclude methods record what
 * they changed in two lists, and Restore undoes exactly those entries; the lists hold plain object
 * pointers, so the objects must live until then.
 */
#include "fileio/fbxsavablestate.h"

#include "core/fbxobject.h"

namespace vkfbx {

bool FbxSavableState::ExcludeProperty(FbxObject& pObject, const char* pName) {
    FbxProperty property = pObject.FindPropertyHierarchical(pName);
    // A second call for the same property stops here, so no entry is recorded twice.
    if (!property.IsValid() || property.GetFlag(FbxPropertyFlags::eNotSavable)) {
        return false;
    }
    property.ModifyFlag(FbxPropertyFlags::eNotSavable, true);
    mProperties.push_back(ExcludedProperty{&pObject, pName});
    return true;
}

bool FbxSavableState::ExcludeObject(FbxObject& pObject) {
    if (!pObject.GetObjectFlags(FbxObject::eSavable)) {
        return false;
    }
    pObject.SetObjectFlags(FbxObject::eSavable, false);
    mObjects.push_back(&pObject);
    return true;
}

void FbxSavableState::Restore() {
    for (FbxObject* object : mObjects) {
        object->SetObjectFlags(FbxObject::eSavable, true);
    }
    for (const ExcludedProperty& excluded : mProperties) {
        // Looked up again by name, so the property must not be renamed before Restore.
        FbxProperty property = excluded.mObject->FindPropertyHierarchical(excluded.mName.c_str());
        property.ModifyFlag(FbxPropertyFlags::eNotSavable, false);
    }
    mObjects.clear();
    mProperties.clear();
}

}  // namespace vkfbx
