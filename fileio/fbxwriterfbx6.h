// The FBX 6.1 writer: files of version 6100, binary or ASCII, always with 32-bit record
// offsets. FileCreate writes the file header and header extension; Write prepares the scene,
// has the document writer fill the file and undoes the preparation.
#pragma once

#include <memory>

#include "fileio/fbxiopluginregistry.h"
#include "fileio/fbxwriter.h"
#include "fileio/fbxwriterfbx6preparation.h"

namespace vkfbx {

class FbxExporter;
struct FbxFormatProfile;

class FbxWriterFbx6 : public FbxWriter {
public:
    // pExporter supplies the option tree and the file header info and outlives the writer.
    FbxWriterFbx6(FbxManager& pManager, FbxExporter& pExporter, EExportMode pMode, int pID,
                  FbxStatus& pStatus);

    // The registry entry: "FBX 6.0 binary (*.fbx)", "FBX 6.0 ascii (*.fbx)",
    // "FBX 6.0 encrypted (*.fbx)" with the FBX 6 writable versions.
    static FbxWriterPluginInfo GetPluginInfo();
    // The registry's factory: sub-id 0 binary, 1 ASCII, 2 encrypted; null otherwise.
    static std::unique_ptr<FbxWriter> Create(FbxManager& pManager, FbxExporter& pExporter,
                                             int pSubID, int pID, FbxStatus& pStatus);

    bool FileCreate(const char* pFileName) override;
    // Adapts the scene to the 6.1 form (FbxWriterFbx6Preparation); PostprocessScene takes
    // every change back.
    bool PreprocessScene(FbxScene& pScene) override;
    bool PostprocessScene(FbxScene& pScene) override;

    FbxExporter& GetExporter() const { return mExporter; }
    // The row of the version that FileCreate settled on; before FileCreate, the row of the
    // version string as it is (FbxFbx6ProfileOf: "FBX201000" when it is empty).
    const FbxFormatProfile& GetProfile() const;

    // What the running write changed in the scene. Held by the writer, so exports of other
    // contexts never see it.
    FbxWriterFbx6Preparation& GetPreparation() { return mPreparation; }

protected:
    // Settles on the default version ("FBX201000") when no version was given.
    bool BeginWrite() override;
    // The document's sections (FbxWriterFbx6Document), the closing null record and footer,
    // and for binary scenes the extension section.
    bool WriteDocument(FbxDocument& pDocument, FbxIO& pStream) override;

private:
    FbxExporter& mExporter;
    FbxWriterFbx6Preparation mPreparation;
    const FbxFormatProfile* mProfile = nullptr;
};

}  // namespace vkfbx
