// Texts that both file forms write in the "Material" and "Texture" records.
#pragma once

#include <string>

#include "scene/shading/fbxtexture.h"

namespace vkfbx {

// The "ShadingModel" field: the material's shading model in lower case ("phong", "lambert").
std::string FbxShadingModelText(std::string pShadingModel);

// The "Texture_Alpha_Source" field: "RGB_Intensity", "Alpha_Black", or "None" for every other
// value.
const char* FbxAlphaSourceText(FbxTexture::EAlphaSource pSource);

// The "Media" field: "Video::" and the media name without its own class prefix; "" for no
// media.
std::string FbxMediaReference(const char* pMediaName);

}  // namespace vkfbx
