#include "scene/fbxcamera.h"

#include "core/fbxmanager.h"

namespace vkfbx {

// Not a class of the built-in table: registered below FbxNodeAttribute with the names a
// camera record would carry.
VKFBX_OBJECT_IMPLEMENT_AS(FbxCamera, "NodeAttribute", "Camera");

}  // namespace vkfbx
