#include "fileio/fbxwriterfbx6.h"

#include <array>
#include <string>

#include "fileio/fbxexporter.h"
#include "fileio/fbxfileversion.h"
#include "fileio/fbxformatprofile.h"
#include "fileio/fbxio.h"
#include "fileio/fbxiosettings.h"
#include "fileio/fbxunusedobjects.h"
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

FbxWriterPluginInfo FbxWriterFbx6::GetPluginInfo() {
    return FbxWriterPluginInfo{kDescriptions, "fbx", FbxFbx6WritableVersions(),
                               &FbxWriterFbx6::Create, true};
}

std::unique_ptr<FbxWriter> FbxWriterFbx6::Create(FbxManager& pManager, FbxExporter& pExporter,
                                                 int pSubID, int pID, FbxStatus& pStatus) {
    const std::optional<EExportMode> mode = ExportModeForSubID(pSubID);
    if (!mode) {
        return nullptr;
    }
    return std::make_unique<FbxWriterFbx6>(pManager, pExporter, *mode, pID, pStatus);
}

bool FbxWriterFbx6::FileCreate(const char* pFileName) {
    FbxIO& stream = PrepareStream(FbxIO::eBinary32);

    mProfile = &FbxFbx6ProfileOf(GetFileExportVersion());
    FbxIOFileHeaderInfo& headerInfo = mExporter.GetFileHeaderInfo();
    headerInfo.mFileVersion = mProfile->mFileVersion;

    // The stream binds a relative name to the working folder and says why a file cannot be
    // created.
    const std::string path = pFileName != nullptr ? pFileName : "";
    // FBX 7 support stays off: the 6.1 form has no arrays and wraps ASCII lines at 120.
    if (!stream.ProjectCreate(path, this, IsBinaryMode(), IsEncryptedMode(), &headerInfo)) {
        // The file may exist already (the header failed): closing throws it away.
        stream.ProjectClose();
        DropStream();
        return false;
    }
    return true;
}

const FbxFormatProfile& FbxWriterFbx6::GetProfile() const {
    return mProfile != nullptr ? *mProfile : FbxFbx6ProfileOf(GetFileExportVersion());
}

bool FbxWriterFbx6::BeginWrite() {
    if (GetFileExportVersion().empty()) {
        SetFileExportVersion(GetProfile().mName.mVersion);
    }
    return true;
}

bool FbxWriterFbx6::WriteDocument(FbxDocument& pDocument, FbxIO& pStream) {
    FbxWriterFbx6Document document(*this, pStream, pDocument);
    document.WriteSections();
    // The section is closed whatever happened; after an error the stream writes nothing more
    // and the status keeps the first reason.
    pStream.ProjectCloseSection();
    // Binary files of a scene end with a second record list that summarises the content.
    if (dynamic_cast<FbxScene*>(&pDocument) != nullptr && pStream.IsBinary() &&
        pStream.ProjectCreateExtensionSection(false)) {
        document.WriteExtensionRecords();
        pStream.ProjectCloseSection();
    }
    return !GetStatus().Error();
}

bool FbxWriterFbx6::PreprocessScene(FbxScene& pScene) {
    FbxUnusedObjects::Exclude(pScene, GetSavableState());
    mPreparation.Prepare(pScene, GetProfile());
    return true;
}

bool FbxWriterFbx6::PostprocessScene(FbxScene& pScene) {
    mPreparation.Restore();
    return FbxWriter::PostprocessScene(pScene);
}

}  // namespace vkfbx
