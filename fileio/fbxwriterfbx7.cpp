#include "fileio/fbxwriterfbx7.h"

#include <array>

#include "fileio/fbxexporter.h"
#include "fileio/fbxfileversion.h"
#include "fileio/fbxformatprofile.h"
#include "fileio/fbxio.h"
#include "fileio/fbxiosettings.h"
#include "fileio/fbxunusedobjects.h"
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

}  // namespace

FbxWriterFbx7::FbxWriterFbx7(FbxManager& pManager, FbxExporter& pExporter, EExportMode pMode,
                             int pID, FbxStatus& pStatus)
    : FbxWriter(pManager, pID, pStatus), mExporter(pExporter) {
    SetExportMode(pMode);
    SetIOSettings(pExporter.GetIOSettings());
}

FbxWriterPluginInfo FbxWriterFbx7::GetPluginInfo() {
    return FbxWriterPluginInfo{kDescriptions, "fbx", FbxFbx7WritableVersions(),
                               &FbxWriterFbx7::Create, true};
}

std::unique_ptr<FbxWriter> FbxWriterFbx7::Create(FbxManager& pManager, FbxExporter& pExporter,
                                                 int pSubID, int pID, FbxStatus& pStatus) {
    const std::optional<EExportMode> mode = ExportModeForSubID(pSubID);
    if (!mode) {
        return nullptr;
    }
    return std::make_unique<FbxWriterFbx7>(pManager, pExporter, *mode, pID, pStatus);
}

bool FbxWriterFbx7::FileCreate(const char* pFileName) {
    mProfile = &FbxFbx7ProfileOf(GetFileExportVersion());
    if (GetFileExportVersion().empty()) {
        SetFileExportVersion(mProfile->mName.mVersion);
    }

    // The layout depends on the version, so a stream left from another version is replaced.
    FbxIO& stream = PrepareStream(FbxIO::BinaryTypeForVersion(mProfile->mFileVersion));

    // The stream binds a relative name to the working folder and says why a file cannot be
    // created.
    const std::string path = pFileName != nullptr ? pFileName : "";
    stream.Fbx7Support(true);
    if (!stream.ProjectCreateEmpty(path, this, mProfile->mFileVersion, IsBinaryMode(),
                                   IsEncryptedMode())) {
        DropStream();
        return false;
    }
    return true;
}

const FbxFormatProfile& FbxWriterFbx7::GetProfile() const {
    // Before FileCreate the row follows the version string (empty stands for the newest).
    return mProfile != nullptr ? *mProfile : FbxFbx7ProfileOf(GetFileExportVersion());
}

bool FbxWriterFbx7::BeginWrite() {
    return !GetStatus().Error();
}

bool FbxWriterFbx7::WriteDocument(FbxDocument& pDocument, FbxIO& pStream) {
    ReadCompressionOptions(pStream);

    FbxWriterFbx7Document document(*this, pStream, pDocument);
    bool written = WriteFileHeader(pStream, document);
    try {
        if (written) {
            written = document.WriteSections();
        }
    } catch (...) {
        // Arrays still queued read curves that the scene's restoration destroys (the copies
        // made for the write): the threads stop before the exception leaves.
        pStream.StopArrayThreads();
        throw;
    }
    // The closing null record and footer; after an error the stream writes nothing and the
    // file is thrown away when it is closed.
    pStream.ProjectCloseSection();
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
    const FbxFormatProfile& profile = GetProfile();
    FbxUnusedObjects::Exclude(pScene, GetSavableState());
    if (profile.mTargetsInsideMeshes) {
        mBlendShapes.PrepareLegacyTargets(pScene, GetSavableState());
    }
    if (!profile.mVisibilityInheritance) {
        for (int i = 0, count = pScene.GetNodeCount(); i < count; ++i) {
            GetSavableState().ExcludeProperty(*pScene.GetNode(i), "Visibility Inheritance");
        }
    }
    if (!profile.mShapeStyles) {
        FbxBlendShapePreparation::ExcludeShapeStyles(pScene, GetSavableState());
    }
    mAnimationPreparation.Prepare(pScene, GetSavableState(),
                                  GetBoolOption("Export|AdvOptGrp|Fbx|Animation", true),
                                  profile.mTargetsInsideMeshes);
    return true;
}

bool FbxWriterFbx7::PostprocessScene(FbxScene& pScene) {
    mBlendShapes.Undo();
    const bool restored = FbxWriter::PostprocessScene(pScene);
    mAnimationPreparation.Restore();
    return restored;
}

}  // namespace vkfbx
