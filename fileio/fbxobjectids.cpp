#include "fileio/fbxobjectids.h"

#include "core/fbxobject.h"

namespace vkfbx {

FbxObjectIds::FbxObjectIds(const FbxObject& pDocument, const FbxObject* pRootNode)
    : mDocumentUniqueId(pDocument.GetUniqueID()), mRootNode(pRootNode) {}

std::int64_t FbxObjectIds::GetId(const FbxObject& pObject) const {
    if (&pObject == mRootNode) {
        return kRootNodeId;
    }
    const std::uint64_t uniqueId = pObject.GetUniqueID();
    // Both ranges stay apart as long as the process creates fewer than 2^53 objects, which no
    // process can hold.
    if (uniqueId >= mDocumentUniqueId) {
        return static_cast<std::int64_t>(uniqueId - mDocumentUniqueId) + 1;
    }
    return kIdLimit - static_cast<std::int64_t>(mDocumentUniqueId - uniqueId);
}

}  // namespace vkfbx
