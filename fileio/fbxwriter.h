// The abstract file writer. The exporter creates one writer per export through the writer
// registry, has it create the file, write one document and close the file, and destroys it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fileio/fbxcreationtime.h"
#include "fileio/fbxio.h"
#include "fileio/fbxpolygonpreparation.h"
#include "fileio/fbxsavablestate.h"
#include "core/fbxstatus.h"

namespace vkfbx {

class FbxDocument;
class FbxIOSettings;
class FbxManager;
class FbxScene;

class FbxWriter {
public:
    // The encoding of the file; the values are the registry's writer modes.
    enum EExportMode {
        eASCII = 0,
        eBINARY = 1,
        eENCRYPTED = 2,
    };

    // pStatus is the exporter's and outlives the writer.
    FbxWriter(FbxManager& pManager, int pID, FbxStatus& pStatus);
    // Closes a file still open, as FileClose does.
    virtual ~FbxWriter();
    FbxWriter(const FbxWriter&) = delete;
    FbxWriter& operator=(const FbxWriter&) = delete;

    // Creates the file (a relative path is bound to the working folder) and writes what the
    // format puts before the document. False, with the status saying why, on failure.
    virtual bool FileCreate(const char* pFileName) = 0;
    // Finishes and closes the file. The new file replaces the one at the path only when the
    // status holds no error and every byte reached the disk; otherwise it is thrown away.
    virtual bool FileClose();
    virtual bool IsFileOpen() const;
    // The export frame: checks (BeginWrite), scene preparation, Write(document, stream), undo.
    // False, with the status set, on failure.
    virtual bool Write(FbxDocument* pDocument);
    // Checks that there is a document and an open stream, then has WriteDocument fill it. A
    // null pStream means the writer's own.
    virtual bool Write(FbxDocument* pDocument, FbxIO* pStream);
    // Adapts pScene to what the file version can hold before the write, and undoes it after;
    // the undo gives back what the savable state recorded.
    virtual bool PreprocessScene(FbxScene& pScene) = 0;
    virtual bool PostprocessScene(FbxScene& pScene);
    // Writing to a caller's stream instead of a file is not offered.
    virtual bool SupportsStreams() const { return false; }

    // The stream of the open file; null when no file is open.
    FbxIO* GetStream() const { return mStream.get(); }
    // The document and scene of the running Write; null outside it.
    FbxDocument* GetDocument() const { return mDocument; }
    FbxScene* GetScene() const { return mScene; }
    // What PreprocessScene changed and PostprocessScene gives back.
    FbxSavableState& GetSavableState() { return mSavableState; }
    const FbxSavableState& GetSavableState() const { return mSavableState; }

    // Stores the version string ("FBX201400", ...) the next file is written in.
    virtual bool SetFileExportVersion(const std::string& pVersion);
    const std::string& GetFileExportVersion() const { return mFileExportVersion; }

    void SetRenamingMode(int pMode) { mRenamingMode = pMode; }
    int GetRenamingMode() const { return mRenamingMode; }
    void SetResamplingRate(double pRate) { mResamplingRate = pRate; }
    double GetResamplingRate() const { return mResamplingRate; }

    // The option tree the writer reads its switches from; may be null (defaults apply).
    FbxIOSettings* GetIOSettings() const { return mIOSettings; }
    void SetIOSettings(FbxIOSettings* pSettings) { mIOSettings = pSettings; }

    // A creation time to write instead of the clock's (for reproducible files).
    void SetCreationTime(std::optional<FbxCreationTime> pTime) { mCreationTime = pTime; }
    const std::optional<FbxCreationTime>& GetCreationTime() const { return mCreationTime; }

    // Threads that compress large arrays (FbxIO::ThreadCount); the bytes do not depend on it.
    void SetThreadCount(int pThreads) { mThreadCount = pThreads; }
    int GetThreadCount() const { return mThreadCount; }
    // The encoder of compressed arrays (FbxIO::Compressor).
    void SetCompressor(EFbxIOFieldCompressor pCompressor) { mCompressor = pCompressor; }
    EFbxIOFieldCompressor GetCompressor() const { return mCompressor; }

    EExportMode GetExportMode() const { return mExportMode; }
    void SetExportMode(EExportMode pMode) { mExportMode = pMode; }
    bool IsBinaryMode() const { return mExportMode != eASCII; }
    bool IsEncryptedMode() const { return mExportMode == eENCRYPTED; }

    int GetWriterID() const { return mWriterID; }
    FbxManager& GetFbxManager() const { return mManager; }
    FbxStatus& GetStatus() const { return mStatus; }

    // Option readers that fall back to pDefault when the writer has no option tree.
    bool GetBoolOption(const char* pPath, bool pDefault) const;
    int GetIntOption(const char* pPath, int pDefault) const;
    // "Export|AdvOptGrp|Cache|CacheSize" in KiB; 0 (the stream's default) for a value that is
    // not positive or larger than 64 MiB, so that a bad option cannot exhaust memory.
    unsigned GetCacheSizeOption() const;

protected:
    // The mode of a registry sub-id: 0 binary, 1 ASCII, 2 encrypted; nothing otherwise.
    static std::optional<EExportMode> ExportModeForSubID(int pSubID);

    // Called by Write(document) once the document is known to exist; false ends the write
    // before the scene is touched.
    virtual bool BeginWrite() { return true; }
    // Writes pDocument into the open pStream; false, with the status set, on failure.
    virtual bool WriteDocument(FbxDocument& pDocument, FbxIO& pStream) = 0;

    // The writer's stream with the layout pLayout (a stream of another layout is replaced),
    // set up with the cache size option and the pinned creation time, for FileCreate.
    FbxIO& PrepareStream(FbxIO::EBinaryType pLayout);
    // Drops the stream of a file that could not be created.
    void DropStream() { mStream.reset(); }

private:
    void FinishWrite();

    FbxManager& mManager;
    FbxStatus& mStatus;
    int mWriterID;
    EExportMode mExportMode = eBINARY;
    std::string mFileExportVersion;
    int mRenamingMode = 0;
    double mResamplingRate = 0.0;
    FbxIOSettings* mIOSettings = nullptr;
    std::optional<FbxCreationTime> mCreationTime;
    int mThreadCount = 1;
    EFbxIOFieldCompressor mCompressor = eZlibCompressor;
    std::unique_ptr<FbxIO> mStream;
    FbxDocument* mDocument = nullptr;
    FbxScene* mScene = nullptr;
    FbxSavableState mSavableState;
    FbxPolygonPreparation mPolygons;
};

}  // namespace vkfbx
