/*
 * Opens one field, appends each flag as a further string value and closes it; an empty list writes
 * nothing.
 */
#include "fileio/fbxtypeflags.h"

#include "fileio/fbxio.h"

namespace vkfbx {

void FbxWriteTypeFlags(FbxIO& pStream, const std::vector<std::string>& pFlags) {
    if (pFlags.empty()) {
        return;
    }
    pStream.FieldWriteBegin("TypeFlags");
    for (const std::string& flag : pFlags) {
        pStream.FieldWriteS(flag);
    }
    pStream.FieldWriteEnd();
}

}  // namespace vkfbx
