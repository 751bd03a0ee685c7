// Helpers of the export pipeline tests: a manager per test, a scene with its own manager, the
// scratch folder, file reads and reading written files back with the project's record reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/fbxmanager.h"
#include "fbxreader.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scratchfolder.h"

namespace vkfbx::testing {

// A manager for the length of one test.
class ManagerFixture : public ::testing::Test {
protected:
    ManagerFixture() : mManager(FbxManager::Create()) {}
    ~ManagerFixture() override { mManager->Destroy(); }

    FbxManager* mManager;
};

// A scene with its own manager, destroyed with it.
class ManagedScene {
public:
    ManagedScene() : mManager(FbxManager::Create()), mScene(FbxScene::Create(mManager, "")) {}
    ~ManagedScene() { mManager->Destroy(); }
    ManagedScene(const ManagedScene&) = delete;
    ManagedScene& operator=(const ManagedScene&) = delete;

    FbxManager* Manager() const { return mManager; }
    FbxScene* Scene() const { return mScene; }
    FbxNode* Root() const { return mScene->GetRootNode(); }

    // A new node under pParent (null: the root node).
    FbxNode* AddNode(const char* pName, FbxNode* pParent = nullptr) {
        FbxNode* node = FbxNode::Create(mScene, pName);
        (pParent != nullptr ? pParent : Root())->AddChild(node);
        return node;
    }

private:
    FbxManager* mManager;
    FbxScene* mScene;
};

// Parses a written file with the record reader; fails the test when it is malformed.
inline reader::File ReadBack(const std::string& pPath) {
    reader::File file;
    std::string error;
    EXPECT_TRUE(reader::ReadFile(pPath, file, error)) << pPath << ": " << error;
    return file;
}

// The integer of a one-value record under "FBXHeaderExtension"; -1 when absent.
inline std::int64_t HeaderValue(const reader::File& pFile, const char* pName) {
    const reader::Record* header = pFile.Find("FBXHeaderExtension");
    const reader::Record* record = header != nullptr ? header->Find(pName) : nullptr;
    return record != nullptr && !record->mValues.empty() ? record->mValues[0].mInt : -1;
}

}  // namespace vkfbx::testing
