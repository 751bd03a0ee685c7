/*
 * Sets up a texture's property block and translates two of its enumerations to and from the index
 * numbers kept there. The use of the image goes through a pair of tables, the mapping through a
 * pair of switches. The mapping type is also held in a member, so a store of the index property
 * comes back through the property notification, which derives the member again. The planar normal
 * is read at the moment the type is set, so it has to be set before the type.
 */
#include "scene/shading/fbxtexture.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxTexture);

namespace {

// "TextureTypeUse" index of each ETextureUse, in the enumeration's order.
constexpr FbxEnum kTextureUseIndex[] = {0, 3, 4, 1, 2, 5};
// The inverse of the table above: eShadowMap has index 3 there, and entry 3 here is eShadowMap. A
// change to one table needs the matching change in the other.
constexpr FbxTexture::ETextureUse kUseOfIndex[] = {
    FbxTexture::eStandard,
    FbxTexture::eSphericalReflectionMap,
    FbxTexture::eSphereReflectionMap,
    FbxTexture::eShadowMap,
    FbxTexture::eLightMap,
    FbxTexture::eBumpNormalMap,
};

// "CurrentMappingType" index (into "None", "UV", "Z", "X", "Y", "Spherical", ...) of a mapping.
// The enumeration lists "UV" second, yet UV mapping is stored as index 0, as files expect.
FbxEnum MappingIndex(FbxTexture::EMappingType type, FbxTexture::EPlanarMappingNormal normal) {
    switch (type) {
        case FbxTexture::eNull:
            return 10;
        case FbxTexture::ePlanar:
            return normal == FbxTexture::ePlanarNormalX   ? 2
                   : normal == FbxTexture::ePlanarNormalY ? 3
                                                          : 1;
        case FbxTexture::eSpherical:
            return 4;
        case FbxTexture::eCylindrical:
            return 5;
        case FbxTexture::eBox:
            return 8;
        case FbxTexture::eFace:
            return 9;
        case FbxTexture::eUV:
            return 0;
        case FbxTexture::eEnvironment:
            return 6;
    }
    // Reached for a value outside the enumeration, which is stored like eNull.
    return 10;
}

// Undoes MappingIndex except for the planar normal: 1, 2 and 3 all give plain ePlanar. Indexes
// without a case, such as 7 and the 10 written for eNull, read as eNull.
FbxTexture::EMappingType MappingOfIndex(FbxEnum index) {
    switch (index) {
        case 0:
            return FbxTexture::eUV;
        case 1:
        case 2:
        case 3:
            return FbxTexture::ePlanar;
        case 4:
            return FbxTexture::eSpherical;
        case 5:
            return FbxTexture::eCylindrical;
        case 6:
            return FbxTexture::eEnvironment;
        case 8:
            return FbxTexture::eBox;
        case 9:
            return FbxTexture::eFace;
        default:
            return FbxTexture::eNull;
    }
}

void AddEnumValues(FbxProperty& property, std::initializer_list<const char*> values) {
    for (const char* value : values) {
        property.AddEnumValue(value);
    }
}

}  // namespace

void FbxTexture::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    constexpr auto kAnimatable = FbxPropertyFlags::eAnimatable;
    const FbxDouble3 zero(0.0, 0.0, 0.0);
    TextureTypeUse.StaticInit(this, sTextureTypeUse, FbxEnumDT, 0, forceSet);
    Alpha.StaticInit(this, sTextureAlpha, FbxDoubleDT, 1.0, forceSet, kAnimatable);
    CurrentMappingType.StaticInit(this, sCurrentMappingType, FbxEnumDT, 0, forceSet);
    WrapModeU.StaticInit(this, sWrapModeU, FbxEnumDT, 0, forceSet);
    WrapModeV.StaticInit(this, sWrapModeV, FbxEnumDT, 0, forceSet);
    UVSwap.StaticInit(this, sUVSwap, FbxBoolDT, false, forceSet);
    PremultiplyAlpha.StaticInit(this, sPremultiplyAlpha, FbxBoolDT, true, forceSet);
    Translation.StaticInit(this, sTranslation, FbxDouble3DT, zero, forceSet, kAnimatable);
    Rotation.StaticInit(this, sRotation, FbxDouble3DT, zero, forceSet, kAnimatable);
    Scaling.StaticInit(this, sScaling, FbxDouble3DT, FbxDouble3(1.0, 1.0, 1.0), forceSet,
                       kAnimatable);
    RotationPivot.StaticInit(this, sTextureRotationPivot, FbxDouble3DT, zero, forceSet);
    ScalingPivot.StaticInit(this, sTextureScalingPivot, FbxDouble3DT, zero, forceSet);
    CurrentTextureBlendMode.StaticInit(this, sCurrentTextureBlendMode, FbxEnumDT, 1, forceSet);
    UVSet.StaticInit(this, sUVSet, FbxStringDT, FbxString(sUVSetDefault), forceSet);
    // A label's index is its place in the list, counted from 0, so the order matters: the blend
    // mode default of 1 set above is "Additive".
    if (forceSet) {
        AddEnumValues(TextureTypeUse, {"Color", "Spherical Reflection Map", "Sphere Map",
                                       "Shadow Map", "Light Map", "Bump Map (NormalMap)"});
        AddEnumValues(CurrentMappingType, {"None", "UV", "Z", "X", "Y", "Spherical", "Cylindrical",
                                           "Environment", "Projection", "Box", "Face"});
        AddEnumValues(WrapModeU, {"Repeat", "Clamp"});
        AddEnumValues(WrapModeV, {"Repeat", "Clamp"});
        AddEnumValues(CurrentTextureBlendMode,
                      {"Translucent", "Additive", "Modulate", "Modulate2"});
    }
}

void FbxTexture::SetTextureUse(ETextureUse use) {
    const int value = static_cast<int>(use);
    // A value outside the six uses would read past the table; it is stored as 0, the index of
    // eStandard.
    TextureTypeUse.Set(value >= 0 && value < 6 ? kTextureUseIndex[value] : 0);
}

FbxTexture::ETextureUse FbxTexture::GetTextureUse() const {
    const FbxEnum index = TextureTypeUse.Get();
    // The property is public and can hold an index that no use has, so the range is checked before
    // the table is read.
    return index >= 1 && index <= 5 ? kUseOfIndex[index] : eStandard;
}

void FbxTexture::SetMappingType(EMappingType type) {
    mMappingType = type;
    // With ePlanarNormalY, ePlanar stores 3; a normal set later does not change the stored index.
    CurrentMappingType.Set(MappingIndex(type, mPlanarMappingNormal));
    // The store's notification derived a type from the index; the caller's type stands (an
    // index names several planar mappings and none for types outside the table).
    mMappingType = type;
}

bool FbxTexture::PropertyNotify(EPropertyNotifyType type, FbxProperty& property) {
    // Catches a store made directly on the property, so that GetMappingType follows it. The planar
    // normal keeps its value.
    if (type == ePropertySet && property == CurrentMappingType) {
        mMappingType = MappingOfIndex(CurrentMappingType.Get());
    }
    return ParentClass::PropertyNotify(type, property);
}

}  // namespace vkfbx
