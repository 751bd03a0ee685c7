#include "fileio/fbxclusterfields.h"

#include "core/fbxamatrix.h"
#include "fileio/fbxio.h"
#include "scene/fbxnode.h"
#include "scene/geometry/fbxcluster.h"

namespace vkfbx {
namespace {

const char* LinkModeText(FbxCluster::ELinkMode pMode) {
    switch (pMode) {
        case FbxCluster::eAdditive:
            return "Additive";
        case FbxCluster::eTotalOne:
            return "Total1";
        default:
            return nullptr;
    }
}

void WriteMatrix(FbxIO& pStream, const char* pName, const FbxAMatrix& pMatrix,
                 EFbxMatrixForm pForm) {
    if (pForm == EFbxMatrixForm::eArray) {
        pStream.FieldWriteArrayD(pName, 16, pMatrix.Buffer());
    } else {
        pStream.FieldWriteDn(pName, pMatrix.Buffer(), 16);
    }
}

}  // namespace

void FbxWriteClusterLinkFields(FbxIO& pStream, const FbxCluster& pCluster) {
    if (const char* mode = LinkModeText(pCluster.GetLinkMode())) {
        pStream.FieldWriteS("Mode", mode);
    }
    pStream.FieldWriteBegin("UserData");
    pStream.FieldWriteS(pCluster.GetUserDataID());
    pStream.FieldWriteS(pCluster.GetUserData());
    pStream.FieldWriteEnd();
}

void FbxWriteClusterMatrices(FbxIO& pStream, const FbxCluster& pCluster, EFbxMatrixForm pForm) {
    // The getters rebuild each matrix from its translation, rotation and scale, so what is
    // written is always an affine transform without shear.
    FbxAMatrix transform;
    FbxAMatrix link;
    pCluster.GetTransformMatrix(transform);
    pCluster.GetTransformLinkMatrix(link);
    const FbxAMatrix inverseLink = link.Inverse();
    const FbxAMatrix relative = inverseLink * transform;
    WriteMatrix(pStream, "Transform", relative, pForm);
    WriteMatrix(pStream, "TransformLink", link, pForm);
    // The global matrix at binding of the frame that holds the skeleton (identity for a
    // skeleton under the scene's root): readers that build an armature there bind the mesh
    // relative to it, and without it take that frame's local matrix instead.
    FbxAMatrix associate;
    pCluster.GetTransformAssociateModelMatrix(associate);
    WriteMatrix(pStream, "TransformAssociateModel", associate, pForm);
    if (pCluster.SrcModelReference.GetSrcObjectCount<FbxNode>() > 0) {
        const FbxAMatrix relativeAssociate = inverseLink * associate;
        pStream.FieldWriteBegin("AssociateModel");
        pStream.FieldWriteBlockBegin();
        WriteMatrix(pStream, "Transform", relativeAssociate, pForm);
        pStream.FieldWriteBlockEnd();
        pStream.FieldWriteEnd();
    }
    if (pCluster.IsTransformParentSet()) {
        FbxAMatrix parent;
        pCluster.GetTransformParentMatrix(parent);
        WriteMatrix(pStream, "TransformParent", parent, pForm);
    }
}

}  // namespace vkfbx
