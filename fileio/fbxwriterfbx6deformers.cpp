// The "Deformer" records of FBX 6.1 files: skins and their clusters. Blend shapes are no
// deformer records in this form; their targets are "Shape" records of the mesh body and their
// weights geometry properties (the scene preparation makes them).
#include "fileio/fbxclusterfields.h"
#include "fileio/fbxio.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxskin.h"

namespace vkfbx {

void FbxWriterFbx6Document::WriteSkin(const FbxSkin& pSkin) {
    WriteObjectHeader("Deformer", pSkin, pSkin.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 100);
    WriteProperties60(pSkin);
    // The field name is misspelt in every file of the format; readers look for it so.
    mStream.FieldWriteD("Link_DeformAcuracy", pSkin.GetDeformAccuracy());
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteCluster(const FbxCluster& pCluster) {
    WriteObjectHeader("Deformer", pCluster, pCluster.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 100);
    WriteProperties60(pCluster);
    FbxWriteClusterLinkFields(mStream, pCluster);
    // Both lists are present even when the cluster weights no point.
    const FbxClusterWeights weights(pCluster);
    const int count = weights.GetCount();
    const int* indices = weights.GetIndices();
    mStream.FieldWriteBegin("Indexes");
    for (int i = 0; i < count; ++i) {
        mStream.FieldWriteI(indices[i]);
    }
    mStream.FieldWriteEnd();
    mStream.FieldWriteDn("Weights", weights.GetWeights(), count);

    FbxWriteClusterMatrices(mStream, pCluster, EFbxMatrixForm::eValueList);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
