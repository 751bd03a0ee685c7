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

bool FbxFileTexture::SetFileName(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    mFileName = path;
    // The video passes the name back to its first texture, which already holds it then.
    if (FbxVideo* video = GetVideo(); video != nullptr && mFileName != video->GetFileName()) {
        video->SetFileName(path);
    }
    return true;
}

bool FbxFileTexture::SetRelativeFileName(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    mRelativeFileName = path;
    if (FbxVideo* video = GetVideo();
        video != nullptr && mRelativeFileName != video->GetRelativeFileName()) {
        video->SetRelativeFileName(path);
    }
    return true;
}

}  // namespace vkfbx
