// The base of every surface material: the shading model name and the multi-layer flag. The
// names of the channel properties of the derived classes live here too, so that code which
// links textures to channels needs only this header.
#pragma once

#include "core/fbxobject.h"

namespace vkfbx {

class FbxSurfaceMaterial : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxSurfaceMaterial, FbxObject)

    static constexpr const char* sShadingModel = "ShadingModel";
    static constexpr const char* sMultiLayer = "MultiLayer";
    static constexpr const char* sShadingModelDefault = "Unknown";
    static constexpr bool sMultiLayerDefault = false;

    // Channel names of FbxSurfaceLambert and FbxSurfacePhong.
    static constexpr const char* sEmissive = "EmissiveColor";
    static constexpr const char* sEmissiveFactor = "EmissiveFactor";
    static constexpr const char* sAmbient = "AmbientColor";
    static constexpr const char* sAmbientFactor = "AmbientFactor";
    static constexpr const char* sDiffuse = "DiffuseColor";
    static constexpr const char* sDiffuseFactor = "DiffuseFactor";
    static constexpr const char* sBump = "Bump";
    static constexpr const char* sNormalMap = "NormalMap";
    static constexpr const char* sBumpFactor = "BumpFactor";
    static constexpr const char* sTransparentColor = "TransparentColor";
    static constexpr const char* sTransparencyFactor = "TransparencyFactor";
    static constexpr const char* sDisplacementColor = "DisplacementColor";
    static constexpr const char* sDisplacementFactor = "DisplacementFactor";
    static constexpr const char* sVectorDisplacementColor = "VectorDisplacementColor";
    static constexpr const char* sVectorDisplacementFactor = "VectorDisplacementFactor";
    static constexpr const char* sSpecular = "SpecularColor";
    static constexpr const char* sSpecularFactor = "SpecularFactor";
    static constexpr const char* sShininess = "ShininessExponent";
    static constexpr const char* sReflection = "ReflectionColor";
    static constexpr const char* sReflectionFactor = "ReflectionFactor";

    // "ShadingModel" ("KString", eStatic): "Unknown"; "Phong" for the materials of the C
    // interface.
    FbxPropertyT<FbxString> ShadingModel;
    // "MultiLayer" ("Bool", eStatic): false.
    FbxPropertyT<FbxBool> MultiLayer;

protected:
    FbxSurfaceMaterial(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
