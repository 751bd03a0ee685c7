/*
 * Adds the specular, shininess and reflection channels to those of the Lambert material.
 */
#include "scene/shading/fbxsurfacephong.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxSurfacePhong);

void FbxSurfacePhong::ConstructProperties(bool forceSet) {
    // Runs the Lambert step, which in turn runs its own base's, so the inherited channels are set
    // up before these five.
    ParentClass::ConstructProperties(forceSet);
    constexpr auto kAnimatable = FbxPropertyFlags::eAnimatable;
    Specular.StaticInit(this, sSpecular, FbxColor3DT, sSpecularDefault, forceSet, kAnimatable);
    SpecularFactor.StaticInit(this, sSpecularFactor, FbxDoubleDT, sSpecularFactorDefault, forceSet,
                              kAnimatable);
    // Shininess is an exponent with default 20, so unlike the two factors it does not start at 1.
    Shininess.StaticInit(this, sShininess, FbxDoubleDT, sShininessDefault, forceSet, kAnimatable);
    Reflection.StaticInit(this, sReflection, FbxColor3DT, sReflectionDefault, forceSet,
                          kAnimatable);
    ReflectionFactor.StaticInit(this, sReflectionFactor, FbxDoubleDT, sReflectionFactorDefault,
                                forceSet, kAnimatable);
}

}  // namespace vkfbx
