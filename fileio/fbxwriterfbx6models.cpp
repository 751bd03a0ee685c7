// The "Model", node attribute and "Pose" records of FBX 6.1 files. A node attribute that is
// no object of its own in this form (nulls, skeletons, meshes of nodes) is written inside its
// node's "Model": its properties join the node's with the flag "N", its body follows the
// node's fields, and "NodeAttributeName" names it.
#include <string>
#include <vector>

#include "core/fbxmatrix.h"
#include "fileio/fbxcameralightfields.h"
#include "fileio/fbxio.h"
#include "fileio/fbxmodelshadingfields.h"
#include "fileio/fbxnodeattributerecords.h"
#include "fileio/fbxtypeflags.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/fbxnode.h"
#include "scene/fbxnodeattribute.h"
#include "scene/fbxpose.h"
#include "scene/fbxskeleton.h"
#include "scene/geometry/fbxmesh.h"

namespace vkfbx {
namespace {

bool IsSavable(const FbxObject& pObject) {
    return pObject.GetObjectFlags(FbxObject::eSavable);
}

}  // namespace

const FbxNodeAttribute* FbxWriterFbx6Document::InlineAttributeOf(const FbxNode& pNode) const {
    const FbxNodeAttribute* attribute = pNode.GetNodeAttribute();
    if (attribute == nullptr || IsStorableAttribute(*attribute) || !IsSavable(*attribute)) {
        return nullptr;
    }
    return attribute;
}

void FbxWriterFbx6Document::WriteModel(FbxNode& pNode) {
    // The pivots and limits live outside the properties; copy them in so the file has them.
    pNode.UpdatePropertiesFromPivotsAndLimits();
    const FbxNodeAttribute* inlineAttribute = InlineAttributeOf(pNode);

    WriteObjectHeader("Model", pNode, pNode.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 232);
    WriteProperties60(pNode, inlineAttribute);
    mStream.FieldWriteI("MultiLayer", 0);
    mStream.FieldWriteI("MultiTake", 0);
    FbxWriteModelShadingFields(mStream, pNode);
    const FbxNodeAttribute* attribute = pNode.GetNodeAttribute();
    if (attribute == nullptr) {
        FbxWriteTypeFlags(mStream, {"Null"});
    } else if (inlineAttribute != nullptr) {
        WriteInlineAttribute(*inlineAttribute);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteInlineAttribute(const FbxNodeAttribute& pAttribute) {
    const FbxNodeAttributeRecord& row = FbxNodeAttributeRecordOf(pAttribute.GetAttributeType());
    // Without the geometry option a mesh stays out of its node, which is then a null; an
    // attribute of no known kind is written as a null too.
    const bool mesh = row.mBody == FbxNodeAttributeRecord::eMeshBody;
    if (!row.mKnown || (mesh && !mModelOption)) {
        if (!mModelOption || mesh) {
            FbxWriteTypeFlags(mStream, {"Null"});
        }
        return;
    }
    FbxWriteAttributeTypeFlags(mStream, pAttribute);
    // Shapes are written with their mesh; the other bodies follow the flags.
    if (mesh) {
        WriteMesh(static_cast<const FbxMesh&>(pAttribute), pAttribute.GetNode(0));
    } else if (row.mBody == FbxNodeAttributeRecord::eCameraBody ||
               row.mBody == FbxNodeAttributeRecord::eLightBody) {
        FbxWriteCameraOrLightBody(mStream, pAttribute);
    }
    mStream.FieldWriteS("NodeAttributeName", pAttribute.GetNameWithNameSpacePrefix());
}

void FbxWriterFbx6Document::WriteAttributeObject(const FbxNodeAttribute& pAttribute) {
    // Attributes without node: their properties, and the body of their kind.
    const bool geometry =
        std::string_view(pAttribute.GetRuntimeClassId().GetFbxFileTypeName(true)) == "Geometry";
    WriteObjectHeader(geometry ? "Geometry" : "NodeAttribute", pAttribute,
                      pAttribute.GetTypeName());
    mStream.FieldWriteBlockBegin();
    WriteProperties60(pAttribute);
    FbxWriteAttributeTypeFlags(mStream, pAttribute);
    if (FbxNodeAttributeRecordOf(pAttribute.GetAttributeType()).mBody ==
        FbxNodeAttributeRecord::eMeshBody) {
        WriteMesh(static_cast<const FbxMesh&>(pAttribute), nullptr);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WritePose(const FbxPose& pPose) {
    const bool bindPose = pPose.IsBindPose();
    WriteObjectHeader("Pose", pPose, pPose.GetTypeName());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("Type", bindPose ? "BindPose" : "RestPose");
    mStream.FieldWriteI("Version", 100);
    WriteProperties60(pPose);

    // Entries name their node; an entry of a node that the file does not carry (a node of
    // another scene, the root) would name no model, so it is left out and not counted.
    std::vector<int> entries;
    for (int i = 0, count = pPose.GetCount(); i < count; ++i) {
        const FbxNode* node = pPose.GetNode(i);
        if (node != nullptr && mPlanned.count(node) != 0) {
            entries.push_back(i);
        }
    }
    mStream.FieldWriteI("NbPoseNodes", static_cast<int>(entries.size()));
    for (const int i : entries) {
        const FbxMatrix matrix = pPose.GetMatrix(i);
        mStream.FieldWriteBegin("PoseNode");
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteS("Node", pPose.GetNode(i)->GetNameWithNameSpacePrefix());
        mStream.FieldWriteDn("Matrix", matrix.Buffer(), 16);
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
