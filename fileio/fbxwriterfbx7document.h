// The document part of an FBX 7 file: everything FbxWriterFbx7::Write(document, stream) writes
// for the document between the stream's own records. One object serves one Write.
//
// Order of calls made by the writer:
//   file header, "FBXHeaderExtension" with the stream's records,
//   WriteHeaderExtensionRecords()   -- last child of "FBXHeaderExtension": "SceneInfo",
//   end of "FBXHeaderExtension", binary section header ("FileId", "CreationTime", "Creator"),
//   WriteSections()                 -- "GlobalSettings", "Documents", "References",
//                                      "Definitions", "Objects", "Connections", "Takes",
//   the closing null record and, in binary, the footer.
// Failures go into the writer's status; once it holds an error the stream writes nothing more,
// the following sections are not written and the export ends without replacing the previous
// file.
//
// "Objects" is planned before anything of it is written: each step of the dispatch order adds
// the objects that get a record of its kind, "Definitions" counts exactly the planned objects
// (so its counts equal the records written), and every object header written adds its id to
// the written records, which "Connections" and the pose entries consult. A new kind of record
// plugs in with an ERecordKind value, a collecting step in PlanObjects at its place in the
// dispatch order, and a case in WritePlannedRecord.
#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

#include "fileio/fbxobjectids.h"
#include "fileio/fbxpropertywriter.h"
#include "fileio/fbxtypedefinition.h"
#include "fileio/fbxwrittenrecords.h"

namespace vkfbx {

class FbxBlendShape;
class FbxBlendShapeChannel;
class FbxCluster;
class FbxDocument;
class FbxDocumentInfo;
class FbxFileTexture;
class FbxIO;
class FbxNode;
class FbxNodeAttribute;
class FbxObject;
class FbxPose;
class FbxScene;
class FbxSurfaceMaterial;
class FbxVideo;
class FbxSkin;
class FbxWriterFbx7;

class FbxWriterFbx7Document {
public:
    // pWriter gives the status (GetStatus), the option tree (GetBoolOption) and the file
    // version; pDocument is written, with its scene's root node as id 0 when it is a scene.
    FbxWriterFbx7Document(FbxWriterFbx7& pWriter, FbxIO& pStream, FbxDocument& pDocument);
    ~FbxWriterFbx7Document();
    FbxWriterFbx7Document(const FbxWriterFbx7Document&) = delete;
    FbxWriterFbx7Document& operator=(const FbxWriterFbx7Document&) = delete;

    // "SceneInfo" of the document's document info, when it has one.
    void WriteHeaderExtensionRecords();
    // False when a section failed (the status says why); the sections after it are skipped.
    bool WriteSections();

    // What the last WriteSections counted and wrote.
    const KTypeDefinition& GetDefinitions() const { return mDefinitions; }
    const FbxWrittenRecords& GetWrittenRecords() const { return mWritten; }
    const FbxObjectIds& GetIds() const { return mIds; }

private:
    // The record kinds of "Objects", in no particular order; the order of the section is that
    // of the planning steps.
    enum class ERecordKind {
        eNodeAttribute,      // "NodeAttribute" (and "Geometry" for geometries)
        eModel,              // "Model"
        ePose,               // "Pose"
        eAnimStack,          // "AnimationStack"
        eAnimCurve,          // "AnimationCurve"
        eAnimCurveNode,      // "AnimationCurveNode"
        eAnimLayer,          // "AnimationLayer"
        eMaterial,           // "Material"
        eVideo,              // "Video"
        eTexture,            // "Texture"
        eSkin,               // "Deformer" of a skin
        eCluster,            // "Deformer" of a cluster
        eBlendShape,         // "Deformer" of a blend shape
        eBlendShapeChannel,  // "Deformer" of a blend shape channel
        eGeneric,            // an object of a class no step knows: header and properties
    };
    struct PlannedRecord {
        FbxObject* mObject;
        ERecordKind mKind;
    };

    bool Failed() const;
    bool GetBoolOption(const char* pPath, bool pDefault) const;
    void WriteSectionComments(std::string_view pTitle);

    // Sections.
    void WriteDocumentInfo(const FbxDocumentInfo& pInfo);
    void WriteGlobalSettings();
    void CollectDocuments(FbxDocument& pDocument);
    void WriteDocumentsSection();
    void WriteReferenceSection();
    void PlanObjects();
    void Plan(const std::vector<FbxObject*>& pObjects, ERecordKind pKind, bool pSavableOnly);
    void BuildObjectDefinition();
    void AddDefinitions(const FbxObject& pDocument);
    void WriteObjectDefinition();
    void WritePropertyTemplate(const FbxClassId& pClassId);
    void WriteObjectsSection();
    void WriteConnectionsSection();
    void WriteTakes();

    // Common parts of object records.
    void WritePlannedRecord(const PlannedRecord& pRecord);
    void WriteObjectHeader(const FbxObject& pObject, std::string_view pTypeName);
    void WriteObjectPropertyBlock(const FbxObject& pObject);
    void WriteGenericObject(const FbxObject& pObject);

    // "Model", "NodeAttribute" and "Pose" (fbxwriterfbx7models.cpp).
    void WriteNodeAttribute(FbxNodeAttribute& pAttribute);
    void WriteNodeAttributeBody(const FbxNodeAttribute& pAttribute);
    void WriteModel(FbxNode& pNode);
    void WritePose(const FbxPose& pPose);

    // Animation (fbxwriterfbx7animation.cpp): step 14 of the plan, the curve record and the
    // "Takes" section.
    void PlanAnimation(std::vector<FbxObject*>& pStacks, std::vector<FbxObject*>& pCurves,
                       std::vector<FbxObject*>& pCurveNodes, std::vector<FbxObject*>& pLayers);
    void WriteAnimCurve(const FbxObject& pCurve);
    void WriteTake(const FbxObject& pStack);
    // "Material", "Video" and "Texture" (fbxwriterfbx7materials.cpp).
    void WriteMaterial(FbxSurfaceMaterial& pMaterial);
    void WriteVideo(FbxVideo& pVideo);
    void WriteTexture(const FbxFileTexture& pTexture);

    // "Deformer" records (fbxwriterfbx7deformers.cpp).
    void WriteDeformerHeader(const FbxObject& pDeformer, int pVersion);
    void WriteSkin(const FbxSkin& pSkin);
    void WriteCluster(const FbxCluster& pCluster);
    void WriteBlendShape(const FbxBlendShape& pBlendShape);
    void WriteBlendShapeChannel(const FbxBlendShapeChannel& pChannel);

    FbxWriterFbx7& mWriter;
    FbxIO& mStream;
    FbxDocument& mDocument;
    FbxScene* mScene;    // mDocument when it is a scene, else null
    FbxNode* mRootNode;  // the scene's root node (id 0), or null
    FbxObjectIds mIds;
    FbxPropertyWriter mPropertyWriter;
    KTypeDefinition mDefinitions;
    FbxWrittenRecords mWritten;
    std::vector<FbxDocument*> mDocuments;  // the written document, then its sub-documents
    std::vector<PlannedRecord> mPlan;      // "Objects" in writing order
    // Objects that the file carries as records: the plan and the "GlobalSettings" record.
    // Only asked for membership, so its order never reaches the file.
    std::unordered_set<const FbxObject*> mPlanned;
};

}  // namespace vkfbx
