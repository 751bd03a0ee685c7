// The skins' bind pose: with VkFbxSetExportBindPose, every export writes a pose of the bind
// type that holds, for every skin, the mesh frame and each bone at their global matrices at
// bind time, the matrices the clusters keep (the mesh frame's is the cluster's transform,
// the bone's its transform link). A frame bound by several clusters keeps the matrix of the
// first one in the scene's order of skins and clusters; the clusters themselves keep their
// own matrices, so readers that bind from the clusters still get each skin right. A scene
// without skinned meshes keeps its rest pose.
#include "api/vkfbxcontext.h"
#include "core/fbxamatrix.h"
#include "core/fbxmatrix.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxgeometry.h"
#include "scene/geometry/fbxskin.h"

namespace vkfbx {
namespace {

void AddEntry(FbxPose& pPose, FbxNode* pNode, const FbxAMatrix& pGlobal) {
    // Entries of a frame already in the pose keep the first matrix.
    if (pNode != nullptr) {
        pPose.Add(pNode, FbxMatrix(pGlobal), false, true);
    }
}

void FillBindPose(FbxScene& pScene, FbxPose& pPose) {
    while (pPose.GetCount() > 0) {
        pPose.Remove(pPose.GetCount() - 1);
    }
    for (int s = 0, skins = pScene.GetSrcObjectCount<FbxSkin>(); s < skins; ++s) {
        const FbxSkin* skin = pScene.GetSrcObject<FbxSkin>(s);
        const FbxGeometry* geometry = skin != nullptr ? skin->GetGeometry() : nullptr;
        FbxNode* meshNode = geometry != nullptr ? geometry->GetNode(0) : nullptr;
        if (meshNode == nullptr) {
            continue;
        }
        for (int c = 0, clusters = skin->GetClusterCount(); c < clusters; ++c) {
            const FbxCluster* cluster = skin->GetCluster(c);
            if (cluster == nullptr || cluster->GetLink() == nullptr) {
                continue;
            }
            FbxAMatrix matrix;
            AddEntry(pPose, meshNode, cluster->GetTransformMatrix(matrix));
            AddEntry(pPose, cluster->GetLink(), cluster->GetTransformLinkMatrix(matrix));
        }
    }
}

}  // namespace

void PrepareExportPoses(VkFbxContext& pContext) {
    if (pContext.pScene == nullptr) {
        return;
    }
    if (pContext.exportBindPose && pContext.pSkinBindPose == nullptr) {
        pContext.pSkinBindPose = FbxPose::Create(pContext.pScene, "BindPose");
        pContext.pSkinBindPose->SetIsBindPose(true);
    }
    if (pContext.pSkinBindPose == nullptr) {
        return;
    }
    if (pContext.exportBindPose) {
        FillBindPose(*pContext.pScene, *pContext.pSkinBindPose);
    }
    // A scene without skinned meshes has no bind pose to tell: it keeps the rest pose.
    const bool bindPose = pContext.exportBindPose && pContext.pSkinBindPose->GetCount() > 0;
    pContext.pSkinBindPose->SetObjectFlags(FbxObject::eSavable, bindPose);
    if (pContext.pBindPose != nullptr) {
        pContext.pBindPose->SetObjectFlags(FbxObject::eSavable, !bindPose);
    }
}

}  // namespace vkfbx
