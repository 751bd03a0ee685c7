/*
 * Keeps the file names of a video and of the first file texture it feeds the same. A name set on
 * the video goes to the clip first and then to the texture, and a new connection to a file texture
 * pushes the video's names across. The texture can hand a name back, so the video stores its own
 * before passing it on.
 */
#include "scene/shading/fbxvideo.h"

#include "scene/shading/fbxfiletexture.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxVideo);

void FbxVideo::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    ImageSequence.StaticInit(this, "ImageSequence", FbxBoolDT, false, forceSet);
    ImageSequenceOffset.StaticInit(this, "ImageSequenceOffset", FbxIntDT, 0, forceSet);
    FrameRate.StaticInit(this, "FrameRate", FbxDoubleDT, 0.0, forceSet);
    LastFrame.StaticInit(this, "LastFrame", FbxIntDT, 0, forceSet);
    Width.StaticInit(this, "Width", FbxIntDT, 0, forceSet);
    Height.StaticInit(this, "Height", FbxIntDT, 0, forceSet);
    StartFrame.StaticInit(this, "StartFrame", FbxIntDT, 0, forceSet);
    StopFrame.StaticInit(this, "StopFrame", FbxIntDT, 0, forceSet);
    InterlaceMode.StaticInit(this, "InterlaceMode", FbxEnumDT, 0, forceSet);
    if (forceSet) {
        for (const char* mode :
             {"None", "Fields", "HalfEven", "HalfOdd", "FullEven", "FullOdd", "FullEvenOdd"}) {
            InterlaceMode.AddEnumValue(mode);
        }
    }
}

FbxFileTexture* FbxVideo::GetFileTexture() const {
    return GetDstObject<FbxFileTexture>(0);
}

bool FbxVideo::SetFileName(const char* path) {
    // A name the clip refuses stops here, and the texture keeps the one it has.
    if (!ParentClass::SetFileName(path)) {
        return false;
    }
    // The texture hands the name back only when it differs from ours, which it no longer does.
    if (FbxFileTexture* texture = GetFileTexture()) {
        texture->SetFileName(path);
    }
    return true;
}

bool FbxVideo::SetRelativeFileName(const char* path) {
    if (!ParentClass::SetRelativeFileName(path)) {
        return false;
    }
    if (FbxFileTexture* texture = GetFileTexture()) {
        texture->SetRelativeFileName(path);
    }
    return true;
}

bool FbxVideo::ConnectNotify(const FbxConnectEvent& event) {
    // Root properties at both ends mean a link between the objects themselves; a link to some
    // other property of a texture passes no names.
    if (event.GetType() == FbxConnectEvent::eConnected && event.GetSrc() == RootProperty &&
        event.GetDst().IsRoot()) {
        FbxObject* destination = event.GetDst().GetFbxObject();
        if (destination != nullptr && destination->Is<FbxFileTexture>()) {
            auto* texture = static_cast<FbxFileTexture*>(destination);
            // Both names are copied before the first setter runs, because the texture may call
            // back into this video while it takes them.
            const std::string path = GetFileName();
            const std::string relativePath = GetRelativeFileName();
            texture->SetFileName(path.c_str());
            texture->SetRelativeFileName(relativePath.c_str());
            texture->SetMediaName(GetName());
        }
    }
    return ParentClass::ConnectNotify(event);
}

}  // namespace vkfbx
