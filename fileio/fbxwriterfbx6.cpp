#include "fileio/fbxwriterfbx6.h"

#include <array>
#include <string>

#include "fileio/fbxexporter.h"
#include "fileio/fbxfileversion.h"
#include "fileio/fbxio.h"
#include "fileio/fbxiosettings.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

constexpr std::array<const char*, 3> kDescriptions{
    "FBX 6.0 binary (*.fbx)",
    "FBX 6.0 ascii (*.fbx)",
    "FBX 6.0 encrypted (*.fbx)",
};

}  // namespace

FbxWriterFbx6::FbxWriterFbx6(FbxManager& pManager, FbxExporter& pExporter, EExportMode pMode,
                             int pID, FbxStatus& pStatus)
    : FbxWriter(pManager, pID, pStatus), mExporter(pExporter) {
    SetExportMode(pMode);
    SetIOSettings(pExporter.GetIOSettings());
}

FbxWriterFbx6::~FbxWriterFbx6() {
    if (mStream != nullptr) {
        FileClose();
    }
}

FbxWriterPluginInfo FbxWriterFbx6::GetPluginInfo() {
    return FbxWriterPluginInfo{kDescriptions, "fbx", FbxFbx6WritableVersions(),
                               &FbxWriterFbx6::Create, true};
}

std::unique_ptr<FbxWriter> FbxWriterFbx6::Create(FbxManager& pManager, FbxExporter& pExporter,
                                                 int pSubID, int pID, FbxStatus& pStatus) {
    static constexpr std::array<EExportMode, 3> kModes{eBINARY, eASCII, eENCRYPTED};
    if (pSubID < 0 || pSubID >= static_cast<int>(kModes.size())) {
        return nullptr;
    }
    return std::make_unique<FbxWriterFbx6>(pManager, pExporter,
                                           kModes[static_cast<std::size_t>(pSubID)], pID, pStatus);
}

bool FbxWriterFbx6::FileCreate(const char* pFileName) {
    if (mStream == nullptr) {
        mStream = std::make_unique<FbxIO>(FbxIO::eBinary32, GetStatus());
    }
    mStream->CacheSize(GetCacheSizeOption());
    mStream->PinCreationTime(GetCreationTime());

    FbxIOFileHeaderInfo& headerInfo = mExporter.GetFileHeaderInfo();
    headerInfo.mFileVersion = kFileVersion;

    // The stream binds a relative name to the working folder and says why a file cannot be
    // created.
    const std::string path = pFileName != nullptr ? pFileName : "";
    // FBX 7 support stays off: the 6.1 form has no arrays and wraps ASCII lines at 120.
    if (!mStream->ProjectCreate(path, this, IsBinaryMode(), IsEncryptedMode(), &headerInfo)) {
        // The file may exist already (the header failed): closing throws it away.
        mStream->ProjectClose();
        mStream.reset();
        return false;
    }
    return true;
}

bool FbxWriterFbx6::FileClose() {
    if (mStream == nullptr) {
        GetStatus().SetCode(FbxStatus::eFailure, "File not opened");
        return false;
    }
    const bool closed = mStream->ProjectClose();
    mStream.reset();
    return closed;
}

bool FbxWriterFbx6::IsFileOpen() const {
    return mStream != nullptr && mStream->IsFileOpen();
}

bool FbxWriterFbx6::Write(FbxDocument* pDocument) {
    if (pDocument == nullptr) {
        GetStatus().SetCode(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    // Numbers are formatted by the stream without the process locale, so the locale is
    // neither read nor switched here.
    mDocument = pDocument;
    mScene = dynamic_cast<FbxScene*>(pDocument);
    if (GetFileExportVersion().empty()) {
        SetFileExportVersion(kDefaultVersion);
    }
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

void FbxWriterFbx6::FinishWrite() {
    if (mScene != nullptr) {
        PostprocessScene(*mScene);
    }
    mDocument = nullptr;
    mScene = nullptr;
}

bool FbxWriterFbx6::Write(FbxDocument* pDocument, FbxIO* pStream) {
    if (pDocument == nullptr) {
        GetStatus().SetCode(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    FbxIO* stream = pStream != nullptr ? pStream : mStream.get();
    if (stream == nullptr || !stream->IsFileOpen()) {
        GetStatus().SetCode(FbxStatus::eFailure, "File not created");
        return false;
    }
    FbxWriterFbx6Document document(*this, *stream, *pDocument);
    document.WriteSections();
    stream->ProjectCloseSection();
    // Binary files of a scene end with a second record list that summarises the content.
    if (dynamic_cast<FbxScene*>(pDocument) != nullptr && stream->IsBinary() &&
        stream->ProjectCreateExtensionSection(false)) {
        document.WriteExtensionRecords();
        stream->ProjectCloseSection();
    }
    return !GetStatus().Error();
}

bool FbxWriterFbx6::PreprocessScene(FbxScene& pScene) {
    (void)pScene;
    return true;
}

bool FbxWriterFbx6::PostprocessScene(FbxScene& pScene) {
    (void)pScene;
    mSavableState.Restore();
    return true;
}

}  // namespace vkfbx
