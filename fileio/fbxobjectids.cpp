/*
 * Hands out per-file object numbers from a map that only grows.
 */
#include "fileio/fbxobjectids.h"

#include "core/fbxobject.h"

namespace vkfbx {

FbxObjectIds::FbxObjectIds(const FbxObject& pDocument, const FbxObject* pRootNode)
    : mRootNode(pRootNode) {
    mIds.emplace(&pDocument, kDocumentId);
}

std::int64_t FbxObjectIds::GetId(const FbxObject& pObject) const {
    if (&pObject == mRootNode) {
        return kRootNodeId;
    }
    // With only the document stored, the next number is 2; try_emplace keeps an earlier one.
    const auto next = static_cast<std::int64_t>(mIds.size()) + kDocumentId;
    return mIds.try_emplace(&pObject, next).first->second;
}

}  // namespace vkfbx
