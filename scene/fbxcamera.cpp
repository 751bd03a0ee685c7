#include "scene/fbxcamera.h"

#include "core/fbxmanager.h"

namespace vkfbx {

// Not a class of the built-in table: registered below FbxNodeAttribute with the names a
// camera record would carry.
FbxClassId FbxCamera::ClassId;

FbxCamera* FbxCamera::Create(FbxManager* manager, const char* name) {
    return static_cast<FbxCamera*>(FbxCreateObject(manager, ClassId, name));
}

FbxCamera* FbxCamera::Create(FbxObject* container, const char* name) {
    return static_cast<FbxCamera*>(FbxCreateObjectIn(container, ClassId, name));
}

FbxObject* FbxCamera::Allocate(FbxManager& manager, const char* name,
                               const FbxObject* cloneSource) {
    return FinishAllocation(new FbxCamera(manager, name), cloneSource);
}

static const FbxClassBindingRegistrar sFbxClassBinding_FbxCamera(FbxClassBinding{
    "FbxCamera", &FbxCamera::ClassId, &FbxCamera::Allocate, &FbxNodeAttribute::ClassId,
    "NodeAttribute", "Camera", nullptr});

}  // namespace vkfbx
