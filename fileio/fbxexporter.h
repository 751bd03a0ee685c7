// The front end of every export: records the target file, the writer id, the file version
// and the option tree, and at export time has a new writer create the file, write the
// document and close the file. The outcome of the last export stays in the status.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fileio/fbxcreationtime.h"
#include "fileio/fbxiobase.h"
#include "fileio/fbxiofieldcompressor.h"
#include "fileio/fbxiofileheaderinfo.h"

namespace vkfbx {

class FbxDocument;
class FbxIOPluginRegistry;
class FbxIOSettings;
class FbxWriter;

class FbxExporter : public FbxIOBase {
    VKFBX_OBJECT_DECLARE(FbxExporter, FbxIOBase);

public:
    // Forgets the previous target and status and records the new one. pWriterID -1 picks
    // the writer by the file name's extension (the native FBX writer when none matches).
    // pSettings is shared, not owned; null gives the exporter a tree of its own. Touches no
    // file and always succeeds.
    bool Initialize(const char* pFileName, int pWriterID = -1, FbxIOSettings* pSettings = nullptr);

    // The version string ("FBX201400", ...) the writer writes; empty lets the writer choose
    // its default. pRenamingMode is handed to the writer.
    bool SetFileExportVersion(const std::string& pVersion, int pRenamingMode = 0);
    const std::string& GetFileExportVersion() const { return mFileExportVersion; }

    // Writes pDocument to the file: a new writer creates the file, writes the document and
    // closes it, and the file replaces the one at the path only when all of that succeeded.
    // False on failure, with the status saying why; the status is cleared when an export
    // starts. Exports always run on the calling thread; pNonBlocking is accepted for
    // callers that pass it and changes nothing.
    bool Export(FbxDocument* pDocument, bool pNonBlocking = false);

    // The writer id in use (-1 before Initialize).
    int GetFileFormat() const { return mWriterID; }
    FbxIOFileHeaderInfo& GetFileHeaderInfo() { return mHeaderInfo; }
    FbxIOSettings* GetIOSettings() const { return mIOSettings; }
    // Shares pSettings (not owned); an option tree the exporter owned is destroyed.
    void SetIOSettings(FbxIOSettings* pSettings);
    void SetResamplingRate(double pRate) { mResamplingRate = pRate; }

    // A fixed creation time for every file written from now on (nullopt: the clock). Files of
    // the same scene written with the same creation time are identical byte for byte.
    void SetCreationTime(std::optional<FbxCreationTime> pTime) { mCreationTime = pTime; }

    // Threads that compress large arrays of binary files: 1 (the default) compresses on the
    // calling thread, 0 uses one per core. The file is the same byte for byte either way.
    void SetThreadCount(int pThreads) { mThreadCount = pThreads; }
    int GetThreadCount() const { return mThreadCount; }

    // The encoder of the compressed arrays of binary files: zlib (the default) or libdeflate
    // (faster; one stream per array on the calling thread, see FbxIOFieldLibdeflate).
    void SetCompressor(EFbxIOFieldCompressor pCompressor) { mCompressor = pCompressor; }
    EFbxIOFieldCompressor GetCompressor() const { return mCompressor; }

protected:
    FbxExporter(FbxManager& pManager, const char* pName);
    void Destruct(bool pRecursive) override;

private:
    // The manager's writer registry when it has one, else the library's.
    const FbxIOPluginRegistry& Registry() const;
    bool ExportOnCallingThread(FbxDocument& pDocument);
    bool CreateFile();
    void SetDocumentUrls(FbxDocument& pDocument) const;
    void ReleaseOwnedSettings();

    int mWriterID = -1;
    std::unique_ptr<FbxWriter> mWriter;
    std::string mFileExportVersion;
    int mRenamingMode = 0;
    double mResamplingRate = 0.0;
    FbxIOSettings* mIOSettings = nullptr;
    bool mOwnsIOSettings = false;
    FbxIOFileHeaderInfo mHeaderInfo;
    std::optional<FbxCreationTime> mCreationTime;
    int mThreadCount = 1;
    EFbxIOFieldCompressor mCompressor = eZlibCompressor;
};

}  // namespace vkfbx
