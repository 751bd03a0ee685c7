// Scene-wide lighting switches (fog and shadows). A plain record of the scene; no writer of
// this library stores it.
#pragma once

#include "core/fbxvectortemplate.h"

namespace vkfbx {

struct FbxGlobalLightSettings {
    enum EFogMode { eLinear, eExponential, eExponentialSquareRoot };

    bool mFogEnable = false;              // whether fog is drawn
    EFogMode mFogMode = eLinear;          // how fog density grows with distance
    FbxDouble3 mFogColor{1.0, 1.0, 1.0};  // red, green, blue in 0..1
    double mFogDensity = 0.1;             // for the exponential modes
    double mFogStart = 5.0;               // distance where linear fog begins
    double mFogEnd = 25.0;                // distance where linear fog is full
    bool mShadowEnable = false;           // whether shadows are drawn
    double mShadowIntensity = 100.0;      // percent
};

}  // namespace vkfbx
