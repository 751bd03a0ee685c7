// The ids that an FBX 7 file gives its objects, in object headers, "C" records, pose entries
// and the "Documents" section.
//
// Ids are numbered per file: the written document gets 1 and every other object the next
// number the first time the writer asks for it. The writer visits objects in the object
// model's own order (sections, record order, connection order), so the same calls give the
// same ids whatever else the process does meanwhile: objects that other contexts create on
// other threads take process-wide unique ids in between, but never change these numbers. The
// file never carries a memory address. Ids stay far below 2^53, so readers that hold ids as
// doubles (JavaScript) read them exactly. The scene's root node is always 0.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace vkfbx {

class FbxObject;

class FbxObjectIds {
public:
    // Ids are exact in a double up to this bound.
    static constexpr std::int64_t kIdLimit = std::int64_t{1} << 53;
    static constexpr std::int64_t kRootNodeId = 0;
    static constexpr std::int64_t kDocumentId = 1;

    // pRootNode may be null (a document that is not a scene).
    FbxObjectIds(const FbxObject& pDocument, const FbxObject* pRootNode);

    // The id of pObject in this file; an object seen for the first time gets the next number.
    std::int64_t GetId(const FbxObject& pObject) const;

private:
    const FbxObject* mRootNode;
    // Numbering is part of answering, so it is kept mutable behind the const query.
    mutable std::unordered_map<const FbxObject*, std::int64_t> mIds;
};

}  // namespace vkfbx
