/*
 * Runs the exporter through its whole cycle on an empty scene: Initialize sets path, writer and
 * settings, SetFileExportVersion picks the version, and Export writes the file. Successful exports
 * are mostly judged by reading the file back with the record reader or comparing its bytes, failed
 * ones by the status text. The fixture's single exporter is reused within a test, so several tests
 * also depend on which state survives a new Initialize or Export and which is replaced.
 */
#include "fileio/fbxexporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exporttesting.h"
#include "fileio/fbxiosettings.h"
#include "core/fbxstatus.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

class FbxExporterTest : public testing::ManagerFixture {
protected:
    FbxExporterTest() {
        mScene = FbxScene::Create(mManager, "");
        mExporter = FbxExporter::Create(mScene, "");
    }

    // Exports the scene to pName with writer pWriterID and version pVersion.
    bool ExportTo(const std::string& pName, int pWriterID, const char* pVersion) {
        // Initialize comes first on each call, so one exporter can change file and writer between
        // exports. A creation time set earlier on the exporter stays in force.
        mExporter->Initialize(mFolder.File(pName).c_str(), pWriterID, mManager->GetIOSettings());
        mExporter->SetFileExportVersion(pVersion);
        return mExporter->Export(mScene);
    }

    testing::ScratchFolder mFolder;
    FbxScene* mScene;
    FbxExporter* mExporter;
};

TEST_F(FbxExporterTest, IsNotSavableAndStartsWithoutWriter) {
    EXPECT_FALSE(mExporter->GetObjectFlags(FbxObject::eSavable));
    EXPECT_EQ(mExporter->GetFileFormat(), -1);
    EXPECT_TRUE(mExporter->GetFileName().empty());
    EXPECT_TRUE(mExporter->GetFileExportVersion().empty());
    EXPECT_FALSE(mExporter->GetStatus().Error());
}

TEST_F(FbxExporterTest, InitializePicksTheWriterByExtensionAndOwnsATreeWhenGivenNone) {
    // A negative id leaves the choice to the exporter. The upper-case extension gives writer 0,
    // and so does the ".obj" name with -5 further down, so an extension without a match ends at
    // writer 0 too.
    EXPECT_TRUE(mExporter->Initialize("scene.FBX", -1, nullptr));
    EXPECT_EQ(mExporter->GetFileFormat(), 0);
    EXPECT_EQ(mExporter->GetFileName(), "scene.FBX");
    ASSERT_NE(mExporter->GetIOSettings(), nullptr);
    // The fallback passed here is false, so a true result has to come from the settings tree that
    // the exporter made for itself.
    EXPECT_TRUE(
        mExporter->GetIOSettings()->GetBoolProp("Export|AdvOptGrp|Fbx|Compress_Arrays", false));
    EXPECT_TRUE(mExporter->Initialize("scene.obj", -5, nullptr));
    EXPECT_EQ(mExporter->GetFileFormat(), 0);

    // A tree passed in is used as it is, not copied: the same pointer comes back. The explicit id
    // 4 also wins over the extension, which alone would give 0.
    FbxIOSettings* shared = FbxIOSettings::Create(mManager, "IOSRoot");
    EXPECT_TRUE(mExporter->Initialize("scene.fbx", 4, shared));
    EXPECT_EQ(mExporter->GetIOSettings(), shared);
    EXPECT_EQ(mExporter->GetFileFormat(), 4);
}

// One requested version and what the file must then show. mLargeLayout is compared for the binary
// writers only.
struct VersionCase {
    int mWriterID;
    const char* mVersion;
    std::uint32_t mFileVersion;
    bool mLargeLayout;
};

TEST_F(FbxExporterTest, VersionStringChoosesFileVersionAndLayout) {
    // Neighbouring version strings can share a file version, such as FBX201600 and FBX201800 with
    // 7500. For writer 0, an empty, too old or unreadable string gives the newest version, 7700,
    // and not an error. The large layout starts at 7500.
    const VersionCase cases[] = {
        {0, "FBX201100", 7100, false},
        {0, "FBX201200", 7200, false},
        {0, "FBX201300", 7300, false},
        {0, "FBX201400", 7400, false},
        {0, "FBX201600", 7500, true},
        {0, "FBX201800", 7500, true},
        {0, "FBX201900", 7700, true},
        {0, "FBX202000", 7700, true},
        {0, "", 7700, true},
        {0, "FBX201000", 7700, true},
        {0, "not a version", 7700, true},
        {1, "FBX201400", 7400, false},
        {1, "", 7700, false},
        // The FBX 6 writer writes 6100 whatever it is asked for.
        {3, "", 6100, false},
        {3, "FBX201600", 6100, false},
        {4, "FBX201000", 6100, false},
    };
    int index = 0;
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(std::string("writer ") + std::to_string(c.mWriterID) + " version \"" +
                     c.mVersion + "\"");
        // Each case gets a file of its own, v0.fbx, v1.fbx and so on, so a case can't read what an
        // earlier one left behind.
        const std::string name = "v" + std::to_string(index++) + ".fbx";
        ASSERT_TRUE(ExportTo(name, c.mWriterID, c.mVersion))
            << mExporter->GetStatus().GetErrorString();
        const reader::File file = testing::ReadBack(mFolder.File(name));
        EXPECT_EQ(file.mVersion, c.mFileVersion);
        EXPECT_EQ(testing::HeaderValue(file, "FBXVersion"), c.mFileVersion);
        EXPECT_EQ(testing::HeaderValue(file, "FBXHeaderVersion"),
                  c.mFileVersion >= 7700 ? 1004 : 1003);
        // Writers 0 and 3 are the binary ones, 1 and 4 the ASCII ones.
        const bool binary = c.mWriterID == 0 || c.mWriterID == 3;
        EXPECT_EQ(file.mEncoding == reader::EEncoding::eBinary, binary);
        if (binary) {
            EXPECT_EQ(file.mLargeLayout, c.mLargeLayout);
        }
        // Only the newest versions flag the time-code definition.
        const reader::Record* header = file.Find("FBXHeaderExtension");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->Find("OtherFlags") != nullptr, c.mFileVersion >= 7700);
    }
    // The header info describes the latest export, so this value belongs to the last row of the
    // table (writer 4, 6100) and changes if another row is put after it.
    EXPECT_EQ(mExporter->GetFileHeaderInfo().mFileVersion, 6100);
}

TEST_F(FbxExporterTest, PinnedCreationTimeGivesIdenticalFiles) {
    // The leap day and the one-digit month and millisecond show that the text form pads with
    // zeros: 2 becomes "02" and 7 becomes "007".
    FbxCreationTime time;
    time.mYear = 2024;
    time.mMonth = 2;
    time.mDay = 29;
    time.mHour = 23;
    time.mMinute = 59;
    time.mSecond = 58;
    time.mMillisecond = 7;
    mExporter->SetCreationTime(time);
    for (int writer : {0, 1, 3, 4}) {
        SCOPED_TRACE(writer);
        const std::string prefix = "w" + std::to_string(writer);
        // The file name is part of the document, so both exports write the same path.
        ASSERT_TRUE(ExportTo(prefix + "a.fbx", writer, "FBX201600"));
        // The first file's bytes must be read before the second export, which overwrites the same
        // path.
        const std::string first = testing::ReadBytes(mFolder.File(prefix + "a.fbx"));
        ASSERT_TRUE(ExportTo(prefix + "a.fbx", writer, "FBX201600"));
        // Two empty reads would compare equal, so the content is checked as well.
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == testing::ReadBytes(mFolder.File(prefix + "a.fbx")));
        const reader::File file = testing::ReadBack(mFolder.File(prefix + "a.fbx"));
        const reader::Record* stamp = file.Find("FBXHeaderExtension")->Find("CreationTimeStamp");
        ASSERT_NE(stamp, nullptr);
        EXPECT_EQ(stamp->Find("Year")->mValues[0].mInt, 2024);
        EXPECT_EQ(stamp->Find("Millisecond")->mValues[0].mInt, 7);
        if (writer == 0 || writer == 3) {
            EXPECT_EQ(file.Find("CreationTime")->mValues[0].Text(), "2024-02-29 23:59:58:007");
        }
    }
    // Another creation time changes the file.
    time.mSecond = 59;
    mExporter->SetCreationTime(time);
    ASSERT_TRUE(ExportTo("other.fbx", 0, "FBX201600"));
    EXPECT_NE(testing::ReadBytes(mFolder.File("other.fbx")),
              testing::ReadBytes(mFolder.File("w0a.fbx")));
}

TEST_F(FbxExporterTest, FailureIsReportedAndTheNextExportStartsClean) {
    // The folder does not exist yet. Initialize still succeeds, since the file is only created in
    // Export, and that is where the failure shows.
    const std::string folder = mFolder.File("later");
    const std::string path = folder + "/out.fbx";
    ASSERT_TRUE(mExporter->Initialize(path.c_str(), 0, nullptr));
    EXPECT_FALSE(mExporter->Export(mScene));
    const std::string text = mExporter->GetStatus().GetErrorString();
    // A find position of 0 means that the text starts with this phrase; the rest of the message
    // may vary.
    EXPECT_EQ(text.rfind("File not created: Unable to create file", 0), 0u) << text;
    EXPECT_NE(text.find("later/out.fbx"), std::string::npos) << text;

    std::filesystem::create_directory(folder);
    // Exports again without another Initialize: path and writer are kept after a failure, while
    // the old error must be gone from the status.
    EXPECT_TRUE(mExporter->Export(mScene)) << mExporter->GetStatus().GetErrorString();
    EXPECT_FALSE(mExporter->GetStatus().Error());
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "");
    testing::ReadBack(path);
}

TEST_F(FbxExporterTest, UnusableCacheSizeFallsBackToTheDefault) {
    FbxIOSettings* options = FbxIOSettings::Create(mManager, "IOSRoot");
    // Covers a negative size, zero and a huge one: 1 << 30 KiB would be 2^40 bytes, beyond a
    // 32-bit count. The small sizes 1 and 64 must export as well.
    for (int kib : {-5, 0, 1 << 30, 1, 64}) {
        SCOPED_TRACE(kib);
        options->SetIntProp("Export|AdvOptGrp|Cache|CacheSize", kib);
        const std::string path = mFolder.File("cache" + std::to_string(kib) + ".fbx");
        ASSERT_TRUE(mExporter->Initialize(path.c_str(), 0, options));
        EXPECT_TRUE(mExporter->Export(mScene)) << mExporter->GetStatus().GetErrorString();
        testing::ReadBack(path);
    }
}

TEST_F(FbxExporterTest, RefusesMissingFileNameAndDocument) {
    // An empty name passes Initialize and is refused only by Export.
    ASSERT_TRUE(mExporter->Initialize("", 0, nullptr));
    EXPECT_FALSE(mExporter->Export(mScene));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(),
                 "File not created: Uninitialized filename");

    ASSERT_TRUE(mExporter->Initialize(mFolder.File("x.fbx").c_str(), 0, nullptr));
    EXPECT_FALSE(mExporter->Export(nullptr));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "Invalid document handle");
    // Both refusals must come before any file is created, so the scratch folder is still empty.
    EXPECT_TRUE(mFolder.Entries().empty());
}

TEST_F(FbxExporterTest, RecordsTheFileNameInTheDocumentInfo) {
    const std::string messy = mFolder.File("sub/../named.fbx");
    // The folder must exist although the path leaves it again at once, because the system may
    // resolve "sub/.." step by step when the file is opened.
    std::filesystem::create_directory(mFolder.File("sub"));
    ASSERT_TRUE(mExporter->Initialize(messy.c_str(), 1, nullptr));
    ASSERT_TRUE(mExporter->Export(mScene)) << mExporter->GetStatus().GetErrorString();
    // The info is read from the scene, not from the file: exporting changes the scene's own
    // document info. Both properties must hold the path with "sub/.." removed.
    FbxDocumentInfo* info = mScene->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    const std::string expected = mFolder.File("named.fbx");
    EXPECT_EQ(info->FindProperty("DocumentUrl").Get<std::string>(), expected);
    EXPECT_EQ(info->FindProperty("SrcDocumentUrl").Get<std::string>(), expected);
}

}  // namespace
}  // namespace vkfbx
