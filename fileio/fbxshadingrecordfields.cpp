/*
 * Writes the fields that surround the property block in material, video and texture records, and
 * the embedded image of a video. Each function emits its fields straight to the stream, so the
 * order of its calls is the order in the file, and nothing is kept from one call to the next. For
 * a video, the names returned by FbxBindVideoFileNames go on to both FbxWriteVideoFields and
 * FbxWriteVideoContent, so the binding has to come first.
 */
#include "fileio/fbxshadingrecordfields.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/fbxasciitext.h"
#include "core/fbxobject.h"
#include "core/fbxstatus.h"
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
    // Stripping before adding keeps the prefix from appearing twice: "wood" and "Video::wood" both
    // give "Video::wood". An empty name stays empty instead of becoming a bare "Video::".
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
    // Without a file name no relative path is computed, but both setters below still run with
    // empty strings, so the video and the returned names agree. The names stay on the video
    // afterwards; nothing here puts the old ones back.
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
    // Begin and end enclose both numbers, which makes them one field with two values, U before V.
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
    // One field of four integers; only their order, left, right, top, bottom, tells them apart.
    pStream.FieldWriteBegin("Cropping");
    pStream.FieldWriteI(pTexture.GetCroppingLeft());
    pStream.FieldWriteI(pTexture.GetCroppingRight());
    pStream.FieldWriteI(pTexture.GetCroppingTop());
    pStream.FieldWriteI(pTexture.GetCroppingBottom());
    pStream.FieldWriteEnd();
}

}  // namespace vkfbx

namespace vkfbx {
namespace {

// Base64 strings of ASCII files stay within the stream's value length; a multiple of three
// bytes keeps every string free of padding but the last, so the joined strings decode to the
// whole image.
constexpr std::size_t kAsciiContentChunk = 762;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

// Appends the file to pBytes in blocks, without asking for its size first. After a read error it
// returns false and pBytes keeps what was read until then.
bool ReadWholeFile(const std::string& pPath, std::vector<unsigned char>& pBytes) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(pPath.c_str(), "rb"));
    if (!file) {
        return false;
    }
    unsigned char buffer[65536];
    for (;;) {
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
        pBytes.insert(pBytes.end(), buffer, buffer + read);
        // A short block means end of file or an error, and ferror tells which. 70000 bytes arrive
        // as 65536 and 4464; a file of exactly 65536 bytes needs a second read, which adds nothing
        // and ends the loop.
        if (read < sizeof buffer) {
            return std::ferror(file.get()) == 0;
        }
    }
}

}  // namespace

bool FbxWriteVideoContent(FbxIO& pStream, const FbxVideoFileNames& pNames, FbxStatus& pStatus) {
    if (pNames.mFileName.empty()) {
        return true;
    }
    std::vector<unsigned char> bytes;
    // The whole image is read before "Content" is opened, so a failed read leaves no half-written
    // field in the stream.
    if (!ReadWholeFile(pNames.mFileName, bytes)) {
        pStatus.SetCodeText(FbxStatus::eFailure,
                            "Unable to read the image to embed: " + pNames.mFileName);
        return false;
    }
    if (bytes.empty()) {
        return true;
    }
    pStream.FieldWriteBegin("Content");
    if (pStream.IsBinary()) {
        pStream.FieldWriteR(bytes.data(), bytes.size());
    } else {
        // An image of 2000 bytes goes out as 762, 762 and 476 bytes. The first two are 254 groups
        // of three, 1016 characters each; only the last needs padding.
        for (std::size_t offset = 0; offset < bytes.size(); offset += kAsciiContentChunk) {
            pStream.FieldWriteR(bytes.data() + offset,
                                std::min(kAsciiContentChunk, bytes.size() - offset));
        }
    }
    pStream.FieldWriteEnd();
    // The result comes from pStatus, not from the write calls, so an error it already held before
    // the call also gives false.
    return !pStatus.Error();
}

}  // namespace vkfbx
