// A media clip holding an image (or an image sequence) that file textures show. Its file
// names are passed on to the first file texture it is a source of, and a texture it is
// connected to takes its names, so texture and video always name the same file.
#pragma once

#include "scene/shading/fbxmediaclip.h"

namespace vkfbx {

class FbxFileTexture;

class FbxVideo : public FbxMediaClip {
    VKFBX_OBJECT_DECLARE(FbxVideo, FbxMediaClip)

    // The clip's setters, then the same name on the first file texture the video feeds.
    bool SetFileName(const char* path) override;
    bool SetRelativeFileName(const char* path) override;

    bool ImageTextureGetMipMap() const { return mMipMap; }
    // Kept: the writers write the flag, and this is the one way to change it.
    void ImageTextureSetMipMap(bool mipMap) { mMipMap = mipMap; }

    // The first file texture the video is a source of; null when none.
    FbxFileTexture* GetFileTexture() const;

    // None animatable; all eStatic and zero or false.
    FbxPropertyT<FbxBool> ImageSequence;       // "ImageSequence" ("Bool")
    FbxPropertyT<FbxInt> ImageSequenceOffset;  // "ImageSequenceOffset" ("Integer")
    FbxPropertyT<FbxDouble> FrameRate;         // "FrameRate" ("Number")
    FbxPropertyT<FbxInt> LastFrame;            // "LastFrame" ("Integer")
    FbxPropertyT<FbxInt> Width;                // "Width" ("Integer")
    FbxPropertyT<FbxInt> Height;               // "Height" ("Integer")
    FbxPropertyT<FbxInt> StartFrame;           // "StartFrame" ("Integer")
    FbxPropertyT<FbxInt> StopFrame;            // "StopFrame" ("Integer")
    FbxPropertyT<FbxEnum> InterlaceMode;       // "InterlaceMode" ("Enum"; "None", "Fields", ...)

    // A file texture that the video becomes a source of takes its file names and its name
    // (as media name).
    bool ConnectNotify(const FbxConnectEvent& event) override;

protected:
    FbxVideo(FbxManager& manager, const char* name) : FbxMediaClip(manager, name) {}
    void ConstructProperties(bool forceSet) override;

private:
    bool mMipMap = false;
};

}  // namespace vkfbx
