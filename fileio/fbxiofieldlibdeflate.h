// Compression of a whole array into one zlib stream (RFC 1950) with libdeflate, the opt-in
// alternative to zlib for binary arrays (EFbxIOFieldCompressor). libdeflate compresses
// faster than zlib at the same level, but only whole buffers: it has no streaming, no preset
// dictionary and no sync flush, so an array is one stream compressed on one thread (the
// field stream compresses separate arrays on several threads at once), and the array and its
// compressed form are in memory at once. The output depends on the array and the level only.
//
// The buffers are never zero-filled (every byte the compressor reads was written first) and
// are kept from one array to the next until Release: an export's arrays then fault in the
// memory of its largest one once, not the memory of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

    // Gives the buffers back (at the end of a file).
    void Release();

private:
    // Room for at least pBytes in pBuffer, whose room is pCapacity; contents not kept.
    static std::uint8_t* Reserve(std::unique_ptr<std::uint8_t[]>& pBuffer, std::size_t& pCapacity,
                                 std::size_t pBytes);

    libdeflate_compressor* mCompressor = nullptr;
    int mLevel = -1;
    std::unique_ptr<std::uint8_t[]> mPacked;  // an interleaved source, gathered
    std::size_t mPackedCapacity = 0;
    std::unique_ptr<std::uint8_t[]> mOutput;
    std::size_t mOutputCapacity = 0;
};

}  // namespace vkfbx
