/*
 * Supplies the FbxObject class support of FbxDeformer through the object macro.
 */
#include "scene/geometry/fbxdeformer.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxDeformer);

}  // namespace vkfbx
