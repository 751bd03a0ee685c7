#include "fileio/fbxwriterfbx7.h"

#include <array>

#include "fileio/fbxexporter.h"
#include "fileio/fbxfileversion.h"
#include "fileio/fbxio.h"
#include "fileio/fbxiosettings.h"
#include "fileio/fbxwriterfbx7document.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

constexpr std::array<const char*, 3> kDescriptions{
    "FBX binary (*.fbx)",
    "FBX ascii (*.fbx)",
    "FBX encrypted (*.fbx)",
};

// The version written when the caller chose none: the newest this writer knows.
constexpr const char* kNewestVersion = "FBX202000";

// Versions up to this one have no "Visibility Inheritance" in their node records.
constexpr int kLastVersionWithoutVisibilityInheritance = 201100;

}  // namespace

FbxWriterFbx7::FbxWriterFbx7(FbxManager& pManager, FbxExporter& pExporter, EExportMode pMode,
                             int pID, FbxStatus& pStatus)
    : FbxWriter(pManager, pID, pStatus), mExporter(pExporter) {
    SetExportMode(pMode);
    SetIOSettings(pExporter.GetIOSettings());
}

FbxWriterFbx7::~FbxWriterFbx7() {
    if (mStream != nullptr) {
        FileClose();
    }
}

FbxWriterPluginInfo FbxWriterFbx7::GetPluginInfo() {
    return FbxWriterPluginInfo{kDescriptions, "fbx", FbxFbx7WritableVersions(),
                               &FbxWriterFbx7::Create, true};
}

std::unique_ptr<FbxWriter> FbxWriterFbx7::Create(FbxManager& pManager, FbxExporter& pExporter,
                                                 int pSubID, int pID, FbxStatus& pStatus) {
    static constexpr std::array<EExportMode, 3> kModes{eBINARY, eASCII, eENCRYPTED};
    if (pSubID < 0 || pSubID >= static_cast<int>(kModes.size())) {
        return nullptr;
    }
    return std::make_unique<FbxWriterFbx7>(pManager, pExporter,
                                           kModes[static_cast<std::size_t>(pSubID)], pID, pStatus);
}

int FbxWriterFbx7::FileVersionForVersionNumber(int pVersionNumber) {
    switch (pVersionNumber) {
        case 201100:
            return 7100;
        case 201200:
            return 7200;
        case 201300:
            return 7300;
        case 201400:
            return 7400;
        case 201600:
        case 201800:
            return 7500;
        default:
            return 7700;
    }
}

bool FbxWriterFbx7::FileCreate(const char* pFileName) {
    if (GetFileExportVersion().empty()) {
        SetFileExportVersion(kNewestVersion);
    }
    mVersionNumber = FbxFileVersionStrToInt(GetFileExportVersion());
    mFileVersion = FileVersionForVersionNumber(mVersionNumber);

    // The layout depends on the version, so a stream left from another version is replaced.
    const FbxIO::EBinaryType layout = FbxIO::BinaryTypeForVersion(mFileVersion);
    if (mStream == nullptr || mStream->GetBinaryType() != layout) {
        mStream = std::make_unique<FbxIO>(layout, GetStatus());
    }
    mStream->CacheSize(GetCacheSizeOption());
    mStream->PinCreationTime(GetCreationTime());

    // The stream binds a relative name to the working folder and says why a file cannot be
    // created.
    const std::string path = pFileName != nullptr ? pFileName : "";
    mStream->Fbx7Support(true);
    if (!mStream->ProjectCreateEmpty(path, this, mFileVersion, IsBinaryMode(), IsEncryptedMode())) {
        mStream.reset();
        return false;
    }
    return true;
}

bool FbxWriterFbx7::FileClose() {
    if (mStream == nullptr) {
        GetStatus().SetCode(FbxStatus::eFailure, "File not opened");
        return false;
    }
    const bool closed = mStream->ProjectClose();
    mStream.reset();
    return closed;
}

bool FbxWriterFbx7::IsFileOpen() const {
    return mStream != nullptr && mStream->IsFileOpen();
}

bool FbxWriterFbx7::Write(FbxDocument* pDocument) {
    if (pDocument == nullptr) {
        GetStatus().SetCode(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    if (GetStatus().Error()) {
        return false;
    }
    // Numbers are formatted by the stream without the process locale, so the locale is
    // neither read nor switched here.
    mDocument = pDocument;
    mScene = dynamic_cast<FbxScene*>(pDocument);
    if (mScene != nullptr) {
        PreprocessScene(*mScene);
    }
    bool written = false;
    try {
        written = Write(pDocument, nullptr);
    } catch (...) {
        // The scene goes back to the caller as it was, whatever stopped the write.
        FinishWrite();
        throw;
    }
    FinishWrite();
    return written;
}

void FbxWriterFbx7::FinishWrite() {
    if (mScene != nullptr) {
        PostprocessScene(*mScene);
    }
    mDocument = nullptr;
    mScene = nullptr;
}

bool FbxWriterFbx7::Write(FbxDocument* pDocument, FbxIO* pStream) {
    if (pDocument == nullptr) {
        GetStatus().SetCode(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    FbxIO* stream = pStream != nullptr ? pStream : mStream.get();
    if (stream == nullptr || !stream->IsFileOpen()) {
        GetStatus().SetCode(FbxStatus::eFailure, "File not created");
        return false;
    }
    ReadCompressionOptions(*stream);

    FbxWriterFbx7Document document(*this, *stream, *pDocument);
    bool written = WriteFileHeader(*stream, document);
    if (written) {
        written = document.WriteSections();
    }
    // The closing null record and footer; after an error the stream writes nothing and the
    // file is thrown away when it is closed.
    stream->ProjectCloseSection();
    return written && !GetStatus().Error();
}

void FbxWriterFbx7::ReadCompressionOptions(FbxIO& pStream) const {
    pStream.CompressArrays(GetBoolOption("Export|AdvOptGrp|Fbx|Compress_Arrays", true));
    pStream.CompressMinimumSize(GetIntOption("Export|AdvOptGrp|Fbx|Compress_Minsize", 1024));
    pStream.CompressLevel(GetIntOption("Export|AdvOptGrp|Fbx|Compress_Level", 1));
}

bool FbxWriterFbx7::WriteFileHeader(FbxIO& pStream, FbxWriterFbx7Document& pDocument) {
    const FbxIOFileHeaderInfo* headerInfo = &mExporter.GetFileHeaderInfo();
    if (pStream.ProjectWrite_BeginFileHeader() && pStream.ProjectWrite_BeginExtendedHeader() &&
        pStream.ProjectWrite_WriteExtendedHeader(headerInfo)) {
        pDocument.WriteHeaderExtensionRecords();
        if (pStream.ProjectWrite_EndExtendedHeader()) {
            pStream.ProjectWrite_EndFileHeader();
        }
    }
    // A failed header keeps the stream's reason (e.g. "Write error"), which tells the caller
    // more than a general "file is corrupted" would.
    return !GetStatus().Error();
}

bool FbxWriterFbx7::PreprocessScene(FbxScene& pScene) {
    // Before FileCreate the version string may still be empty, which stands for the newest.
    const int version = mVersionNumber >= 0 ? mVersionNumber
                        : GetFileExportVersion().empty()
                            ? FbxFileVersionStrToInt(kNewestVersion)
                            : FbxFileVersionStrToInt(GetFileExportVersion());
    if (version <= kLastVersionWithoutVisibilityInheritance) {
        for (int i = 0, count = pScene.GetNodeCount(); i < count; ++i) {
            mSavableState.ExcludeProperty(*pScene.GetNode(i), "Visibility Inheritance");
        }
    }
    return true;
}

bool FbxWriterFbx7::PostprocessScene(FbxScene& pScene) {
    (void)pScene;
    mSavableState.Restore();
    return true;
}

}  // namespace vkfbx
