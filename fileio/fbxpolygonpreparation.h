// Takes the polygons that name a point past their mesh's control points out of the meshes for
// the time of one write, and gives them back afterwards. Hosts add triangles while a mesh has
// its points and may give it fewer points later; such a corner would make readers index past
// the vertex array (strict ones refuse the file), so the file holds the polygons whose
// corners all name points of the mesh, with the element values that belong to them.
#pragma once

#include <utility>
#include <vector>

#include "scene/geometry/fbxmesh.h"

namespace vkfbx {

class FbxScene;

class FbxPolygonPreparation {
public:
    // Removes those polygons from every mesh of pScene that has some; remembers what it took.
    void Prepare(FbxScene& pScene);
    // Gives every mesh back what Prepare took, and forgets it.
    void Restore();

private:
    std::vector<std::pair<FbxMesh*, FbxMesh::RemovedPolygons>> mRemoved;
};

}  // namespace vkfbx
