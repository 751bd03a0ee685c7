/*
 * Checks the path helpers: cleaning, joining, splitting, and making a path relative to a folder.
 * Much of this is pure text work and is driven by tables; the rest depends on the process's
 * working folder, which WorkingFolderScope changes for the length of a test. One test removes the
 * working folder and follows the failure from the helpers up to a stream that must refuse to
 * create its file. The working folder belongs to the whole process, so these tests must not run
 * beside others in threads of the same process.
 */
#include "fileio/fbxpathutils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "fbxiotesting.h"

namespace vkfbx {
namespace {

// The result uses forward slashes, without empty or "." parts and without a trailing slash, except
// for "/" itself. A ".." removes the part before it, so "../a/b/../c" loses "b" and gives
// "../a/c", while a leading ".." in a relative path has nothing to remove and stays.
TEST(FbxPathUtils, Clean) {
    const struct {
        const char* mPath;
        const char* mClean;
    } cases[] = {
        {"/home/user/./out//scene.fbx", "/home/user/out/scene.fbx"},
        {"C:\\Export\\..\\scene.fbx", "C:/scene.fbx"},
        {"../a/b/../c", "../a/c"},
        {"/../a", ""},
        {"/", "/"},
        {"/tmp/out/", "/tmp/out"},
        {"a/./b/.", "a/b"},
        {"..\\..\\x", "../../x"},
        {"\\leading\\backslash", "leading/backslash"},
        {"a/..", ""},
        {"", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(FbxPathUtils::Clean(testCase.mPath), testCase.mClean) << testCase.mPath;
    }
}

// An absolute name replaces the root. Otherwise one separator goes between the two, unless the
// root already ends in a slash or backslash. With mClean false the parts are joined as they stand,
// so "/work" and "../x/./scene.fbx" keep their dots; cleaning turns the same pair into
// "/x/scene.fbx".
TEST(FbxPathUtils, Bind) {
    const struct {
        const char* mRoot;
        const char* mName;
        bool mClean;
        const char* mResult;
    } cases[] = {
        {"/work", "scene.fbx", true, "/work/scene.fbx"},
        {"/work/", "scene.fbx", true, "/work/scene.fbx"},
        {"/work", "/abs/scene.fbx", true, "/abs/scene.fbx"},
        {"", "scene.fbx", false, "/scene.fbx"},
        {"/work\\", "scene.fbx", false, "/work\\scene.fbx"},
        {"/work", "../x/./scene.fbx", true, "/x/scene.fbx"},
        {"/work", "../x/./scene.fbx", false, "/work/../x/./scene.fbx"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(FbxPathUtils::Bind(testCase.mRoot, testCase.mName, testCase.mClean),
                  testCase.mResult)
            << testCase.mRoot << " + " << testCase.mName;
    }
}

TEST(FbxPathUtils, NamePieces) {
    EXPECT_EQ(FbxPathUtils::GetFileName("/a/b/scene.fbx", false), "scene");
    EXPECT_EQ(FbxPathUtils::GetFileName("/a/b/scene.fbx", true), "scene.fbx");
    // Only the last dot starts the extension, so "scene.tar" remains as the name. Backslashes
    // separate folders here as slashes do.
    EXPECT_EQ(FbxPathUtils::GetFileName("C:\\x\\scene.tar.fbx", false), "scene.tar");
    EXPECT_EQ(FbxPathUtils::GetFileName("scene", false), "scene");
    // The dot belongs to the folder "a.b", so the search for an extension must not reach past the
    // last separator.
    EXPECT_EQ(FbxPathUtils::GetExtensionName("/a.b/scene"), "");
    EXPECT_EQ(FbxPathUtils::GetExtensionName("/a/scene.FBX"), "FBX");
    EXPECT_EQ(FbxPathUtils::GetExtensionName("scene."), "");
    EXPECT_EQ(FbxPathUtils::GetFolderName("/a/b/scene.fbx"), "/a/b");
    EXPECT_EQ(FbxPathUtils::GetFolderName("a\\b/c\\scene.fbx"), "a\\b/c");
    EXPECT_EQ(FbxPathUtils::GetFolderName("scene.fbx"), "");
    EXPECT_TRUE(FbxPathUtils::IsRelative("scene.fbx"));
    // Only a leading slash makes a path absolute; a leading backslash does not.
    EXPECT_TRUE(FbxPathUtils::IsRelative("\\scene.fbx"));
    EXPECT_FALSE(FbxPathUtils::IsRelative("/scene.fbx"));
    EXPECT_FALSE(FbxPathUtils::IsRelative(nullptr));
}

TEST(FbxPathUtils, CurrentWorkPathIsTheProcessWorkingFolder) {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(FbxGetCurrentWorkPath(), buffer);
}

// Changes the working folder for one scope and restores it afterwards.
class WorkingFolderScope {
public:
    // Opens the current folder before changing away from it. A descriptor, unlike a path, still
    // leads back if the folder is renamed meanwhile.
    explicit WorkingFolderScope(const std::string& pFolder)
        : mPrevious(open(".", O_RDONLY | O_DIRECTORY)) {
        EXPECT_GE(mPrevious, 0);
        EXPECT_EQ(chdir(pFolder.c_str()), 0);
    }
    ~WorkingFolderScope() {
        EXPECT_EQ(fchdir(mPrevious), 0);
        close(mPrevious);
    }

private:
    int mPrevious;
};

// Each of the 30 levels adds a slash and 60 letters, 61 characters, so the path grows by 1830.
TEST(FbxPathUtils, DeepWorkingFolderIsReadInFull) {
    testing::ScratchFolder scratch;
    std::string deep = scratch.Path();
    // Deeper than the 1048-byte buffer a fixed-size read would use.
    for (int i = 0; i < 30; ++i) {
        deep += "/" + std::string(60, static_cast<char>('a' + i % 26));
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    // Declared after scratch, so it is destroyed first and the process has left the folder before
    // the scratch object goes away.
    WorkingFolderScope scope(deep);
    EXPECT_EQ(FbxGetCurrentWorkPath(), deep);
    std::string bound;
    ASSERT_TRUE(FbxPathUtils::BindToCurrentWorkPath("scene.fbx", bound));
    EXPECT_EQ(bound, deep + "/scene.fbx");
}

TEST(FbxPathUtils, RelativeNameFailsWhenTheWorkingFolderIsGone) {
    testing::ScratchFolder scratch;
    const std::string gone = scratch.File("gone");
    ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
    WorkingFolderScope scope(gone);
    // Linux allows an empty folder to be removed while it is the working folder; getcwd fails from
    // then on.
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    EXPECT_EQ(FbxGetCurrentWorkPath(), "");

    std::string bound = "untouched";
    // On failure the output string must keep its old text. An absolute name needs no working
    // folder, so the call after it succeeds and is cleaned as usual.
    EXPECT_FALSE(FbxPathUtils::BindToCurrentWorkPath("scene.fbx", bound));
    EXPECT_EQ(bound, "untouched");
    EXPECT_TRUE(FbxPathUtils::BindToCurrentWorkPath("/abs/./scene.fbx", bound));
    EXPECT_EQ(bound, "/abs/scene.fbx");

    // The stream refuses the relative name instead of creating /scene.fbx.
    FbxStatus status;
    FbxIO io(FbxIO::eBinary32, status);
    EXPECT_FALSE(io.ProjectCreateEmpty("vkfbx-relative-test.fbx", nullptr, 7400, true, false));
    EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(
        status.GetErrorString(),
        "Unable to create file vkfbx-relative-test.fbx: the working folder cannot be read");
    EXPECT_FALSE(std::filesystem::exists("/vkfbx-relative-test.fbx"));
}

}  // namespace
}  // namespace vkfbx

namespace vkfbx {
namespace {

// The folders that both paths share are dropped, and each folder left in the base becomes one
// "..". From "/data/out/sub" to "/data/out/tex/a.png" the shared part is "/data/out", "sub" gives
// "..", and the result is "../tex/a.png". Whole folder names are compared, so "/data/outside" does
// not count as lying in "/data/out".
TEST(FbxPathUtils, GetRelativeFilePath) {
    const struct {
        const char* mBase;
        const char* mPath;
        const char* mRelative;
    } cases[] = {
        {"/data/out", "/data/out/tex/a.png", "tex/a.png"},
        {"/data/out/sub", "/data/out/tex/a.png", "../tex/a.png"},
        {"/data/out", "/data/out/a.png", "a.png"},
        // Folders that differ only in case are different folders here.
        {"/data/Out", "/data/out/tex/a.png", "../out/tex/a.png"},
        {"/data/out", "/other/img/a.png", "../../other/img/a.png"},
        {"/data/out", "/data/out/./tex//../img/a.png", "img/a.png"},
        {"", "/a.png", "a.png"},
        {"/", "/img/a.png", "img/a.png"},
        {"/data/out/", "/data/out/tex/a b \xc3\xa9.png", "tex/a b \xc3\xa9.png"},
        {"/data/out", "/data/outside/a.png", "../outside/a.png"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(FbxPathUtils::GetRelativeFilePath(testCase.mBase, testCase.mPath),
                  testCase.mRelative)
            << testCase.mBase << " " << testCase.mPath;
    }
}

TEST(FbxPathUtils, GetRelativeFilePathTakesARelativePathFromTheWorkingFolder) {
    const std::string work = FbxGetCurrentWorkPath();
    ASSERT_FALSE(work.empty());
    // The image lies below the working folder; the base is the working folder's parent.
    const std::string parent = FbxPathUtils::GetFolderName(work);
    // With a working folder "/x/build", parent is "/x" and leaf is "build", so "tex/a.png" becomes
    // "build/tex/a.png".
    const std::string leaf = FbxPathUtils::GetFileName(work, true);
    EXPECT_EQ(FbxPathUtils::GetRelativeFilePath(parent, "tex/a.png"), leaf + "/tex/a.png");
    EXPECT_EQ(FbxPathUtils::GetRelativeFilePath(work, "./tex/../a.png"), "a.png");
    // The test never creates "sub": the base is handled as text here.
    EXPECT_EQ(FbxPathUtils::GetRelativeFilePath(work + "/sub", "a.png"), "../a.png");
}

}  // namespace
}  // namespace vkfbx
