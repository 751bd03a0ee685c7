// Helpers shared by the field-stream tests: the scratch folder, whole-file writes, and a short
// way to write a file through a fresh stream and get its bytes back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "fileio/fbxio.h"
#include "core/fbxstatus.h"
#include "scratchfolder.h"

namespace vkfbx::testing {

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
