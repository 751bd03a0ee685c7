// zlib compression of a large array in fixed-size chunks, on one thread or several, into a
// single zlib stream (RFC 1950), as parallel gzip tools do: each chunk is raw-deflated on its
// own with the 32 KiB before it as its dictionary and ended on a byte boundary by a sync
// flush (the last chunk finishes the stream), so the chunks' outputs simply follow each other;
// the Adler-32 values of the chunks are combined into the stream's trailer.
//
// The chunking depends on the array's size only and every chunk is compressed the same way
// wherever it runs, so the stream is the same byte for byte whatever the thread count. On the
// calling thread alone a chunk's output goes to the file as it is made, so compressing holds
// only small pieces of input and output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fileio/fbxiofieldcompressor.h"

namespace vkfbx {

class FbxChainedFile;
class FbxIOFieldIsal;
class FbxIOThreadPool;

class FbxIOFieldZlibChunks {
public:
    // eOutOfMemory: a chunk's buffers (or a generated array's values) did not fit, on whichever
    // thread compressed it.
    enum EResult { eOk, eCompressorFailed, eOutputFailed, eOutOfMemory };

    // Uncompressed bytes per chunk, and the dictionary each chunk gets from the one before.
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    static constexpr std::size_t kDictionaryBytes = 32 * 1024;

    // Whether an array of pBytes bytes is compressed in chunks. Smaller arrays would not pay
    // for a thread, and keep the single stream they always had.
    static bool Applies(std::uint64_t pBytes) { return pBytes >= 2 * std::uint64_t{kChunkBytes}; }

    // The array: pCount values of pValueBytes bytes each, pStride bytes apart; or, for an
    // array generated while it is written, mProduce, which fills pLength bytes of the packed
    // array from pOffset on (mBytes and mStride are then unused). mProduce is called from
    // every compressing thread at the same time.
    struct Source {
        const std::uint8_t* mBytes = nullptr;
        std::uint64_t mCount = 0;
        std::size_t mValueBytes = 0;
        std::size_t mStride = 0;
        std::function<void(std::uint64_t pOffset, std::size_t pLength, std::uint8_t* pOut)>
            mProduce = {};

        std::uint64_t PackedBytes() const { return mCount * mValueBytes; }
        bool IsPacked() const { return !mProduce && mStride == mValueBytes; }
        // Copies pLength bytes of the packed array, starting at pOffset, to pOut.
        void Gather(std::uint64_t pOffset, std::size_t pLength, std::uint8_t* pOut) const;
    };

    // A chunk's compressed bytes, in a buffer kept for the next chunk (not zero-filled).
    struct Bytes {
        std::unique_ptr<std::uint8_t[]> mData;
        std::size_t mRoom = 0;
        std::size_t mSize = 0;
        // Room for pRoom bytes in all, keeping the mSize bytes held.
        void Reserve(std::size_t pRoom);
        void Append(const std::uint8_t* pBytes, std::size_t pLength);
    };

    // What compressing a chunk needs besides the chunk, kept from one array to the next by
    // the calling thread (files hold thousands of small arrays) and, in mWorkers, by each
    // worker, with the threads and the buffers of the chunks waiting to be written (so that
    // threads are started, and buffers made and faulted in, once per file, not once per
    // array).
    class Scratch {
    public:
        Scratch();
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;

        // Gives everything back and stops the threads (at the end of a file).
        void Release();
        // The threads, started on first use.
        FbxIOThreadPool& Pool();

        std::vector<std::uint8_t> mBytes;       // gathered input and zlib's output pieces
        std::unique_ptr<FbxIOFieldIsal> mIsal;  // made when ISA-L first compresses
        std::vector<std::unique_ptr<Scratch>> mWorkers;
        std::vector<Bytes> mSlots;  // compressed chunks on their way to the file
        std::unique_ptr<FbxIOThreadPool> mPool;
    };

    // The resolved number of compressing threads for a requested count: 0 means one per
    // core; 1 and negative counts compress on the calling thread.
    static int ResolveThreadCount(int pRequested);

    // Writes the zlib stream of pSource at pLevel (0 to 9) to pOutput, compressing on
    // pThreads threads (1: the calling thread only, no thread is started; never more threads
    // than chunks) with pEncoder (zlib or ISA-L; see FbxIOFieldIsal for its level).
    // pScratch serves the calling thread. pCompressedSize receives the bytes written.
    static EResult Write(const Source& pSource, int pLevel, int pThreads,
                         EFbxIOFieldCompressor pEncoder, Scratch& pScratch, FbxChainedFile& pOutput,
                         std::uint64_t& pCompressedSize);
};

}  // namespace vkfbx
