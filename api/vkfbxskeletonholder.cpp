#include "api/vkfbxskeletonholder.h"

#include "core/fbxamatrix.h"
#include "core/fbxtime.h"
#include "fileio/fbxsourceobjects.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxcluster.h"

namespace vkfbx {
namespace {

FbxAMatrix SkeletonHolderGlobalMatrix(const FbxNode& pBone) {
    FbxNode* holder = pBone.GetParent();
    while (holder != nullptr && holder->GetSkeleton() != nullptr) {
        holder = holder->GetParent();
    }
    if (holder == nullptr || holder->GetParent() == nullptr) {
        return FbxAMatrix();
    }
    return holder->EvaluateGlobalTransform(FbxTime::Infinite(), FbxNode::eSourcePivot, false,
                                           false);
}

}  // namespace

void UpdateClusterAssociateModels(FbxScene& pScene) {
    // One walk over the scene's members: scenes of tens of thousands of frames are exported
    // often, and most hold no cluster at all.
    FbxSourceObjects(pScene).ForEach([](FbxObject& pMember) {
        if (!pMember.GetRuntimeClassId().Is(FbxCluster::ClassId)) {
            return;
        }
        auto& cluster = static_cast<FbxCluster&>(pMember);
        if (const FbxNode* bone = cluster.GetLink()) {
            cluster.SetTransformAssociateModelMatrix(SkeletonHolderGlobalMatrix(*bone));
        }
    });
}

}  // namespace vkfbx
