// The base of every texture: how the image is used and mapped, its UV placement, wrapping and
// blending. The values the writers store outside the property block (alpha source, cropping,
// model UV placement) are plain members that nothing on the export road changes.
#pragma once

#include "core/fbxobject.h"
#include "core/fbxvectortemplate.h"

namespace vkfbx {

class FbxTexture : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxTexture, FbxObject)

    // What the image is for. The enumeration of "TextureTypeUse" lists the uses in another
    // order; SetTextureUse translates.
    enum ETextureUse {
        eStandard,
        eShadowMap,
        eLightMap,
        eSphericalReflectionMap,
        eSphereReflectionMap,
        eBumpNormalMap,
    };
    // How the image is laid onto the surface. "CurrentMappingType" holds another numbering;
    // SetMappingType translates.
    enum EMappingType { eNull, ePlanar, eSpherical, eCylindrical, eBox, eFace, eUV, eEnvironment };
    // The axis a planar mapping projects along.
    enum EPlanarMappingNormal { ePlanarNormalX, ePlanarNormalY, ePlanarNormalZ };
    enum EAlphaSource { eNone, eRGBIntensity, eBlack };

    static constexpr const char* sTextureTypeUse = "TextureTypeUse";
    static constexpr const char* sTextureAlpha = "Texture alpha";
    static constexpr const char* sCurrentMappingType = "CurrentMappingType";
    static constexpr const char* sWrapModeU = "WrapModeU";
    static constexpr const char* sWrapModeV = "WrapModeV";
    static constexpr const char* sUVSwap = "UVSwap";
    static constexpr const char* sPremultiplyAlpha = "PremultiplyAlpha";
    static constexpr const char* sTranslation = "Translation";
    static constexpr const char* sRotation = "Rotation";
    static constexpr const char* sScaling = "Scaling";
    static constexpr const char* sTextureRotationPivot = "TextureRotationPivot";
    static constexpr const char* sTextureScalingPivot = "TextureScalingPivot";
    static constexpr const char* sCurrentTextureBlendMode = "CurrentTextureBlendMode";
    static constexpr const char* sUVSet = "UVSet";
    static constexpr const char* sUVSetDefault = "default";

    // "TextureTypeUse" takes the index of the use: 0, 3, 4, 1, 2, 5 for the uses in order.
    void SetTextureUse(ETextureUse use);
    // The use of the stored index; indices outside 1 to 5 read as eStandard.
    ETextureUse GetTextureUse() const;

    // Stores the type and sets "CurrentMappingType" to its index (UV mapping is index 0).
    void SetMappingType(EMappingType type);
    EMappingType GetMappingType() const { return mMappingType; }
    void SetPlanarMappingNormal(EPlanarMappingNormal normal) { mPlanarMappingNormal = normal; }

    void SetSwapUV(bool swap) { UVSwap.Set(swap); }
    bool GetSwapUV() const { return UVSwap.Get(); }
    // "Translation" (u, v, 0), "Rotation" (u, v, w), "Scaling" (u, v, 1); values equal to
    // the defaults stay inherited.
    void SetTranslation(double u, double v) { Translation.Set(FbxDouble3(u, v, 0.0)); }
    void SetRotation(double u, double v, double w = 0.0) { Rotation.Set(FbxDouble3(u, v, w)); }
    void SetScale(double u, double v) { Scaling.Set(FbxDouble3(u, v, 1.0)); }
    double GetTranslationU() const { return Translation.Get()[0]; }
    double GetTranslationV() const { return Translation.Get()[1]; }
    double GetScaleU() const { return Scaling.Get()[0]; }
    double GetScaleV() const { return Scaling.Get()[1]; }

    // The kind of texture the writers name in the "Type" field.
    virtual const char* GetTextureType() const { return "TextureVideoClip"; }

    const FbxDouble2& GetUVTranslation() const { return mUVTranslation; }
    const FbxDouble2& GetUVScaling() const { return mUVScaling; }
    EAlphaSource GetAlphaSource() const { return mAlphaSource; }
    int GetCroppingLeft() const { return mCropping[0]; }
    int GetCroppingRight() const { return mCropping[1]; }
    int GetCroppingTop() const { return mCropping[2]; }
    int GetCroppingBottom() const { return mCropping[3]; }

    // All eStatic; "A" marks the animatable ones.
    FbxPropertyT<FbxEnum> TextureTypeUse;           // "TextureTypeUse" ("Enum"): 0
    FbxPropertyT<FbxDouble> Alpha;                  // "Texture alpha" ("Number"), A: 1
    FbxPropertyT<FbxEnum> CurrentMappingType;       // "CurrentMappingType" ("Enum"): 0
    FbxPropertyT<FbxEnum> WrapModeU;                // "WrapModeU" ("Enum"): 0, repeat
    FbxPropertyT<FbxEnum> WrapModeV;                // "WrapModeV" ("Enum"): 0, repeat
    FbxPropertyT<FbxBool> UVSwap;                   // "UVSwap" ("Bool"): false
    FbxPropertyT<FbxBool> PremultiplyAlpha;         // "PremultiplyAlpha" ("Bool"): true
    FbxPropertyT<FbxDouble3> Translation;           // "Translation" ("Vector"), A: 0, 0, 0
    FbxPropertyT<FbxDouble3> Rotation;              // "Rotation" ("Vector"), A: 0, 0, 0
    FbxPropertyT<FbxDouble3> Scaling;               // "Scaling" ("Vector"), A: 1, 1, 1
    FbxPropertyT<FbxDouble3> RotationPivot;         // "TextureRotationPivot" ("Vector"): 0
    FbxPropertyT<FbxDouble3> ScalingPivot;          // "TextureScalingPivot" ("Vector"): 0
    FbxPropertyT<FbxEnum> CurrentTextureBlendMode;  // "CurrentTextureBlendMode" ("Enum"): 1
    FbxPropertyT<FbxString> UVSet;                  // "UVSet" ("KString"): "default"

    // A store of "CurrentMappingType" sets the mapping type back from the index.
    bool PropertyNotify(EPropertyNotifyType type, FbxProperty& property) override;

protected:
    FbxTexture(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override;

private:
    EMappingType mMappingType = eUV;
    EPlanarMappingNormal mPlanarMappingNormal = ePlanarNormalX;
    EAlphaSource mAlphaSource = eNone;
    int mCropping[4] = {0, 0, 0, 0};  // left, right, top, bottom
    FbxDouble2 mUVScaling{1.0, 1.0};
    FbxDouble2 mUVTranslation{0.0, 0.0};
};

}  // namespace vkfbx
