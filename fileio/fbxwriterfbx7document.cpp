#include "fileio/fbxwriterfbx7document.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/fbxclasstable.h"
#include "core/fbxobject.h"
#include "fileio/fbxconnectionwriter.h"
#include "fileio/fbxio.h"
#include "fileio/fbxsourceobjects.h"
#include "fileio/fbxwriterfbx7.h"
#include "scene/fbxdocument.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnode.h"
#include "scene/fbxnodeattribute.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxskin.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacematerial.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {
namespace {

constexpr const char* kModelOption = "Export|AdvOptGrp|Fbx|Model";
constexpr const char* kAnimationOption = "Export|AdvOptGrp|Fbx|Animation";

bool IsSavable(const FbxObject& pObject) {
    return pObject.GetObjectFlags(FbxObject::eSavable);
}

// The record name of an object: the FBX type name of its class ("Model", "Geometry", ...).
const char* RecordName(const FbxObject& pObject) {
    return pObject.GetRuntimeClassId().GetFbxFileTypeName(true);
}

int ReferenceDepth(const FbxObject& pObject) {
    int depth = 0;
    for (const FbxObject* reference = pObject.GetReferenceTo(); reference != nullptr;
         reference = reference->GetReferenceTo()) {
        ++depth;
    }
    return depth;
}

FbxScene* AsScene(FbxDocument& pDocument) {
    return dynamic_cast<FbxScene*>(&pDocument);
}

}  // namespace

FbxWriterFbx7Document::FbxWriterFbx7Document(FbxWriterFbx7& pWriter, FbxIO& pStream,
                                             FbxDocument& pDocument)
    : mWriter(pWriter),
      mStream(pStream),
      mDocument(pDocument),
      mScene(AsScene(pDocument)),
      mRootNode(mScene != nullptr ? mScene->GetRootNode() : nullptr),
      mIds(pDocument, mRootNode),
      mPropertyWriter(pStream) {}

FbxWriterFbx7Document::~FbxWriterFbx7Document() = default;

bool FbxWriterFbx7Document::Failed() const {
    return mWriter.GetStatus().Error();
}

bool FbxWriterFbx7Document::GetBoolOption(const char* pPath, bool pDefault) const {
    return mWriter.GetBoolOption(pPath, pDefault);
}

void FbxWriterFbx7Document::WriteSectionComments(std::string_view pTitle) {
    mStream.WriteComments("");
    mStream.WriteComments(pTitle);
    mStream.WriteComments(std::string(66, '-'));
    mStream.WriteComments("");
}

// --- Header ------------------------------------------------------------------------------------

void FbxWriterFbx7Document::WriteHeaderExtensionRecords() {
    if (const FbxDocumentInfo* info = mDocument.GetDocumentInfo()) {
        WriteDocumentInfo(*info);
    }
}

void FbxWriterFbx7Document::WriteDocumentInfo(const FbxDocumentInfo& pInfo) {
    mStream.FieldWriteBegin("SceneInfo");
    mStream.FieldWriteS("SceneInfo::GlobalInfo");
    mStream.FieldWriteS("UserData");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("Type", "UserData");
    mStream.FieldWriteI("Version", 100);
    // Documents of this library carry no thumbnail, so no "Thumbnail" record follows.
    mStream.FieldWriteBegin("MetaData");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 100);
    mStream.FieldWriteS("Title", pInfo.GetTitle());
    mStream.FieldWriteS("Subject", pInfo.GetSubject());
    mStream.FieldWriteS("Author", pInfo.GetAuthor());
    mStream.FieldWriteS("Keywords", pInfo.GetKeywords());
    mStream.FieldWriteS("Revision", pInfo.GetRevision());
    mStream.FieldWriteS("Comment", pInfo.GetComment());
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
    // The document info has no template: every savable property is written.
    mPropertyWriter.WriteObjectProperties(pInfo, false);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WriteGlobalSettings() {
    if (mScene == nullptr) {
        return;
    }
    FbxGlobalSettings* settings = mScene->GetGlobalSettings();
    if (settings == nullptr) {
        return;
    }
    mStream.FieldWriteBegin("GlobalSettings");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 1000);
    mPropertyWriter.WriteObjectProperties(*settings, false);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
    // Counted among the definitions like the object records.
    mPlanned.insert(settings);
}

// --- Sections ----------------------------------------------------------------------------------

bool FbxWriterFbx7Document::WriteSections() {
    mDefinitions.Clear();
    mWritten.Clear();
    mDocuments.clear();
    mPlan.clear();
    mPlanned.clear();

    WriteGlobalSettings();
    if (Failed()) {
        return false;
    }
    // No object of this library references another document, so there is nothing to
    // collapse into the written one. Layer elements reference the materials and textures
    // of their nodes, and every image gets its video, before the objects are planned.
    if (mScene != nullptr) {
        mScene->ConnectMaterials();
        mScene->ConnectTextures();
    }
    mDocument.ConnectVideos();
    CollectDocuments(mDocument);
    PlanObjects();

    WriteDocumentsSection();
    WriteReferenceSection();
    BuildObjectDefinition();
    WriteObjectDefinition();
    if (Failed()) {
        return false;
    }
    WriteObjectsSection();
    if (Failed()) {
        return false;
    }
    WriteConnectionsSection();
    if (Failed()) {
        return false;
    }
    if (GetBoolOption(kAnimationOption, true)) {
        WriteTakes();
    }
    return !Failed();
}

void FbxWriterFbx7Document::CollectDocuments(FbxDocument& pDocument) {
    if (std::find(mDocuments.begin(), mDocuments.end(), &pDocument) != mDocuments.end()) {
        return;
    }
    mDocuments.push_back(&pDocument);
    FbxSourceObjects(pDocument).ForEach([&](FbxObject& pSource) {
        // Documents are always instances of FbxDocument or a class derived from it.
        if (pSource.IsDocument()) {
            CollectDocuments(static_cast<FbxDocument&>(pSource));
        }
    });
}

void FbxWriterFbx7Document::WriteDocumentsSection() {
    WriteSectionComments(" Documents Description");
    mStream.FieldWriteBegin("Documents");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Count", static_cast<int>(mDocuments.size()));
    for (std::size_t i = 0; i < mDocuments.size(); ++i) {
        FbxDocument& document = *mDocuments[i];
        const std::int64_t id = mIds.GetId(document);
        mStream.FieldWriteBegin("Document");
        mStream.FieldWriteLL(id);
        mStream.FieldWriteS(document.GetNameWithoutNameSpacePrefix());
        mStream.FieldWriteS(RecordName(document));
        mStream.FieldWriteBlockBegin();
        mPropertyWriter.WriteObjectProperties(document, false);
        if (FbxScene* scene = AsScene(document)) {
            if (const FbxNode* root = scene->GetRootNode()) {
                mStream.FieldWriteLL("RootNode", mIds.GetId(*root));
                mWritten.Add(mIds.GetId(*root));
            }
        }
        if (i > 0) {
            if (const FbxDocumentInfo* info = document.GetDocumentInfo()) {
                WriteDocumentInfo(*info);
            }
        }
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
        mWritten.Add(id);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WriteReferenceSection() {
    // Documents of this library reference no other document, so the section stays empty.
    WriteSectionComments(" Document References");
    mStream.FieldWriteBegin("References");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// --- Objects plan ------------------------------------------------------------------------------

namespace {

// The step that writes objects of a class, or none for classes whose objects get no record of
// their own in "Objects" (documents, document infos, global settings, and kinds whose records
// are not written yet).
enum class EStep {
    eNone,
    eNodeAttribute,
    eModel,
    ePose,
    eMaterial,
    eVideo,
    eTexture,
    eSkin,
    eCluster,
    eBlendShape,
    eBlendShapeChannel,
    eAnimStack,
    eAnimCurve,
    eAnimCurveNode,
    eAnimLayer,
    eGeneric,
    eCount
};

EStep StepOfClass(const FbxClassId& pClassId) {
    using E = EFbxBuiltInClass;
    if (pClassId.Is(FbxGetBuiltInClassId(E::eNodeAttribute))) {
        return EStep::eNodeAttribute;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eNode))) {
        return EStep::eModel;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::ePose))) {
        return EStep::ePose;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eSurfaceMaterial))) {
        return EStep::eMaterial;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eVideo))) {
        return EStep::eVideo;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eFileTexture))) {
        return EStep::eTexture;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eSkin))) {
        return EStep::eSkin;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eCluster))) {
        return EStep::eCluster;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eBlendShape))) {
        return EStep::eBlendShape;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eBlendShapeChannel))) {
        return EStep::eBlendShapeChannel;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eAnimStack))) {
        return EStep::eAnimStack;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eAnimCurve))) {
        return EStep::eAnimCurve;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eAnimCurveNode))) {
        return EStep::eAnimCurveNode;
    }
    if (pClassId.Is(FbxGetBuiltInClassId(E::eAnimLayer))) {
        return EStep::eAnimLayer;
    }
    if (KTypeDefinition::IsGenericClass(pClassId)) {
        return EStep::eGeneric;
    }
    return EStep::eNone;
}

// An object that takes its values from another comes after it; stable, so objects of equal
// depth keep their connection order.
void SortByReferenceDepth(std::vector<FbxObject*>& pObjects) {
    std::vector<std::pair<int, FbxObject*>> keyed;
    bool anyReference = false;
    keyed.reserve(pObjects.size());
    for (FbxObject* object : pObjects) {
        keyed.emplace_back(ReferenceDepth(*object), object);
        anyReference = anyReference || keyed.back().first != 0;
    }
    if (!anyReference) {
        return;
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& pA, const auto& pB) { return pA.first < pB.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        pObjects[i] = keyed[i].second;
    }
}

}  // namespace

void FbxWriterFbx7Document::Plan(const std::vector<FbxObject*>& pObjects, ERecordKind pKind,
                                 bool pSavableOnly) {
    for (FbxObject* object : pObjects) {
        if (object == mRootNode || (pSavableOnly && !IsSavable(*object))) {
            continue;
        }
        // An object reached twice (a source of two documents) gets one record.
        if (mPlanned.insert(object).second) {
            mPlan.push_back({object, pKind});
        }
    }
}

void FbxWriterFbx7Document::PlanObjects() {
    // One pass over the members of the documents, in connection order, sorts them by step;
    // the steps then follow each other in the order of the section.
    std::vector<FbxObject*> byStep[static_cast<std::size_t>(EStep::eCount)];
    std::unordered_map<const FbxClassIdInfo*, EStep> stepOfClass;
    for (const FbxDocument* document : mDocuments) {
        FbxSourceObjects(*document).ForEach([&](FbxObject& pObject) {
            if (pObject.IsDocument()) {
                return;
            }
            const FbxClassId classId = pObject.GetRuntimeClassId();
            auto found = stepOfClass.find(classId.GetClassIdInfo());
            if (found == stepOfClass.end()) {
                found = stepOfClass.emplace(classId.GetClassIdInfo(), StepOfClass(classId)).first;
            }
            byStep[static_cast<std::size_t>(found->second)].push_back(&pObject);
        });
    }
    for (std::vector<FbxObject*>& objects : byStep) {
        SortByReferenceDepth(objects);
    }
    const auto step = [&](EStep pStep) -> std::vector<FbxObject*>& {
        return byStep[static_cast<std::size_t>(pStep)];
    };

    // Step 1, plugin parameters: this library loads no plugins.
    // Step 2: node attributes (nulls, skeletons, and later meshes and shapes, which the
    // attribute record writes as "Geometry"). Geometry weighted maps follow them here once
    // they exist.
    if (GetBoolOption(kModelOption, true)) {
        Plan(step(EStep::eNodeAttribute), ERecordKind::eNodeAttribute, true);
    }
    // Step 3: every node but the root; nodes are written whatever their savable flag says.
    if (mRootNode != nullptr) {
        Plan(step(EStep::eModel), ERecordKind::eModel, false);
    }
    // Step 4, generic nodes: no such class here.
    // Step 5: poses.
    Plan(step(EStep::ePose), ERecordKind::ePose, true);
    // Step 6: surface materials.
    Plan(step(EStep::eMaterial), ERecordKind::eMaterial, true);
    // Step 7: deformers, kind by kind: skins, clusters, (vertex caches, which this library
    // does not create), blend shapes, blend shape channels.
    Plan(step(EStep::eSkin), ERecordKind::eSkin, true);
    Plan(step(EStep::eCluster), ERecordKind::eCluster, true);
    Plan(step(EStep::eBlendShape), ERecordKind::eBlendShape, true);
    Plan(step(EStep::eBlendShapeChannel), ERecordKind::eBlendShapeChannel, true);
    // Step 8: videos, and step 9: file textures, which follow the videos so that they carry
    // the file names the video records set.
    Plan(step(EStep::eVideo), ERecordKind::eVideo, true);
    Plan(step(EStep::eTexture), ERecordKind::eTexture, true);
    // Steps 10 to 13 (caches, implementations, binding tables and operators, layered and
    // procedural textures, character poses, control set plugs, containers, selection nodes
    // and sets, scene references, constraints): none of these classes exists here.
    // Step 14: animation stacks, curves, curve nodes and layers.
    PlanAnimation(step(EStep::eAnimStack), step(EStep::eAnimCurve), step(EStep::eAnimCurveNode),
                  step(EStep::eAnimLayer));
    // Step 15: objects of classes that no step knows, written with their properties only.
    Plan(step(EStep::eGeneric), ERecordKind::eGeneric, true);
}

// --- Definitions -------------------------------------------------------------------------------

void FbxWriterFbx7Document::AddDefinitions(const FbxObject& pDocument) {
    FbxSourceObjects(pDocument).ForEach([&](const FbxObject& pSource) {
        if (&pSource == mRootNode) {
            return;
        }
        if (pSource.IsDocument()) {
            if (IsSavable(pSource)) {
                AddDefinitions(pSource);
            }
        } else if (mPlanned.count(&pSource) != 0) {
            mDefinitions.AddObject(pSource.GetRuntimeClassId());
        }
    });
}

void FbxWriterFbx7Document::BuildObjectDefinition() {
    // In the connection order of the documents, so that the types appear in the order in
    // which their first objects were created; only objects that get a record are counted.
    AddDefinitions(mDocument);
    mDefinitions.SetObjectWriteSupport();
}

void FbxWriterFbx7Document::WriteObjectDefinition() {
    WriteSectionComments(" Object definitions");
    mStream.FieldWriteBegin("Definitions");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 100);
    // The library loads no plugins, which would add one to the count.
    mStream.FieldWriteI("Count", mDefinitions.GetObjectCount());
    for (int i = 0, count = mDefinitions.GetDefinitionCount(); i < count; ++i) {
        const KTypeDefinitionInfo& definition = mDefinitions.GetDefinition(i);
        mStream.FieldWriteBegin("ObjectType");
        mStream.FieldWriteS(definition.mName);
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteI("Count", definition.mCount);
        if (definition.mTemplate) {
            WritePropertyTemplate(definition.mClassId);
            for (const FbxClassId& extra : definition.mExtraTemplates) {
                WritePropertyTemplate(extra);
            }
        }
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WritePropertyTemplate(const FbxClassId& pClassId) {
    const FbxProperty root(pClassId.GetRootClassDefaultPropertyHandle());
    const FbxProperty first = root.GetFirstDescendent();
    if (!first.IsValid() || first.GetFlag(FbxPropertyFlags::eNotSavable)) {
        return;
    }
    mStream.FieldWriteBegin("PropertyTemplate");
    mStream.FieldWriteS(pClassId.GetName());
    mStream.FieldWriteBlockBegin();
    mPropertyWriter.WriteAllProperties(root);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// --- Objects -----------------------------------------------------------------------------------

void FbxWriterFbx7Document::WriteObjectsSection() {
    WriteSectionComments(" Object properties");
    mStream.FieldWriteBegin("Objects");
    mStream.FieldWriteBlockBegin();
    mWritten.Reserve(mWritten.GetCount() + mPlan.size());
    for (const PlannedRecord& record : mPlan) {
        if (Failed()) {
            break;
        }
        WritePlannedRecord(record);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Document::WritePlannedRecord(const PlannedRecord& pRecord) {
    // Every planned object is of the class its step collected, and each class is bound to the
    // C++ class of the same name.
    switch (pRecord.mKind) {
        case ERecordKind::eNodeAttribute:
            WriteNodeAttribute(static_cast<FbxNodeAttribute&>(*pRecord.mObject));
            break;
        case ERecordKind::eModel:
            WriteModel(static_cast<FbxNode&>(*pRecord.mObject));
            break;
        case ERecordKind::ePose:
            WritePose(static_cast<const FbxPose&>(*pRecord.mObject));
            break;
        case ERecordKind::eMaterial:
            WriteMaterial(static_cast<FbxSurfaceMaterial&>(*pRecord.mObject));
            break;
        case ERecordKind::eVideo:
            WriteVideo(static_cast<FbxVideo&>(*pRecord.mObject));
            break;
        case ERecordKind::eTexture:
            WriteTexture(static_cast<const FbxFileTexture&>(*pRecord.mObject));
            break;
        case ERecordKind::eSkin:
            WriteSkin(static_cast<const FbxSkin&>(*pRecord.mObject));
            break;
        case ERecordKind::eCluster:
            WriteCluster(static_cast<const FbxCluster&>(*pRecord.mObject));
            break;
        case ERecordKind::eBlendShape:
            WriteBlendShape(static_cast<const FbxBlendShape&>(*pRecord.mObject));
            break;
        case ERecordKind::eBlendShapeChannel:
            WriteBlendShapeChannel(static_cast<const FbxBlendShapeChannel&>(*pRecord.mObject));
            break;
        case ERecordKind::eAnimCurve:
            WriteAnimCurve(*pRecord.mObject);
            break;
        case ERecordKind::eAnimStack:
        case ERecordKind::eAnimCurveNode:
        case ERecordKind::eAnimLayer:
        case ERecordKind::eGeneric:
            WriteGenericObject(*pRecord.mObject);
            break;
    }
}

void FbxWriterFbx7Document::WriteObjectHeader(const FbxObject& pObject,
                                              std::string_view pTypeName) {
    const std::int64_t id = mIds.GetId(pObject);
    mStream.FieldWriteBegin(RecordName(pObject));
    mStream.FieldWriteLL(id);
    mStream.FieldWriteS(pObject.GetNameWithNameSpacePrefix());
    mStream.FieldWriteS(pTypeName);
    // No object here is a reference to an object of another file, so no "ReferenceTo"
    // follows; an object of a sub-document names its document.
    const FbxObject* document = pObject.GetDocumentObject();
    if (document != nullptr && document != &mDocument) {
        mStream.FieldWriteS("Doc");
        mStream.FieldWriteLL(mIds.GetId(*document));
    }
    mWritten.Add(id);
}

void FbxWriterFbx7Document::WriteObjectPropertyBlock(const FbxObject& pObject) {
    const KTypeDefinitionInfo* definition = mDefinitions.FindDefinition(RecordName(pObject));
    mPropertyWriter.WriteObjectProperties(pObject, definition != nullptr && definition->mTemplate);
}

void FbxWriterFbx7Document::WriteGenericObject(const FbxObject& pObject) {
    WriteObjectHeader(pObject, pObject.GetTypeName());
    mStream.FieldWriteBlockBegin();
    WriteObjectPropertyBlock(pObject);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// --- Connections and takes ---------------------------------------------------------------------

void FbxWriterFbx7Document::WriteConnectionsSection() {
    WriteSectionComments(" Object connections");
    const std::vector<const FbxObject*> documents(mDocuments.begin(), mDocuments.end());
    FbxConnectionWriter(mStream, mIds, mWritten, mDocument).WriteSection(documents);
}

void FbxWriterFbx7Document::WriteTakes() {
    if (mScene == nullptr) {
        return;
    }
    mStream.WriteComments("Takes section");
    mStream.WriteComments(std::string(52, '-'));
    mStream.WriteComments("");
    mStream.FieldWriteBegin("Takes");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("Current", mScene->FindProperty("ActiveAnimStackName").Get<std::string>());
    FbxSourceObjects(*mScene).ForEach([&](FbxObject& pSource) {
        if (pSource.Is(FbxGetBuiltInClassId(EFbxBuiltInClass::eAnimStack))) {
            WriteTake(pSource);
        }
    });
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
