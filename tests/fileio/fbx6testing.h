// Helpers of the FBX 6.1 writer tests: scenes exported as 6.1 files with a pinned creation
// time, read back with the project's record reader, and the queries the 6.1 form needs:
// objects by prefixed name, "Properties60" values, and every name that a record refers to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/fbxmanager.h"
#include "exporttesting.h"
#include "fbx7testing.h"
#include "fbxreader.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxiosettings.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"

namespace vkfbx::testing {

// The writer ids of the 6.1 writer in the registry.
constexpr int kFbx6BinaryWriter = 3;
constexpr int kFbx6AsciiWriter = 4;

// A scene with its manager; exports with a pinned creation time.
class Fbx6Scene : public ManagedScene {
public:
    // Writes the scene with writer pWriter (3: 6.1 binary, 4: 6.1 ASCII, 0/1: FBX 7) in
    // pVersion (empty: the writer's default); the status text when it fails, else "".
    std::string Export(const std::string& pPath, int pWriter, const char* pVersion = "",
                       FbxIOSettings* pSettings = nullptr) {
        FbxExporter* exporter = FbxExporter::Create(Scene(), "");
        exporter->Initialize(pPath.c_str(), pWriter, pSettings);
        if (pVersion[0] != '\0') {
            exporter->SetFileExportVersion(pVersion);
        }
        exporter->SetCreationTime(PinnedCreationTime());
        const bool exported = exporter->Export(Scene());
        std::string error = exported ? std::string() : exporter->GetStatus().GetErrorString();
        if (!exported && error.empty()) {
            error = "failed without a reason";
        }
        exporter->Destroy();
        return error;
    }

    reader::File ExportAndRead(const std::string& pPath, int pWriter = kFbx6BinaryWriter) {
        const std::string error = Export(pPath, pWriter);
        EXPECT_EQ(error, "");
        return ReadBack(pPath);
    }
};

using Record = reader::Record;

inline std::vector<std::string> TopLevelNames(const reader::File& pFile, std::size_t pSection = 0) {
    std::vector<std::string> names;
    for (const Record& record : pFile.mSections.at(pSection).mRecords) {
        names.push_back(record.mName);
    }
    return names;
}

// The records of "Objects" by their first value (the prefixed name); null when none.
inline const Record* FindObject(const reader::File& pFile, const std::string& pName) {
    const Record* objects = pFile.Find("Objects");
    if (objects == nullptr) {
        return nullptr;
    }
    for (const Record& record : objects->mChildren) {
        if (!record.mValues.empty() && record.mValues[0].Text() == pName) {
            return &record;
        }
    }
    return nullptr;
}

// The "Property" record named pName inside pRecord's "Properties60"; null when none.
inline const Record* FindProperty60(const Record& pRecord, const std::string& pName) {
    const Record* block = pRecord.Find("Properties60");
    if (block == nullptr) {
        return nullptr;
    }
    for (const Record& p : block->mChildren) {
        if (p.mName == "Property" && !p.mValues.empty() && p.mValues[0].Text() == pName) {
            return &p;
        }
    }
    return nullptr;
}

// The numbers after name, type and flags of a "Property" record (empty when absent).
inline std::vector<double> PropertyNumbers(const Record& pObject, const std::string& pName) {
    std::vector<double> numbers;
    if (const Record* p = FindProperty60(pObject, pName)) {
        for (std::size_t i = 3; i < p->mValues.size(); ++i) {
            numbers.push_back(p->mValues[i].mReal);
        }
    }
    return numbers;
}

// Every number of a record's values, in order.
inline std::vector<double> NumbersOf(const Record* pRecord) {
    std::vector<double> numbers;
    if (pRecord != nullptr) {
        for (const reader::Value& value : pRecord->mValues) {
            numbers.push_back(value.mReal);
        }
    }
    return numbers;
}

// The names of the objects of "Objects" (each record's first value), with the root's name.
inline std::multiset<std::string> ObjectNames(const reader::File& pFile) {
    std::multiset<std::string> names;
    if (const Record* objects = pFile.Find("Objects")) {
        for (const Record& record : objects->mChildren) {
            if (!record.mValues.empty()) {
                names.insert(record.mValues[0].Text());
            }
        }
    }
    return names;
}

// Every name that a record of the file refers to: both ends of each "Connect", each pose
// entry's "Node", each texture's "Media" (its video), each object a take animates. Each must
// name an object of "Objects", or the root "Model::Scene".
inline std::vector<std::string> ReferencedNames(const reader::File& pFile) {
    std::vector<std::string> names;
    if (const Record* connections = pFile.Find("Connections")) {
        for (const Record& c : connections->mChildren) {
            EXPECT_EQ(c.mName, "Connect");
            const std::string kind = c.mValues.at(0).Text();
            if (kind == "OO") {
                names.push_back(c.mValues.at(1).Text());
                names.push_back(c.mValues.at(2).Text());
            } else if (kind == "OP" || kind == "PO") {
                names.push_back(c.mValues.at(1).Text());
                names.push_back(c.mValues.at(kind == "OP" ? 2 : 3).Text());
            } else if (kind == "PP") {
                names.push_back(c.mValues.at(1).Text());
                names.push_back(c.mValues.at(3).Text());
            }
        }
    }
    if (const Record* objects = pFile.Find("Objects")) {
        for (const Record& record : objects->mChildren) {
            if (record.mName == "Texture") {
                const Record* media = record.Find("Media");
                EXPECT_NE(media, nullptr);
                if (media != nullptr && !media->mValues.at(0).Text().empty()) {
                    names.push_back(media->mValues.at(0).Text());
                }
            }
            if (record.mName != "Pose") {
                continue;
            }
            for (const Record* entry : record.FindAll("PoseNode")) {
                const Record* node = entry->Find("Node");
                EXPECT_NE(node, nullptr);
                if (node != nullptr) {
                    names.push_back(node->mValues.at(0).Text());
                }
            }
        }
    }
    if (const Record* takes = pFile.Find("Takes")) {
        for (const Record* take : takes->FindAll("Take")) {
            for (const Record& entry : take->mChildren) {
                if (entry.mName == "Model" || entry.mName == "Texture" ||
                    entry.mName == "Material") {
                    names.push_back(entry.mValues.at(0).Text());
                }
            }
        }
    }
    return names;
}

// The names a 6.1 file gives without an object record to match: a texture's own
// "TextureName" must be the texture's name, the take "Current" names a take (or nothing),
// and the attribute that a model carries inside it ("NodeAttributeName") has a name of its
// own, shared with no object and no other attribute.
inline void ExpectSelfConsistentNames(const reader::File& pFile) {
    std::multiset<std::string> names = ObjectNames(pFile);
    if (const Record* objects = pFile.Find("Objects")) {
        for (const Record& record : objects->mChildren) {
            if (record.mName == "Texture") {
                const Record* own = record.Find("TextureName");
                ASSERT_NE(own, nullptr);
                EXPECT_EQ(own->mValues.at(0).Text(), record.mValues.at(0).Text());
            }
            if (const Record* attribute = record.Find("NodeAttributeName")) {
                const std::string name = attribute->mValues.at(0).Text();
                EXPECT_EQ(names.count(name), 0u) << "attribute name used twice: " << name;
                names.insert(name);
            }
        }
    }
    if (const Record* takes = pFile.Find("Takes")) {
        const Record* current = takes->Find("Current");
        ASSERT_NE(current, nullptr);
        const std::string name = current->mValues.at(0).Text();
        bool found = name.empty();
        for (const Record* take : takes->FindAll("Take")) {
            found = found || take->mValues.at(0).Text() == name;
        }
        EXPECT_TRUE(found) << "current take is no take: " << name;
    }
}

// Checks the rules of names in a 6.1 file: object names are unique, every reference resolves
// (and the names without object record agree), and "Definitions" counts the records of
// "Objects" per type.
inline void ExpectConsistentNames(const reader::File& pFile) {
    const std::multiset<std::string> names = ObjectNames(pFile);
    for (const std::string& name : names) {
        EXPECT_EQ(names.count(name), 1u) << "name used twice: " << name;
    }
    for (const std::string& name : ReferencedNames(pFile)) {
        EXPECT_TRUE(name == "Model::Scene" || names.count(name) == 1)
            << "reference to no object: " << name;
    }
    ExpectSelfConsistentNames(pFile);
    std::map<std::string, int> written;
    if (const Record* objects = pFile.Find("Objects")) {
        for (const Record& record : objects->mChildren) {
            ++written[record.mName];
        }
    }
    std::map<std::string, int> defined;
    int total = 0;
    if (const Record* definitions = pFile.Find("Definitions")) {
        for (const Record* type : definitions->FindAll("ObjectType")) {
            const Record* count = type->Find("Count");
            ASSERT_NE(count, nullptr);
            defined[type->mValues.at(0).Text()] = static_cast<int>(count->mValues.at(0).mInt);
            total += static_cast<int>(count->mValues.at(0).mInt);
        }
        const Record* count = definitions->Find("Count");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->mValues.at(0).mInt, total);
    }
    EXPECT_EQ(written, defined);
}

}  // namespace vkfbx::testing
