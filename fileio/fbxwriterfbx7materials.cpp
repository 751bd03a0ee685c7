// The "Material", "Video" and "Texture" records of FBX 7 files. Their bodies are the same for
// every file version from 7100 on.
#include "fileio/fbxio.h"
#include "fileio/fbxlegacymaterialvalues.h"
#include "fileio/fbxshadingrecordfields.h"
#include "fileio/fbxwriterfbx7.h"
#include "fileio/fbxwriterfbx7document.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacematerial.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {

void FbxWriterFbx7Document::WriteMaterial(FbxSurfaceMaterial& pMaterial) {
    WriteObjectHeader(pMaterial, pMaterial.GetTypeName());
    mStream.FieldWriteBlockBegin();
    // These fields go straight into the record's block, ahead of the property block, so moving the
    // call would change the field order in the file.
    FbxWriteMaterialFields(mStream, pMaterial);
    {
        // The inner braces limit the lifetime of legacy to the property block: it is constructed
        // after the leading fields are out and destroyed before the record is closed.
        const FbxLegacyMaterialValues legacy(pMaterial);
        WriteObjectPropertyBlock(pMaterial);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WriteVideo(FbxVideo& pVideo) {
    WriteObjectHeader(pVideo, pVideo.GetTypeName());
    mStream.FieldWriteBlockBegin();
    // The names are bound once, before any field of the body, because the video fields and the
    // embedded content both take them.
    const FbxVideoFileNames names = FbxBindVideoFileNames(mStream, pVideo);
    mStream.FieldWriteS("Type", pVideo.GetTypeName());
    WriteObjectPropertyBlock(pVideo);
    FbxWriteVideoFields(mStream, pVideo, names);
    // Content is embedded only when the option is set, and it defaults to off. Problems are
    // reported through the writer's status, while the block and record are closed either way.
    if (GetBoolOption(kFbxEmbedMediaOption, false)) {
        FbxWriteVideoContent(mStream, names, mWriter.GetStatus());
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WriteTexture(const FbxFileTexture& pTexture) {
    WriteObjectHeader(pTexture, pTexture.GetTypeName());
    mStream.FieldWriteBlockBegin();
    FbxWriteTextureLeadFields(mStream, pTexture);
    WriteObjectPropertyBlock(pTexture);
    FbxWriteTextureFields(mStream, pTexture);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
