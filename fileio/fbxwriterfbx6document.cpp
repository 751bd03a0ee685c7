/*
 * Writes one document as the records of an FBX 6.1 file, first planning which objects get a record
 * and in what order, then emitting them as nested fields on the open stream. WriteSections drives
 * both phases and stops at the first error it finds in the writer's status. The plan is shared
 * state: mPlan fixes the order of the "Objects" records, while mPlanned tells the definition
 * counts and the connection code whether an object is in the file. PlanObjects must therefore run
 * before the definitions, objects and connections are written. WriteExtensionRecords is a separate
 * entry point, which the writer calls for binary scenes once the main section is closed.
 */
#include "fileio/fbxwriterfbx6document.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "core/fbxclasstable.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "core/fbxtime.h"
#include "fileio/fbxio.h"
#include "fileio/fbxsourceobjects.h"
#include "fileio/fbxwriterfbx6.h"
#include "scene/fbxdocument.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/fbxglobalcamerasettings.h"
#include "scene/fbxgloballightsettings.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnode.h"
#include "scene/fbxnodeattribute.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxskin.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacematerial.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {
namespace {

using E = EFbxBuiltInClass;
using Flags = FbxPropertyFlags;

// The code here passes true as the default for each of these switches, so a writer without an
// option tree writes everything they govern.
constexpr const char* kModelOption = "Export|AdvOptGrp|Fbx|Model";
constexpr const char* kAnimationOption = "Export|AdvOptGrp|Fbx|Animation";
constexpr const char* kGlobalSettingsOption = "Export|AdvOptGrp|Fbx|Global_Settings";

// The record name of the document information.
constexpr const char* kSceneInfoName = "SceneInfo::GlobalInfo";

// The name that, after its last ':', marks a node of a template scene.
constexpr std::string_view kTemplateNodeName = "~fbxexport~";

// The filter for the members and nodes that PlanObjects collects. The document information and the
// global settings are planned without it.
bool IsSavable(const FbxObject& pObject) {
    return pObject.GetObjectFlags(FbxObject::eSavable);
}

// Matches derived classes too, so a mesh is also an eGeometryBase and an eNodeAttribute. A
// built-in class without a valid id matches nothing.
bool IsOf(const FbxObject& pObject, E pClass) {
    const FbxClassId classId = FbxGetBuiltInClassId(pClass);
    return classId.IsValid() && pObject.GetRuntimeClassId().Is(classId);
}

// BuildDefinitions counts by this name and WriteGenericObject opens its record with it, so a
// generic object's record and its "ObjectType" entry agree.
const char* RecordName(const FbxObject& pObject) {
    return pObject.GetRuntimeClassId().GetFbxFileTypeName(true);
}

// Classes whose objects a step of "Objects" writes (or that are written elsewhere, or never);
// objects of every other class are written as generic records.
bool IsKnownClass(const FbxObject& pObject) {
    // A class that gets its own step in PlanObjects has to be added here too; otherwise the
    // objects which that step leaves out would come back as generic records. eTexture is wider
    // than the eFileTexture that is planned, so a texture of another kind gets no record at all.
    static constexpr std::array kKnown{
        E::eSurfaceMaterial, E::eVideo,          E::eTexture,
        E::eCollection,      E::eGeometryBase,   E::eSkin,
        E::eCluster,         E::eNode,           E::ePose,
        E::eNodeAttribute,   E::eGlobalSettings, E::eDocumentInfo,
    };
    return std::any_of(kKnown.begin(), kKnown.end(),
                       [&](E pClass) { return IsOf(pObject, pClass); });
}

// The number of GetReferenceTo steps until the chain ends: 0 for an object that references
// nothing, 2 for A in A -> B -> C. The walk stops only at null, so a chain must not lead back into
// itself.
int ReferenceDepth(const FbxObject& pObject) {
    int depth = 0;
    for (const FbxObject* reference = pObject.GetReferenceTo(); reference != nullptr;
         reference = reference->GetReferenceTo()) {
        ++depth;
    }
    return depth;
}

// Moves the entry named pName to pIndex (to the end when the list is shorter).
void MoveDefinition(std::vector<FbxWriterFbx6Document::Definition>& pDefinitions,
                    std::string_view pName, std::size_t pIndex) {
    const auto found = std::find_if(
        pDefinitions.begin(), pDefinitions.end(),
        [&](const FbxWriterFbx6Document::Definition& pEntry) { return pEntry.mName == pName; });
    // A type the document does not use has no entry, and the list stays as it is.
    if (found == pDefinitions.end()) {
        return;
    }
    // The entry is moved out before the erase, which invalidates the iterator.
    FbxWriterFbx6Document::Definition entry = std::move(*found);
    pDefinitions.erase(found);
    // Clamped against the size after the erase. With five entries and pIndex 5, four are left, so
    // the entry goes back in at 4, the end.
    const std::size_t at = std::min(pIndex, pDefinitions.size());
    pDefinitions.insert(pDefinitions.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

}  // namespace

// mScene is null for a document that is not a scene, and the scene-only steps test for that.
// mRootNode is computed from mScene, so the class must declare mScene first, because members are
// initialised in declaration order.
FbxWriterFbx6Document::FbxWriterFbx6Document(FbxWriterFbx6& pWriter, FbxIO& pStream,
                                             FbxDocument& pDocument)
    : mWriter(pWriter),
      mStream(pStream),
      mDocument(pDocument),
      mScene(dynamic_cast<FbxScene*>(&pDocument)),
      mRootNode(mScene != nullptr ? mScene->GetRootNode() : nullptr),
      mModelOption(pWriter.GetBoolOption(kModelOption, true)),
      mValueWriter(pStream) {}

FbxWriterFbx6Document::~FbxWriterFbx6Document() = default;

// The field calls return nothing that is looked at here; an error shows up only in the status,
// which the writer shares with the exporter. Callers therefore test this between sections instead
// of after each field.
bool FbxWriterFbx6Document::Failed() const {
    return mWriter.GetStatus().Error();
}

bool FbxWriterFbx6Document::GetBoolOption(const char* pPath, bool pDefault) const {
    return mWriter.GetBoolOption(pPath, pDefault);
}

void FbxWriterFbx6Document::WriteSectionComments(std::string_view pTitle) {
    mStream.WriteComments("");
    mStream.WriteComments(pTitle);
    mStream.WriteComments(std::string(66, '-'));
    mStream.WriteComments("");
}

// True for an attribute that needs a record of its own instead of a place inside its node's
// "Model". A mesh on no node qualifies, a mesh on a node does not, and other geometry, such as a
// surface, qualifies even when a node holds it.
bool FbxWriterFbx6Document::IsStorableAttribute(const FbxNodeAttribute& pAttribute) {
    if (pAttribute.GetNodeCount() == 0) {
        return true;
    }
    return IsOf(pAttribute, E::eGeometryBase) && !IsOf(pAttribute, E::eMesh);
}

// --- Sections ----------------------------------------------------------------------------------

bool FbxWriterFbx6Document::WriteSections() {
    // All three are filled by appending, so they start empty to keep an earlier call's entries out
    // of this file.
    mDefinitions.clear();
    mPlan.clear();
    mPlanned.clear();

    // Material and texture elements index the node's materials and textures, which become
    // the node's sources; textures get their videos. The preparation gives all of it back.
    if (mScene != nullptr) {
        // Has to come before the Connect calls: it records the links as they were, and they are
        // about to change. The Connect calls in turn have to come before the connections section,
        // which writes the sources it finds on each object.
        mWriter.GetPreparation().SaveLinkedState(*mScene);
        mScene->ConnectMaterials();
        mScene->ConnectTextures();
    }
    mDocument.ConnectVideos();

    WriteDocumentDescription();
    if (Failed()) {
        return false;
    }
    WriteReferenceSection();
    if (Failed()) {
        return false;
    }
    // "Definitions" states object counts and stands before "Objects" in the file, so the whole
    // plan has to be settled before either is written. BuildDefinitions reads mPlanned and finds
    // nothing to count without it.
    PlanObjects();
    CollectTakes();
    BuildDefinitions();
    WriteDefinitions();
    if (Failed()) {
        return false;
    }
    WriteObjectsSection();
    if (Failed()) {
        return false;
    }
    // No password: the library writes no protected files.
    WriteConnectionsSection();
    if (Failed()) {
        return false;
    }
    // The switch governs this section alone: CollectTakes has already run, and
    // WriteExtensionRecords calls WriteSummaryTakes without consulting it.
    if (mScene != nullptr && GetBoolOption(kAnimationOption, true)) {
        WriteTakesSection();
        if (Failed()) {
            return false;
        }
    }
    if (mScene != nullptr && GetBoolOption(kGlobalSettingsOption, true)) {
        WriteVersion5Section();
    }
    // Also covers "Version5", which has no check of its own.
    return !Failed();
}

void FbxWriterFbx6Document::WriteDocumentDescription() {
    WriteSectionComments(" Document Description");
    // A field opened with FieldWriteBegin takes its values first, then its block, and both are
    // closed in reverse order. Calls that take a name and a value, such as the one for "Name", are
    // whole fields and need no closing call.
    mStream.FieldWriteBegin("Document");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("Name", mDocument.GetName());
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteReferenceSection() {
    // No object of this library references an object of another document.
    WriteSectionComments(" Document References");
    mStream.FieldWriteBegin("References");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// --- Objects plan ------------------------------------------------------------------------------

void FbxWriterFbx6Document::Plan(FbxObject* pObject, ERecordKind pKind) {
    // Callers may pass null, as for a scene without global settings. The root node gets no record
    // because links name it by the fixed text "Model::Scene".
    if (pObject == nullptr || pObject == mRootNode) {
        return;
    }
    // An object reached by two steps gets one record.
    if (mPlanned.insert(pObject).second) {
        // The first step to reach an object fixes both its kind and its place in the file, so
        // reordering the steps of PlanObjects can change either.
        mPlan.push_back({pObject, pKind});
    }
}

void FbxWriterFbx6Document::PlanObjects() {
    std::vector<FbxObject*> members;
    FbxSourceObjects(mDocument).ForEach([&](FbxObject& pObject) {
        // Nested documents are left out, as they are in the connections section.
        if (IsSavable(pObject) && !pObject.IsDocument()) {
            members.push_back(&pObject);
        }
    });

    // Models, in the scene's node order.
    if (mScene != nullptr && mRootNode != nullptr) {
        // Should the list hold the root node, Plan drops it.
        for (int i = 0, count = mScene->GetNodeCount(); i < count; ++i) {
            FbxNode* node = mScene->GetNode(i);
            if (IsSavable(*node)) {
                Plan(node, ERecordKind::eModel);
            }
        }
    }
    // Node attributes that are objects of their own: those without node (shapes are hidden
    // by the preparation).
    if (mModelOption) {
        // With the option off these attributes get no record of any kind, since the generic step
        // passes over node attributes. LinkTarget then finds no target for an attribute without a
        // node, so its links are left out too.
        for (FbxObject* member : members) {
            // The class test has to stay in front, because the cast is valid only for a node
            // attribute.
            if (IsOf(*member, E::eNodeAttribute) && !IsOf(*member, E::eShape) &&
                IsStorableAttribute(static_cast<const FbxNodeAttribute&>(*member))) {
                Plan(member, ERecordKind::eNodeAttribute);
            }
        }
    }
    // Taken straight from the document, not from the members. If it is a member as well, the later
    // generic step ignores it by its class.
    if (FbxDocumentInfo* info = mDocument.GetDocumentInfo()) {
        Plan(info, ERecordKind::eSceneInfo);
    }
    for (FbxObject* member : members) {
        if (IsOf(*member, E::ePose)) {
            Plan(member, ERecordKind::ePose);
        }
    }
    // Materials, the deformers (skins, then clusters), videos and file textures; objects that
    // take their values from others after those.
    const auto planKind = [&](E pClass, ERecordKind pKind) {
        std::vector<FbxObject*> objects;
        for (FbxObject* member : members) {
            if (IsOf(*member, pClass)) {
                objects.push_back(member);
            }
        }
        // A referenced object has to precede those that take values from it. For materials A, B, C
        // where A references B, the depths are 1, 0, 0 and the order becomes B, C, A; the stable
        // sort keeps B before C as the document had them. The order holds within one class only,
        // since each call sorts its own list.
        std::stable_sort(objects.begin(), objects.end(),
                         [](const FbxObject* pA, const FbxObject* pB) {
                             return ReferenceDepth(*pA) < ReferenceDepth(*pB);
                         });
        for (FbxObject* object : objects) {
            Plan(object, pKind);
        }
    };
    planKind(E::eSurfaceMaterial, ERecordKind::eMaterial);
    planKind(E::eSkin, ERecordKind::eSkin);
    planKind(E::eCluster, ERecordKind::eCluster);
    planKind(E::eVideo, ERecordKind::eVideo);
    planKind(E::eFileTexture, ERecordKind::eTexture);
    if (mScene != nullptr) {
        Plan(mScene->GetGlobalSettings(), ERecordKind::eGlobalSettings);
    }
    // Decides by class and not by what is already planned, so an object that an earlier step
    // passed over, such as a mesh on a node, stays out.
    for (FbxObject* member : members) {
        if (!IsKnownClass(*member)) {
            Plan(member, ERecordKind::eGeneric);
        }
    }
}

// --- Definitions -------------------------------------------------------------------------------

void FbxWriterFbx6Document::BuildDefinitions() {
    // Counts by file name, so classes that share a name share one entry. New names go to the end,
    // which keeps the order of first appearance.
    const auto add = [&](const FbxObject& pObject) {
        const std::string_view name = RecordName(pObject);
        const auto found =
            std::find_if(mDefinitions.begin(), mDefinitions.end(),
                         [&](const Definition& pEntry) { return pEntry.mName == name; });
        if (found != mDefinitions.end()) {
            ++found->mCount;
        } else {
            mDefinitions.push_back({std::string(name), 1});
        }
    };
    // The document information first, then the planned objects in connection order, so that
    // types come in the order in which their first objects were created.
    const FbxDocumentInfo* info = mDocument.GetDocumentInfo();
    if (info != nullptr && mPlanned.count(info) != 0) {
        add(*info);
    }
    // Walks the document again instead of mPlan, whose order is that of the records. The document
    // information is skipped here because it has been counted already.
    FbxSourceObjects(mDocument).ForEach([&](const FbxObject& pObject) {
        if (&pObject != info && mPlanned.count(&pObject) != 0) {
            add(pObject);
        }
    });
    // The targets rise, so a later move does not disturb an earlier one. The indices are fixed and
    // do not close up over a missing type: from Pose, Video, Model, Material the result is Model,
    // Material, Pose, Video, with no Texture and Video placed at 3.
    MoveDefinition(mDefinitions, "Model", 0);
    MoveDefinition(mDefinitions, "Material", 1);
    MoveDefinition(mDefinitions, "Texture", 2);
    MoveDefinition(mDefinitions, "Video", 3);
    // Each name found goes to the very end in turn, so those present finish in the order of this
    // list, with "Folder" last.
    for (const char* last : {"Constraint", "TimelineX", "TimelineXTrack", "Clip", "Folder"}) {
        MoveDefinition(mDefinitions, last, mDefinitions.size());
    }
}

void FbxWriterFbx6Document::WriteDefinitions() {
    WriteSectionComments(" Object definitions");
    int total = 0;
    // The outer "Count" is the number of objects, not of types: three of "Model" and two of
    // "Material" give 5.
    for (const Definition& definition : mDefinitions) {
        total += definition.mCount;
    }
    mStream.FieldWriteBegin("Definitions");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 100);
    // The library loads no plugins, which would add one.
    mStream.FieldWriteI("Count", total);
    for (const Definition& definition : mDefinitions) {
        mStream.FieldWriteBegin("ObjectType");
        mStream.FieldWriteS(definition.mName);
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteI("Count", definition.mCount);
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// --- Objects -----------------------------------------------------------------------------------

void FbxWriterFbx6Document::WriteObjectsSection() {
    WriteSectionComments(" Object properties");
    mStream.FieldWriteBegin("Objects");
    mStream.FieldWriteBlockBegin();
    for (const PlannedRecord& record : mPlan) {
        if (Failed()) {
            // Leaves only the loop, so the block and the field below are still closed and the
            // calls stay paired.
            break;
        }
        WritePlannedRecord(record);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WritePlannedRecord(const PlannedRecord& pRecord) {
    // Every planned object is of the class its step collected.
    switch (pRecord.mKind) {
        case ERecordKind::eModel:
            WriteModel(static_cast<FbxNode&>(*pRecord.mObject));
            break;
        case ERecordKind::eNodeAttribute:
            WriteAttributeObject(static_cast<const FbxNodeAttribute&>(*pRecord.mObject));
            break;
        case ERecordKind::eSceneInfo:
            WriteDocumentInfo(static_cast<const FbxDocumentInfo&>(*pRecord.mObject));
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
        case ERecordKind::eGlobalSettings:
            // The object is not passed on, because it is the scene's own settings object, which
            // the method fetches itself.
            WriteGlobalSettings();
            break;
        case ERecordKind::eGeneric:
            WriteGenericObject(*pRecord.mObject);
            break;
    }
}

void FbxWriterFbx6Document::WriteObjectHeader(std::string_view pRecordName,
                                              const FbxObject& pObject,
                                              std::string_view pTypeName) {
    // Leaves the field open: the caller adds the block and closes both. Except for the document
    // information, LinkName uses the same prefixed name, and that is how a "Connect" record finds
    // its object, so the two must not drift apart.
    mStream.FieldWriteBegin(pRecordName);
    mStream.FieldWriteS(pObject.GetNameWithNameSpacePrefix());
    mStream.FieldWriteS(pTypeName);
}

void FbxWriterFbx6Document::WriteProperties60(const FbxObject& pObject,
                                              const FbxObject* pInlineAttribute) {
    // Written even when empty: readers of the form expect the block in every object.
    mStream.FieldWriteBegin("Properties60");
    mStream.FieldWriteBlockBegin();
    for (FbxProperty property = pObject.GetFirstProperty(); property.IsValid();
         property = pObject.GetNextProperty(property)) {
        WriteProperty60(property, false);
    }
    // An inline attribute has no record of its own, so its properties join the node's block after
    // the node's own. The true argument marks them with 'N', which tells the two groups apart.
    if (pInlineAttribute != nullptr) {
        for (FbxProperty property = pInlineAttribute->GetFirstProperty(); property.IsValid();
             property = pInlineAttribute->GetNextProperty(property)) {
            WriteProperty60(property, true);
        }
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteProperty60(const FbxProperty& pProperty, bool pOfInlineAttribute) {
    const Flags::EFlags flags = pProperty.GetFlags();
    // Tested before the field is opened, so a property that is not savable leaves no trace in the
    // file.
    if (flags & Flags::eNotSavable) {
        return;
    }
    // The letters have a fixed order: an animated, user-defined property gives "A+U", and a hidden
    // one of an inline attribute gives "HN". The '+' depends on the 'A', so an animated flag
    // without the animatable one adds nothing. With no flag set the empty string is still written,
    // which keeps the values after it in their position.
    std::string letters;
    if (flags & Flags::eAnimatable) {
        letters += 'A';
        if (flags & Flags::eAnimated) {
            letters += '+';
        }
    }
    if (flags & Flags::eUserDefined) {
        letters += 'U';
    }
    if (flags & Flags::eHidden) {
        letters += 'H';
    }
    if (pOfInlineAttribute) {
        letters += 'N';
    }
    mStream.FieldWriteBegin("Property");
    mStream.FieldWriteS(pProperty.GetHierarchicalName());
    mStream.FieldWriteS(FbxPropertyWriter::TypeName(pProperty));
    mStream.FieldWriteS(letters);
    mValueWriter.WriteValue(pProperty);
    mStream.FieldWriteEnd();
}

// Writes the header and the properties only; data that a class keeps outside its properties does
// not reach the file this way.
void FbxWriterFbx6Document::WriteGenericObject(const FbxObject& pObject) {
    WriteObjectHeader(RecordName(pObject), pObject, pObject.GetTypeName());
    mStream.FieldWriteBlockBegin();
    WriteProperties60(pObject);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// Serves twice: for the planned record in "Objects" and for the copy in the extension section's
// "Summary". It does not use WriteObjectHeader because that would write the object's own name,
// while links to the document information use the fixed text. LinkName holds the same text, and
// the two have to match.
void FbxWriterFbx6Document::WriteDocumentInfo(const FbxDocumentInfo& pInfo) {
    mStream.FieldWriteBegin("SceneInfo");
    mStream.FieldWriteS(kSceneInfoName);
    mStream.FieldWriteS("UserData");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("Type", "UserData");
    mStream.FieldWriteI("Version", 100);
    // Documents of this library carry no thumbnail.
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
    WriteProperties60(pInfo);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteGlobalSettings() {
    // Neither pointer is tested, because this runs only for a planned record, and PlanObjects
    // plans one only when there is a scene with settings. The record carries no name, which is why
    // LinkTarget accepts no link to it.
    const FbxGlobalSettings* settings = mScene->GetGlobalSettings();
    mStream.FieldWriteBegin("GlobalSettings");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 1000);
    WriteProperties60(*settings);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// --- Version5 ----------------------------------------------------------------------------------

void FbxWriterFbx6Document::WriteVersion5Section() {
    mStream.WriteComments("Version 5 settings");
    mStream.WriteComments(std::string(66, '-'));
    mStream.WriteComments("");
    // May be null here. The section is then still written, with black ambient light, no "Settings"
    // record and an empty default camera name.
    const FbxGlobalSettings* settings = mScene->GetGlobalSettings();
    const FbxGlobalLightSettings& light = mScene->GetGlobalLightSettings();

    mStream.FieldWriteBegin("Version5");
    mStream.FieldWriteBlockBegin();

    mStream.FieldWriteBegin("AmbientRenderSettings");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 101);
    const FbxDouble3 ambient =
        settings != nullptr ? settings->GetAmbientColor() : FbxDouble3{0.0, 0.0, 0.0};
    // The setting has three components and the field four, so the last is fixed at 1: an ambient
    // colour of 0.2, 0.3, 0.4 is written as 0.2, 0.3, 0.4, 1. The fog colour below is widened in
    // the same way.
    const double ambientColor[4] = {ambient[0], ambient[1], ambient[2], 1.0};
    mStream.FieldWrite4D("AmbientLightColor", ambientColor);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();

    mStream.FieldWriteBegin("FogOptions");
    mStream.FieldWriteBlockBegin();
    // "FlogEnable" is the form's own spelling.
    mStream.FieldWriteI("FlogEnable", light.mFogEnable ? 1 : 0);
    // Written as a number, so the enumerators' values are part of the file; renumbering the enum
    // would change the meaning of the field. The same holds for the viewing mode, time format and
    // snap mode.
    mStream.FieldWriteI("FogMode", static_cast<int>(light.mFogMode));
    mStream.FieldWriteD("FogDensity", light.mFogDensity);
    mStream.FieldWriteD("FogStart", light.mFogStart);
    mStream.FieldWriteD("FogEnd", light.mFogEnd);
    const double fogColor[4] = {light.mFogColor[0], light.mFogColor[1], light.mFogColor[2], 1.0};
    mStream.FieldWrite4D("FogColor", fogColor);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();

    // Scenes of this library have no shadow planes, so no "ShadowPlanes" record.
    if (settings != nullptr) {
        WriteSettings();
    }

    mStream.FieldWriteBegin("RendererSetting");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("DefaultCamera",
                        settings != nullptr ? settings->GetDefaultCamera() : std::string());
    mStream.FieldWriteI(
        "DefaultViewingMode",
        static_cast<int>(mScene->GetGlobalCameraSettings().GetDefaultViewingMode()));
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();

    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

namespace {

// The short rate text of the scene's time mode; a custom mode prints the scene's own rate (as
// printf's "%g" would, without the process locale), which the process-wide table does not hold.
std::string FrameRateText(const FbxGlobalSettings& pSettings) {
    const FbxTime::EMode mode = pSettings.GetTimeMode();
    // Written as a negated test so that a NaN rate takes this branch too, along with zero and
    // negative ones. In such a case a custom mode gets whatever text the table has for it.
    if (mode != FbxTime::eCustom || !(pSettings.GetCustomFrameRate() > 0.0)) {
        return FbxGetGlobalFrameRateString(mode);
    }
    char text[32];
    // Six significant digits without trailing zeros: 29.97 gives "29.97" and 23.976024 gives
    // "23.976". The longest such text is far shorter than the buffer, so the error code is not
    // looked at. to_chars adds no terminating null, hence the string built from the range.
    const auto result = std::to_chars(text, text + sizeof text, pSettings.GetCustomFrameRate(),
                                      std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

}  // namespace

void FbxWriterFbx6Document::WriteSettings() {
    // Dereferenced without a test; WriteVersion5Section calls this only when the scene has
    // settings.
    const FbxGlobalSettings& settings = *mScene->GetGlobalSettings();
    mStream.FieldWriteBegin("Settings");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("FrameRate", FrameRateText(settings));
    mStream.FieldWriteI("TimeFormat", static_cast<int>(settings.GetTimeProtocol()));
    mStream.FieldWriteI("SnapOnFrames", static_cast<int>(settings.GetSnapOnFrameMode()));
    // An index into the time markers, which are therefore written below in the order of the
    // settings, with none left out.
    mStream.FieldWriteI("ReferenceTimeIndex", settings.GetCurrentTimeMarker());
    for (int i = 0, count = settings.GetTimeMarkerCount(); i < count; ++i) {
        const FbxGlobalSettings::TimeMarker* marker = settings.GetTimeMarker(i);
        mStream.FieldWriteBegin("TimeMarker");
        mStream.FieldWriteS(marker->mName);
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteT("Time", marker->mTime);
        mStream.FieldWriteI("Loop", marker->mLoop ? 1 : 0);
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
    // In the file's time base, like every other time of the file.
    const FbxTimeSpan timeline = settings.GetTimelineDefaultTimeSpan();
    mStream.FieldWriteT("TimeLineStartTime", timeline.GetStart());
    mStream.FieldWriteT("TimeLineStopTime", timeline.GetStop());
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// --- Extension section -------------------------------------------------------------------------

void FbxWriterFbx6Document::WriteExtensionRecords() {
    bool isTemplate = false;
    int constraintCount = 0;
    if (mScene != nullptr) {
        for (int i = 0, count = mScene->GetNodeCount(); i < count; ++i) {
            // The whole rest of the name has to match: "a:~fbxexport~" marks a template,
            // "a:~fbxexport~1" does not. One such node is enough for the scene.
            if (FbxObject::RemovePrefix(mScene->GetNode(i)->GetName()) == kTemplateNodeName) {
                isTemplate = true;
            }
        }
    }
    mStream.FieldWriteBegin("Summary");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 101);
    mStream.FieldWriteI("Template", isTemplate ? 1 : 0);
    // The library writes no password-protected files; the option alone protects nothing.
    mStream.FieldWriteI("PasswordProtection", 0);

    mStream.FieldWriteBegin("ContentCount");
    mStream.FieldWriteBlockBegin();
    // A string, unlike the integer "Version" fields of the other records; changing the call would
    // change the type stored in the file.
    mStream.FieldWriteS("Version", "100");
    // Counts the whole tree below the root without the savable test, so it need not equal the
    // "Model" count in "Definitions".
    mStream.FieldWriteI("Model", mRootNode != nullptr ? mRootNode->GetChildCount(true) : 0);
    mStream.FieldWriteI("Device", 0);
    mStream.FieldWriteI("Character", 0);
    mStream.FieldWriteI("Actor", 0);
    mStream.FieldWriteI("Constraint", constraintCount);
    mStream.FieldWriteI("Media", 0);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();

    // Asks the document itself and not the plan, so the copy does not depend on what "Objects"
    // holds.
    if (const FbxDocumentInfo* info = mDocument.GetDocumentInfo()) {
        WriteDocumentInfo(*info);
    }

    WriteSummaryTakes();

    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
