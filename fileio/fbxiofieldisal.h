// One chunk of a chunked zlib stream (see FbxIOFieldZlibChunks) compressed with ISA-L's
// deflate at its level 1, the fastest of the three encoders of compressed arrays
// (EFbxIOFieldCompressor). A chunk is raw deflate with the bytes before it as its dictionary,
// ended on a byte boundary by a sync flush, or, for the array's last chunk, by the stream's
// final block, so the chunks' outputs follow each other as one stream the way zlib's do.
//
// ISA-L has levels of its own that do not match zlib's: every array is compressed at its
// level 1 whatever zlib level the stream was asked for. The chunk is handed over whole and
// compressed into an output buffer that always has room for it, so its bytes depend on the
// chunk and its dictionary only, not on the thread that compresses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct isal_zstream;

namespace vkfbx {

class FbxIOFieldIsal {
public:
    FbxIOFieldIsal();
    ~FbxIOFieldIsal();
    FbxIOFieldIsal(const FbxIOFieldIsal&) = delete;
    FbxIOFieldIsal& operator=(const FbxIOFieldIsal&) = delete;

    // Raw-deflates the pLength bytes at pInput (at most FbxIOFieldZlibChunks::kChunkBytes),
    // with the pDictionaryLength bytes at pDictionary (at most 32 KiB) as the window before
    // them; pLast ends the deflate stream, otherwise a sync flush ends the chunk. On success
    // *ppOutput and *pOutputLength name the compressed bytes, valid until the next call.
    bool CompressChunk(const std::uint8_t* pDictionary, std::size_t pDictionaryLength,
                       const std::uint8_t* pInput, std::size_t pLength, bool pLast,
                       const std::uint8_t** ppOutput, std::size_t* pOutputLength);

    // CompressChunk into pOutput, which has room for OutputBytes() bytes; *pOutputLength
    // receives the compressed length.
    bool CompressChunkInto(const std::uint8_t* pDictionary, std::size_t pDictionaryLength,
                           const std::uint8_t* pInput, std::size_t pLength, bool pLast,
                           std::uint8_t* pOutput, std::size_t* pOutputLength);
    // The room any chunk's output needs.
    static std::size_t OutputBytes();

    // The Adler-32 of pLength bytes, continuing pAdler (1 for none yet).
    static std::uint32_t Adler32(std::uint32_t pAdler, const std::uint8_t* pBytes,
                                 std::size_t pLength);

private:
    std::unique_ptr<isal_zstream> mStream;
    std::unique_ptr<std::uint8_t[]> mLevelBuffer;
    std::unique_ptr<std::uint8_t[]> mOutput;
};

}  // namespace vkfbx
