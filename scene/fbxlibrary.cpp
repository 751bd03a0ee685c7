#include "scene/fbxlibrary.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxLibrary);

}  // namespace vkfbx
