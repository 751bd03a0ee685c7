// The export context's object graph, seen from inside the library.
#include <gtest/gtest.h>

#include <string>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "core/fbxmanager.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxiosettings.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

// A created and initialised context, disposed of at the end of the test.
class ContextTest : public ::testing::Test {
protected:
    // Runs even when a test has already disposed of its context, as the version loop does on its
    // last pass, so VkFbxDisposeContext has to accept the address of a pointer it has already
    // handled.
    ~ContextTest() override { VkFbxDisposeContext(&mContext); }

    // Overwrites mContext without releasing the old one, so a test that calls this twice must
    // dispose of its context in between. It returns void because the ASSERT macros can only be
    // used in functions that do.
    void Initialize(int pVersionIndex, int pIsAscii, int pIs60Fps, float pScaleFactor) {
        mContext = VkFbxCreateContext();
        ASSERT_NE(mContext, nullptr);
        const char* error = nullptr;
        ASSERT_TRUE(VkFbxInitializeContext(mContext, "unused.fbx", pVersionIndex, pIsAscii,
                                           pIs60Fps, &error, pScaleFactor))
            << error;
    }

    VkFbxContext* mContext = nullptr;
};

TEST_F(ContextTest, NewContextIsEmpty) {
    mContext = VkFbxCreateContext();
    ASSERT_NE(mContext, nullptr);
    EXPECT_EQ(mContext->pManager, nullptr);
    EXPECT_EQ(mContext->pScene, nullptr);
    EXPECT_EQ(mContext->pTextures, nullptr);
    EXPECT_EQ(mContext->pMaterials, nullptr);
    EXPECT_EQ(mContext->pExporter, nullptr);
    EXPECT_EQ(mContext->pBindPose, nullptr);
    EXPECT_TRUE(mContext->framePaths.empty());
}

struct WriterCase {
    int mVersionIndex;
    int mIsAscii;
    int mWriterID;
    const char* mVersion;
};

// Index 0 pairs an empty version string with writers 3 (binary) and 4 (ASCII). The later indices
// name a version and use writer 0 or 1, so {2, 1, 1, "FBX201200"} is index 2 in ASCII through
// writer 1.
TEST_F(ContextTest, VersionIndexChoosesWriterAndVersionString) {
    const WriterCase cases[] = {
        {0, 0, 3, ""},          {0, 1, 4, ""},          {1, 0, 0, "FBX201100"},
        {2, 1, 1, "FBX201200"}, {3, 0, 0, "FBX201300"}, {4, 1, 1, "FBX201400"},
        {5, 0, 0, "FBX201600"}, {5, 1, 1, "FBX201600"},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mVersionIndex) + (c.mIsAscii ? " ascii" : " binary"));
        Initialize(c.mVersionIndex, c.mIsAscii, 0, 1.0f);
        EXPECT_EQ(mContext->pExporter->GetFileFormat(), c.mWriterID);
        EXPECT_EQ(mContext->pExporter->GetFileExportVersion(), c.mVersion);
        EXPECT_EQ(mContext->pExporter->GetFileName(), "unused.fbx");
        // Compares pointers: the exporter must use the manager's own settings object, not a copy
        // with equal values.
        EXPECT_EQ(mContext->pExporter->GetIOSettings(), mContext->pManager->GetIOSettings());
        VkFbxDisposeContext(&mContext);
    }
}

TEST_F(ContextTest, BuildsSceneOptionTreeAndOnePose) {
    Initialize(4, 0, 0, 1.0f);
    FbxScene& scene = *mContext->pScene;
    EXPECT_STREQ(scene.GetName(), "");
    EXPECT_STREQ(mContext->pExporter->GetName(), "");
    // The new scene must hold exactly one pose, and it must be the object that pBindPose points
    // to.
    ASSERT_EQ(scene.GetPoseCount(), 1);
    EXPECT_EQ(scene.GetPose(0), mContext->pBindPose);
    EXPECT_STREQ(mContext->pBindPose->GetName(), "BindPose");
    // The pose's type name differs from its object name: "RestPose" is the type, "BindPose" the
    // name given to this instance.
    EXPECT_STREQ(mContext->pBindPose->GetTypeName(), "RestPose");
    EXPECT_EQ(FromHandle(VkFbxGetSceneRootNode(mContext)), scene.GetRootNode());

    FbxIOSettings* options = mContext->pManager->GetIOSettings();
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(options->GetName(), "IOSRoot");
    // Every option the context sets equals its default, so the tree stays unmodified.
    for (const char* name :
         {"Material", "Texture", "EMBEDDED", "Shape", "Gobo", "Animation", "Global_Settings"}) {
        const std::string path = std::string("Export|AdvOptGrp|Fbx|") + name;
        EXPECT_FALSE(options->GetProperty(path.c_str()).Modified()) << name;
    }
    // The true is the fallback for a missing option, so a false result shows that EMBEDDED exists
    // and is off.
    EXPECT_FALSE(options->GetBoolProp("Export|AdvOptGrp|Fbx|EMBEDDED", true));
}

TEST_F(ContextTest, ScaleFactorAndFrameRateReachTheGlobalSettings) {
    Initialize(5, 0, 0, 1.0f);
    FbxGlobalSettings* settings = mContext->pScene->GetGlobalSettings();
    // A scale of 1 and a zero 60 fps flag match the defaults, so neither property may count as
    // modified.
    EXPECT_FALSE(settings->FindProperty("UnitScaleFactor").Modified());
    EXPECT_FALSE(settings->FindProperty("TimeMode").Modified());
    VkFbxDisposeContext(&mContext);

    Initialize(5, 0, 1, 100.0f);
    // The earlier settings pointer belonged to the disposed context's scene, so it has to be
    // fetched again.
    settings = mContext->pScene->GetGlobalSettings();
    EXPECT_DOUBLE_EQ(settings->GetSystemUnit().GetScaleFactor(), 100.0);
    // The whole factor of 100 goes into the scale factor; the multiplier stays at 1.
    EXPECT_DOUBLE_EQ(settings->GetSystemUnit().GetMultiplier(), 1.0);
    EXPECT_TRUE(settings->FindProperty("UnitScaleFactor").Modified());
    EXPECT_EQ(settings->GetTimeMode(), FbxTime::eFrames60);
    EXPECT_EQ(settings->FindProperty("TimeMode").Get<int>(), 3);
}

TEST_F(ContextTest, ExportErrorTextFollowsTheLastExport) {
    mContext = VkFbxCreateContext();
    const char* error = nullptr;
    // An empty file name passes initialisation; it is only the export that fails on it.
    ASSERT_TRUE(VkFbxInitializeContext(mContext, "", 5, 0, 0, &error, 1.0f));
    EXPECT_STREQ(VkFbxGetExportErrorText(mContext), "");
    EXPECT_FALSE(VkFbxExportScene(mContext));
    EXPECT_STREQ(VkFbxGetExportErrorText(mContext), "File not created: Uninitialized filename");
    // EXPECT_EQ compares C strings by address, unlike EXPECT_STREQ, so this expects the exporter's
    // own status text rather than a copy.
    EXPECT_EQ(VkFbxGetExportErrorText(mContext), mContext->pExporter->GetStatus().GetErrorString());
}

TEST_F(ContextTest, ExportThreadCountReachesTheExporter) {
    EXPECT_FALSE(VkFbxSetExportThreadCount(nullptr, 4));
    mContext = VkFbxCreateContext();
    EXPECT_FALSE(VkFbxSetExportThreadCount(mContext, 4));  // not initialised yet
    VkFbxDisposeContext(&mContext);

    Initialize(4, 0, 0, 1.0f);
    EXPECT_EQ(mContext->pExporter->GetThreadCount(), 1);
    EXPECT_TRUE(VkFbxSetExportThreadCount(mContext, 4));
    EXPECT_EQ(mContext->pExporter->GetThreadCount(), 4);
    // A negative count is refused and leaves the earlier 4 in place, whereas 0 below is accepted
    // and stored as 0.
    EXPECT_FALSE(VkFbxSetExportThreadCount(mContext, -1));
    EXPECT_EQ(mContext->pExporter->GetThreadCount(), 4);
    EXPECT_TRUE(VkFbxSetExportThreadCount(mContext, 0));
    EXPECT_EQ(mContext->pExporter->GetThreadCount(), 0);
}

TEST_F(ContextTest, ExportCompressorReachesTheExporter) {
    EXPECT_FALSE(VkFbxSetExportCompressor(nullptr, 1));
    mContext = VkFbxCreateContext();
    EXPECT_FALSE(VkFbxSetExportCompressor(mContext, 1));  // not initialised yet
    VkFbxDisposeContext(&mContext);

    Initialize(4, 0, 0, 1.0f);
    EXPECT_EQ(mContext->pExporter->GetCompressor(), eZlibCompressor);
    EXPECT_TRUE(VkFbxSetExportCompressor(mContext, 1));
    EXPECT_EQ(mContext->pExporter->GetCompressor(), eLibdeflateCompressor);
    EXPECT_TRUE(VkFbxSetExportCompressor(mContext, 2));
    EXPECT_EQ(mContext->pExporter->GetCompressor(), eIsalCompressor);
    // Tries the values just outside the accepted range 0 to 2 and one far beyond it. The
    // compressor is Isal at this point, not the initial zlib, so a rejected call that reset it to
    // the default would be noticed.
    for (int32_t unknown : {-1, 3, 1000}) {
        EXPECT_FALSE(VkFbxSetExportCompressor(mContext, unknown)) << unknown;
        EXPECT_EQ(mContext->pExporter->GetCompressor(), eIsalCompressor) << unknown;
    }
    EXPECT_TRUE(VkFbxSetExportCompressor(mContext, 0));
    EXPECT_EQ(mContext->pExporter->GetCompressor(), eZlibCompressor);
}

}  // namespace
}  // namespace vkfbx
