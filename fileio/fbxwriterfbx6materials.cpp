// The "Material", "Video" and "Texture" records of FBX 6.1 files. They carry the bodies of
// the FBX 7 records with the 6.1 header and property block; the textures of the material
// channels travel as texture layer elements of the geometry (the scene preparation moves
// them there for the write).
#include <string>

#include "fileio/fbxio.h"
#include "fileio/fbxlegacymaterialvalues.h"
#include "fileio/fbxpathutils.h"
#include "fileio/fbxshadingrecordtext.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacematerial.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {

void FbxWriterFbx6Document::WriteMaterial(FbxSurfaceMaterial& pMaterial) {
    WriteObjectHeader("Material", pMaterial, pMaterial.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 102);
    mStream.FieldWriteS("ShadingModel", FbxShadingModelText(pMaterial.ShadingModel.Get()));
    mStream.FieldWriteI("MultiLayer", pMaterial.MultiLayer.Get() ? 1 : 0);
    {
        const FbxLegacyMaterialValues legacy(pMaterial);
        WriteProperties60(pMaterial);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteVideo(FbxVideo& pVideo) {
    WriteObjectHeader("Video", pVideo, pVideo.GetTypeName());
    mStream.FieldWriteBlockBegin();
    // The relative name is made for the file being written and passed on to the texture,
    // whose record follows the videos.
    const std::string fileName = pVideo.GetFileName();
    const std::string relativeFileName =
        fileName.empty() ? std::string()
                         : FbxPathUtils::GetRelativeFilePath(mStream.GetFolder(), fileName);
    pVideo.SetFileName(fileName.c_str());
    pVideo.SetRelativeFileName(relativeFileName.c_str());
    mStream.FieldWriteS("Type", pVideo.GetTypeName());
    WriteProperties60(pVideo);
    mStream.FieldWriteI("UseMipMap", pVideo.ImageTextureGetMipMap() ? 1 : 0);
    mStream.FieldWriteS("Filename", fileName);
    mStream.FieldWriteS("RelativeFilename", relativeFileName);
    // Media are never embedded.
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteTexture(const FbxFileTexture& pTexture) {
    WriteObjectHeader("Texture", pTexture, pTexture.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("Type", pTexture.GetTextureType());
    mStream.FieldWriteI("Version", 202);
    mStream.FieldWriteS("TextureName", pTexture.GetNameWithNameSpacePrefix());
    WriteProperties60(pTexture);
    mStream.FieldWriteS("Media", FbxMediaReference(pTexture.GetMediaName()));
    mStream.FieldWriteS("FileName", pTexture.GetFileName());
    mStream.FieldWriteS("RelativeFilename", pTexture.GetRelativeFileName());
    const FbxDouble2& translation = pTexture.GetUVTranslation();
    mStream.FieldWriteBegin("ModelUVTranslation");
    mStream.FieldWriteD(translation[0]);
    mStream.FieldWriteD(translation[1]);
    mStream.FieldWriteEnd();
    const FbxDouble2& scaling = pTexture.GetUVScaling();
    mStream.FieldWriteBegin("ModelUVScaling");
    mStream.FieldWriteD(scaling[0]);
    mStream.FieldWriteD(scaling[1]);
    mStream.FieldWriteEnd();
    mStream.FieldWriteS("Texture_Alpha_Source", FbxAlphaSourceText(pTexture.GetAlphaSource()));
    mStream.FieldWriteBegin("Cropping");
    mStream.FieldWriteI(pTexture.GetCroppingLeft());
    mStream.FieldWriteI(pTexture.GetCroppingRight());
    mStream.FieldWriteI(pTexture.GetCroppingTop());
    mStream.FieldWriteI(pTexture.GetCroppingBottom());
    mStream.FieldWriteEnd();
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
