// Compression of a whole array into one zlib stream (RFC 1950) with libdeflate, the opt-in
// alternative to zlib for binary arrays (EFbxIOFieldCompressor). libdeflate compresses
// faster than zlib at the same level, but only whole buffers: it has no streaming, no preset
// dictionary and no sync flush, so an array is one stream compressed on the calling thread
// (the thread count does not apply), and the array and its compressed form are in memory at
// once. The output depends on the array and the level only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fileio/fbxiofieldzlibchunks.h"

struct libdeflate_compressor;

namespace vkfbx {

class FbxChainedFile;

class FbxIOFieldLibdeflate {
public:
    enum EResult { eOk, eCompressorFailed, eOutputFailed };

    FbxIOFieldLibdeflate() = default;
    ~FbxIOFieldLibdeflate();
    FbxIOFieldLibdeflate(const FbxIOFieldLibdeflate&) = delete;
    FbxIOFieldLibdeflate& operator=(const FbxIOFieldLibdeflate&) = delete;

    // Writes the zlib stream of pSource at pLevel (0 to 9, as zlib's levels) to pOutput;
    // pCompressedSize receives the bytes written. The compressor is kept for the next array
    // of the same level: files hold thousands of small arrays.
    EResult Write(const FbxIOFieldZlibChunks::Source& pSource, int pLevel, FbxChainedFile& pOutput,
                  std::uint64_t& pCompressedSize);

private:
    libdeflate_compressor* mCompressor = nullptr;
    int mLevel = -1;
    std::vector<std::uint8_t> mPacked;  // an interleaved source, gathered
    std::vector<std::uint8_t> mOutput;
};

}  // namespace vkfbx
