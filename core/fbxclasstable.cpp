/*
 * Holds the built-in classes as a compile-time table and hands it out as a read-only span. Two
 * static assertions tie the rows to EFbxBuiltInClass, so a row's position equals its enumerator
 * and a parent precedes its children; a mismatch stops the build. The registry walks the rows
 * front to back in Init, and FbxGetBuiltInClassId then asks the registry, not the table, for the
 * resulting class.
 */
#include "core/fbxclasstable.h"

#include "core/fbxclassregistry.h"

namespace vkfbx {

namespace {

using E = EFbxBuiltInClass;

// A new class needs an enumerator and a row at the same position, somewhere after its parent. A
// null file type name keeps the class out of the registry's lookup by file names, and a null
// prefix means that Init sets none on the class.
constexpr FbxClassTableRow kClassTable[] = {
    {E::eObject, "FbxObject", E::eCount, "Object", "", nullptr},
    {E::eCollection, "FbxCollection", E::eObject, "Collection", "", "Collection::"},
    {E::eDocument, "FbxDocument", E::eCollection, "Document", "", "Document::"},
    {E::eScene, "FbxScene", E::eDocument, "Scene", "", "Scene::"},
    {E::eLibrary, "FbxLibrary", E::eDocument, nullptr, "", nullptr},
    {E::eDocumentInfo, "FbxDocumentInfo", E::eObject, "SceneInfo", "", nullptr},
    {E::eGlobalSettings, "FbxGlobalSettings", E::eObject, "GlobalSettings", "", nullptr},
    {E::ePose, "FbxPose", E::eObject, "Pose", "", "Pose::"},
    {E::eNode, "FbxNode", E::eObject, "Model", "", "Model::"},
    {E::eNodeAttribute, "FbxNodeAttribute", E::eObject, "NodeAttribute", "NodeAttribute",
     "NodeAttribute::"},
    {E::eNull, "FbxNull", E::eNodeAttribute, "NodeAttribute", "Null", nullptr},
    {E::eSkeleton, "FbxSkeleton", E::eNodeAttribute, nullptr, "", nullptr},
    {E::eLayerContainer, "FbxLayerContainer", E::eNodeAttribute, nullptr, "", nullptr},
    {E::eGeometryBase, "FbxGeometryBase", E::eLayerContainer, "Geometry", "", "Geometry::"},
    {E::eGeometry, "FbxGeometry", E::eGeometryBase, nullptr, "", nullptr},
    {E::eMesh, "FbxMesh", E::eGeometry, "Geometry", "Mesh", nullptr},
    {E::eShape, "FbxShape", E::eGeometryBase, "Geometry", "Shape", nullptr},
    {E::eDeformer, "FbxDeformer", E::eObject, "Deformer", "", "Deformer::"},
    {E::eSkin, "FbxSkin", E::eDeformer, "Deformer", "Skin", nullptr},
    {E::eBlendShape, "FbxBlendShape", E::eDeformer, "Deformer", "BlendShape", nullptr},
    {E::eSubDeformer, "FbxSubDeformer", E::eObject, "SubDeformer", "", "SubDeformer::"},
    {E::eCluster, "FbxCluster", E::eSubDeformer, "Deformer", "Cluster", nullptr},
    {E::eBlendShapeChannel, "FbxBlendShapeChannel", E::eSubDeformer, "Deformer",
     "BlendShapeChannel", nullptr},
    {E::eSurfaceMaterial, "FbxSurfaceMaterial", E::eObject, "Material", "", "Material::"},
    {E::eSurfaceLambert, "FbxSurfaceLambert", E::eSurfaceMaterial, "Material", "", nullptr},
    {E::eSurfacePhong, "FbxSurfacePhong", E::eSurfaceLambert, "Material", "", nullptr},
    {E::eTexture, "FbxTexture", E::eObject, nullptr, "", nullptr},
    {E::eFileTexture, "FbxFileTexture", E::eTexture, "Texture", "", "Texture::"},
    {E::eMediaClip, "FbxMediaClip", E::eObject, nullptr, "", nullptr},
    {E::eVideo, "FbxVideo", E::eMediaClip, "Video", "Clip", "Video::"},
    {E::eAnimStack, "FbxAnimStack", E::eCollection, "AnimationStack", "", "AnimStack::"},
    {E::eAnimLayer, "FbxAnimLayer", E::eCollection, "AnimationLayer", "", "AnimLayer::"},
    {E::eAnimCurveNode, "FbxAnimCurveNode", E::eObject, "AnimationCurveNode", "",
     "AnimCurveNode::"},
    {E::eAnimCurveBase, "FbxAnimCurveBase", E::eObject, nullptr, "", nullptr},
    {E::eAnimCurve, "FbxAnimCurve", E::eAnimCurveBase, "AnimationCurve", "", "AnimCurve::"},
    {E::eAnimCurveKFCurve, "FbxAnimCurveKFCurve", E::eAnimCurve, "AnimationCurve", "",
     "AnimCurve::"},
    {E::eAnimEvaluator, "FbxAnimEvaluator", E::eObject, nullptr, "", "AnimEvaluator::"},
    {E::eAnimEvalClassic, "FbxAnimEvalClassic", E::eAnimEvaluator, "AnimationEvaluator", "",
     nullptr},
    {E::eIOSettings, "FbxIOSettings", E::eObject, nullptr, "", nullptr},
    {E::eIOBase, "FbxIOBase", E::eObject, nullptr, "", nullptr},
    {E::eExporter, "FbxExporter", E::eIOBase, nullptr, "", nullptr},
};

// The array takes its size from the rows written, so a forgotten row shows up here instead of
// leaving a null entry in the registry's enumerator-indexed array.
static_assert(std::size(kClassTable) == static_cast<std::size_t>(E::eCount));

// Init depends on this order: it fetches a row's parent by enumerator, and a parent further down
// would not be registered yet.
constexpr bool RowsInEnumOrder() {
    for (std::size_t i = 0; i < std::size(kClassTable); ++i) {
        // Once positions equal enumerators, a smaller parent value means an earlier row. FbxMesh
        // is row 15 and its parent eGeometry is 14, so it passes; the root's eCount is exempt from
        // the comparison.
        if (static_cast<std::size_t>(kClassTable[i].mClass) != i ||
            (kClassTable[i].mParent != E::eCount &&
             static_cast<std::size_t>(kClassTable[i].mParent) >= i)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInEnumOrder(), "rows follow the enumeration, parents first");

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole program and
// copies nothing.
std::span<const FbxClassTableRow> FbxGetClassTable() {
    return kClassTable;
}

// Before Init and after Release the registry's entry is null, so the id returned then has no class
// record.
FbxClassId FbxGetBuiltInClassId(EFbxBuiltInClass builtIn) {
    return FbxClassRegistry::GetBuiltIn(builtIn);
}

}  // namespace vkfbx
