// Helpers shared by the field-stream tests: a scratch folder, whole-file reads, and a short
// way to write a file through a fresh stream and get its bytes back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/fbxio.h"
#include "fileio/fbxstatus.h"

namespace vkfbx::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vkfbx-fileio-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a scratch folder: " << std::strerror(errno);
        }
        mPath = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(mPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string File(const std::string& pName) const { return mPath + "/" + pName; }

    // Names of every entry of the folder, sorted.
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

inline void WriteBytes(const std::string& pPath, const std::string& pBytes) {
    std::ofstream stream(pPath, std::ios::binary | std::ios::trunc);
    stream.write(pBytes.data(), static_cast<std::streamsize>(pBytes.size()));
}

// How a test stream is set up before its body runs.
struct StreamSetup {
    bool mBinary = true;       // Binary or ASCII encoding.
    int mVersion = 7400;       // File version given at creation.
    bool mFbx7Support = true;  // Arrays allowed, 256-column ASCII lines.
    FbxIO::EBinaryType mLayout = FbxIO::eBinary32;
};

// The creation time every test file uses, so files are byte-identical between runs.
inline FbxCreationTime PinnedTime() {
    FbxCreationTime time;
    time.mYear = 1970;
    time.mMonth = 1;
    time.mDay = 1;
    time.mHour = 10;
    return time;
}

// Creates pPath with the setup, runs pBody, closes the stream; returns the file's bytes
// (empty when no file was written) and leaves the outcome in pStatus.
inline std::string WriteThroughStream(const std::string& pPath, const StreamSetup& pSetup,
                                      const std::function<void(FbxIO&)>& pBody,
                                      FbxStatus& pStatus) {
    {
        FbxIO io(pSetup.mLayout, pStatus);
        io.PinCreationTime(PinnedTime());
        io.Fbx7Support(pSetup.mFbx7Support);
        if (!io.ProjectCreateEmpty(pPath, nullptr, pSetup.mVersion, pSetup.mBinary, false)) {
            return std::string();
        }
        pBody(io);
        io.ProjectClose();
    }
    if (!std::filesystem::exists(pPath)) {
        return std::string();
    }
    return ReadBytes(pPath);
}

inline std::string WriteThroughStream(const std::string& pPath, const StreamSetup& pSetup,
                                      const std::function<void(FbxIO&)>& pBody) {
    FbxStatus status;
    std::string bytes = WriteThroughStream(pPath, pSetup, pBody, status);
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return bytes;
}

// Little-endian bytes of a value, for building expected binary records.
template <typename T>
std::string LittleEndian(T pValue) {
    std::string bytes(sizeof pValue, '\0');
    std::memcpy(bytes.data(), &pValue, sizeof pValue);
    return bytes;
}

template <typename T>
T ReadLittleEndian(const std::string& pBytes, std::size_t pOffset) {
    T value{};
    std::memcpy(&value, pBytes.data() + pOffset, sizeof value);
    return value;
}

}  // namespace vkfbx::testing
