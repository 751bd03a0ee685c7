/*
 * Checks how scene writers choose a file version, hide properties or objects while writing, and
 * report errors. Most tests build a writer on a small scene and drive its steps directly: create
 * the file or preprocess the scene, look at the state in between, then close or postprocess. One
 * test instead runs the exporter end to end, with a good path and a bad one. Writers and exporter
 * share one status object, so errors raised by a writer are read from the exporter. The last
 * fixture exercises the savable-state record alone, without a writer.
 */
#include "fileio/fbxwriterfbx7.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exporttesting.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxio.h"
#include "fileio/fbxiopluginregistry.h"
#include "fileio/fbxsavablestate.h"
#include "fileio/fbxwriterfbx6.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

constexpr const char* kVisibilityInheritance = "Visibility Inheritance";

// Inverts the not-savable flag, so true means the property is still eligible for writing.
bool IsSavable(const FbxObject& pObject, const char* pProperty) {
    return !pObject.FindProperty(pProperty).GetFlag(FbxPropertyFlags::eNotSavable);
}

// Gives each test a fresh scene whose root has three children. The raw pointers are not deleted
// here.
class FbxWriterFbx7Test : public testing::ManagerFixture {
protected:
    FbxWriterFbx7Test() {
        mScene = FbxScene::Create(mManager, "");
        mExporter = FbxExporter::Create(mScene, "");
        // No test writes to this path: those that create a file pass a scratch folder path to the
        // writer or initialize the exporter again.
        mExporter->Initialize("unused.fbx", 0, nullptr);
        for (const char* name : {"Hips", "Spine", "Head"}) {
            FbxNode* node = FbxNode::Create(mScene, name);
            mScene->GetRootNode()->AddChild(node);
            mNodes.push_back(node);
        }
    }

    // The version is set before the writer is handed out because both file creation and
    // preprocessing depend on it. An empty string leaves the choice to the writer.
    std::unique_ptr<FbxWriterFbx7> NewWriter(const char* pVersion) {
        auto writer = std::make_unique<FbxWriterFbx7>(*mManager, *mExporter, FbxWriter::eBINARY, 0,
                                                      mExporter->GetStatus());
        writer->SetFileExportVersion(pVersion);
        return writer;
    }

    FbxScene* mScene;
    FbxExporter* mExporter;
    // In creation order: 0 is Hips, 1 is Spine, 2 is Head. The root is not in the list, so tests
    // that need it add it themselves.
    std::vector<FbxNode*> mNodes;
};

TEST_F(FbxWriterFbx7Test, VersionStringsMapToFileVersions) {
    // The mapping is not one to one: FBX201600 and FBX201800 both give 7500. The last row covers
    // the fallback, where an empty, older or unknown version gives 7700 instead of failing.
    const std::pair<const char*, int> cases[] = {
        {"FBX201100", 7100}, {"FBX201200", 7200}, {"FBX201300", 7300}, {"FBX201400", 7400},
        {"FBX201600", 7500}, {"FBX201800", 7500}, {"FBX201900", 7700}, {"FBX202000", 7700},
        {"", 7700},          {"FBX201000", 7700}, {"FBX60_MB60", 7700}, {"FBX209900", 7700},
    };
    for (const auto& [version, fileVersion] : cases) {
        EXPECT_EQ(FbxFbx7ProfileOf(version).mFileVersion, fileVersion) << version;
    }
}

TEST_F(FbxWriterFbx7Test, EmptyVersionBecomesTheNewestWhenTheFileIsCreated) {
    testing::ScratchFolder folder;
    auto writer = NewWriter("");
    ASSERT_TRUE(writer->FileCreate(folder.File("newest.fbx").c_str()));
    EXPECT_EQ(writer->GetFileExportVersion(), "FBX202000");
    EXPECT_EQ(writer->GetFileVersion(), 7700);
    EXPECT_EQ(writer->GetStream()->GetBinaryType(), FbxIO::eBinary64);
    EXPECT_TRUE(writer->IsFileOpen());
    EXPECT_TRUE(writer->FileClose());
    EXPECT_FALSE(writer->IsFileOpen());
    // Closing again has no stream to close.
    EXPECT_FALSE(writer->FileClose());
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "File not opened");
}

TEST_F(FbxWriterFbx7Test, OldVersionsHideVisibilityInheritanceOnlyDuringTheWrite) {
    FbxNode* root = mScene->GetRootNode();
    // A property the caller excluded stays excluded afterwards.
    mNodes[2]->FindProperty(kVisibilityInheritance).ModifyFlag(FbxPropertyFlags::eNotSavable, true);
    auto writer = NewWriter("FBX201100");
    ASSERT_TRUE(writer->PreprocessScene(*mScene));
    // All four nodes read as not savable at this point, though only three were changed by the
    // writer.
    for (FbxNode* node : {root, mNodes[0], mNodes[1], mNodes[2]}) {
        EXPECT_FALSE(IsSavable(*node, kVisibilityInheritance)) << node->GetName();
    }
    // The root and the two nodes that were savable, not the one excluded before.
    EXPECT_EQ(writer->GetSavableState().GetPropertyCount(), 3u);
    // Only the one property is excluded; others on the same node are still written.
    EXPECT_TRUE(IsSavable(*mNodes[0], "Lcl Translation"));

    ASSERT_TRUE(writer->PostprocessScene(*mScene));
    EXPECT_TRUE(writer->GetSavableState().IsEmpty());
    for (FbxNode* node : {root, mNodes[0], mNodes[1]}) {
        EXPECT_TRUE(IsSavable(*node, kVisibilityInheritance)) << node->GetName();
    }
    // Postprocessing reverts just the recorded changes, so a flag set before the write survives
    // it.
    EXPECT_FALSE(IsSavable(*mNodes[2], kVisibilityInheritance));
}

TEST_F(FbxWriterFbx7Test, NewerVersionsKeepVisibilityInheritance) {
    for (const char* version : {"FBX201200", "FBX201400", "FBX201600", ""}) {
        auto writer = NewWriter(version);
        ASSERT_TRUE(writer->PreprocessScene(*mScene));
        EXPECT_TRUE(writer->GetSavableState().IsEmpty()) << version;
        EXPECT_TRUE(IsSavable(*mNodes[0], kVisibilityInheritance)) << version;
        // Runs even with nothing recorded, so each version starts from a scene whose write cycle
        // was finished.
        writer->PostprocessScene(*mScene);
    }
}

TEST_F(FbxWriterFbx7Test, ExportRestoresTheSceneAfterwards) {
    testing::ScratchFolder folder;
    ASSERT_TRUE(mExporter->Initialize(folder.File("old.fbx").c_str(), 0, nullptr));
    mExporter->SetFileExportVersion("FBX201100");
    ASSERT_TRUE(mExporter->Export(mScene)) << mExporter->GetStatus().GetErrorString();
    for (FbxNode* node : mNodes) {
        EXPECT_TRUE(IsSavable(*node, kVisibilityInheritance)) << node->GetName();
    }
    // The same after a failed export.
    ASSERT_TRUE(mExporter->Initialize(folder.File("missing/old.fbx").c_str(), 0, nullptr));
    // Set again after the second Initialize, so the failing export also asks for the old version
    // that hides the property.
    mExporter->SetFileExportVersion("FBX201100");
    EXPECT_FALSE(mExporter->Export(mScene));
    for (FbxNode* node : mNodes) {
        EXPECT_TRUE(IsSavable(*node, kVisibilityInheritance)) << node->GetName();
    }
}

TEST_F(FbxWriterFbx7Test, WriteNeedsADocumentAndACreatedFile) {
    auto writer = NewWriter("FBX201400");
    EXPECT_FALSE(writer->Write(nullptr));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "Invalid document handle");
    // Without this, the second check could be reading the message left by the first failure.
    mExporter->GetStatus().Clear();
    EXPECT_FALSE(writer->Write(mScene));
    EXPECT_STREQ(mExporter->GetStatus().GetErrorString(), "File not created");
}

TEST_F(FbxWriterFbx7Test, Fbx6WriterStoresItsVersionInTheHeaderInfo) {
    testing::ScratchFolder folder;
    FbxWriterFbx6 writer(*mManager, *mExporter, FbxWriter::eASCII, 4, mExporter->GetStatus());
    ASSERT_TRUE(writer.FileCreate(folder.File("six.fbx").c_str()));
    // The version is already in the exporter's header info after file creation, before anything is
    // written.
    EXPECT_EQ(mExporter->GetFileHeaderInfo().mFileVersion, 6100);
    // The stream reports the 32-bit kind even though this writer was made for ASCII.
    EXPECT_EQ(writer.GetStream()->GetBinaryType(), FbxIO::eBinary32);
    EXPECT_FALSE(writer.GetStream()->Fbx7Support());
    ASSERT_TRUE(writer.Write(mScene));
    EXPECT_EQ(writer.GetFileExportVersion(), "FBX201000");
    // Closed before reading back, so the reader sees a finished file.
    EXPECT_TRUE(writer.FileClose());
    const reader::File file = testing::ReadBack(folder.File("six.fbx"));
    EXPECT_EQ(file.mVersion, 6100u);
}

class FbxSavableStateTest : public testing::ManagerFixture {};

TEST_F(FbxSavableStateTest, GivesBackOnlyWhatItTook) {
    FbxScene* scene = FbxScene::Create(mManager, "");
    FbxNode* kept = FbxNode::Create(scene, "kept");
    FbxNode* hidden = FbxNode::Create(scene, "hidden");
    // Cleared before the state sees the object, so excluding it later changes nothing and Restore
    // must leave it cleared.
    hidden->SetObjectFlags(FbxObject::eSavable, false);

    FbxSavableState state;
    // The result tells whether the call changed a flag. A repeat, an already hidden object and an
    // unknown property name each return false and are not recorded, so six calls leave one object
    // and one property.
    EXPECT_TRUE(state.ExcludeObject(*kept));
    EXPECT_FALSE(state.ExcludeObject(*kept));
    EXPECT_FALSE(state.ExcludeObject(*hidden));
    EXPECT_TRUE(state.ExcludeProperty(*kept, "Lcl Rotation"));
    EXPECT_FALSE(state.ExcludeProperty(*kept, "Lcl Rotation"));
    EXPECT_FALSE(state.ExcludeProperty(*kept, "No Such Property"));
    EXPECT_EQ(state.GetObjectCount(), 1u);
    EXPECT_EQ(state.GetPropertyCount(), 1u);
    EXPECT_FALSE(kept->GetObjectFlags(FbxObject::eSavable));
    EXPECT_FALSE(IsSavable(*kept, "Lcl Rotation"));

    state.Restore();
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_TRUE(kept->GetObjectFlags(FbxObject::eSavable));
    EXPECT_TRUE(IsSavable(*kept, "Lcl Rotation"));
    EXPECT_FALSE(hidden->GetObjectFlags(FbxObject::eSavable));
    // The class default is untouched: another node never saw the flag.
    EXPECT_TRUE(IsSavable(*FbxNode::Create(scene, "later"), "Lcl Rotation"));
}

}  // namespace
}  // namespace vkfbx
