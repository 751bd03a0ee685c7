// The classes that the first manager registers, with the names the writers store for them.
#pragma once

#include <span>

#include "core/fbxclassid.h"

namespace vkfbx {

// One row per class, parents before children. The core refers to the classes that its
// rules name (documents, scenes, nodes, ...) through these, whether or not the C++ class
// is part of the build.
enum class EFbxBuiltInClass {
    eObject,
    eCollection,
    eDocument,
    eScene,
    eLibrary,
    eDocumentInfo,
    eGlobalSettings,
    ePose,
    eNode,
    eNodeAttribute,
    eNull,
    eSkeleton,
    eLayerContainer,
    eGeometryBase,
    eGeometry,
    eMesh,
    eShape,
    eDeformer,
    eSkin,
    eBlendShape,
    eSubDeformer,
    eCluster,
    eBlendShapeChannel,
    eSurfaceMaterial,
    eSurfaceLambert,
    eSurfacePhong,
    eTexture,
    eFileTexture,
    eMediaClip,
    eVideo,
    eAnimStack,
    eAnimLayer,
    eAnimCurveNode,
    eAnimCurveBase,
    eAnimCurve,
    eAnimCurveKFCurve,
    eAnimEvaluator,
    eAnimEvalClassic,
    eIOSettings,
    eIOBase,
    eExporter,
    eCount,
};

struct FbxClassTableRow {
    EFbxBuiltInClass mClass;
    const char* mName;          // class name, e.g. "FbxNode"
    EFbxBuiltInClass mParent;   // eCount for the root class
    const char* mFileTypeName;  // record name in files; null when inherited from the parent
    const char* mFileSubTypeName;
    const char* mObjectTypePrefix;  // null when inherited from the parent
};

// The table in registration order.
std::span<const FbxClassTableRow> FbxGetClassTable();

// The registered class of a row; valid while a manager lives.
FbxClassId FbxGetBuiltInClassId(EFbxBuiltInClass builtIn);

}  // namespace vkfbx
