// The fields of a cluster's "Deformer" record that both file forms write the same way: the
// link mode and user data, and the matrices but for the form of their sixteen numbers.
#pragma once

namespace vkfbx {

class FbxCluster;
class FbxIO;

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
