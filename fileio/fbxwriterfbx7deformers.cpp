// The "Deformer" records of FBX 7 files (skins, clusters, blend shapes, blend shape channels)
// and the legacy shape bodies: the "Geometry" record of a shape from 7.2 on and the "Shape"
// sub-records of a mesh in 7.1.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/fbxamatrix.h"
#include "fileio/fbxio.h"
#include "fileio/fbxlinkmodetext.h"
#include "fileio/fbxwriterfbx7.h"
#include "fileio/fbxwriterfbx7document.h"
#include "scene/fbxnode.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxskin.h"

namespace vkfbx {
namespace {

// Versions after this one carry the skinning type and the skin's own blend weights.
constexpr int kLastVersionWithoutSkinningType = 201100;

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
    if (mWriter.GetVersionNumber() > kLastVersionWithoutSkinningType) {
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
    if (const char* mode = FbxLinkModeText(pCluster.GetLinkMode())) {
        mStream.FieldWriteS("Mode", mode);
    }
    mStream.FieldWriteBegin("UserData");
    mStream.FieldWriteS(pCluster.GetUserDataID());
    mStream.FieldWriteS(pCluster.GetUserData());
    mStream.FieldWriteEnd();
    const int count = pCluster.GetControlPointIndicesCount();
    if (count > 0) {
        mStream.FieldWriteArrayI("Indexes", count, pCluster.GetControlPointIndices());
        mStream.FieldWriteArrayD("Weights", count, pCluster.GetControlPointWeights());
    }
    // The getters rebuild each matrix from its translation, rotation and scale, so what is
    // written is always an affine transform without shear.
    FbxAMatrix transform;
    FbxAMatrix link;
    pCluster.GetTransformMatrix(transform);
    pCluster.GetTransformLinkMatrix(link);
    const FbxAMatrix inverseLink = link.Inverse();
    const FbxAMatrix relative = inverseLink * transform;
    mStream.FieldWriteArrayD("Transform", 16, relative.Buffer());
    mStream.FieldWriteArrayD("TransformLink", 16, link.Buffer());
    if (pCluster.SrcModelReference.GetSrcObjectCount<FbxNode>() > 0) {
        FbxAMatrix associate;
        pCluster.GetTransformAssociateModelMatrix(associate);
        const FbxAMatrix relativeAssociate = inverseLink * associate;
        mStream.FieldWriteBegin("AssociateModel");
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteArrayD("Transform", 16, relativeAssociate.Buffer());
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
    if (pCluster.IsTransformParentSet()) {
        FbxAMatrix parent;
        pCluster.GetTransformParentMatrix(parent);
        mStream.FieldWriteArrayD("TransformParent", 16, parent.Buffer());
    }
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
