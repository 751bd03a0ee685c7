#include "fileio/fbxwriterfbx6document.h"

#include "fileio/fbxio.h"
#include "fileio/fbxwriterfbx6.h"

namespace vkfbx {

FbxWriterFbx6Document::FbxWriterFbx6Document(FbxWriterFbx6& pWriter, FbxIO& pStream,
                                             FbxDocument& pDocument)
    : mWriter(pWriter), mStream(pStream), mDocument(pDocument) {}

// The document's records are not written yet: the file holds the header and empty top-level
// record lists.
bool FbxWriterFbx6Document::WriteSections() {
    return !mWriter.GetStatus().Error();
}

void FbxWriterFbx6Document::WriteExtensionRecords() {}

}  // namespace vkfbx
