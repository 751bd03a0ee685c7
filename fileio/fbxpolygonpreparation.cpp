/*
 * Has each mesh among the scene's source objects hand over its out-of-range polygons and keeps
 * them beside the mesh pointer until Restore.
 */
#include "fileio/fbxpolygonpreparation.h"

#include "core/fbxobject.h"
#include "fileio/fbxsourceobjects.h"
#include "scene/fbxscene.h"

namespace vkfbx {

void FbxPolygonPreparation::Prepare(FbxScene& pScene) {
    // Returns what an earlier Prepare still holds.
    Restore();
    FbxSourceObjects(pScene).ForEach([&](FbxObject& pObject) {
        if (!pObject.Is<FbxMesh>()) {
            return;
        }
        auto& mesh = static_cast<FbxMesh&>(pObject);
        if (mesh.HasPolygonsOutsideControlPoints()) {
            mRemoved.emplace_back(&mesh, mesh.RemovePolygonsOutsideControlPoints());
        }
    });
}

void FbxPolygonPreparation::Restore() {
    // The pointers are not owned: the meshes must still exist here.
    for (auto it = mRemoved.rbegin(); it != mRemoved.rend(); ++it) {
        it->first->RestorePolygons(it->second);
    }
    mRemoved.clear();
}

}  // namespace vkfbx
