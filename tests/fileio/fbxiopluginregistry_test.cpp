/*
 * Checks the registry's six writer formats and the writers it creates for them. One table of
 * expected rows drives both the lookup test, which works on the registry alone, and the creation
 * test, which also needs a manager and an exporter. The last test takes an id without a writer
 * through Initialize and Export, to the status the exporter is left with.
 */
#include "fileio/fbxiopluginregistry.h"

#include <gtest/gtest.h>

#include "exporttesting.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxwriterfbx6.h"
#include "fileio/fbxwriterfbx7.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

// One expected row of the registry. mFbx7 decides both the writer class to expect and the first
// version in the format's list.
struct WriterCase {
    int mID;
    const char* mDescription;
    bool mFbx7;  // FbxWriterFbx7, else FbxWriterFbx6.
    FbxWriter::EExportMode mMode;
};

const WriterCase kWriters[] = {
    {0, "FBX binary (*.fbx)", true, FbxWriter::eBINARY},
    {1, "FBX ascii (*.fbx)", true, FbxWriter::eASCII},
    {2, "FBX encrypted (*.fbx)", true, FbxWriter::eENCRYPTED},
    {3, "FBX 6.0 binary (*.fbx)", false, FbxWriter::eBINARY},
    {4, "FBX 6.0 ascii (*.fbx)", false, FbxWriter::eASCII},
    {5, "FBX 6.0 encrypted (*.fbx)", false, FbxWriter::eENCRYPTED},
};

TEST(FbxIOPluginRegistry, ListsTheSixFormatsOfTheTwoWriters) {
    const FbxIOPluginRegistry& registry = FbxIOPluginRegistry::GetDefault();
    ASSERT_EQ(registry.GetWriterFormatCount(), 6);
    EXPECT_EQ(registry.GetNativeWriterFormat(), 0);
    for (const WriterCase& writer : kWriters) {
        SCOPED_TRACE(writer.mDescription);
        EXPECT_STREQ(registry.GetWriterFormatDescription(writer.mID), writer.mDescription);
        EXPECT_STREQ(registry.GetWriterFormatExtension(writer.mID), "fbx");
        EXPECT_TRUE(registry.WriterIsFBX(writer.mID));
        EXPECT_EQ(registry.FindWriterIDByDescription(writer.mDescription), writer.mID);
        const auto versions = registry.GetWritableVersions(writer.mID);
        ASSERT_FALSE(versions.empty());
        EXPECT_STREQ(versions.front().mVersion, writer.mFbx7 ? "FBX202000" : "FBX201000");
    }
    // All six formats share the extension, so the lookup has to pick one: the first id, 0,
    // whatever the case of the letters. Descriptions must match in full, so "FBX binary" without
    // its " (*.fbx)" gives -1.
    EXPECT_EQ(registry.FindWriterIDByExtension("fbx"), 0);
    EXPECT_EQ(registry.FindWriterIDByExtension("FBX"), 0);
    EXPECT_EQ(registry.FindWriterIDByExtension("obj"), -1);
    EXPECT_EQ(registry.FindWriterIDByDescription("FBX binary"), -1);
    // Ids on either side of the range 0 to 5 give null, an empty list or false, so a caller can
    // probe an id without checking its range first.
    for (int id : {-1, 6, 100}) {
        EXPECT_EQ(registry.GetWriterFormatDescription(id), nullptr);
        EXPECT_EQ(registry.GetWriterFormatExtension(id), nullptr);
        EXPECT_TRUE(registry.GetWritableVersions(id).empty());
        EXPECT_FALSE(registry.WriterIsFBX(id));
    }
}

class FbxIOPluginRegistryTest : public testing::ManagerFixture {};

TEST_F(FbxIOPluginRegistryTest, CreatesTheWriterOfEachIdInItsMode) {
    const FbxIOPluginRegistry& registry = FbxIOPluginRegistry::GetDefault();
    FbxExporter* exporter = FbxExporter::Create(mManager, "");
    ASSERT_NE(exporter, nullptr);
    for (const WriterCase& writer : kWriters) {
        SCOPED_TRACE(writer.mDescription);
        const std::unique_ptr<FbxWriter> created =
            registry.CreateWriter(*mManager, *exporter, writer.mID, exporter->GetStatus());
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(dynamic_cast<FbxWriterFbx7*>(created.get()) != nullptr, writer.mFbx7);
        EXPECT_EQ(dynamic_cast<FbxWriterFbx6*>(created.get()) != nullptr, !writer.mFbx7);
        EXPECT_EQ(created->GetExportMode(), writer.mMode);
        EXPECT_EQ(created->GetWriterID(), writer.mID);
        // Compares addresses, not contents: the writer must report into the exporter's own status
        // object, or the exporter's caller would miss its errors.
        EXPECT_EQ(&created->GetStatus(), &exporter->GetStatus());
        EXPECT_EQ(created->GetIOSettings(), exporter->GetIOSettings());
        EXPECT_FALSE(created->IsFileOpen());
    }
    for (int id : {-1, 6, 7}) {
        EXPECT_EQ(registry.CreateWriter(*mManager, *exporter, id, exporter->GetStatus()), nullptr)
            << id;
    }
}

TEST_F(FbxIOPluginRegistryTest, ExportWithAnUnregisteredWriterCreatesNoFile) {
    testing::ScratchFolder folder;
    FbxScene* scene = FbxScene::Create(mManager, "");
    FbxExporter* exporter = FbxExporter::Create(scene, "");
    // Initialize accepts id 6 and keeps it, although the registry has no writer for it. The
    // failure shows only in Export, which leaves the folder empty.
    ASSERT_TRUE(exporter->Initialize(folder.File("none.fbx").c_str(), 6, nullptr));
    EXPECT_EQ(exporter->GetFileFormat(), 6);
    EXPECT_FALSE(exporter->Export(scene));
    EXPECT_EQ(exporter->GetStatus().GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(exporter->GetStatus().GetErrorString(), "File not created");
    EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace vkfbx
