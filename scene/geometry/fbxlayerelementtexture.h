// The textures of one channel of a layer: references to texture objects, with how they blend
// over the layers below and their alpha. Only the FBX 6.1 scene preparation fills them.
#pragma once

#include "scene/geometry/fbxlayerelementtemplate.h"

namespace vkfbx {

class FbxLayerElementTexture final : public FbxLayerElementTemplate<FbxObject*> {
public:
    enum EBlendMode {
        eTranslucent,
        eAdditive,
        eModulate,
        eModulate2,
        eOver,
        eNormal,
        eDissolve,
        eDarken,
        eColorBurn,
        eLinearBurn,
        eDarkerColor,
        eLighten,
        eScreen,
        eColorDodge,
        eLinearDodge,
        eLighterColor,
        eSoftLight,
        eHardLight,
        eVividLight,
        eLinearLight,
        ePinLight,
        eHardMix,
        eDifference,
        eExclusion,
        eSubtract,
        eDivide,
        eHue,
        eSaturation,
        eColor,
        eLuminosity,
        eOverlay,
        eBlendModeCount
    };

    // `channel` is the texture channel (14 to 30) whose slot the element fills.
    FbxLayerElementTexture(EType channel, FbxLayerContainer* owner)
        : FbxLayerElementTemplate(channel, owner) {
        // Textures are shared by many polygons, so they are referenced through indices.
        SetReferenceMode(eIndexToDirect);
    }

    EBlendMode GetBlendMode() const { return mBlendMode; }
    void SetBlendMode(EBlendMode mode) { mBlendMode = mode; }
    double GetAlpha() const { return mAlpha; }
    // Kept within 0 to 1.
    void SetAlpha(double alpha) { mAlpha = alpha < 0.0 ? 0.0 : (alpha > 1.0 ? 1.0 : alpha); }

private:
    EBlendMode mBlendMode = eTranslucent;
    double mAlpha = 1.0;
};

}  // namespace vkfbx
