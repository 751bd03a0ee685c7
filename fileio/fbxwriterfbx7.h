// The FBX 7 writer: files of versions 7100 to 7500 (and 7700 for newer version strings),
// binary or ASCII. It owns the field stream for the time of one export, prepares the scene
// for the chosen version, has the document writer fill the file and undoes the preparation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/fbxanimationpreparation.h"
#include "fileio/fbxblendshapepreparation.h"
#include "fileio/fbxformatprofile.h"
#include "fileio/fbxiopluginregistry.h"
#include "fileio/fbxwriter.h"

namespace vkfbx {

class FbxExporter;
class FbxWriterFbx7Document;

class FbxWriterFbx7 : public FbxWriter {
public:
    // pExporter supplies the option tree and the file header info and outlives the writer.
    FbxWriterFbx7(FbxManager& pManager, FbxExporter& pExporter, EExportMode pMode, int pID,
                  FbxStatus& pStatus);

    // The registry entry of the writer: "FBX binary (*.fbx)", "FBX ascii (*.fbx)" and
    // "FBX encrypted (*.fbx)" with the FBX 7 writable versions.
    static FbxWriterPluginInfo GetPluginInfo();
    // The registry's factory: sub-id 0 binary, 1 ASCII, 2 encrypted; null otherwise.
    static std::unique_ptr<FbxWriter> Create(FbxManager& pManager, FbxExporter& pExporter,
                                             int pSubID, int pID, FbxStatus& pStatus);

    bool FileCreate(const char* pFileName) override;
    bool PreprocessScene(FbxScene& pScene) override;
    bool PostprocessScene(FbxScene& pScene) override;

    // The row of the version that FileCreate settled on; before FileCreate, the row of the
    // version string as it is (FbxFbx7ProfileOf).
    const FbxFormatProfile& GetProfile() const;
    // The file version number that FileCreate chose (7700 before).
    int GetFileVersion() const { return mProfile != nullptr ? mProfile->mFileVersion : 7700; }
    FbxExporter& GetExporter() const { return mExporter; }

protected:
    // A status that already holds an error ends the write.
    bool BeginWrite() override;
    // The file: header, header extension (with the document's "SceneInfo"), the document's
    // sections (FbxWriterFbx7Document), then the section's closing null record and footer.
    bool WriteDocument(FbxDocument& pDocument, FbxIO& pStream) override;

private:
    void ReadCompressionOptions(FbxIO& pStream) const;
    bool WriteFileHeader(FbxIO& pStream, FbxWriterFbx7Document& pDocument);

    FbxExporter& mExporter;
    FbxAnimationPreparation mAnimationPreparation;
    FbxBlendShapePreparation mBlendShapes;
    const FbxFormatProfile* mProfile = nullptr;
};

}  // namespace vkfbx
