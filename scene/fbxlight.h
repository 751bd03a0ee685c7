// A light attribute. A directional or spot light shines along its node's -Y axis.
#ifndef VKFBX_SCENE_FBXLIGHT_H
#define VKFBX_SCENE_FBXLIGHT_H

#include <string>
#include <vector>

#include "scene/fbxnodeattribute.h"

namespace vkfbx {

class FbxLight : public FbxNodeAttribute {
    VKFBX_OBJECT_DECLARE(FbxLight, FbxNodeAttribute)

    enum EType { ePoint, eDirectional, eSpot };
    enum EDecayType { eNone, eLinear, eQuadratic, eCubic };

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eLight; }
    std::vector<std::string> GetTypeFlags() const override { return {"Light"}; }

    // "LightType" ("Enum"): point.
    FbxPropertyT<FbxEnum> LightType;
    // "CastLight" ("bool"): true.
    FbxPropertyT<FbxBool> CastLight;
    // "Intensity" ("Number", percent of the nominal strength): 100.
    FbxPropertyT<FbxDouble> Intensity;
    // "InnerAngle" and "OuterAngle" ("Number"): the full angles in degrees of a spot light's
    // bright core and of its whole cone, 0 and 45.
    FbxPropertyT<FbxDouble> InnerAngle;
    FbxPropertyT<FbxDouble> OuterAngle;
    // "DecayType" ("Enum"): none.
    FbxPropertyT<FbxEnum> DecayType;
    // "DecayStart" ("Number", scene units): where decay begins, 1.
    FbxPropertyT<FbxDouble> DecayStart;
    // "CastShadows" ("bool"): true.
    FbxPropertyT<FbxBool> CastShadows;

protected:
    FbxLight(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}
    void ConstructProperties(bool forceSet) override;
    void Construct(const FbxObject* cloneSource) override;
};

}  // namespace vkfbx

#endif  // VKFBX_SCENE_FBXLIGHT_H
