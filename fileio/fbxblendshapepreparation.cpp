#include "fileio/fbxblendshapepreparation.h"

#include "fileio/fbxsavablestate.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxgeometry.h"
#include "scene/geometry/fbxshape.h"

namespace vkfbx {
namespace {

template <class T, class F>
void ForEachMember(const FbxScene& pScene, F&& pVisit) {
    for (int i = 0, count = pScene.GetSrcObjectCount<T>(); i < count; ++i) {
        pVisit(*pScene.GetSrcObject<T>(i));
    }
}

}  // namespace

void FbxBlendShapePreparation::PrepareLegacyTargets(FbxScene& pScene, FbxSavableState& pSavable) {
    ConvertChannelWeights(pScene, pSavable);
    ForEachMember<FbxBlendShape>(pScene, [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
    ForEachMember<FbxBlendShapeChannel>(pScene,
                                        [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
    ForEachMember<FbxShape>(pScene, [&](FbxObject& pObject) { pSavable.ExcludeObject(pObject); });
}

void FbxBlendShapePreparation::ExcludeShapeStyles(FbxScene& pScene, FbxSavableState& pSavable) {
    ForEachMember<FbxShape>(pScene, [&](FbxObject& pShape) {
        pSavable.ExcludeProperty(pShape, FbxShape::sAbsoluteMode);
        pSavable.ExcludeProperty(pShape, FbxShape::sLegacyStyle);
    });
}

void FbxBlendShapePreparation::ConvertChannelWeights(FbxScene& pScene, FbxSavableState& pSavable) {
    (void)pScene;
    (void)pSavable;
}

void FbxBlendShapePreparation::Undo() {
    for (const CreatedProperty& created : mCreatedProperties) {
        FbxProperty property = created.mGeometry->FindProperty(created.mName.c_str());
        property.Destroy();
    }
    mCreatedProperties.clear();
}

}  // namespace vkfbx
