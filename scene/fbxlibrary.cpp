#include "scene/fbxlibrary.h"

namespace vkfbx {

FBXSDK_OBJECT_IMPLEMENT(FbxLibrary);

}  // namespace vkfbx
