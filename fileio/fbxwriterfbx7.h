// The FBX 7 writer: files of versions 7100 to 7500 (and 7700 for newer version strings),
// binary or ASCII. It owns the field stream for the time of one export, prepares the scene
// for the chosen version, has the document writer fill the file and undoes the preparation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/fbxiopluginregistry.h"
#include "fileio/fbxsavablestate.h"
#include "fileio/fbxwriter.h"

namespace vkfbx {

class FbxExporter;
class FbxIO;
class FbxWriterFbx7Document;

class FbxWriterFbx7 : public FbxWriter {
public:
    // pExporter supplies the option tree and the file header info and outlives the writer.
    FbxWriterFbx7(FbxManager& pManager, FbxExporter& pExporter, EExportMode pMode, int pID,
                  FbxStatus& pStatus);
    // Closes a file still open, as FileClose does.
    ~FbxWriterFbx7() override;

    // The registry entry of the writer: "FBX binary (*.fbx)", "FBX ascii (*.fbx)" and
    // "FBX encrypted (*.fbx)" with the FBX 7 writable versions.
    static FbxWriterPluginInfo GetPluginInfo();
    // The registry's factory: sub-id 0 binary, 1 ASCII, 2 encrypted; null otherwise.
    static std::unique_ptr<FbxWriter> Create(FbxManager& pManager, FbxExporter& pExporter,
                                             int pSubID, int pID, FbxStatus& pStatus);

    // The file version number of a version integer (FbxFileVersionStrToInt): 201100 to
    // 201400 give 7100 to 7400, 201600 and 201800 give 7500, everything else 7700.
    static int FileVersionForVersionNumber(int pVersionNumber);

    bool FileCreate(const char* pFileName) override;
    bool FileClose() override;
    bool IsFileOpen() const override;

    // The export frame: checks, scene preparation, Write(document, stream), undo.
    bool Write(FbxDocument* pDocument) override;
    // The file: header, header extension (with the document's "SceneInfo"), the document's
    // sections (FbxWriterFbx7Document), then the section's closing null record and footer.
    // A null pStream means the writer's own stream.
    virtual bool Write(FbxDocument* pDocument, FbxIO* pStream);

    bool PreprocessScene(FbxScene& pScene) override;
    bool PostprocessScene(FbxScene& pScene) override;

    // The file version number that FileCreate chose (7700 before).
    int GetFileVersion() const { return mFileVersion; }
    // The integer of the version string that FileCreate settled on (-1 before).
    int GetVersionNumber() const { return mVersionNumber; }
    // The stream of the open file; null when no file is open.
    FbxIO* GetStream() const { return mStream.get(); }
    FbxExporter& GetExporter() const { return mExporter; }
    // The document and scene of the running Write; null outside it.
    FbxDocument* GetDocument() const { return mDocument; }
    FbxScene* GetScene() const { return mScene; }
    // What PreprocessScene changed and PostprocessScene gives back.
    const FbxSavableState& GetSavableState() const { return mSavableState; }

private:
    void ReadCompressionOptions(FbxIO& pStream) const;
    bool WriteFileHeader(FbxIO& pStream, FbxWriterFbx7Document& pDocument);
    void FinishWrite();

    FbxExporter& mExporter;
    std::unique_ptr<FbxIO> mStream;
    int mFileVersion = 7700;
    int mVersionNumber = -1;
    FbxDocument* mDocument = nullptr;
    FbxScene* mScene = nullptr;
    FbxSavableState mSavableState;
};

}  // namespace vkfbx
