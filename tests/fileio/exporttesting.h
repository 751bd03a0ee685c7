// Helpers of the export pipeline tests: a manager per test, a scratch folder, file reads and
// reading written files back with the project's record reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/fbxmanager.h"
#include "fbxreader.h"

namespace vkfbx::testing {

// A manager for the length of one test.
class ManagerFixture : public ::testing::Test {
protected:
    ManagerFixture() : mManager(FbxManager::Create()) {}
    ~ManagerFixture() override { mManager->Destroy(); }

    FbxManager* mManager;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class ExportScratch {
public:
    ExportScratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vkfbx-export-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a scratch folder: " << std::strerror(errno);
        }
        mPath = pattern;
    }
    ~ExportScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    ExportScratch(const ExportScratch&) = delete;
    ExportScratch& operator=(const ExportScratch&) = delete;

    std::string File(const std::string& pName) const { return mPath + "/" + pName; }

    // Every entry of the folder, hidden ones included, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mPath)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string mPath;
};

inline std::string ReadBytes(const std::string& pPath) {
    std::ifstream stream(pPath, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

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
