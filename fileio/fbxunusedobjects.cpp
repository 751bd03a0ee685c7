#include "fileio/fbxunusedobjects.h"

#include <vector>

#include "core/fbxobject.h"
#include "fileio/fbxsavablestate.h"
#include "fileio/fbxsourceobjects.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxdeformer.h"
#include "scene/geometry/fbxgeometry.h"
#include "scene/geometry/fbxshape.h"
#include "scene/geometry/fbxsubdeformer.h"

namespace vkfbx {
namespace {

bool IsSavable(const FbxObject& pObject) {
    return pObject.GetObjectFlags(FbxObject::eSavable);
}

// True when some destination of pObject is an object of class T that stays savable.
template <class T>
bool HasSavableDestination(const FbxObject& pObject) {
    for (int i = 0, count = pObject.GetDstObjectCount(); i < count; ++i) {
        const FbxObject* destination = pObject.GetDstObject(i);
        if (destination != nullptr && destination->Is<T>() && IsSavable(*destination)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void FbxUnusedObjects::Exclude(FbxScene& pScene, FbxSavableState& pState) {
    std::vector<FbxObject*> members;
    FbxSourceObjects(pScene).ForEach([&](FbxObject& pObject) { members.push_back(&pObject); });

    // In the order of use: geometry, the deformers on it, their parts, the targets. Target
    // shapes are geometry of no node; other attributes without node (a skeleton a frame lost)
    // are written as objects of their own.
    for (FbxObject* object : members) {
        if (object->Is<FbxGeometry>() && !HasSavableDestination<FbxNode>(*object)) {
            pState.ExcludeObject(*object);
        }
    }
    for (FbxObject* object : members) {
        if (object->Is<FbxDeformer>() && !HasSavableDestination<FbxGeometry>(*object)) {
            pState.ExcludeObject(*object);
        }
    }
    for (FbxObject* object : members) {
        if (object->Is<FbxSubDeformer>() && !HasSavableDestination<FbxDeformer>(*object)) {
            pState.ExcludeObject(*object);
        }
    }
    for (FbxObject* object : members) {
        // A target belongs to its channels; channels are sub-deformers.
        if (object->Is<FbxShape>() && !HasSavableDestination<FbxSubDeformer>(*object) &&
            !HasSavableDestination<FbxGeometry>(*object)) {
            pState.ExcludeObject(*object);
        }
    }
}

}  // namespace vkfbx
