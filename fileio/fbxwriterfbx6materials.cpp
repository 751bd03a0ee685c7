// The "Material", "Video" and "Texture" records of FBX 6.1 files. They carry the bodies of
// the FBX 7 records with the 6.1 header and property block; the textures of the material
// channels travel as texture layer elements of the geometry (the scene preparation moves
// them there for the write).
#include "fileio/fbxio.h"
#include "fileio/fbxlegacymaterialvalues.h"
#include "fileio/fbxshadingrecordfields.h"
#include "fileio/fbxwriterfbx6.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacematerial.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {

void FbxWriterFbx6Document::WriteMaterial(FbxSurfaceMaterial& pMaterial) {
    WriteObjectHeader("Material", pMaterial, pMaterial.GetTypeName());
    mStream.FieldWriteBlockBegin();
    FbxWriteMaterialFields(mStream, pMaterial);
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
    const FbxVideoFileNames names = FbxBindVideoFileNames(mStream, pVideo);
    mStream.FieldWriteS("Type", pVideo.GetTypeName());
    WriteProperties60(pVideo);
    FbxWriteVideoFields(mStream, pVideo, names);
    if (GetBoolOption(kFbxEmbedMediaOption, false)) {
        FbxWriteVideoContent(mStream, names, mWriter.GetStatus());
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteTexture(const FbxFileTexture& pTexture) {
    WriteObjectHeader("Texture", pTexture, pTexture.GetTypeName());
    mStream.FieldWriteBlockBegin();
    FbxWriteTextureLeadFields(mStream, pTexture);
    WriteProperties60(pTexture);
    FbxWriteTextureFields(mStream, pTexture);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
