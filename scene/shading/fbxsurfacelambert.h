// A diffuse material: emissive, ambient and diffuse colours with their factors, bump and
// normal maps, transparency and displacement.
#pragma once

#include "core/fbxvectortemplate.h"
#include "scene/shading/fbxsurfacematerial.h"

namespace vkfbx {

class FbxSurfaceLambert : public FbxSurfaceMaterial {
    VKFBX_OBJECT_DECLARE(FbxSurfaceLambert, FbxSurfaceMaterial)

    static inline const FbxDouble3 sEmissiveDefault{0.0, 0.0, 0.0};
    static constexpr double sEmissiveFactorDefault = 1.0;
    static inline const FbxDouble3 sAmbientDefault{0.2, 0.2, 0.2};
    static constexpr double sAmbientFactorDefault = 1.0;
    static inline const FbxDouble3 sDiffuseDefault{0.8, 0.8, 0.8};
    static constexpr double sDiffuseFactorDefault = 1.0;
    static inline const FbxDouble3 sBumpDefault{0.0, 0.0, 0.0};
    static inline const FbxDouble3 sNormalMapDefault{0.0, 0.0, 0.0};
    static constexpr double sBumpFactorDefault = 1.0;
    static inline const FbxDouble3 sTransparentDefault{0.0, 0.0, 0.0};
    static constexpr double sTransparencyFactorDefault = 0.0;
    static inline const FbxDouble3 sDisplacementDefault{0.0, 0.0, 0.0};
    static constexpr double sDisplacementFactorDefault = 1.0;
    static inline const FbxDouble3 sVectorDisplacementDefault{0.0, 0.0, 0.0};
    static constexpr double sVectorDisplacementFactorDefault = 1.0;

    // Colours are "Color" and factors "Number" unless said otherwise; "A" marks the
    // animatable ones. All are eStatic.
    FbxPropertyT<FbxDouble3> Emissive;                 // "EmissiveColor", A: 0, 0, 0
    FbxPropertyT<FbxDouble> EmissiveFactor;            // "EmissiveFactor", A: 1
    FbxPropertyT<FbxDouble3> Ambient;                  // "AmbientColor", A: 0.2, 0.2, 0.2
    FbxPropertyT<FbxDouble> AmbientFactor;             // "AmbientFactor", A: 1
    FbxPropertyT<FbxDouble3> Diffuse;                  // "DiffuseColor", A: 0.8, 0.8, 0.8
    FbxPropertyT<FbxDouble> DiffuseFactor;             // "DiffuseFactor", A: 1
    FbxPropertyT<FbxDouble3> Bump;                     // "Bump" ("Vector"): 0, 0, 0
    FbxPropertyT<FbxDouble3> NormalMap;                // "NormalMap" ("Vector"): 0, 0, 0
    FbxPropertyT<FbxDouble> BumpFactor;                // "BumpFactor": 1
    FbxPropertyT<FbxDouble3> TransparentColor;         // "TransparentColor", A: 0, 0, 0
    FbxPropertyT<FbxDouble> TransparencyFactor;        // "TransparencyFactor", A: 0
    FbxPropertyT<FbxDouble3> DisplacementColor;        // "DisplacementColor": 0, 0, 0
    FbxPropertyT<FbxDouble> DisplacementFactor;        // "DisplacementFactor": 1
    FbxPropertyT<FbxDouble3> VectorDisplacementColor;  // "VectorDisplacementColor": 0, 0, 0
    FbxPropertyT<FbxDouble> VectorDisplacementFactor;  // "VectorDisplacementFactor": 1

protected:
    FbxSurfaceLambert(FbxManager& manager, const char* name) : FbxSurfaceMaterial(manager, name) {}
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
