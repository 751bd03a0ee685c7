#include "scene/fbxcollection.h"

namespace vkfbx {

FBXSDK_OBJECT_IMPLEMENT(FbxCollection);

}  // namespace vkfbx
