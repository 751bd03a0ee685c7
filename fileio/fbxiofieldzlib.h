// Streaming zlib compression of array data straight into the file, in chunks, so that a large
// array never needs a second in-memory copy of its compressed form.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vkfbx {

class FbxChainedFile;

class FbxIOFieldZlib {
public:
    enum EResult { eOk, eCompressorFailed, eOutputFailed };

    // Compressed output reaches the file in chunks of this size.
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    FbxIOFieldZlib() = default;
    ~FbxIOFieldZlib();
    FbxIOFieldZlib(const FbxIOFieldZlib&) = delete;
    FbxIOFieldZlib& operator=(const FbxIOFieldZlib&) = delete;

    // Starts a zlib stream (RFC 1950) at pLevel (0 to 9) that writes to pOutput.
    EResult Begin(int pLevel, FbxChainedFile& pOutput);

    // Compresses the next pSize bytes.
    EResult Compress(const void* pData, std::size_t pSize);

    // Ends the stream and writes what remains; the stream is released in every case.
    EResult Finish();

    // Bytes written to the output since Begin.
    std::uint64_t GetCompressedSize() const { return mCompressedSize; }

private:
    EResult Run(int pFlush);
    void End();

    z_stream mStream{};
    bool mActive = false;
    FbxChainedFile* mOutput = nullptr;
    std::vector<std::uint8_t> mChunk;
    std::uint64_t mCompressedSize = 0;
};

}  // namespace vkfbx
