// The matrices of a cluster's "Deformer" record: "Transform", "TransformLink", the
// "AssociateModel" block and "TransformParent", the same in both file forms but for the form
// of their sixteen numbers.
#pragma once

namespace vkfbx {

class FbxCluster;
class FbxIO;

// How the numbers of each matrix are written.
enum class EFbxMatrixForm {
    eValueList,  // sixteen values of the record (FBX 6.1)
    eArray,      // one array of sixteen doubles (FBX 7)
};

// "Transform" is the mesh's matrix relative to the link's and "TransformLink" the link's own;
// "AssociateModel" follows when an associate model is connected, "TransformParent" when the
// host set one.
void FbxWriteClusterMatrices(FbxIO& pStream, const FbxCluster& pCluster, EFbxMatrixForm pForm);

}  // namespace vkfbx
