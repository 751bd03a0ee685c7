// The parts of the "Material", "Video" and "Texture" records that both file forms write the
// same way; each form writes the record header and the property block in its own way.
#pragma once

#include <string>

namespace vkfbx {

class FbxFileTexture;
class FbxIO;
class FbxSurfaceMaterial;
class FbxVideo;

// "Version", "ShadingModel" (in lower case) and "MultiLayer": the fields before a material's
// property block.
void FbxWriteMaterialFields(FbxIO& pStream, const FbxSurfaceMaterial& pMaterial);

// The names of a video's image for the file being written.
struct FbxVideoFileNames {
    std::string mFileName;          // as the video holds it
    std::string mRelativeFileName;  // from the folder of the file; "" for no file name
};

// Makes the relative name for the file that pStream writes and sets both names on pVideo,
// which passes them on to the video's texture, whose record follows the videos. Comes before
// the video's property block, which holds both names.
FbxVideoFileNames FbxBindVideoFileNames(const FbxIO& pStream, FbxVideo& pVideo);

// "UseMipMap", "Filename" and "RelativeFilename": the fields after a video's property block.
// Media are never embedded (the context turns embedding off), so no "Content" follows.
void FbxWriteVideoFields(FbxIO& pStream, const FbxVideo& pVideo, const FbxVideoFileNames& pNames);

// "Type", "Version" and "TextureName": the fields before a texture's property block.
void FbxWriteTextureLeadFields(FbxIO& pStream, const FbxFileTexture& pTexture);

// "Media", the file names, the UV placement, "Texture_Alpha_Source" and "Cropping": the fields
// after a texture's property block.
void FbxWriteTextureFields(FbxIO& pStream, const FbxFileTexture& pTexture);

}  // namespace vkfbx
