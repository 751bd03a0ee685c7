/*
 * Compresses an array into a zlib stream with a single libdeflate call and writes it to the output
 * file. Write first makes sure a compressor of the wanted level exists, then gathers the source if
 * its values are not contiguous, and compresses into a buffer of worst-case size. The compressor
 * and small buffers stay for the next call, so two threads must not share one object.
 */
#include "fileio/fbxiofieldlibdeflate.h"

#include <libdeflate.h>

#include "fileio/fbxchainedfile.h"

namespace vkfbx {

FbxIOFieldLibdeflate::~FbxIOFieldLibdeflate() {
    libdeflate_free_compressor(mCompressor);
}

FbxIOFieldLibdeflate::EResult FbxIOFieldLibdeflate::Write(
    const FbxIOFieldZlibChunks::Source& pSource, int pLevel, FbxChainedFile& pOutput,
    std::uint64_t& pCompressedSize) {
    pCompressedSize = 0;
    if (mCompressor == nullptr || mLevel != pLevel) {
        libdeflate_free_compressor(mCompressor);
        mCompressor = libdeflate_alloc_compressor(pLevel);
        // After a failed allocation the pointer is null and the level -1, so the next call tries
        // again.
        mLevel = mCompressor != nullptr ? pLevel : -1;
        if (mCompressor == nullptr) {
            return eCompressorFailed;
        }
    }
    const std::size_t length = static_cast<std::size_t>(pSource.PackedBytes());
    const std::uint8_t* input = pSource.mBytes;
    if (!pSource.IsPacked()) {
        mPacked.resize(length);
        pSource.Gather(0, length, mPacked.data());
        input = mPacked.data();
    }
    mOutput.resize(libdeflate_zlib_compress_bound(mCompressor, length));
    const std::size_t produced =
        libdeflate_zlib_compress(mCompressor, input, length, mOutput.data(), mOutput.size());
    // Large buffers are released at once rather than held until the next array.
    const bool keepBuffers = mOutput.size() <= FbxIOFieldZlibChunks::kChunkBytes;
    EResult result = eOk;
    if (produced == 0) {
        result = eCompressorFailed;
    } else if (!pOutput.Write(mOutput.data(), produced)) {
        result = eOutputFailed;
    } else {
        // Set only once the file has taken the bytes; on failure the caller sees 0.
        pCompressedSize = produced;
    }
    if (!keepBuffers) {
        mOutput = std::vector<std::uint8_t>();
        mPacked = std::vector<std::uint8_t>();
    }
    return result;
}

}  // namespace vkfbx
