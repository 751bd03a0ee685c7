#include "scene/fbxlight.h"

#include "core/fbxmanager.h"

namespace vkfbx {

// Not a class of the built-in table: registered below FbxNodeAttribute with the names a
// light record carries.
VKFBX_OBJECT_IMPLEMENT_AS(FbxLight, "NodeAttribute", "Light");

void FbxLight::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    constexpr auto kAnimatable = FbxPropertyFlags::eAnimatable;
    LightType.StaticInit(this, "LightType", FbxEnumDT, ePoint, forceSet);
    CastLight.StaticInit(this, "CastLight", FbxBoolDT, true, forceSet);
    Intensity.StaticInit(this, "Intensity", FbxDoubleDT, 100.0, forceSet, kAnimatable);
    InnerAngle.StaticInit(this, "InnerAngle", FbxDoubleDT, 0.0, forceSet, kAnimatable);
    OuterAngle.StaticInit(this, "OuterAngle", FbxDoubleDT, 45.0, forceSet, kAnimatable);
    DecayType.StaticInit(this, "DecayType", FbxEnumDT, eNone, forceSet);
    DecayStart.StaticInit(this, "DecayStart", FbxDoubleDT, 1.0, forceSet);
    CastShadows.StaticInit(this, "CastShadows", FbxBoolDT, true, forceSet);
    if (forceSet) {
        for (const char* type : {"Point", "Directional", "Spot"}) {
            LightType.AddEnumValue(type);
        }
        for (const char* decay : {"None", "Linear", "Quadratic", "Cubic"}) {
            DecayType.AddEnumValue(decay);
        }
    }
}

void FbxLight::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // A light is white unless told otherwise; the attribute's grey is a drawing colour.
    Color.Set(FbxDouble3(1.0, 1.0, 1.0));
}

}  // namespace vkfbx
