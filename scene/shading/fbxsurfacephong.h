// A Lambert material with specular highlights and reflection: the kind of material every
// material of the C interface is.
#pragma once

#include "scene/shading/fbxsurfacelambert.h"

namespace vkfbx {

class FbxSurfacePhong : public FbxSurfaceLambert {
    VKFBX_OBJECT_DECLARE(FbxSurfacePhong, FbxSurfaceLambert)

    static inline const FbxDouble3 sSpecularDefault{0.2, 0.2, 0.2};
    static constexpr double sSpecularFactorDefault = 1.0;
    static constexpr double sShininessDefault = 20.0;
    static inline const FbxDouble3 sReflectionDefault{0.0, 0.0, 0.0};
    static constexpr double sReflectionFactorDefault = 1.0;

    // All animatable and eStatic.
    FbxPropertyT<FbxDouble3> Specular;         // "SpecularColor" ("Color"): 0.2, 0.2, 0.2
    FbxPropertyT<FbxDouble> SpecularFactor;    // "SpecularFactor" ("Number"): 1
    FbxPropertyT<FbxDouble> Shininess;         // "ShininessExponent" ("Number"): 20
    FbxPropertyT<FbxDouble3> Reflection;       // "ReflectionColor" ("Color"): 0, 0, 0
    FbxPropertyT<FbxDouble> ReflectionFactor;  // "ReflectionFactor" ("Number"): 1

protected:
    FbxSurfacePhong(FbxManager& manager, const char* name) : FbxSurfaceLambert(manager, name) {}
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
