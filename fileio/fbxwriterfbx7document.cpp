#include "fileio/fbxwriterfbx7document.h"

#include "fileio/fbxio.h"
#include "fileio/fbxwriterfbx7.h"

namespace vkfbx {

FbxWriterFbx7Document::FbxWriterFbx7Document(FbxWriterFbx7& pWriter, FbxIO& pStream,
                                             FbxDocument& pDocument)
    : mWriter(pWriter), mStream(pStream), mDocument(pDocument) {}

// The document's records are not written yet: the file holds the header and an empty
// top-level record list.
void FbxWriterFbx7Document::WriteHeaderExtensionRecords() {}

bool FbxWriterFbx7Document::WriteSections() {
    return !mWriter.GetStatus().Error();
}

}  // namespace vkfbx
