// The fields of a cluster's "Deformer" record that both file forms write the same way: the
// link mode and user data, and the matrices but for the form of their sixteen numbers.
#pragma once

#include <vector>

namespace vkfbx {

class FbxCluster;
class FbxIO;

// The weights of a cluster that the file can hold: those whose control point index names a
// point of the mesh the cluster's skin deforms, at the time of the write (a weight on a point
// the mesh does not have, given before the mesh shrank or by mistake, makes readers fail).
// A cluster in no skin, or whose skin deforms no geometry, keeps all its weights. The common
// case, every index in range, copies nothing.
class FbxClusterWeights {
public:
    explicit FbxClusterWeights(const FbxCluster& pCluster);
    int GetCount() const { return mCount; }
    const int* GetIndices() const { return mIndices; }
    const double* GetWeights() const { return mWeights; }

private:
    int mCount = 0;
    const int* mIndices = nullptr;
    const double* mWeights = nullptr;
    std::vector<int> mKeptIndices;
    std::vector<double> mKeptWeights;
};

// "Mode" ("Additive" or "Total1"; none for the normalized mode) and "UserData".
void FbxWriteClusterLinkFields(FbxIO& pStream, const FbxCluster& pCluster);

// How the numbers of each matrix are written.
enum class EFbxMatrixForm {
    eValueList,  // sixteen values of the record (FBX 6.1)
    eArray,      // one array of sixteen doubles (FBX 7)
};

// "Transform", "TransformLink", "TransformAssociateModel", the "AssociateModel" block and
// "TransformParent". "Transform" is the mesh's matrix relative to the link's, "TransformLink"
// the link's own and "TransformAssociateModel" that of the frame holding the skeleton;
// "AssociateModel" follows when an associate model is connected, "TransformParent" when the
// host set one.
void FbxWriteClusterMatrices(FbxIO& pStream, const FbxCluster& pCluster, EFbxMatrixForm pForm);

}  // namespace vkfbx
