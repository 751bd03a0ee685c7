/*
 * Holds the object implementation macro for the base of deformer parts.
 */
#include "scene/geometry/fbxsubdeformer.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxSubDeformer);

}  // namespace vkfbx
