// The "Shading" and "Culling" fields of "Model" records, the same in both file forms.
#pragma once

namespace vkfbx {

class FbxIO;
class FbxNode;

// "Shading" (a character of the shading mode; none for hard shading and unknown modes) and
// "Culling" ("CullingOff", "CullingOnCCW" or "CullingOnCW").
void FbxWriteModelShadingFields(FbxIO& pStream, const FbxNode& pNode);

}  // namespace vkfbx
