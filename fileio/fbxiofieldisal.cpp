/*
 * Turns one chunk per call into raw deflate with ISA-L, without zlib header or checksum.
 * CompressChunk lends the object's own output buffer to CompressChunkInto, which does the work for
 * both. Stream and level buffer are reused from call to call, so an object serves one call at a
 * time; Adler32 uses no object state.
 */
#include "fileio/fbxiofieldisal.h"

#include <isa-l/igzip_lib.h>

#include "fileio/fbxiofieldzlibchunks.h"

namespace vkfbx {

namespace {

constexpr std::size_t kLevelBufferBytes = ISAL_DEF_LVL1_DEFAULT;

// Room for any chunk's raw deflate: stored blocks cost 5 bytes per 64 KiB at worst, plus a
// block header and the flush.
constexpr std::size_t kOutputBytes = FbxIOFieldZlibChunks::kChunkBytes +
                                     FbxIOFieldZlibChunks::kChunkBytes / 1024 +
                                     ISAL_DEF_MAX_HDR_SIZE + 1024;

}  // namespace

FbxIOFieldIsal::FbxIOFieldIsal()
    : mStream(std::make_unique<isal_zstream>()),
      mLevelBuffer(new std::uint8_t[kLevelBufferBytes]),
      mOutput(new std::uint8_t[kOutputBytes]) {}

FbxIOFieldIsal::~FbxIOFieldIsal() = default;

std::size_t FbxIOFieldIsal::OutputBytes() {
    return kOutputBytes;
}

bool FbxIOFieldIsal::CompressChunk(const std::uint8_t* pDictionary, std::size_t pDictionaryLength,
                                   const std::uint8_t* pInput, std::size_t pLength, bool pLast,
                                   const std::uint8_t** ppOutput, std::size_t* pOutputLength) {
    *ppOutput = mOutput.get();
    return CompressChunkInto(pDictionary, pDictionaryLength, pInput, pLength, pLast, mOutput.get(),
                             pOutputLength);
}

bool FbxIOFieldIsal::CompressChunkInto(const std::uint8_t* pDictionary,
                                       std::size_t pDictionaryLength, const std::uint8_t* pInput,
                                       std::size_t pLength, bool pLast, std::uint8_t* pOutput,
                                       std::size_t* pOutputLength) {
    // The output room is sized for the largest chunk, so a longer one is refused before the stream
    // is touched.
    if (pLength > FbxIOFieldZlibChunks::kChunkBytes ||
        pDictionaryLength > FbxIOFieldZlibChunks::kDictionaryBytes) {
        return false;
    }
    isal_zstream& stream = *mStream;
    // Init puts the reused stream back to defaults, so level, level buffer and flush settings must
    // come after it, and the dictionary before the first deflate call.
    isal_deflate_init(&stream);
    stream.level = 1;
    stream.level_buf = mLevelBuffer.get();
    stream.level_buf_size = static_cast<std::uint32_t>(kLevelBufferBytes);
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.flush = pLast ? NO_FLUSH : SYNC_FLUSH;
    stream.end_of_stream = pLast ? 1 : 0;
    if (pDictionaryLength > 0 &&
        isal_deflate_set_dict(&stream, const_cast<std::uint8_t*>(pDictionary),
                              static_cast<std::uint32_t>(pDictionaryLength)) != COMP_OK) {
        return false;
    }
    stream.next_in = const_cast<std::uint8_t*>(pInput);
    stream.avail_in = static_cast<std::uint32_t>(pLength);
    stream.next_out = pOutput;
    // The room is taken as kOutputBytes whatever pOutput really holds, so callers must size it
    // with OutputBytes().
    stream.avail_out = static_cast<std::uint32_t>(kOutputBytes);
    // One call has to consume the whole chunk. Output filled to the last byte counts as failure
    // too, since more might still be waiting in the stream.
    if (isal_deflate(&stream) != COMP_OK || stream.avail_in != 0 || stream.avail_out == 0) {
        return false;
    }
    // COMP_OK alone does not show that the final block was completed; the end state does.
    if (pLast && stream.internal_state.state != ZSTATE_END) {
        return false;
    }
    *pOutputLength = kOutputBytes - stream.avail_out;
    return true;
}

std::uint32_t FbxIOFieldIsal::Adler32(std::uint32_t pAdler, const std::uint8_t* pBytes,
                                      std::size_t pLength) {
    return isal_adler32(pAdler, pBytes, pLength);
}

}  // namespace vkfbx
