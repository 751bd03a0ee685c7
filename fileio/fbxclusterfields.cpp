/*
 * Prepares and writes the parts of a cluster's record that do not depend on the file form. The
 * weights are filtered against the deformed geometry's current point count, and the caller reads
 * count, indices and weights from the resulting object. Link fields and matrices go straight to
 * the stream in a fixed order. The matrices are derived from the cluster's transform, link and
 * associate matrices, and pForm changes only how their numbers are laid out.
 */
#include "fileio/fbxclusterfields.h"

#include "core/fbxamatrix.h"
#include "fileio/fbxio.h"
#include "scene/fbxnode.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxgeometry.h"
#include "scene/geometry/fbxskin.h"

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

// Starts out pointing at the arrays the cluster returned and switches to its own vectors only when
// an index must be dropped. Until then the cluster has to stay alive and its weights unchanged
// while this object is in use.
FbxClusterWeights::FbxClusterWeights(const FbxCluster& pCluster)
    : mCount(pCluster.GetControlPointIndicesCount()),
      mIndices(pCluster.GetControlPointIndices()),
      mWeights(pCluster.GetControlPointWeights()) {
    const FbxSkin* skin = pCluster.GetDstObject<FbxSkin>();
    const FbxGeometry* geometry = skin != nullptr ? skin->GetGeometry() : nullptr;
    if (geometry == nullptr) {
        return;
    }
    const int points = geometry->GetControlPointsCount();
    const auto named = [points](int pIndex) { return pIndex >= 0 && pIndex < points; };
    int first = 0;
    // Finds the first index that is negative or past the last point; reaching the end means
    // nothing has to be copied.
    while (first < mCount && named(mIndices[first])) {
        ++first;
    }
    if (first == mCount) {
        return;
    }
    // For 4 points and the indices 0, 5, 2, -1, first is 1: index 0 is copied here and the loop
    // adds 2, which leaves two entries. Each weight moves with its index, so the two arrays stay
    // parallel.
    mKeptIndices.assign(mIndices, mIndices + first);
    mKeptWeights.assign(mWeights, mWeights + first);
    for (int i = first; i < mCount; ++i) {
        if (named(mIndices[i])) {
            mKeptIndices.push_back(mIndices[i]);
            mKeptWeights.push_back(mWeights[i]);
        }
    }
    // The pointers are taken after the last push_back, since a growing vector may move its
    // elements.
    mCount = static_cast<int>(mKeptIndices.size());
    mIndices = mKeptIndices.data();
    mWeights = mKeptWeights.data();
}

void FbxWriteClusterLinkFields(FbxIO& pStream, const FbxCluster& pCluster) {
    if (const char* mode = LinkModeText(pCluster.GetLinkMode())) {
        pStream.FieldWriteS("Mode", mode);
    }
    // One record holds both strings, the ID first, and it is written whatever the link mode is.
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
    // Multiplying by the inverse link on the left expresses a matrix in the link's frame. With
    // translations only, a link at (0, 5, 0) and a mesh at (0, 2, 0) give a "Transform" of (0, -3,
    // 0). The inverse is used again for the associate model below.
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
        // The nested block keeps this "Transform", the associate matrix relative to the link,
        // apart from the record's own field of the same name.
        pStream.FieldWriteBlockBegin();
        WriteMatrix(pStream, "Transform", relativeAssociate, pForm);
        pStream.FieldWriteBlockEnd();
        pStream.FieldWriteEnd();
    }
    // The parent matrix is written as the cluster returns it, not relative to the link.
    if (pCluster.IsTransformParentSet()) {
        FbxAMatrix parent;
        pCluster.GetTransformParentMatrix(parent);
        WriteMatrix(pStream, "TransformParent", parent, pForm);
    }
}

}  // namespace vkfbx
