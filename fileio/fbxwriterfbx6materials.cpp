// The "Material", "Video" and "Texture" records of FBX 6.1 files. They carry the bodies of
// the FBX 7 records with the 6.1 header and property block; the textures of the material
// channels travel as texture layer elements of the geometry (the scene preparation moves
// them there for the write).
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/fbxobject.h"
#include "fileio/fbxio.h"
#include "fileio/fbxpathutils.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacephong.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {
namespace {

std::string LowerCase(std::string pText) {
    std::transform(pText.begin(), pText.end(), pText.begin(),
                   [](unsigned char pChar) { return static_cast<char>(std::tolower(pChar)); });
    return pText;
}

FbxDouble3 Scaled(const FbxDouble3& pColor, double pFactor) {
    return FbxDouble3(pColor[0] * pFactor, pColor[1] * pFactor, pColor[2] * pFactor);
}

double Mean(const FbxDouble3& pValue) {
    return (pValue[0] + pValue[1] + pValue[2]) / 3.0;
}

// The colours and scalars that readers of the 6.1 form take from a material instead of its
// channel properties, added as properties for the time of the property block only, so the
// material leaves the write as it came in.
class LegacyMaterialValues {
public:
    explicit LegacyMaterialValues(FbxSurfaceMaterial& pMaterial) : mMaterial(pMaterial) {
        if (pMaterial.Is<FbxSurfacePhong>()) {
            const auto& phong = static_cast<const FbxSurfacePhong&>(pMaterial);
            AddColors(phong);
            Add("Specular", Scaled(phong.Specular.Get(), phong.SpecularFactor.Get()));
            Add("Shininess", phong.Shininess.Get());
            AddOpacity(phong);
            // The reflection factor scales each component and then the mean once more.
            const double factor = phong.ReflectionFactor.Get();
            Add("Reflectivity", Mean(Scaled(phong.Reflection.Get(), factor)) * factor);
        } else if (pMaterial.Is<FbxSurfaceLambert>()) {
            const auto& lambert = static_cast<const FbxSurfaceLambert&>(pMaterial);
            AddColors(lambert);
            AddOpacity(lambert);
        }
    }
    ~LegacyMaterialValues() {
        for (FbxProperty& property : mAdded) {
            property.Destroy();
        }
    }
    LegacyMaterialValues(const LegacyMaterialValues&) = delete;
    LegacyMaterialValues& operator=(const LegacyMaterialValues&) = delete;

private:
    void AddColors(const FbxSurfaceLambert& pLambert) {
        Add("Emissive", Scaled(pLambert.Emissive.Get(), pLambert.EmissiveFactor.Get()));
        Add("Ambient", Scaled(pLambert.Ambient.Get(), pLambert.AmbientFactor.Get()));
        Add("Diffuse", Scaled(pLambert.Diffuse.Get(), pLambert.DiffuseFactor.Get()));
    }
    void AddOpacity(const FbxSurfaceLambert& pLambert) {
        Add("Opacity",
            1.0 - Mean(pLambert.TransparentColor.Get()) * pLambert.TransparencyFactor.Get());
    }
    void Add(const char* pName, const FbxDouble3& pValue) { Add(pName, FbxDouble3DT, pValue); }
    void Add(const char* pName, double pValue) { Add(pName, FbxDoubleDT, pValue); }
    template <class T>
    void Add(const char* pName, const FbxDataType& pType, const T& pValue) {
        bool found = false;
        FbxProperty property = FbxProperty::Create(&mMaterial, pType, pName, "", true, &found);
        // A property of that name that the material already has is the host's.
        if (found || !property.IsValid()) {
            return;
        }
        mAdded.push_back(property);
        property.Set(pValue);
    }

    FbxSurfaceMaterial& mMaterial;
    std::vector<FbxProperty> mAdded;
};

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

void FbxWriterFbx6Document::WriteMaterial(FbxSurfaceMaterial& pMaterial) {
    WriteObjectHeader("Material", pMaterial, pMaterial.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 102);
    mStream.FieldWriteS("ShadingModel", LowerCase(pMaterial.ShadingModel.Get()));
    mStream.FieldWriteI("MultiLayer", pMaterial.MultiLayer.Get() ? 1 : 0);
    {
        const LegacyMaterialValues legacy(pMaterial);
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
    mStream.FieldWriteS("Media", MediaReference(pTexture.GetMediaName()));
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
    mStream.FieldWriteS("Texture_Alpha_Source", AlphaSourceText(pTexture.GetAlphaSource()));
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
