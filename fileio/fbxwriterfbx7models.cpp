// The "NodeAttribute", "Model" and "Pose" records of FBX 7 files. Their bodies are the same for
// every file version from 7100 on.
#include <string>
#include <vector>

#include "core/fbxmatrix.h"
#include "fileio/fbxcameralightfields.h"
#include "fileio/fbxio.h"
#include "fileio/fbxmodelshadingfields.h"
#include "fileio/fbxnodeattributerecords.h"
#include "fileio/fbxtypeflags.h"
#include "fileio/fbxwriterfbx7.h"
#include "fileio/fbxwriterfbx7document.h"
#include "fileio/fbxwriterfbx7geometry.h"
#include "fileio/fbxwriterfbx7shapes.h"
#include "scene/fbxnode.h"
#include "scene/fbxnodeattribute.h"
#include "scene/fbxpose.h"
#include "scene/fbxskeleton.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxshape.h"

namespace vkfbx {
void FbxWriterFbx7Document::WriteNodeAttribute(FbxNodeAttribute& pAttribute) {
    // An attribute of no known type is stored under its class name with its properties only.
    if (pAttribute.GetAttributeType() == FbxNodeAttribute::eUnknown) {
        WriteObjectHeader(pAttribute, pAttribute.GetRuntimeClassId().GetName());
        mStream.FieldWriteBlockBegin();
        WriteObjectPropertyBlock(pAttribute);
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
        return;
    }
    WriteObjectHeader(pAttribute, pAttribute.GetTypeName());
    mStream.FieldWriteBlockBegin();
    if (FbxWritesAllProperties(pAttribute)) {
        mPropertyWriter.WriteObjectProperties(pAttribute, false);
    } else {
        WriteObjectPropertyBlock(pAttribute);
    }
    // Objects of this library keep their content in memory: there is nothing to load before
    // the body or to unload after it.
    WriteNodeAttributeBody(pAttribute);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WriteNodeAttributeBody(const FbxNodeAttribute& pAttribute) {
    FbxWriteAttributeTypeFlags(mStream, pAttribute);
    switch (FbxNodeAttributeRecordOf(pAttribute.GetAttributeType()).mBody) {
        case FbxNodeAttributeRecord::eMeshBody:
            if (pAttribute.Is<FbxMesh>()) {
                const auto& mesh = static_cast<const FbxMesh&>(pAttribute);
                FbxWriterFbx7Geometry(mStream, mWriter.GetProfile()).WriteMeshBody(mesh);
                if (mWriter.GetProfile().mTargetsInsideMeshes &&
                    mesh.GetControlPointsCount() > 0) {
                    FbxWriterFbx7Shapes(mStream).WriteShapesInsideMesh(mesh);
                }
            }
            break;
        case FbxNodeAttributeRecord::eShapeBody:
            if (pAttribute.Is<FbxShape>()) {
                FbxWriterFbx7Shapes(mStream).WriteShapeRecordBody(
                    static_cast<const FbxShape&>(pAttribute));
            }
            break;
        case FbxNodeAttributeRecord::eCameraBody:
        case FbxNodeAttributeRecord::eLightBody:
            FbxWriteCameraOrLightBody(mStream, pAttribute);
            break;
        case FbxNodeAttributeRecord::eNoBody:
            break;
    }
}

void FbxWriterFbx7Document::WriteModel(FbxNode& pNode) {
    // The pivots and limits live outside the properties; copy them in so the file has them.
    pNode.UpdatePropertiesFromPivotsAndLimits();
    WriteObjectHeader(pNode, pNode.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 232);
    WriteObjectPropertyBlock(pNode);
    FbxWriteModelShadingFields(mStream, pNode);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WritePose(const FbxPose& pPose) {
    const bool bindPose = pPose.IsBindPose();
    WriteObjectHeader(pPose, pPose.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("Type", bindPose ? "BindPose" : "RestPose");
    mStream.FieldWriteI("Version", 100);
    WriteObjectPropertyBlock(pPose);

    // Entries of nodes that the file does not carry (a node of another scene) would name an
    // id without a record; they are left out and not counted.
    std::vector<int> entries;
    for (int i = 0, count = pPose.GetCount(); i < count; ++i) {
        const FbxNode* node = pPose.GetNode(i);
        if (node != nullptr && mWritten.Contains(mIds.GetId(*node))) {
            entries.push_back(i);
        }
    }
    mStream.FieldWriteI("NbPoseNodes", static_cast<int>(entries.size()));
    for (const int i : entries) {
        const FbxMatrix matrix = pPose.GetMatrix(i);
        mStream.FieldWriteBegin("PoseNode");
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteLL("Node", mIds.GetId(*pPose.GetNode(i)));
        mStream.FieldWriteArrayD("Matrix", 16, matrix.Buffer());
        // A bind pose holds global matrices only.
        if (!bindPose) {
            mStream.FieldWriteI("Local", pPose.IsLocalMatrix(i) ? 1 : 0);
        }
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
