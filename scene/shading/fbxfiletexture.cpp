#include "scene/shading/fbxfiletexture.h"

#include <cstring>

#include "scene/shading/fbxvideo.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxFileTexture);

void FbxFileTexture::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // "TextureTypeUse" and its six values come from the base class; they are not added again.
    UseMaterial.StaticInit(this, sUseMaterial, FbxBoolDT, false, forceSet);
    UseMipMap.StaticInit(this, sUseMipMap, FbxBoolDT, false, forceSet);
}

FbxVideo* FbxFileTexture::GetVideo() const {
    return GetSrcObject<FbxVideo>(0);
}

bool FbxFileTexture::SetFileName(const char* pPath) {
    if (pPath == nullptr || pPath[0] == '\0') {
        return false;
    }
    mFileName = pPath;
    // The video passes the name back to its first texture, which already holds it then.
    if (FbxVideo* video = GetVideo(); video != nullptr && mFileName != video->GetFileName()) {
        video->SetFileName(pPath);
    }
    return true;
}

bool FbxFileTexture::SetRelativeFileName(const char* pPath) {
    if (pPath == nullptr || pPath[0] == '\0') {
        return false;
    }
    mRelativeFileName = pPath;
    if (FbxVideo* video = GetVideo();
        video != nullptr && mRelativeFileName != video->GetRelativeFileName()) {
        video->SetRelativeFileName(pPath);
    }
    return true;
}

}  // namespace vkfbx
