/*
 * Supplies the object-class registration of the abstract curve base, nothing more.
 */
#include "scene/animation/fbxanimcurvebase.h"

namespace vkfbx {

VKFBX_ABSTRACT_OBJECT_IMPLEMENT(FbxAnimCurveBase);

}  // namespace vkfbx
