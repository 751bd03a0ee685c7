/*
 * Expands the shared object macro; the collection's own methods are inline.
 */
#include "scene/fbxcollection.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxCollection);

}  // namespace vkfbx
