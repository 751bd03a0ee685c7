#include "fileio/fbxshadingrecordfields.h"

#include <algorithm>

#include "core/fbxasciitext.h"
#include "core/fbxobject.h"
#include "fileio/fbxio.h"
#include "fileio/fbxpathutils.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacematerial.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {
namespace {

// A to Z only: the host's locale must not change what the file says (a Turkish locale would
// turn "I" into a dotless i, a Latin-1 one would change bytes above 127).
std::string LowerCase(std::string pText) {
    std::transform(pText.begin(), pText.end(), pText.begin(), FbxAsciiToLower);
    return pText;
}

const char* AlphaSourceText(FbxTexture::EAlphaSource pSource) {
    switch (pSource) {
        case FbxTexture::eRGBIntensity:
            return "RGB_Intensity";
        case FbxTexture::eBlack:
            return "Alpha_Black";
        default:
            return "None";
    }
}

// "Video::" and the media name without its own class prefix; "" for no media.
std::string MediaReference(const char* pMediaName) {
    const std::string name = FbxObject::StripPrefix(pMediaName);
    return name.empty() ? std::string() : "Video::" + name;
}

}  // namespace

void FbxWriteMaterialFields(FbxIO& pStream, const FbxSurfaceMaterial& pMaterial) {
    pStream.FieldWriteI("Version", 102);
    pStream.FieldWriteS("ShadingModel", LowerCase(pMaterial.ShadingModel.Get()));
    pStream.FieldWriteI("MultiLayer", pMaterial.MultiLayer.Get() ? 1 : 0);
}

FbxVideoFileNames FbxBindVideoFileNames(const FbxIO& pStream, FbxVideo& pVideo) {
    FbxVideoFileNames names;
    names.mFileName = pVideo.GetFileName();
    if (!names.mFileName.empty()) {
        names.mRelativeFileName =
            FbxPathUtils::GetRelativeFilePath(pStream.GetFolder(), names.mFileName);
    }
    pVideo.SetFileName(names.mFileName.c_str());
    pVideo.SetRelativeFileName(names.mRelativeFileName.c_str());
    return names;
}

void FbxWriteVideoFields(FbxIO& pStream, const FbxVideo& pVideo, const FbxVideoFileNames& pNames) {
    pStream.FieldWriteI("UseMipMap", pVideo.ImageTextureGetMipMap() ? 1 : 0);
    pStream.FieldWriteS("Filename", pNames.mFileName);
    pStream.FieldWriteS("RelativeFilename", pNames.mRelativeFileName);
}

void FbxWriteTextureLeadFields(FbxIO& pStream, const FbxFileTexture& pTexture) {
    pStream.FieldWriteS("Type", pTexture.GetTextureType());
    pStream.FieldWriteI("Version", 202);
    pStream.FieldWriteS("TextureName", pTexture.GetNameWithNameSpacePrefix());
}

void FbxWriteTextureFields(FbxIO& pStream, const FbxFileTexture& pTexture) {
    pStream.FieldWriteS("Media", MediaReference(pTexture.GetMediaName()));
    pStream.FieldWriteS("FileName", pTexture.GetFileName());
    pStream.FieldWriteS("RelativeFilename", pTexture.GetRelativeFileName());
    const FbxDouble2& translation = pTexture.GetUVTranslation();
    pStream.FieldWriteBegin("ModelUVTranslation");
    pStream.FieldWriteD(translation[0]);
    pStream.FieldWriteD(translation[1]);
    pStream.FieldWriteEnd();
    const FbxDouble2& scaling = pTexture.GetUVScaling();
    pStream.FieldWriteBegin("ModelUVScaling");
    pStream.FieldWriteD(scaling[0]);
    pStream.FieldWriteD(scaling[1]);
    pStream.FieldWriteEnd();
    pStream.FieldWriteS("Texture_Alpha_Source", AlphaSourceText(pTexture.GetAlphaSource()));
    pStream.FieldWriteBegin("Cropping");
    pStream.FieldWriteI(pTexture.GetCroppingLeft());
    pStream.FieldWriteI(pTexture.GetCroppingRight());
    pStream.FieldWriteI(pTexture.GetCroppingTop());
    pStream.FieldWriteI(pTexture.GetCroppingBottom());
    pStream.FieldWriteEnd();
}

}  // namespace vkfbx
