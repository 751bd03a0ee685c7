// Helpers of the FBX 7 document writer tests: complete files written through a stream or
// exported from scenes with a pinned creation time, read back with the project's record
// reader, the file kinds every test walks, and small queries on the record tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/fbxobject.h"
#include "exporttesting.h"
#include "fbxreader.h"
#include "fileio/fbxcreationtime.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxio.h"
#include "fileio/fbxiosettings.h"
#include "core/fbxstatus.h"
#include "scene/fbxscene.h"

namespace vkfbx::testing {

inline FbxCreationTime PinnedCreationTime() {
    FbxCreationTime time;
    time.mYear = 2024;
    time.mMonth = 5;
    time.mDay = 17;
    time.mHour = 12;
    return time;
}

// The writer ids of the FBX 7 writer in the registry.
constexpr int kFbx7BinaryWriter = 0;
constexpr int kFbx7AsciiWriter = 1;

// A version and encoding of the FBX 7 writer.
struct Fbx7FileKind {
    const char* mVersionString;
    int mFileVersion;
    int mWriter;
};

// Every written version in both encodings.
inline constexpr Fbx7FileKind kFbx7FileKinds[] = {
    {"FBX201100", 7100, kFbx7BinaryWriter}, {"FBX201100", 7100, kFbx7AsciiWriter},
    {"FBX201200", 7200, kFbx7BinaryWriter}, {"FBX201200", 7200, kFbx7AsciiWriter},
    {"FBX201300", 7300, kFbx7BinaryWriter}, {"FBX201300", 7300, kFbx7AsciiWriter},
    {"FBX201400", 7400, kFbx7BinaryWriter}, {"FBX201400", 7400, kFbx7AsciiWriter},
    {"FBX201600", 7500, kFbx7BinaryWriter}, {"FBX201600", 7500, kFbx7AsciiWriter},
};

inline std::string KindLabel(const Fbx7FileKind& pKind) {
    return std::string(pKind.mVersionString) +
           (pKind.mWriter == kFbx7BinaryWriter ? " binary" : " ascii");
}

// Exports pScene with writer pWriter in pVersion and a pinned creation time; false (with the
// status text reported) when the export fails.
inline bool ExportScene(FbxScene& pScene, const std::string& pPath, const char* pVersion,
                        int pWriter, FbxIOSettings* pSettings = nullptr) {
    FbxExporter* exporter = FbxExporter::Create(&pScene, "");
    exporter->Initialize(pPath.c_str(), pWriter, pSettings);
    exporter->SetFileExportVersion(pVersion);
    exporter->SetCreationTime(PinnedCreationTime());
    const bool exported = exporter->Export(&pScene);
    EXPECT_TRUE(exported) << exporter->GetStatus().GetErrorString();
    exporter->Destroy();
    return exported;
}

// ExportScene, then what the reader makes of the file.
inline reader::File ExportAndReadScene(FbxScene& pScene, const std::string& pPath,
                                       const char* pVersion, int pWriter,
                                       FbxIOSettings* pSettings = nullptr) {
    ExportScene(pScene, pPath, pVersion, pWriter, pSettings);
    return ReadBack(pPath);
}

// A scene with its manager, exported with a pinned creation time.
class Fbx7Scene : public ManagedScene {
public:
    bool Export(const std::string& pPath, const char* pVersion, int pWriter,
                FbxIOSettings* pSettings = nullptr) {
        return ExportScene(*Scene(), pPath, pVersion, pWriter, pSettings);
    }

    reader::File ExportAndRead(const std::string& pPath, const char* pVersion = "FBX201400",
                               int pWriter = kFbx7BinaryWriter,
                               FbxIOSettings* pSettings = nullptr) {
        return ExportAndReadScene(*Scene(), pPath, pVersion, pWriter, pSettings);
    }
};

// The records of "Objects", and lookups by name.
class ObjectTable {
public:
    explicit ObjectTable(const reader::File& pFile) {
        if (const reader::Record* objects = pFile.Find("Objects")) {
            for (const reader::Record& record : objects->mChildren) {
                mRecords.push_back(&record);
            }
        }
    }
    const std::vector<const reader::Record*>& Records() const { return mRecords; }
    // The record whose name value (with prefix) is pName; null when none.
    const reader::Record* Named(const std::string& pName) const {
        for (const reader::Record* record : mRecords) {
            if (record->mValues.size() >= 2 && record->mValues[1].Text() == pName) {
                return record;
            }
        }
        return nullptr;
    }
    std::int64_t IdOf(const std::string& pName) const {
        const reader::Record* record = Named(pName);
        EXPECT_NE(record, nullptr) << pName;
        return record != nullptr ? record->mValues[0].mInt : -1;
    }
    // The name values of the records named pRecordName, in file order.
    std::vector<std::string> NamesOf(const std::string& pRecordName) const {
        std::vector<std::string> names;
        for (const reader::Record* record : mRecords) {
            if (record->mName == pRecordName) {
                names.push_back(record->mValues.at(1).Text());
            }
        }
        return names;
    }

private:
    std::vector<const reader::Record*> mRecords;
};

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

// The first value of pRecord as an integer; -1 (and a failed check for a null record) when
// there is none.
inline std::int64_t IntOf(const reader::Record* pRecord) {
    EXPECT_NE(pRecord, nullptr);
    return pRecord != nullptr && !pRecord->mValues.empty() ? pRecord->mValues[0].mInt : -1;
}

// Value pIndex of pRecord as text; "<none>" (and a failed check for a null record) when there
// is none.
inline std::string TextOf(const reader::Record* pRecord, std::size_t pIndex = 0) {
    EXPECT_NE(pRecord, nullptr);
    return pRecord != nullptr && pRecord->mValues.size() > pIndex ? pRecord->mValues[pIndex].Text()
                                                                  : std::string("<none>");
}

inline std::vector<std::string> TextsOf(const reader::Record& pRecord) {
    std::vector<std::string> texts;
    for (const reader::Value& value : pRecord.mValues) {
        texts.push_back(value.Text());
    }
    return texts;
}

// The savable properties of an object's class, in the order the writer walks them.
inline std::vector<std::string> SavablePropertyNames(const FbxObject& pObject) {
    std::vector<std::string> names;
    for (FbxProperty property = pObject.GetFirstProperty(); property.IsValid();
         property = pObject.GetNextProperty(property)) {
        if (!property.GetFlag(FbxPropertyFlags::eNotSavable)) {
            names.push_back(property.GetHierarchicalName());
        }
    }
    return names;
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
