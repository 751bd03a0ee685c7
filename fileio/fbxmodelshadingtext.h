// The "Shading" and "Culling" fields of "Model" records, the same in both file forms.
#pragma once

#include "scene/fbxnode.h"

namespace vkfbx {

// The "Shading" character of a shading mode; 0 for hard shading and unknown modes, which
// write no "Shading" record.
char FbxShadingCharacter(FbxNode::EShadingMode pMode);

// The "Culling" text of a culling type: "CullingOnCCW" for 1, "CullingOnCW" for 2,
// "CullingOff" for every other value.
const char* FbxCullingText(int pCullingType);

}  // namespace vkfbx
