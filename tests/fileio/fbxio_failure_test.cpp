// Failed exports: the stream reports why in the status, the file that was at the path before
// stays as it was, and no temporary file is left behind.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "VelkorFBXNative.h"

#include "childprocess.h"
#include "fbxiotesting.h"
#include "fbxreader.h"

namespace vkfbx {
namespace {

using testing::LimitFileSize;
using testing::ReadBytes;
using testing::RunInChild;
using testing::ScratchFolder;
using testing::WriteBytes;

constexpr const char* kPrevious = "previous export, must survive";

// Writes a small complete binary file at pPath; returns the close result and the status text
// joined as "<result>|<text>".
std::string ExportSmallFile(const std::string& pPath) {
    FbxStatus status;
    FbxIO io(FbxIO::eBinary32, status);
    io.PinCreationTime(testing::PinnedTime());
    bool ok = io.ProjectCreateEmpty(pPath, nullptr, 7400, true, false);
    if (ok) {
        io.ProjectWriteHeader(nullptr);
        io.FieldWriteS("Content", "new");
        ok = io.ProjectClose();
    }
    return std::string(ok ? "ok" : "failed") + "|" + status.GetErrorString();
}

// Writes a header, pDoubles raw doubles and a string of pTailBytes, then closes. Same result
// form as above.
std::string ExportLargeFile(const std::string& pPath, int pDoubles, std::size_t pTailBytes = 16,
                            bool pCompress = false, bool pBinary = true) {
    FbxStatus status;
    FbxIO io(FbxIO::eBinary32, status);
    io.PinCreationTime(testing::PinnedTime());
    io.Fbx7Support(true);
    io.CompressArrays(pCompress);
    bool ok = io.ProjectCreateEmpty(pPath, nullptr, 7400, pBinary, false);
    if (ok) {
        io.ProjectWriteHeader(nullptr);
        // Values without a pattern, so that compression cannot make them small.
        std::vector<double> values(static_cast<std::size_t>(pDoubles));
        std::uint64_t state = 0x9E3779B97F4A7C15ULL;
        for (double& value : values) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            value = static_cast<double>(state >> 11);
        }
        io.FieldWriteArrayD("Values", pDoubles, values.data());
        io.FieldWriteS("After", std::string(pTailBytes, 't'));
        ok = io.ProjectClose();
    }
    return std::string(ok ? "ok" : "failed") + "|" + status.GetErrorString();
}

// Exports to pPath as a user whom permissions stop. Root writes anywhere, so as root the
// export runs in a child that gave its rights up, with the scratch folder opened to pScratchMode
// so that the child can reach pPath.
std::string ExportAsOrdinaryUser(const ScratchFolder& pScratch, mode_t pScratchMode,
                                 const std::string& pPath) {
    if (geteuid() != 0) {
        return ExportSmallFile(pPath);
    }
    if (chmod(pScratch.Path().c_str(), pScratchMode) != 0) {
        ADD_FAILURE() << "chmod: " << std::strerror(errno);
        return std::string();
    }
    return RunInChild(
        [] { return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0; },
        [&] { return ExportSmallFile(pPath); });
}

TEST(FbxIOFailure, UnwritableFolderFailsAndKeepsThePreviousFile) {
    ScratchFolder scratch;
    const std::string folder = scratch.File("readonly");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/scene.fbx";
    WriteBytes(path, kPrevious);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

    // The scratch folder lets the ordinary user through to the read-only folder.
    const std::string result = ExportAsOrdinaryUser(scratch, 0755, path);
    EXPECT_EQ(result, "failed|Unable to create file " + path + ": Permission denied");
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadBytes(path), kPrevious);
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "scene.fbx");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FbxIOFailure, ReadOnlyFileIsNotReplaced) {
    ScratchFolder scratch;
    const std::string path = scratch.File("scene.fbx");
    WriteBytes(path, kPrevious);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The folder is open to everybody, so only the file's own permission stops the user.
    const std::string result = ExportAsOrdinaryUser(scratch, 0777, path);
    EXPECT_EQ(result, "failed|Unable to create file " + path + ": Permission denied");
    EXPECT_EQ(ReadBytes(path), kPrevious);
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"scene.fbx"});
}

TEST(FbxIOFailure, LongFileNamesStillGetATemporaryFile) {
    ScratchFolder scratch;
    const std::string path = scratch.File(std::string(250, 'n') + ".fbx");
    EXPECT_EQ(ExportSmallFile(path), "ok|");
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{std::string(250, 'n') + ".fbx"});
}

TEST(FbxIOFailure, PathsThatCannotBeAFileFailWithTheReason) {
    ScratchFolder scratch;
    const std::string folderPath = scratch.File("scene.fbx");
    ASSERT_EQ(mkdir(folderPath.c_str(), 0755), 0);
    WriteBytes(folderPath + "/inside.txt", kPrevious);
    WriteBytes(scratch.File("plain.txt"), kPrevious);
    const std::string fifoPath = scratch.File("pipe.fbx");
    ASSERT_EQ(mkfifo(fifoPath.c_str(), 0644), 0);

    const std::pair<std::string, std::string> cases[] = {
        {folderPath, "Is a directory"},
        {scratch.File("missing/scene.fbx"), "No such file or directory"},
        {scratch.File("plain.txt/scene.fbx"), "Not a directory"},
        {fifoPath, "Not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        EXPECT_EQ(ExportSmallFile(path), "failed|Unable to create file " + path + ": " + reason);
    }
    // Nothing was replaced, created or removed.
    EXPECT_TRUE(std::filesystem::is_directory(folderPath));
    EXPECT_EQ(ReadBytes(folderPath + "/inside.txt"), kPrevious);
    EXPECT_EQ(ReadBytes(scratch.File("plain.txt")), kPrevious);
    EXPECT_TRUE(std::filesystem::is_fifo(fifoPath));
    EXPECT_EQ(scratch.Entries(), (std::vector<std::string>{"pipe.fbx", "plain.txt", "scene.fbx"}));
}

TEST(FbxIOFailure, FileThatBecomesUnwritableMidExportLeavesThePreviousFile) {
    ScratchFolder scratch;
    const std::string path = scratch.File("scene.fbx");
    WriteBytes(path, kPrevious);
    // 1.6 MB of array data (3.6 MB as text) against a 64 KiB file size limit: the write
    // fails mid-array.
    for (const bool binary : {true, false}) {
        const std::string result =
            RunInChild([] { return LimitFileSize(64 * 1024); },
                       [&] { return ExportLargeFile(path, 200000, 16, false, binary); });
        EXPECT_EQ(result, "failed|Write error: File too large") << binary;
        EXPECT_EQ(ReadBytes(path), kPrevious);
        EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"scene.fbx"});
    }
}

TEST(FbxIOFailure, FailureWhileWritingCompressedDataLeavesThePreviousFile) {
    ScratchFolder scratch;
    const std::string path = scratch.File("scene.fbx");
    WriteBytes(path, kPrevious);
    const std::string result = RunInChild([] { return LimitFileSize(64 * 1024); },
                                          [&] { return ExportLargeFile(path, 200000, 16, true); });
    EXPECT_EQ(result, "failed|Write error: File too large");
    EXPECT_EQ(ReadBytes(path), kPrevious);
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"scene.fbx"});
}

TEST(FbxIOFailure, FailureInTheFinalFlushLeavesThePreviousFile) {
    ScratchFolder scratch;
    const std::string path = scratch.File("scene.fbx");
    WriteBytes(path, kPrevious);
    // The header and the array (written straight through) end about 2000 bytes below the
    // limit; the 4000-byte record after them and the footer wait in the 8 KiB write cache
    // until the close flushes them.
    const int doubles = (64 * 1024 - 3000) / 8;
    const std::string result = RunInChild([] { return LimitFileSize(64 * 1024); },
                                          [&] { return ExportLargeFile(path, doubles, 4000); });
    EXPECT_EQ(result, "failed|Unable to save file " + path + ": File too large");
    EXPECT_EQ(ReadBytes(path), kPrevious);
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"scene.fbx"});

    // The same export without the limit succeeds, so the limit was the only cause.
    EXPECT_EQ(ExportLargeFile(path, doubles, 4000), "ok|");
}

TEST(FbxIOFailure, FailureToReplaceTheTargetIsReported) {
    ScratchFolder scratch;
    const std::string path = scratch.File("scene.fbx");
    FbxStatus status;
    FbxIO io(FbxIO::eBinary32, status);
    ASSERT_TRUE(io.ProjectCreateEmpty(path, nullptr, 7400, true, false));
    io.ProjectWriteHeader(nullptr);
    // Something else takes the name while the export runs.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(io.ProjectClose());
    EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(),
                 ("Unable to save file " + path + ": Is a directory").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"scene.fbx"});
}

TEST(FbxIOFailure, WriterFailureDiscardsTheNewFile) {
    ScratchFolder scratch;
    const std::string path = scratch.File("scene.fbx");
    WriteBytes(path, kPrevious);
    FbxStatus status;
    {
        FbxIO io(FbxIO::eBinary32, status);
        ASSERT_TRUE(io.ProjectCreateEmpty(path, nullptr, 7400, true, false));
        io.ProjectWriteHeader(nullptr);
        // The writer sharing the status gives up half-way.
        status.SetCode(FbxStatus::eFailure, "out of disk space");
        io.FieldWriteI("Ignored", 1);
        EXPECT_FALSE(io.ProjectClose());
    }
    EXPECT_STREQ(status.GetErrorString(), "out of disk space");
    EXPECT_EQ(ReadBytes(path), kPrevious);
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"scene.fbx"});
}

TEST(FbxIOFailure, SuccessfulExportReplacesThePreviousFileAndKeepsItsPermissions) {
    ScratchFolder scratch;
    const std::string path = scratch.File("scene.fbx");
    WriteBytes(path, kPrevious);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_EQ(ExportSmallFile(path), "ok|");
    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(path, file, error)) << error;
    EXPECT_EQ(file.Find("Content")->mValues[0].mBytes, "new");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"scene.fbx"});
}

TEST(FbxIOFailure, ExportThroughASymbolicLinkReplacesTheLinkedFile) {
    ScratchFolder scratch;
    const std::string real = scratch.File("real.fbx");
    const std::string link = scratch.File("link.fbx");
    WriteBytes(real, kPrevious);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(ExportSmallFile(link), "ok|");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadBytes(real), kPrevious);
    EXPECT_EQ(ReadBytes(real), ReadBytes(link));
}

TEST(FbxIOFailure, ClosingFromTheDestructorCompletesTheFile) {
    ScratchFolder scratch;
    const std::string path = scratch.File("scene.fbx");
    {
        FbxStatus status;
        FbxIO io(FbxIO::eBinary64, status);
        ASSERT_TRUE(io.ProjectCreateEmpty(path, nullptr, 7500, true, false));
        io.ProjectWriteHeader(nullptr);
        io.FieldWriteI("Body", 1);
    }
    reader::File file;
    std::string error;
    EXPECT_TRUE(reader::ReadFile(path, file, error)) << error;
}

// Mounts a tmpfs of pKiB KiB at pFolder in a mount namespace of the calling process only, so
// the mount goes away with the (child) process whatever happens. Returns "" or why not.
std::string MountSmallDisk(const std::string& pFolder, int pKiB) {
    if (unshare(CLONE_NEWNS) != 0) {
        return std::string("unshare: ") + std::strerror(errno);
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("private mounts: ") + std::strerror(errno);
    }
    const std::string options = "size=" + std::to_string(pKiB) + "k,mode=0755";
    if (mount("vkfbx-test", pFolder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return std::string("mount tmpfs: ") + std::strerror(errno);
    }
    return std::string();
}

// Fills the file system of pPath until a write fails; true when it did fill up.
bool FillDisk(const std::string& pPath) {
    std::FILE* file = std::fopen(pPath.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
           std::fflush(file) == 0) {
    }
    std::fclose(file);
    return true;
}

// The whole road through the C interface on a disk that fills up: a successful export, an
// export that runs out of space (the previous file stays, nothing else is left, the text says
// why), and the next export once there is room again.
TEST(FbxIOFailure, FullDiskKeepsThePreviousFileAndTheNextExportSucceeds) {
    ScratchFolder scratch;
    const std::string disk = scratch.File("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    const std::string path = disk + "/scene.fbx";
    const std::string result = RunInChild(
        [] { return true; },
        [&]() -> std::string {
            const std::string why = MountSmallDisk(disk, 256);
            if (!why.empty()) {
                return "skip|" + why;
            }
            std::string log;
            VkFbxContext* context = VkFbxCreateContext();
            VkFbxInitializeContext(context, path.c_str(), 5, 0, 0, nullptr, 1.0f);
            log += VkFbxExportScene(context) ? "first ok|" : "first failed|";
            const std::string before = ReadBytes(path);
            log += FillDisk(disk + "/filler") ? "filled|" : "not filled|";
            log += VkFbxExportScene(context) ? "full ok|" : "full failed|";
            log += std::string(VkFbxGetExportErrorText(context)) + "|";
            log += ReadBytes(path) == before ? "kept|" : "changed|";
            std::vector<std::string> entries;
            for (const auto& entry : std::filesystem::directory_iterator(disk)) {
                entries.push_back(entry.path().filename().string());
            }
            std::sort(entries.begin(), entries.end());
            for (const std::string& entry : entries) {
                log += entry + ",";
            }
            log += "|";
            unlink((disk + "/filler").c_str());
            log += VkFbxExportScene(context) ? "again ok|" : "again failed|";
            log += VkFbxGetExportErrorText(context);
            reader::File file;
            std::string error;
            log += reader::ReadFile(path, file, error) ? "|read" : "|unreadable: " + error;
            VkFbxDisposeContext(&context);
            return log;
        });
    if (result.starts_with("skip|")) {
        GTEST_SKIP() << "cannot mount a small disk here (" << result.substr(5) << ")";
    }
    const std::string failure = "Write error: No space left on device";
    const std::string flushFailure = "Unable to save file " + path + ": No space left on device";
    // The empty scene is small enough to wait in the write cache, so the disk may refuse it
    // when the file is flushed at the close rather than during a write.
    const std::string expected[] = {
        "first ok|filled|full failed|" + failure + "|kept|filler,scene.fbx,|again ok||read",
        "first ok|filled|full failed|" + flushFailure + "|kept|filler,scene.fbx,|again ok||read",
    };
    EXPECT_TRUE(result == expected[0] || result == expected[1]) << result;
}

TEST(FbxIOFailure, ExtensionsOtherThanFbxAndTmpGetFbxAppended) {
    const std::pair<const char*, const char*> cases[] = {
        {"scene.obj", "scene.obj.fbx"},
        {"scene.FBX", "scene.FBX"},
        {"scene.Tmp", "scene.Tmp"},
        {"scene", "scene.fbx"},
    };
    for (const auto& [given, written] : cases) {
        ScratchFolder scratch;
        FbxStatus status;
        FbxIO io(FbxIO::eBinary32, status);
        ASSERT_TRUE(io.ProjectCreateEmpty(scratch.File(given), nullptr, 7400, true, false));
        EXPECT_EQ(io.GetFullPath(), scratch.File(written));
        EXPECT_EQ(io.GetFileName(), written);
        EXPECT_EQ(io.GetFolder(), scratch.Path());
        ASSERT_TRUE(io.ProjectClose());
        EXPECT_EQ(scratch.Entries(), std::vector<std::string>{written});
    }
}

}  // namespace
}  // namespace vkfbx
