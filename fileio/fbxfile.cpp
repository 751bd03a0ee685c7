#include "fileio/fbxfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fileio/fbxpathutils.h"

namespace vkfbx {

namespace {

// Temporary names must not collide between exports running in one or several processes; a
// clash is retried anyway because the file is created exclusively.
std::string TemporaryName(const std::string& pFolder, const std::string& pFileName,
                          unsigned pAttempt) {
    static std::atomic<unsigned> sCounter{0};
    const auto clock = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long long mix = clock ^ (static_cast<unsigned long long>(getpid()) << 32) ^
                             (static_cast<unsigned long long>(++sCounter) << 16) ^ pAttempt;
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ULL;
    mix ^= mix >> 32;
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += kDigits[mix % 36];
        mix /= 36;
    }
    // Keep the name within the file system's limit of 255 bytes per name.
    return pFolder + "/." + pFileName.substr(0, 200) + "." + suffix + ".tmp";
}

// Follows a symbolic link so that the link keeps pointing at the new file.
std::string ResolveLink(const std::string& pPath) {
    struct stat info {};
    if (lstat(pPath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return pPath;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(pPath.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : pPath;
}

// Calls pWriteSome(bytes, count, done) until all pSize bytes are written, as a write may take
// fewer bytes than offered or be interrupted by a signal. Returns 0, or the errno that ended
// the write (EIO for a write that took nothing).
template <typename WriteSome>
int WriteFully(const void* pData, std::size_t pSize, WriteSome pWriteSome) {
    const auto* bytes = static_cast<const std::uint8_t*>(pData);
    std::size_t done = 0;
    while (done < pSize) {
        const ssize_t written = pWriteSome(bytes + done, pSize - done, done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

FbxFile::~FbxFile() {
    Discard();
}

bool FbxFile::Fail(int pErrno) {
    return Fail(strerrordesc_np(pErrno));
}

bool FbxFile::Fail(const char* pText) {
    mErrorText = pText != nullptr ? pText : "Unknown error";
    return false;
}

bool FbxFile::Create(const std::string& pPath) {
    Discard();
    mErrorText.clear();
    mTargetPath = ResolveLink(pPath);

    struct stat target {};
    const bool targetExists = stat(mTargetPath.c_str(), &target) == 0;
    if (targetExists && S_ISDIR(target.st_mode)) {
        return Fail(EISDIR);
    }
    if (targetExists && !S_ISREG(target.st_mode)) {
        return Fail("Not a regular file");
    }
    // Replacing goes through the folder, which would also get past a file its owner made
    // read-only; such a file must refuse the export as opening it for writing would.
    if (targetExists && faccessat(AT_FDCWD, mTargetPath.c_str(), W_OK, AT_EACCESS) != 0) {
        return Fail(errno);
    }

    std::string folder = FbxPathUtils::GetFolderName(mTargetPath);
    if (folder.empty()) {
        // One character, assigned as a character: assigning the literal made GCC 12 at -O3
        // see an impossible overlapping copy (-Wrestrict) on an inlined path.
        folder.assign(1, mTargetPath.empty() || mTargetPath.front() != '/' ? '.' : '/');
    }
    const std::string fileName = FbxPathUtils::GetFileName(mTargetPath, true);
    if (fileName.empty()) {
        return Fail(EISDIR);
    }

    for (unsigned attempt = 0; attempt < 64; ++attempt) {
        std::string candidate = TemporaryName(folder, fileName, attempt);
        const int descriptor = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            mDescriptor = descriptor;
            mTemporaryPath = std::move(candidate);
            if (targetExists) {
                // Keep the permissions of the file being replaced. Best effort: a file
                // system without permission bits still receives the export.
                (void)fchmod(mDescriptor, target.st_mode & 07777);
            }
            return true;
        }
        if (errno != EEXIST) {
            return Fail(errno);
        }
    }
    return Fail(EEXIST);
}

bool FbxFile::Write(const void* pData, std::size_t pSize) {
    if (mDescriptor < 0) {
        return Fail(EBADF);
    }
    const int error =
        WriteFully(pData, pSize, [this](const void* pBytes, std::size_t pCount, std::size_t) {
            return write(mDescriptor, pBytes, pCount);
        });
    return error == 0 || Fail(error);
}

bool FbxFile::WriteVector(iovec* pPieces, int pCount) {
    if (mDescriptor < 0) {
        return Fail(EBADF);
    }
    while (pCount > 0) {
        const ssize_t written = writev(mDescriptor, pPieces, std::min(pCount, IOV_MAX));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail(errno);
        }
        if (written == 0) {
            return Fail(EIO);
        }
        // Skips what was taken: whole pieces, then the start of the piece cut short.
        auto left = static_cast<std::size_t>(written);
        while (pCount > 0 && left >= pPieces->iov_len) {
            left -= pPieces->iov_len;
            ++pPieces;
            --pCount;
        }
        if (pCount > 0) {
            pPieces->iov_base = static_cast<std::uint8_t*>(pPieces->iov_base) + left;
            pPieces->iov_len -= left;
        }
    }
    return true;
}

bool FbxFile::WriteAt(std::uint64_t pOffset, const void* pData, std::size_t pSize) {
    if (mDescriptor < 0) {
        return Fail(EBADF);
    }
    const int error = WriteFully(
        pData, pSize, [this, pOffset](const void* pBytes, std::size_t pCount, std::size_t pDone) {
            return pwrite(mDescriptor, pBytes, pCount, static_cast<off_t>(pOffset + pDone));
        });
    return error == 0 || Fail(error);
}

bool FbxFile::Commit() {
    if (mDescriptor < 0) {
        return Fail(EBADF);
    }
    // The data must be on disk before the rename is, or a crash could leave an empty file
    // under the target's name.
    if (fsync(mDescriptor) != 0 && errno != EINVAL && errno != EROFS) {
        const int error = errno;
        Discard();
        return Fail(error);
    }
    const int descriptor = mDescriptor;
    mDescriptor = -1;
    if (close(descriptor) != 0 && errno != EINTR) {
        const int error = errno;
        unlink(mTemporaryPath.c_str());
        mTemporaryPath.clear();
        return Fail(error);
    }
    if (rename(mTemporaryPath.c_str(), mTargetPath.c_str()) != 0) {
        const int error = errno;
        unlink(mTemporaryPath.c_str());
        mTemporaryPath.clear();
        return Fail(error);
    }
    mTemporaryPath.clear();
    return true;
}

void FbxFile::Discard() {
    if (mDescriptor >= 0) {
        // The file is being thrown away, so a close failure changes nothing.
        (void)close(mDescriptor);
        mDescriptor = -1;
    }
    if (!mTemporaryPath.empty()) {
        (void)unlink(mTemporaryPath.c_str());
        mTemporaryPath.clear();
    }
}

}  // namespace vkfbx
