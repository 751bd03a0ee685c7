// A texture read from an image file. Its file names follow the video that is connected as its
// source (the writers create one per image), so that both always name the same file.
#pragma once

#include <string>

#include "scene/shading/fbxtexture.h"

namespace vkfbx {

class FbxVideo;

class FbxFileTexture : public FbxTexture {
    VKFBX_OBJECT_DECLARE(FbxFileTexture, FbxTexture)

    // Which material the texture belongs to.
    enum EMaterialUse { eModelMaterial, eDefaultMaterial };

    static constexpr const char* sUseMaterial = "UseMaterial";
    static constexpr const char* sUseMipMap = "UseMipMap";

    // Stores the path and gives a connected video the same one. False, and nothing changed,
    // for a null or empty path.
    bool SetFileName(const char* path);
    // The same for the path relative to the file being written.
    bool SetRelativeFileName(const char* path);
    const char* GetFileName() const { return mFileName.c_str(); }
    const char* GetRelativeFileName() const { return mRelativeFileName.c_str(); }
    // The name of the video holding the image; no synchronisation.
    void SetMediaName(const char* name) { mMediaName = name != nullptr ? name : ""; }
    const char* GetMediaName() const { return mMediaName.c_str(); }

    // "UseMaterial" is true for eModelMaterial.
    void SetMaterialUse(EMaterialUse use) { UseMaterial.Set(use == eModelMaterial); }
    EMaterialUse GetMaterialUse() const {
        return UseMaterial.Get() ? eModelMaterial : eDefaultMaterial;
    }

    // The first video connected as a source of the texture; null when none is.
    FbxVideo* GetVideo() const;

    FbxPropertyT<FbxBool> UseMaterial;  // "UseMaterial" ("Bool", eStatic): false
    FbxPropertyT<FbxBool> UseMipMap;    // "UseMipMap" ("Bool", eStatic): false

protected:
    FbxFileTexture(FbxManager& manager, const char* name) : FbxTexture(manager, name) {}
    void ConstructProperties(bool forceSet) override;

private:
    std::string mFileName;
    std::string mRelativeFileName;
    std::string mMediaName;
};

}  // namespace vkfbx
