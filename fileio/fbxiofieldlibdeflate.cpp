/*
 * Compresses an array in one libdeflate call and hands the finished stream to the file in one
 * write, so a failed compression puts nothing into the output. A packed array is read in place,
 * any other gathered first.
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
    // After a failed allocation the pointer is null, so the next call tries again.
    if (mCompressor == nullptr || mLevel != pLevel) {
        libdeflate_free_compressor(mCompressor);
        mCompressor = libdeflate_alloc_compressor(pLevel);
        mLevel = mCompressor != nullptr ? pLevel : -1;
        if (mCompressor == nullptr) {
            return eCompressorFailed;
        }
    }
    const std::size_t length = static_cast<std::size_t>(pSource.PackedBytes());
    const std::uint8_t* input = pSource.mBytes;
    if (!pSource.IsPacked()) {
        std::uint8_t* packed = Reserve(mPacked, mPackedCapacity, length);
        pSource.Gather(0, length, packed);
        input = packed;
    }
    const std::size_t bound = libdeflate_zlib_compress_bound(mCompressor, length);
    std::uint8_t* output = Reserve(mOutput, mOutputCapacity, bound);
    const std::size_t produced =
        libdeflate_zlib_compress(mCompressor, input, length, output, bound);
    if (produced == 0) {
        return eCompressorFailed;
    }
    if (!pOutput.Write(output, produced)) {
        return eOutputFailed;
    }
    pCompressedSize = produced;
    return eOk;
}

// The compressor stays, so a later Write at the same level can still use it.
void FbxIOFieldLibdeflate::Release() {
    mPacked.reset();
    mPackedCapacity = 0;
    mOutput.reset();
    mOutputCapacity = 0;
}

std::uint8_t* FbxIOFieldLibdeflate::Reserve(std::unique_ptr<std::uint8_t[]>& pBuffer,
                                            std::size_t& pCapacity, std::size_t pBytes) {
    if (pBytes > pCapacity) {
        // The old buffer goes first so that both never coexist, and the capacity is 0 should new
        // throw. From a capacity of 100, a request for 150 reallocates; one for 80 then reuses the
        // 150.
        pBuffer.reset();
        pCapacity = 0;
        // Default-initialised: no zero fill.
        pBuffer.reset(new std::uint8_t[pBytes]);
        pCapacity = pBytes;
    }
    return pBuffer.get();
}

}  // namespace vkfbx
