// The "Deformer" records of FBX 7 files (skins, clusters, blend shapes, blend shape channels)
// and the legacy shape bodies: the "Geometry" record of a shape from 7.2 on and the "Shape"
// sub-records of a mesh in 7.1.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fileio/fbxclusterfields.h"
#include "fileio/fbxio.h"
#include "fileio/fbxwriterfbx7.h"
#include "fileio/fbxwriterfbx7document.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxskin.h"

namespace vkfbx {
namespace {

const char* SkinningTypeText(FbxSkin::EType pType) {
    switch (pType) {
        case FbxSkin::eLinear:
            return "Linear";
        case FbxSkin::eDualQuaternion:
            return "DualQuaternion";
        case FbxSkin::eBlend:
            return "Blend";
        default:
            return nullptr;
    }
}

}  // namespace

void FbxWriterFbx7Document::WriteDeformerHeader(const FbxObject& pDeformer, int pVersion) {
    WriteObjectHeader(pDeformer, pDeformer.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", pVersion);
    WriteObjectPropertyBlock(pDeformer);
}

void FbxWriterFbx7Document::WriteSkin(const FbxSkin& pSkin) {
    WriteDeformerHeader(pSkin, 101);
    // The field name is misspelt in every file of the format; readers look for it so.
    mStream.FieldWriteD("Link_DeformAcuracy", pSkin.GetDeformAccuracy());
    if (mWriter.GetProfile().mSkinningType) {
        if (const char* type = SkinningTypeText(pSkin.GetSkinningType())) {
            mStream.FieldWriteS("SkinningType", type);
        }
        const int count = pSkin.GetControlPointIndicesCount();
        if (count > 0) {
            mStream.FieldWriteArrayI("Indexes", count, pSkin.GetControlPointIndices());
            if (pSkin.GetSkinningType() == FbxSkin::eBlend) {
                mStream.FieldWriteArrayD("BlendWeights", count,
                                         pSkin.GetControlPointBlendWeights());
            }
        }
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WriteCluster(const FbxCluster& pCluster) {
    WriteDeformerHeader(pCluster, 100);
    FbxWriteClusterLinkFields(mStream, pCluster);
    const FbxClusterWeights weights(pCluster);
    if (weights.GetCount() > 0) {
        mStream.FieldWriteArrayI("Indexes", weights.GetCount(), weights.GetIndices());
        mStream.FieldWriteArrayD("Weights", weights.GetCount(), weights.GetWeights());
    }
    FbxWriteClusterMatrices(mStream, pCluster, EFbxMatrixForm::eArray);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WriteBlendShape(const FbxBlendShape& pBlendShape) {
    WriteDeformerHeader(pBlendShape, 100);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WriteBlendShapeChannel(const FbxBlendShapeChannel& pChannel) {
    WriteDeformerHeader(pChannel, 100);
    mStream.FieldWriteD("DeformPercent", pChannel.DeformPercent.Get());
    // One full weight per target; a weight without target is not written.
    const int count =
        std::min(pChannel.GetTargetShapeCount(), pChannel.GetTargetShapeFullWeightsCount());
    if (count > 0) {
        mStream.FieldWriteArrayD("FullWeights", count, pChannel.GetTargetShapeFullWeights());
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
