// A document that holds reusable objects. The manager keeps three ("Fbx Libraries" with
// the system and user libraries inside it); nothing is ever put in them here.
#pragma once

#include "scene/fbxdocument.h"

namespace vkfbx {

class FbxLibrary : public FbxDocument {
    VKFBX_OBJECT_DECLARE(FbxLibrary, FbxDocument)

protected:
    FbxLibrary(FbxManager& manager, const char* name) : FbxDocument(manager, name) {}
    // The manager's libraries are bookkeeping, not documents anything is written from: the
    // objects a manager creates on its own are the libraries alone.
    bool CreatesDocumentInfo() const override { return false; }
};

}  // namespace vkfbx
