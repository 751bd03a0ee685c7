// Helpers of the FBX 7 document writer tests: complete files written through a stream with a
// pinned creation time, read back with the project's record reader, and small queries on the
// record tree.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exporttesting.h"
#include "fbxreader.h"
#include "fileio/fbxcreationtime.h"
#include "fileio/fbxio.h"
#include "fileio/fbxstatus.h"

namespace vkfbx::testing {

inline FbxCreationTime PinnedCreationTime() {
    FbxCreationTime time;
    time.mYear = 2024;
    time.mMonth = 5;
    time.mDay = 17;
    time.mHour = 12;
    return time;
}

// A complete file (header, pBody's top-level records, footer) written through a fresh stream;
// returns what the reader makes of it.
inline reader::File WriteRecordsFile(const std::string& pPath, bool pBinary, int pVersion,
                                     const std::function<void(FbxIO&)>& pBody) {
    FbxStatus status;
    {
        FbxIO io(FbxIO::BinaryTypeForVersion(pVersion), status);
        io.PinCreationTime(PinnedCreationTime());
        io.Fbx7Support(true);
        EXPECT_TRUE(io.ProjectCreateEmpty(pPath, nullptr, pVersion, pBinary, false));
        io.ProjectWriteHeader(nullptr);
        pBody(io);
        io.ProjectClose();
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return ReadBack(pPath);
}

// The top-level records after the header extension and the binary section header.
inline std::vector<const reader::Record*> BodyRecords(const reader::File& pFile) {
    std::vector<const reader::Record*> records;
    for (const reader::Record& record : pFile.Records()) {
        if (record.mName != "FBXHeaderExtension" && record.mName != "FileId" &&
            record.mName != "CreationTime" && record.mName != "Creator") {
            records.push_back(&record);
        }
    }
    return records;
}

inline std::vector<std::string> ChildNames(const reader::Record& pRecord) {
    std::vector<std::string> names;
    for (const reader::Record& child : pRecord.mChildren) {
        names.push_back(child.mName);
    }
    return names;
}

// The "P" record named pName inside pRecord's "Properties70"; null when there is none.
inline const reader::Record* FindP(const reader::Record& pRecord, const std::string& pName) {
    const reader::Record* block = pRecord.Find("Properties70");
    if (block == nullptr) {
        return nullptr;
    }
    for (const reader::Record& p : block->mChildren) {
        if (p.mName == "P" && !p.mValues.empty() && p.mValues[0].Text() == pName) {
            return &p;
        }
    }
    return nullptr;
}

// The names of the "P" records of pRecord's "Properties70", in order.
inline std::vector<std::string> PNames(const reader::Record& pRecord) {
    std::vector<std::string> names;
    if (const reader::Record* block = pRecord.Find("Properties70")) {
        for (const reader::Record& p : block->mChildren) {
            names.push_back(p.mValues.empty() ? std::string() : p.mValues[0].Text());
        }
    }
    return names;
}

}  // namespace vkfbx::testing
