/*
 * Pure helpers that turn material and texture settings into record texts; they keep no state and
 * can be called in any order.
 */
#include "fileio/fbxshadingrecordtext.h"

#include <algorithm>
#include <cctype>

#include "core/fbxobject.h"

namespace vkfbx {

std::string FbxShadingModelText(std::string pShadingModel) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::transform(pShadingModel.begin(), pShadingModel.end(), pShadingModel.begin(),
                   [](unsigned char pChar) { return static_cast<char>(std::tolower(pChar)); });
    return pShadingModel;
}

const char* FbxAlphaSourceText(FbxTexture::EAlphaSource pSource) {
    switch (pSource) {
        case FbxTexture::eRGBIntensity:
            return "RGB_Intensity";
        case FbxTexture::eBlack:
            return "Alpha_Black";
        default:
            return "None";
    }
}

std::string FbxMediaReference(const char* pMediaName) {
    const std::string name = FbxObject::StripPrefix(pMediaName);
    return name.empty() ? std::string() : "Video::" + name;
}

}  // namespace vkfbx
