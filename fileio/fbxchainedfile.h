// Write cache in front of the file sink: the many small writes of record headers and values
// are gathered into one buffer, and record headers written earlier are patched in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fbxfile.h"

struct iovec;

namespace vkfbx {

class FbxChainedFile {
public:
    // pCacheBytes is the size of the write cache; 0 selects kDefaultCacheBytes. The default is
    // large because a cache of a few KiB costs a large file a system call every few records,
    // and most record headers would be patched on disk, one system call each, rather than in
    // the cache; a smaller size asked for is used as it is.
    explicit FbxChainedFile(std::size_t pCacheBytes = 0);

    static constexpr std::size_t kDefaultCacheBytes = std::size_t{1} << 20;

    // Keeps everything appended in memory instead of writing a file (no Create): the buffer
    // grows as needed. Compressing threads make an array's stream this way before the stream
    // writes it in its place.
    void KeepInMemory() { mInMemory = true; }
    // The bytes held in memory, and forgetting them (the buffer stays for the next use).
    const std::uint8_t* Data() const { return mBuffer.data(); }
    void Clear() {
        mUsed = 0;
        mFlushed = 0;
    }

    // The size of the cache in bytes.
    std::size_t CacheBytes() const { return mBuffer.size(); }

    // Creates the file (through a temporary file, see FbxFile).
    bool Create(const std::string& pPath);

    // Blocks of more than this many bytes (compressed chunks) go to the file from where they
    // are, with what the cache holds before them, rather than being copied through the cache;
    // so do pieces (WriteVector) of at least kDirectPiecesBytes together (formatted array
    // text). Streams that write in pieces of up to 64 KiB (zlib's output) stay in the cache.
    static constexpr std::size_t kDirectWriteBytes = 64 * 1024;
    static constexpr std::size_t kDirectPiecesBytes = 16 * 1024;

    // Appends bytes at the current end.
    bool Write(const void* pData, std::size_t pSize) {
        if (pSize <= mBuffer.size() - mUsed && pSize <= kDirectWriteBytes) {
            if (pSize == 0) {
                return true;  // Empty values may come with a null pointer.
            }
            std::memcpy(mBuffer.data() + mUsed, pData, pSize);
            mUsed += pSize;
            return true;
        }
        return WriteSlow(pData, pSize);
    }

    // Appends the pCount pieces of pPieces (which may be changed on the way), through the
    // cache when they are small together, else straight from where they are.
    bool WriteVector(iovec* pPieces, int pCount);

    // Overwrites bytes already written (at positions below Tell()).
    bool WriteAt(std::uint64_t pOffset, const void* pData, std::size_t pSize);

    // The position of the next appended byte, counted from the start of the file.
    std::uint64_t Tell() const { return mFlushed + mUsed; }

    // Flushes the cache and commits the file (see FbxFile::Commit).
    bool Commit();

    // Throws the file away.
    void Discard();

    bool IsOpen() const { return mFile.IsOpen(); }
    const std::string& GetErrorText() const { return mFile.GetErrorText(); }

private:
    bool WriteSlow(const void* pData, std::size_t pSize);
    bool Flush();

    FbxFile mFile;
    std::vector<std::uint8_t> mBuffer;
    std::size_t mUsed = 0;
    std::uint64_t mFlushed = 0;
    bool mInMemory = false;
};

}  // namespace vkfbx
