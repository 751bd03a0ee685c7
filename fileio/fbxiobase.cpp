#include "fileio/fbxiobase.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxIOBase);

FbxIOBase::FbxIOBase(FbxManager& pManager, const char* pName) : FbxObject(pManager, pName) {}

void FbxIOBase::Construct(const FbxObject* pFrom) {
    FbxObject::Construct(pFrom);
    // Exporters are created in the scene they write but are no part of its content.
    SetObjectFlags(eSavable, false);
}

}  // namespace vkfbx
