/*
 * Runs an export from a recorded target to a finished file. Initialize stores the path, writer id
 * and option tree; Export then clears the status, has the registry make a writer, hands it the
 * stored settings, writes the document and closes the file. The writer lives for one export, so
 * the settings are kept in fields here and passed on each time. The status decides the outcome
 * together with the return values: an error recorded in it makes the export fail even when the
 * steps returned true.
 */
#include "fileio/fbxexporter.h"

#include <cmath>
#include <limits>
#include <new>

#include "core/fbxmanager.h"
#include "fileio/fbxiopluginregistry.h"
#include "fileio/fbxiosettings.h"
#include "fileio/fbxpathutils.h"
#include "fileio/fbxwriter.h"
#include "scene/fbxdocument.h"
#include "scene/fbxdocumentinfo.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxExporter);

namespace {

// Keeps the reason a step gave and puts what failed in front of it.
void PrefixFailure(FbxStatus& pStatus, const char* pWhat) {
    // An error without text would leave nothing after the colon. With text, "File not created" and
    // "Uninitialized filename" become "File not created: Uninitialized filename".
    if (pStatus.Error() && pStatus.GetErrorString()[0] != '\0') {
        // Taken as a copy, because the next call overwrites the status the text is read from.
        const std::string reason = pStatus.GetErrorString();
        pStatus.SetCodeText(FbxStatus::eFailure, std::string(pWhat) + ": " + reason);
    } else {
        pStatus.SetCode(FbxStatus::eFailure, "%s", pWhat);
    }
}

}  // namespace

FbxExporter::FbxExporter(FbxManager& pManager, const char* pName) : FbxIOBase(pManager, pName) {}

const FbxIOPluginRegistry& FbxExporter::Registry() const {
    const FbxManager* manager = GetFbxManager();
    const FbxIOPluginRegistry* own = manager != nullptr ? manager->GetIOPluginRegistry() : nullptr;
    return own != nullptr ? *own : FbxIOPluginRegistry::GetDefault();
}

void FbxExporter::Destruct(bool pRecursive) {
    // The writer was created with a reference to this exporter, so it goes first, while the
    // exporter and its settings still exist.
    mWriter.reset();
    ReleaseOwnedSettings();
    FbxIOBase::Destruct(pRecursive);
}

void FbxExporter::ReleaseOwnedSettings() {
    // A shared tree is merely forgotten. Resetting both fields makes a second call do nothing.
    if (mOwnsIOSettings && mIOSettings != nullptr) {
        mIOSettings->Destroy();
    }
    mIOSettings = nullptr;
    mOwnsIOSettings = false;
}

void FbxExporter::SetIOSettings(FbxIOSettings* pSettings) {
    // Without this return, handing the exporter its own tree would destroy it and then store the
    // dead pointer.
    if (pSettings == mIOSettings) {
        return;
    }
    ReleaseOwnedSettings();
    mIOSettings = pSettings;
}

bool FbxExporter::Initialize(const char* pFileName, int pWriterID, FbxIOSettings* pSettings) {
    mWriter.reset();
    GetStatus().Clear();
    if (pSettings != nullptr) {
        SetIOSettings(pSettings);
    } else if (mIOSettings == nullptr || !mOwnsIOSettings) {
        // With null settings a tree the exporter already owns is kept, options included; a shared
        // one is replaced, so another caller's options do not carry over.
        ReleaseOwnedSettings();
        mIOSettings = FbxIOSettings::Create(GetFbxManager(), FbxIOSettings::kRootName);
        mOwnsIOSettings = mIOSettings != nullptr;
    }
    // Has to precede the writer lookup, which reads the extension back through GetFileName.
    SetFileName(pFileName);
    if (pWriterID < 0) {
        const FbxIOPluginRegistry& registry = Registry();
        pWriterID = registry.FindWriterIDByExtension(FbxPathUtils::GetExtensionName(GetFileName()));
        if (pWriterID < 0) {
            pWriterID = registry.GetNativeWriterFormat();
        }
    }
    mWriterID = pWriterID;
    return true;
}

bool FbxExporter::SetFileExportVersion(const std::string& pVersion, int pRenamingMode) {
    mFileExportVersion = pVersion;
    mRenamingMode = pRenamingMode;
    // Between exports no writer exists, and the values wait in the fields until the next one is
    // created.
    if (mWriter != nullptr) {
        mWriter->SetRenamingMode(pRenamingMode);
        return mWriter->SetFileExportVersion(pVersion);
    }
    return true;
}

bool FbxExporter::Export(FbxDocument* pDocument, bool pNonBlocking) {
    (void)pNonBlocking;
    FbxStatus& status = GetStatus();
    // Each export starts afresh: an earlier failure must not fail this one.
    status.Clear();
    if (pDocument == nullptr) {
        status.SetCode(FbxStatus::eFailure, "Invalid document handle");
        return false;
    }
    try {
        return ExportOnCallingThread(*pDocument);
    } catch (const std::bad_alloc&) {
        // A reason recorded before the exception is the more precise one and is kept.
        if (!status.Error()) {
            status.SetCode(FbxStatus::eInsufficientMemory);
        }
    } catch (...) {
        if (!status.Error()) {
            status.SetCode(FbxStatus::eFailure, "Unexpected failure while writing the file");
        }
    }
    // The status holds an error, so closing throws the unfinished file away.
    try {
        mWriter.reset();
    } catch (...) {
    }
    return false;
}

bool FbxExporter::ExportOnCallingThread(FbxDocument& pDocument) {
    FbxStatus& status = GetStatus();
    if (!CreateFile()) {
        PrefixFailure(status, "File not created");
        mWriter.reset();
        return false;
    }
    mWriter->SetRenamingMode(mRenamingMode);
    // A rate of zero, the default, means unset and leaves the writer's own rate alone.
    if (std::fabs(mResamplingRate) > std::numeric_limits<double>::epsilon()) {
        mWriter->SetResamplingRate(mResamplingRate);
    }
    // Placed after CreateFile so that a failed creation leaves the document's URLs unchanged, and
    // before Write so that the new ones are in place for it.
    SetDocumentUrls(pDocument);

    bool written = mWriter->Write(&pDocument);
    if (!written && !status.Error()) {
        // Closing must not keep a file whose writing failed.
        status.SetCode(FbxStatus::eFailure, "The document could not be written");
    }
    const bool closed = mWriter->FileClose();
    mWriter.reset();
    if (!closed && !status.Error()) {
        status.SetCode(FbxStatus::eFailure, "File not closed");
    }
    return written && closed && !status.Error();
}

bool FbxExporter::CreateFile() {
    FbxStatus& status = GetStatus();
    if (GetFileName().empty()) {
        status.SetCode(FbxStatus::eFailure, "Uninitialized filename");
        return false;
    }
    if (mWriter == nullptr) {
        FbxManager* manager = GetFbxManager();
        if (manager == nullptr) {
            // No error is set here, so PrefixFailure reports the bare "File not created".
            return false;
        }
        mWriter = Registry().CreateWriter(*manager, *this, mWriterID, status);
        if (mWriter == nullptr) {
            return false;
        }
    }
    mWriter->SetFileExportVersion(mFileExportVersion);
    mWriter->SetCreationTime(mCreationTime);
    mWriter->SetThreadCount(mThreadCount);
    mWriter->SetCompressor(mCompressor);
    return mWriter->FileCreate(GetFileName().c_str());
}

void FbxExporter::SetDocumentUrls(FbxDocument& pDocument) const {
    FbxDocumentInfo* info = pDocument.GetDocumentInfo();
    if (info == nullptr) {
        return;
    }
    const std::string url = FbxPathUtils::Clean(GetFileName());
    info->SrcDocumentUrl.Set(url);
    info->DocumentUrl.Set(url);
}

}  // namespace vkfbx
