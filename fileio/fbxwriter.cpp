/*
 * Runs the write of a document from preparing the stream to closing it, and leaves the format
 * itself to WriteDocument. Write(pDocument) prepares a scene, passes on to the overload that picks
 * the stream, and then undoes the preparation through FinishWrite. The stream has to be open by
 * the time that overload checks it. Failures found here are reported through the shared mStatus
 * along with a false result.
 */
#include "fileio/fbxwriter.h"

#include <array>

#include "fileio/fbxiosettings.h"
#include "scene/fbxscene.h"

namespace vkfbx {

FbxWriter::FbxWriter(FbxManager& pManager, int pID, FbxStatus& pStatus)
    : mManager(pManager), mStatus(pStatus), mWriterID(pID) {}

// The check matters because FileClose records an error when there is no stream.
FbxWriter::~FbxWriter() {
    if (mStream != nullptr) {
        FileClose();
    }
}

// Sub-IDs are positions in this table: 0 is binary, 1 ASCII, 2 encrypted; any other number gives
// no mode.
std::optional<FbxWriter::EExportMode> FbxWriter::ExportModeForSubID(int pSubID) {
    static constexpr std::array<EExportMode, 3> kModes{eBINARY, eASCII, eENCRYPTED};
    if (pSubID < 0 || pSubID >= static_cast<int>(kModes.size())) {
        return std::nullopt;
    }
    return kModes[static_cast<std::size_t>(pSubID)];
}

// A stream of the same layout is reused, another layout replaces it. The settings are applied
// every time, so a reused stream does not keep old ones.
FbxIO& FbxWriter::PrepareStream(FbxIO::EBinaryType pLayout) {
    if (mStream == nullptr || mStream->GetBinaryType() != pLayout) {
        mStream = std::make_unique<FbxIO>(pLayout, mStatus);
    }
    mStream->CacheSize(GetCacheSizeOption());
    mStream->PinCreationTime(mCreationTime);
    mStream->ThreadCount(mThreadCount);
    mStream->Compressor(mCompressor);
    return *mStream;
}

bool FbxWriter::FileClose() {
    if (mStream == nullptr) {
        mStatus.SetCode(FbxStatus::eFailure, "File not opened");
        return false;
    }
    // The result is taken before the stream is destroyed; a second FileClose then fails with "File
    // not opened".
    const bool closed = mStream->ProjectClose();
    mStream.reset();
    return closed;
}

bool FbxWriter::IsFileOpen() const {
    return mStream != nullptr && mStream->IsFileOpen();
}

bool FbxWriter::Write(FbxDocument* pDocument) {
    if (pDocument == nullptr) {
        mStatus.SetCode(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    if (!BeginWrite()) {
        return false;
    }
    // Numbers are formatted by the stream without the process locale, so the locale is
    // neither read nor switched here.
    mDocument = pDocument;
    // Null for a document that is not a scene, which skips the scene steps both here and in
    // FinishWrite.
    mScene = dynamic_cast<FbxScene*>(pDocument);
    if (mScene != nullptr) {
        // Before the writer's own preparation, which then sees the meshes as written.
        mPolygons.Prepare(*mScene);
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

void FbxWriter::FinishWrite() {
    if (mScene != nullptr) {
        PostprocessScene(*mScene);
        mPolygons.Restore();
    }
    mDocument = nullptr;
    mScene = nullptr;
}

// A stream passed in takes precedence over the writer's own. This overload neither prepares nor
// restores the scene.
bool FbxWriter::Write(FbxDocument* pDocument, FbxIO* pStream) {
    if (pDocument == nullptr) {
        mStatus.SetCode(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    FbxIO* stream = pStream != nullptr ? pStream : mStream.get();
    if (stream == nullptr || !stream->IsFileOpen()) {
        mStatus.SetCode(FbxStatus::eFailure, "File not created");
        return false;
    }
    return WriteDocument(*pDocument, *stream);
}

bool FbxWriter::PostprocessScene(FbxScene& pScene) {
    (void)pScene;
    mSavableState.Restore();
    return true;
}

bool FbxWriter::SetFileExportVersion(const std::string& pVersion) {
    mFileExportVersion = pVersion;
    return true;
}

bool FbxWriter::GetBoolOption(const char* pPath, bool pDefault) const {
    return mIOSettings != nullptr ? mIOSettings->GetBoolProp(pPath, pDefault) : pDefault;
}

int FbxWriter::GetIntOption(const char* pPath, int pDefault) const {
    return mIOSettings != nullptr ? mIOSettings->GetIntProp(pPath, pDefault) : pDefault;
}

unsigned FbxWriter::GetCacheSizeOption() const {
    constexpr int kLargestCacheKiB = 64 * 1024;
    const int kib = GetIntOption("Export|AdvOptGrp|Cache|CacheSize", 0);
    // Sizes out of range become 0 instead of being clamped: 512 stays 512, while -1 and 70000 both
    // give 0.
    return kib > 0 && kib <= kLargestCacheKiB ? static_cast<unsigned>(kib) : 0u;
}

}  // namespace vkfbx
