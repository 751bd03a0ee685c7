/*
 * Feeds array bytes through a zlib deflate stream and passes the compressed output to the file
 * through one reusable chunk buffer. The calls go Begin, Compress as often as needed, then Finish;
 * Compress and Finish both rely on Run, which calls deflate until it has nothing more to deliver.
 * A failure releases the stream, after which further calls return eCompressorFailed until the next
 * Begin.
 */
#include "fileio/fbxiofieldzlib.h"

#include <algorithm>
#include <limits>

#include "fileio/fbxchainedfile.h"

namespace vkfbx {

FbxIOFieldZlib::~FbxIOFieldZlib() {
    End();
}

void FbxIOFieldZlib::End() {
    if (mActive) {
        // Guarded by mActive because the destructor, Begin and the error paths may all get here,
        // with or without a live stream.
        deflateEnd(&mStream);
        mActive = false;
    }
}

FbxIOFieldZlib::EResult FbxIOFieldZlib::Begin(int pLevel, FbxChainedFile& pOutput) {
    End();
    mStream = z_stream{};
    if (deflateInit(&mStream, pLevel) != Z_OK) {
        return eCompressorFailed;
    }
    mActive = true;
    mOutput = &pOutput;
    mChunk.resize(kChunkBytes);
    // End leaves this count alone, so the size can still be read after Finish; it restarts only
    // here.
    mCompressedSize = 0;
    return eOk;
}

FbxIOFieldZlib::EResult FbxIOFieldZlib::Run(int pFlush) {
    for (;;) {
        mStream.next_out = mChunk.data();
        mStream.avail_out = static_cast<uInt>(mChunk.size());
        const int result = deflate(&mStream, pFlush);
        if (result == Z_STREAM_ERROR) {
            return eCompressorFailed;
        }
        const std::size_t produced = mChunk.size() - mStream.avail_out;
        if (produced > 0) {
            if (!mOutput->Write(mChunk.data(), produced)) {
                return eOutputFailed;
            }
            mCompressedSize += produced;
        }
        if (pFlush == Z_FINISH) {
            if (result == Z_STREAM_END) {
                return eOk;
            }
            // While finishing, Z_OK means the chunk filled up before the end of the stream, so
            // another round follows with an empty chunk.
            if (result != Z_OK) {
                return eCompressorFailed;
            }
        } else {
            // deflate stops early only when the chunk is full; a chunk with room left means
            // every input byte was taken.
            if (mStream.avail_out != 0) {
                // Z_BUF_ERROR can end here too: if the last input exactly filled the previous
                // chunk, this extra round finds nothing to do and leaves the chunk empty.
                return eOk;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                return eCompressorFailed;
            }
        }
    }
}

FbxIOFieldZlib::EResult FbxIOFieldZlib::Compress(const void* pData, std::size_t pSize) {
    if (!mActive) {
        return eCompressorFailed;
    }
    const auto* bytes = static_cast<const Bytef*>(pData);
    // zlib counts input in 32-bit units, so very large inputs are fed in pieces.
    constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
    while (pSize > 0) {
        // An input of 2.5 GiB, for example, goes in as pieces of 1, 1 and 0.5 GiB.
        const std::size_t piece = std::min(pSize, kMaxPiece);
        mStream.next_in = const_cast<Bytef*>(bytes);
        mStream.avail_in = static_cast<uInt>(piece);
        const EResult result = Run(Z_NO_FLUSH);
        if (result != eOk) {
            End();
            return result;
        }
        bytes += piece;
        pSize -= piece;
    }
    return eOk;
}

FbxIOFieldZlib::EResult FbxIOFieldZlib::Finish() {
    if (!mActive) {
        return eCompressorFailed;
    }
    mStream.next_in = nullptr;
    mStream.avail_in = 0;
    const EResult result = Run(Z_FINISH);
    End();
    return result;
}

}  // namespace vkfbx
