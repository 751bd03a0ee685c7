/*
 * Declares the channels of a diffuse material as properties, in one pass after the base class has
 * set up its own. The names come from FbxSurfaceMaterial and the defaults from this class, so a
 * derived material gets the same channels by calling this ConstructProperties first.
 */
#include "scene/shading/fbxsurfacelambert.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxSurfaceLambert);

void FbxSurfaceLambert::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // Passed as the last argument for the colour, transparency and matching factor channels; a
    // call that leaves it out declares a channel that is not animatable.
    constexpr auto kAnimatable = FbxPropertyFlags::eAnimatable;
    Emissive.StaticInit(this, sEmissive, FbxColor3DT, sEmissiveDefault, forceSet, kAnimatable);
    EmissiveFactor.StaticInit(this, sEmissiveFactor, FbxDoubleDT, sEmissiveFactorDefault, forceSet,
                              kAnimatable);
    Ambient.StaticInit(this, sAmbient, FbxColor3DT, sAmbientDefault, forceSet, kAnimatable);
    AmbientFactor.StaticInit(this, sAmbientFactor, FbxDoubleDT, sAmbientFactorDefault, forceSet,
                             kAnimatable);
    Diffuse.StaticInit(this, sDiffuse, FbxColor3DT, sDiffuseDefault, forceSet, kAnimatable);
    DiffuseFactor.StaticInit(this, sDiffuseFactor, FbxDoubleDT, sDiffuseFactorDefault, forceSet,
                             kAnimatable);
    // The three bump channels go without the flag. Bump and NormalMap are also typed as plain
    // vectors, not colours, though all three hold FbxDouble3 or double values like the rest.
    Bump.StaticInit(this, sBump, FbxDouble3DT, sBumpDefault, forceSet);
    NormalMap.StaticInit(this, sNormalMap, FbxDouble3DT, sNormalMapDefault, forceSet);
    BumpFactor.StaticInit(this, sBumpFactor, FbxDoubleDT, sBumpFactorDefault, forceSet);
    TransparentColor.StaticInit(this, sTransparentColor, FbxColor3DT, sTransparentDefault, forceSet,
                                kAnimatable);
    // The one factor here that starts at 0 instead of 1.
    TransparencyFactor.StaticInit(this, sTransparencyFactor, FbxDoubleDT,
                                  sTransparencyFactorDefault, forceSet, kAnimatable);
    // Both displacement pairs are colours with a factor of 1, again without the animatable flag.
    DisplacementColor.StaticInit(this, sDisplacementColor, FbxColor3DT, sDisplacementDefault,
                                 forceSet);
    DisplacementFactor.StaticInit(this, sDisplacementFactor, FbxDoubleDT,
                                  sDisplacementFactorDefault, forceSet);
    VectorDisplacementColor.StaticInit(this, sVectorDisplacementColor, FbxColor3DT,
                                       sVectorDisplacementDefault, forceSet);
    VectorDisplacementFactor.StaticInit(this, sVectorDisplacementFactor, FbxDoubleDT,
                                        sVectorDisplacementFactorDefault, forceSet);
}

}  // namespace vkfbx
