#include "scene/fbxdocument.h"

#include <string>
#include <vector>

#include "core/fbxmanager.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxvideo.h"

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

void FbxDocument::ConnectVideos() {
    // Collected first: connecting a video makes it a member, which changes the member list.
    std::vector<FbxFileTexture*> textures;
    for (int i = 0, count = GetSrcObjectCount<FbxFileTexture>(); i < count; ++i) {
        textures.push_back(GetSrcObject<FbxFileTexture>(i));
    }
    for (FbxFileTexture* texture : textures) {
        if (texture->IsAReferenceTo() || texture->GetVideo() != nullptr) {
            continue;
        }
        const std::string fileName = texture->GetFileName();
        const std::string relativeFileName = texture->GetRelativeFileName();
        const std::string mediaName = texture->GetMediaName();
        if (fileName.empty() && relativeFileName.empty() && mediaName.empty()) {
            continue;
        }
        const std::string videoName = mediaName.empty() ? texture->GetName() : mediaName;
        FbxVideo* video = FbxVideo::Create(GetFbxManager(), videoName.c_str());
        if (video == nullptr) {
            continue;
        }
        video->SetFileName(fileName.c_str());
        if (!relativeFileName.empty()) {
            video->SetRelativeFileName(relativeFileName.c_str());
        }
        // The link makes the video a member of the texture's document and gives the texture
        // the video's names.
        texture->ConnectSrcObject(video);
    }
}

}  // namespace vkfbx
