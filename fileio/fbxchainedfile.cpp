/*
 * Gathers appended bytes in mBuffer and hands them to the file when a block does not fit or is
 * large enough to go there directly. mFlushed counts the bytes the file has taken and mUsed those
 * still waiting, so their sum is the append position, and each path that moves bytes on must keep
 * it right. A patch is split at mFlushed between file and cache. In memory mode appends enlarge
 * the buffer instead of flushing it.
 */
#include "fileio/fbxchainedfile.h"

#include <sys/uio.h>

#include <algorithm>

namespace vkfbx {

FbxChainedFile::FbxChainedFile(std::size_t pCacheBytes)
    : mBuffer(pCacheBytes == 0 ? kDefaultCacheBytes : pCacheBytes) {}

bool FbxChainedFile::Create(const std::string& pPath) {
    mUsed = 0;
    mFlushed = 0;
    return mFile.Create(pPath);
}

bool FbxChainedFile::Flush() {
    if (mUsed == 0) {
        return true;
    }
    // A failed write leaves both counters as they were; on success the bytes move from one to the
    // other and Tell() does not change.
    if (!mFile.Write(mBuffer.data(), mUsed)) {
        return false;
    }
    mFlushed += mUsed;
    mUsed = 0;
    return true;
}

bool FbxChainedFile::WriteSlow(const void* pData, std::size_t pSize) {
    if (mInMemory) {
        // Doubling keeps repeated small appends from reallocating each time, and the sum covers a
        // big block: with a 1,048,576-byte buffer holding 1,000,000 bytes, a block of 3,000,000
        // gives 4,000,000.
        mBuffer.resize(std::max(mBuffer.size() * 2, mUsed + pSize));
        std::memcpy(mBuffer.data() + mUsed, pData, pSize);
        mUsed += pSize;
        return true;
    }
    // The second test catches blocks that even an empty cache could not take with room to spare,
    // so the copy after the flush below always fits.
    if (pSize > kDirectWriteBytes || pSize >= mBuffer.size()) {
        // Large blocks (array data, compressed chunks) go straight to the file, in the same
        // system call as the cache before them.
        iovec pieces[2] = {{mBuffer.data(), mUsed}, {const_cast<void*>(pData), pSize}};
        // An empty cache is left out of the vector, and the block goes alone.
        const int first = mUsed == 0 ? 1 : 0;
        if (!mFile.WriteVector(pieces + first, 2 - first)) {
            return false;
        }
        mFlushed += mUsed + pSize;
        mUsed = 0;
        return true;
    }
    if (!Flush()) {
        return false;
    }
    std::memcpy(mBuffer.data(), pData, pSize);
    mUsed = pSize;
    return true;
}

bool FbxChainedFile::WriteVector(iovec* pPieces, int pCount) {
    std::size_t total = 0;
    for (int i = 0; i < pCount; ++i) {
        total += pPieces[i].iov_len;
    }
    if (mInMemory || total < kDirectPiecesBytes) {
        for (int i = 0; i < pCount; ++i) {
            if (!Write(pPieces[i].iov_base, pPieces[i].iov_len)) {
                return false;
            }
        }
        return true;
    }
    // The cache goes first to keep the bytes in order. The sum was taken beforehand because the
    // file's WriteVector advances the pieces' bases and lengths.
    if (!Flush() || !mFile.WriteVector(pPieces, pCount)) {
        return false;
    }
    mFlushed += total;
    return true;
}

bool FbxChainedFile::WriteAt(std::uint64_t pOffset, const void* pData, std::size_t pSize) {
    const auto* bytes = static_cast<const std::uint8_t*>(pData);
    // With 100 bytes flushed, an 8-byte patch at 96 writes 4 bytes to the file and the other 4 at
    // the start of the cache.
    if (pOffset < mFlushed) {
        const std::size_t onDisk =
            static_cast<std::size_t>(std::min<std::uint64_t>(pSize, mFlushed - pOffset));
        if (!mFile.WriteAt(pOffset, bytes, onDisk)) {
            return false;
        }
        bytes += onDisk;
        pSize -= onDisk;
        pOffset += onDisk;
    }
    if (pSize > 0) {
        const std::size_t start = static_cast<std::size_t>(pOffset - mFlushed);
        if (start + pSize > mUsed) {
            // Patching past the end would leave a hole; callers only patch what they wrote.
            return false;
        }
        std::memcpy(mBuffer.data() + start, bytes, pSize);
    }
    return true;
}

bool FbxChainedFile::Commit() {
    if (!Flush()) {
        mFile.Discard();
        return false;
    }
    return mFile.Commit();
}

void FbxChainedFile::Discard() {
    mUsed = 0;
    mFile.Discard();
}

}  // namespace vkfbx
