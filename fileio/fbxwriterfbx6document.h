// The document part of an FBX 6.1 file: what FbxWriterFbx6::Write(document, stream) writes
// for it. One object serves one Write.
//
// Order of calls made by the writer (FileCreate has already written the file header, the
// header extension and the binary section header):
//   WriteSections()            -- "Document", "References", "Definitions", "Objects",
//                                 "Connections", "Takes", "Version5",
//   the closing null record and, in binary, the footer;
//   binary files of a scene only: the extension section's header ("FileId", "CreationTime",
//   "Creator"), WriteExtensionRecords() ("Summary"), its null record and a second footer.
// Both steps report failures through the writer's status; once it holds an error the stream
// writes nothing more and the export ends without replacing the previous file.
//
// The 6.1 form refers to objects by their prefixed names ("Model::Hips"), which the scene
// preparation has made unique. "Objects" is planned before anything is written, so that
// "Definitions" counts exactly the records that follow, and "Connections" and the pose
// entries link only objects that the file carries: every name a record refers to resolves
// to a record of the file (or to "Model::Scene", the root). A node attribute that is no
// object of its own in this form (a null, a skeleton, a mesh of a node) is written inside
// its node's "Model" and is represented by the node wherever it is linked.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/fbxclasstable.h"
#include "core/fbxtimespan.h"
#include "fileio/fbxpropertywriter.h"

namespace vkfbx {

class FbxDocument;
class FbxDocumentInfo;
class FbxAnimCurveNode;
class FbxAnimStack;
class FbxCluster;
class FbxFileTexture;
class FbxIO;
class FbxMesh;
class FbxNode;
class FbxNodeAttribute;
class FbxObject;
class FbxPose;
class FbxProperty;
class FbxScene;
class FbxSkin;
class FbxSurfaceMaterial;
class FbxVideo;
class FbxWriterFbx6;

class FbxWriterFbx6Document {
public:
    // One "ObjectType" of "Definitions".
    struct Definition {
        std::string mName;
        int mCount = 0;
    };

    // pWriter gives the status (GetStatus), the option tree (GetBoolOption) and the version
    // string.
    FbxWriterFbx6Document(FbxWriterFbx6& pWriter, FbxIO& pStream, FbxDocument& pDocument);
    ~FbxWriterFbx6Document();
    FbxWriterFbx6Document(const FbxWriterFbx6Document&) = delete;
    FbxWriterFbx6Document& operator=(const FbxWriterFbx6Document&) = delete;

    // False when a section failed (the status says why); the sections after it are skipped.
    bool WriteSections();
    // "Summary" of the binary extension section.
    void WriteExtensionRecords();

    // The definitions of the last WriteSections, in file order.
    const std::vector<Definition>& GetDefinitions() const { return mDefinitions; }

    // A node attribute that is an object of its own in the 6.1 form: one without node, or a
    // geometry other than a mesh (shapes, which the preparation hides).
    static bool IsStorableAttribute(const FbxNodeAttribute& pAttribute);

private:
    enum class ERecordKind {
        eModel,           // "Model", with its attribute inside
        eNodeAttribute,   // "NodeAttribute" or "Geometry" of its own
        eSceneInfo,       // "SceneInfo" of the document info
        ePose,            // "Pose"
        eMaterial,        // "Material"
        eSkin,            // "Deformer" of a skin
        eCluster,         // "Deformer" of a cluster
        eVideo,           // "Video"
        eTexture,         // "Texture" of a file texture
        eGlobalSettings,  // "GlobalSettings"
        eGeneric,         // an object of a class no step knows: header and properties
    };
    struct PlannedRecord {
        FbxObject* mObject;
        ERecordKind mKind;
    };

    // One "Take": a stack with its spans (the stack's own, or those of its keys when it has
    // none, 0 to 1 second without keys).
    struct Take {
        FbxAnimStack* mStack = nullptr;
        std::string mName;
        std::string mDescription;
        FbxTimeSpan mLocal;
        FbxTimeSpan mReference;
    };
    class LayerCurves;

    bool Failed() const;
    bool GetBoolOption(const char* pPath, bool pDefault) const;
    void WriteSectionComments(std::string_view pTitle);

    // Sections (fbxwriterfbx6document.cpp).
    void WriteDocumentDescription();
    void WriteReferenceSection();
    void PlanObjects();
    void Plan(FbxObject* pObject, ERecordKind pKind);
    void BuildDefinitions();
    void WriteDefinitions();
    void WriteObjectsSection();
    void WritePlannedRecord(const PlannedRecord& pRecord);
    // Takes (fbxwriterfbx6animation.cpp).
    void CollectTakes();
    FbxTimeSpan AnimationInterval(const FbxAnimStack& pStack) const;
    void WriteTakesSection();
    void WriteTake(const Take& pTake);
    void WriteAnimatedObjectsOf(EFbxBuiltInClass pClass, const char* pRecord,
                                const LayerCurves& pCurves);
    void WriteAnimatedObject(const char* pRecord, const FbxObject& pObject,
                             const FbxObject* pAttribute, const LayerCurves& pCurves);
    void WriteChannels(const FbxObject& pObject, const LayerCurves& pCurves);
    void WriteLegacyChannel(FbxAnimCurveNode& pCurveNode);
    void WriteSummaryTakes();
    void WriteVersion5Section();
    void WriteSettings();

    // Common parts of object records.
    void WriteObjectHeader(std::string_view pRecordName, const FbxObject& pObject,
                           std::string_view pTypeName);
    // "Properties60": every savable property of pObject, then those of pInlineAttribute
    // (flagged "N") when it is written inside pObject's record.
    void WriteProperties60(const FbxObject& pObject, const FbxObject* pInlineAttribute = nullptr);
    void WriteProperty60(const FbxProperty& pProperty, bool pOfInlineAttribute);
    void WriteGenericObject(const FbxObject& pObject);
    void WriteDocumentInfo(const FbxDocumentInfo& pInfo);
    void WriteGlobalSettings();

    // "Connections" (fbxwriterfbx6connections.cpp).
    void WriteConnectionsSection();
    void WriteObjectConnections(const FbxObject& pObject);
    void WritePropertyConnections(const FbxObject& pObject, const FbxProperty& pProperty);
    // The object that stands for pObject in links: itself when it has a record, the node of
    // an attribute written inside its "Model", the root; null when the file has neither.
    const FbxObject* LinkTarget(const FbxObject& pObject) const;
    std::string LinkName(const FbxObject& pObject) const;
    void WriteConnect(std::initializer_list<std::string_view> pValues);

    // "Model", node attributes and "Pose" (fbxwriterfbx6models.cpp).
    void WriteModel(FbxNode& pNode);
    // The attribute's body and "NodeAttributeName", inside its node's "Model".
    void WriteInlineAttribute(const FbxNodeAttribute& pAttribute);
    void WriteAttributeObject(const FbxNodeAttribute& pAttribute);
    void WritePose(const FbxPose& pPose);
    // The default attribute of pNode when it is written inside the node's "Model"; else null.
    const FbxNodeAttribute* InlineAttributeOf(const FbxNode& pNode) const;

    // "Material", "Video" and "Texture" (fbxwriterfbx6materials.cpp).
    void WriteMaterial(FbxSurfaceMaterial& pMaterial);
    void WriteVideo(FbxVideo& pVideo);
    void WriteTexture(const FbxFileTexture& pTexture);

    // "Deformer" records (fbxwriterfbx6deformers.cpp).
    void WriteSkin(const FbxSkin& pSkin);
    void WriteCluster(const FbxCluster& pCluster);

    // The mesh body (fbxwriterfbx6geometry.cpp); pNode is the node whose "Model" holds it, or
    // null for a mesh written as an object of its own (which then has no material and
    // texture elements: nothing says what their indices designate).
    void WriteMesh(const FbxMesh& pMesh, const FbxNode* pNode);

    FbxWriterFbx6& mWriter;
    FbxIO& mStream;
    FbxDocument& mDocument;
    FbxScene* mScene;    // mDocument when it is a scene, else null
    FbxNode* mRootNode;  // the scene's root node, or null
    bool mModelOption;   // "Export|AdvOptGrp|Fbx|Model"
    FbxPropertyWriter mValueWriter;
    std::vector<Definition> mDefinitions;
    std::vector<PlannedRecord> mPlan;
    std::vector<Take> mTakes;
    // Objects that get a record; only asked for membership, so its order never reaches the
    // file.
    std::unordered_set<const FbxObject*> mPlanned;
};

}  // namespace vkfbx
