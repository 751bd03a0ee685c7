/*
 * Supplies the object-class registration of the abstract keyed curve, which has no other
 * out-of-line code.
 */
#include "scene/animation/fbxanimcurve.h"

namespace vkfbx {

VKFBX_ABSTRACT_OBJECT_IMPLEMENT(FbxAnimCurve);

}  // namespace vkfbx
