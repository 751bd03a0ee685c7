#include "fileio/fbxwriterfbx7.h"

#include <array>

#include "fileio/fbxexporter.h"
#include "fileio/fbxfileversion.h"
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

// The version written when the caller chose none: the newest this writer knows.
constexpr const char* kNewestVersion = "FBX202000";

// Versions up to this one have no "Visibility Inheritance" in their node records, and keep
// blend shape targets inside their mesh.
constexpr int kLastVersionWithoutVisibilityInheritance = 201100;
constexpr int kLastVersionWithLegacyTargets = 201100;
// Versions up to this one know no shape styles.
constexpr int kLastVersionWithoutShapeStyles = 201800;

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
    FbxIO& stream = PrepareStream(FbxIO::BinaryTypeForVersion(mFileVersion));

    // The stream binds a relative name to the working folder and says why a file cannot be
    // created.
    const std::string path = pFileName != nullptr ? pFileName : "";
    stream.Fbx7Support(true);
    if (!stream.ProjectCreateEmpty(path, this, mFileVersion, IsBinaryMode(), IsEncryptedMode())) {
        DropStream();
        return false;
    }
    return true;
}

bool FbxWriterFbx7::BeginWrite() {
    return !GetStatus().Error();
}

bool FbxWriterFbx7::WriteDocument(FbxDocument& pDocument, FbxIO& pStream) {
    ReadCompressionOptions(pStream);

    FbxWriterFbx7Document document(*this, pStream, pDocument);
    bool written = WriteFileHeader(pStream, document);
    if (written) {
        written = document.WriteSections();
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
    // Before FileCreate the version string may still be empty, which stands for the newest.
    const int version = mVersionNumber >= 0 ? mVersionNumber
                        : GetFileExportVersion().empty()
                            ? FbxFileVersionStrToInt(kNewestVersion)
                            : FbxFileVersionStrToInt(GetFileExportVersion());
    FbxUnusedObjects::Exclude(pScene, GetSavableState());
    if (version <= kLastVersionWithLegacyTargets) {
        mBlendShapes.PrepareLegacyTargets(pScene, GetSavableState());
    }
    if (version <= kLastVersionWithoutVisibilityInheritance) {
        for (int i = 0, count = pScene.GetNodeCount(); i < count; ++i) {
            GetSavableState().ExcludeProperty(*pScene.GetNode(i), "Visibility Inheritance");
        }
    }
    if (version <= kLastVersionWithoutShapeStyles) {
        FbxBlendShapePreparation::ExcludeShapeStyles(pScene, GetSavableState());
    }
    mAnimationPreparation.Prepare(pScene, GetSavableState(),
                                  GetBoolOption("Export|AdvOptGrp|Fbx|Animation", true),
                                  version <= kLastVersionWithLegacyTargets);
    return true;
}

bool FbxWriterFbx7::PostprocessScene(FbxScene& pScene) {
    mBlendShapes.Undo();
    const bool restored = FbxWriter::PostprocessScene(pScene);
    mAnimationPreparation.Restore();
    return restored;
}

}  // namespace vkfbx
