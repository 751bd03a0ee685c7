// The ids of the objects that an FBX 7 file carries as records: every object header written
// in "Objects", the root node (the "RootNode" record) and the documents of "Documents".
// Connections and pose entries consult it so that no link names an id without a record,
// which importers would reject or resolve to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace vkfbx {

class FbxWrittenRecords {
public:
    void Add(std::int64_t pId) { mIds.insert(pId); }
    bool Contains(std::int64_t pId) const { return mIds.count(pId) != 0; }
    std::size_t GetCount() const { return mIds.size(); }
    void Reserve(std::size_t pCount) { mIds.reserve(pCount); }
    void Clear() { mIds.clear(); }

private:
    // Only asked for membership, never iterated, so its order cannot reach the file.
    std::unordered_set<std::int64_t> mIds;
};

}  // namespace vkfbx
