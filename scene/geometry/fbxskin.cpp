/*
 * Keeps the clusters and the geometry as object connections, looked up on each call, and the blend
 * weights in two arrays of its own.
 */
#include "scene/geometry/fbxskin.h"

#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxgeometry.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxSkin);

bool FbxSkin::AddCluster(FbxCluster* cluster) {
    return cluster != nullptr && ConnectSrcObject(cluster);
}

int FbxSkin::GetClusterCount() const {
    return GetSrcObjectCount<FbxCluster>();
}

FbxCluster* FbxSkin::GetCluster(int index) const {
    return GetSrcObject<FbxCluster>(index);
}

FbxGeometry* FbxSkin::GetGeometry() const {
    return GetDstObject<FbxGeometry>();
}

void FbxSkin::AddControlPointIndex(int index, double blendWeight) {
    if (index < 0) {
        return;
    }
    // Nothing looks for an earlier entry: adding point 5 twice leaves two index and weight pairs.
    mIndices.push_back(index);
    mBlendWeights.push_back(blendWeight);
}

}  // namespace vkfbx
