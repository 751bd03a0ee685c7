// Helpers of the export pipeline tests: a manager per test, the scratch folder, file reads and
// reading written files back with the project's record reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/fbxmanager.h"
#include "fbxreader.h"
#include "scratchfolder.h"

namespace vkfbx::testing {

// A manager for the length of one test.
class ManagerFixture : public ::testing::Test {
protected:
    ManagerFixture() : mManager(FbxManager::Create()) {}
    ~ManagerFixture() override { mManager->Destroy(); }

    FbxManager* mManager;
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
