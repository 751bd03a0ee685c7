/*
 * Sets up the two properties shared by the surface materials, the shading model name and the
 * multi-layer flag, before derived classes add their channels.
 */
#include "scene/shading/fbxsurfacematerial.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxSurfaceMaterial);

void FbxSurfaceMaterial::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    ShadingModel.StaticInit(this, sShadingModel, FbxStringDT, FbxString(sShadingModelDefault),
                            forceSet);
    MultiLayer.StaticInit(this, sMultiLayer, FbxBoolDT, sMultiLayerDefault, forceSet);
}

}  // namespace vkfbx
