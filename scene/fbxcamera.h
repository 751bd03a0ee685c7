// A camera attribute. Scenes keep their producer cameras (the default viewpoints of viewers)
// as camera nodes outside the scene; nothing else creates cameras, and none is written, so
// the class carries no camera data of its own yet.
#pragma once

#include "scene/fbxnodeattribute.h"

namespace vkfbx {

class FbxCamera : public FbxNodeAttribute {
    VKFBX_OBJECT_DECLARE(FbxCamera, FbxNodeAttribute)

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eCamera; }

protected:
    FbxCamera(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}
};

}  // namespace vkfbx
