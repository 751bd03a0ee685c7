// The FBX 6.1 writer: files of version 6100, binary or ASCII, always with 32-bit record
// offsets. FileCreate writes the file header and header extension; Write prepares the scene,
// has the document writer fill the file and undoes the preparation.
#pragma once

#include <memory>

#include "fileio/fbxiopluginregistry.h"
#include "fileio/fbxsavablestate.h"
#include "fileio/fbxwriter.h"

namespace vkfbx {

class FbxExporter;
class FbxIO;

class FbxWriterFbx6 : public FbxWriter {
public:
    // The version string written when none was given.
    static constexpr const char* kDefaultVersion = "FBX201000";
    static constexpr int kFileVersion = 6100;

    // pExporter supplies the option tree and the file header info and outlives the writer.
    FbxWriterFbx6(FbxManager& pManager, FbxExporter& pExporter, EExportMode pMode, int pID,
                  FbxStatus& pStatus);
    // Closes a file still open, as FileClose does.
    ~FbxWriterFbx6() override;

    // The registry entry: "FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)",
    // "FBX 6.0 encrypted (*.fbx)" with the FBX 6 writable versions.
    static FbxWriterPluginInfo GetPluginInfo();
    // The registry's factory: sub-id 0 binary, 1 ASCII, 2 encrypted; null otherwise.
    static std::unique_ptr<FbxWriter> Create(FbxManager& pManager, FbxExporter& pExporter,
                                             int pSubID, int pID, FbxStatus& pStatus);

    bool FileCreate(const char* pFileName) override;
    bool FileClose() override;
    bool IsFileOpen() const override;

    // The export frame: checks, scene preparation, Write(document, stream), undo.
    bool Write(FbxDocument* pDocument) override;
    // The document's sections (FbxWriterFbx6Document), the closing null record and footer,
    // and for binary scenes the extension section. A null pStream means the writer's own.
    virtual bool Write(FbxDocument* pDocument, FbxIO* pStream);

    bool PreprocessScene(FbxScene& pScene) override;
    bool PostprocessScene(FbxScene& pScene) override;

    FbxIO* GetStream() const { return mStream.get(); }
    FbxExporter& GetExporter() const { return mExporter; }
    FbxDocument* GetDocument() const { return mDocument; }
    FbxScene* GetScene() const { return mScene; }
    // What PreprocessScene changed and PostprocessScene gives back.
    FbxSavableState& GetSavableState() { return mSavableState; }

private:
    void FinishWrite();

    FbxExporter& mExporter;
    std::unique_ptr<FbxIO> mStream;
    FbxDocument* mDocument = nullptr;
    FbxScene* mScene = nullptr;
    FbxSavableState mSavableState;
};

}  // namespace vkfbx
