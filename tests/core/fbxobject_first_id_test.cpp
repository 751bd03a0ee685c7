// Unique ids start at 0 with the first object of the process and grow by one per object,
// including the objects the manager creates on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/fbxmanager.h"
#include "core/fbxobject.h"

namespace vkfbx {
namespace {

TEST(UniqueIds, CountFromZeroAcrossManagersWithoutReuse) {
    FbxManager* manager = FbxManager::Create();
    std::vector<FbxUInt64> ids;
    for (int i = 0; i < manager->GetDocumentCount(); ++i) {
        ids.push_back(manager->GetDocumentObject(i)->GetUniqueID());  // libraries, if any
    }
    for (int i = 0; i < manager->GetObjectCount(); ++i) {
        ids.push_back(manager->GetObject(i)->GetUniqueID());
    }
    const FbxObject* first = FbxObject::Create(manager, "first");
    const FbxObject* second = FbxObject::Create(manager, "second");
    ASSERT_NE(first, nullptr);
    ids.push_back(first->GetUniqueID());
    ids.push_back(second->GetUniqueID());
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i], i);
    }
    EXPECT_EQ(second->GetUniqueID(), first->GetUniqueID() + 1);
    const FbxUInt64 last = second->GetUniqueID();
    manager->Destroy();

    // A later manager goes on counting: ids are never reused.
    manager = FbxManager::Create();
    const FbxObject* later = FbxObject::Create(manager, "later");
    EXPECT_GT(later->GetUniqueID(), last);
    manager->Destroy();
}

}  // namespace
}  // namespace vkfbx
