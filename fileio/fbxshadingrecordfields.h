// The parts of the "Material", "Video" and "Texture" records that both file forms write the
// same way; each form writes the record header and the property block in its own way.
#pragma once

#include <string>

namespace vkfbx {

class FbxFileTexture;
class FbxIO;
class FbxStatus;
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
void FbxWriteVideoFields(FbxIO& pStream, const FbxVideo& pVideo, const FbxVideoFileNames& pNames);

// The option that makes videos embed their image.
inline constexpr const char* kFbxEmbedMediaOption = "Export|AdvOptGrp|Fbx|EMBEDDED";

// "Content": the bytes of the image the video names (pNames.mFileName, a relative name taken
// from the working folder), read now; after the other video fields. Binary files hold them
// as one raw value, ASCII files as base64 strings of whole 3-byte groups, which readers join.
// A video without file name and an empty image write no "Content" (readers then load the
// image by its name). An image that cannot be read sets an error on pStatus, which stops the
// stream and fails the export, and returns false.
bool FbxWriteVideoContent(FbxIO& pStream, const FbxVideoFileNames& pNames, FbxStatus& pStatus);

// "Type", "Version" and "TextureName": the fields before a texture's property block.
void FbxWriteTextureLeadFields(FbxIO& pStream, const FbxFileTexture& pTexture);

// "Media", the file names, the UV placement, "Texture_Alpha_Source" and "Cropping": the fields
// after a texture's property block.
void FbxWriteTextureFields(FbxIO& pStream, const FbxFileTexture& pTexture);

}  // namespace vkfbx
