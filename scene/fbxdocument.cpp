#include "scene/fbxdocument.h"

#include "core/fbxmanager.h"
#include "scene/fbxdocumentinfo.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxDocument);

void FbxDocument::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    SourceObject = FbxProperty::Create(this, FbxReferenceObjectDT, sSourceObject);
    SourceObject.ModifyFlag(FbxPropertyFlags::eStatic, true);
    ActiveAnimStackName.StaticInit(this, sActiveAnimStackName, FbxStringDT, FbxString(), forceSet);
}

void FbxDocument::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    if (!CreatesDocumentInfo()) {
        return;
    }
    // Owned by the document, not by the manager, and not one of its members.
    mDocumentInfo = FbxDocumentInfo::Create(GetFbxManager(), "");
    if (mDocumentInfo) {
        GetFbxManager()->UnregisterObject(mDocumentInfo);
    }
}

void FbxDocument::SetDocumentInfo(FbxDocumentInfo* info) {
    if (info == nullptr || info == mDocumentInfo) {
        return;
    }
    if (FbxManager* manager = info->GetFbxManager()) {
        manager->UnregisterObject(info);
    }
    FbxDocumentInfo* previous = mDocumentInfo;
    mDocumentInfo = info;
    if (previous) {
        previous->Destroy();
    }
}

void FbxDocument::Destruct(bool recursive) {
    // Members first (the base destroys the sources it owns), then the information.
    ParentClass::Destruct(recursive);
    if (mDocumentInfo) {
        FbxDocumentInfo* info = mDocumentInfo;
        mDocumentInfo = nullptr;
        info->Destroy();
    }
}

}  // namespace vkfbx
