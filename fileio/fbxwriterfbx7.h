// The FBX 7 writer: files of versions 7100 to 7500 (and 7700 for newer version strings),
// binary or ASCII. It owns the field stream for the time of one export, prepares the scene
// for the chosen version, has the document writer fill the file and undoes the preparation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/fbxanimationpreparation.h"
#include "fileio/fbxblendshapepreparation.h"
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

    // The file version number of a version integer (FbxFileVersionStrToInt): 201100 to
    // 201400 give 7100 to 7400, 201600 and 201800 give 7500, everything else 7700.
    static int FileVersionForVersionNumber(int pVersionNumber);

    bool FileCreate(const char* pFileName) override;
    bool PreprocessScene(FbxScene& pScene) override;
    bool PostprocessScene(FbxScene& pScene) override;

    // The file version number that FileCreate chose (7700 before).
    int GetFileVersion() const { return mFileVersion; }
    // The integer of the version string that FileCreate settled on (-1 before).
    int GetVersionNumber() const { return mVersionNumber; }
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
    int mFileVersion = 7700;
    int mVersionNumber = -1;
};

}  // namespace vkfbx
