// The ids that an FBX 7 file gives its objects, in object headers, "C" records, pose entries
// and the "Documents" section.
//
// An id is derived from the object's unique id, counted from the unique id of the document
// being written: the document gets 1 and an object created after it 1 more than its distance
// from the document. So ids are small, positive, unique within the file and the same for the
// same calls after the document was created, whatever the process did before; the file never
// carries a memory address. An object created before the document (made elsewhere and joined
// to it later) counts down from 2^53 instead. Every id stays below 2^53, so readers that hold
// ids as doubles (JavaScript) read them exactly. The scene's root node is always 0.
#pragma once

#include <cstdint>

namespace vkfbx {

class FbxObject;

class FbxObjectIds {
public:
    // Ids are exact in a double up to this bound.
    static constexpr std::int64_t kIdLimit = std::int64_t{1} << 53;
    static constexpr std::int64_t kRootNodeId = 0;

    // pRootNode may be null (a document that is not a scene).
    FbxObjectIds(const FbxObject& pDocument, const FbxObject* pRootNode);

    // The written document itself gets 1.
    std::int64_t GetId(const FbxObject& pObject) const;

private:
    std::uint64_t mDocumentUniqueId;
    const FbxObject* mRootNode;
};

}  // namespace vkfbx
