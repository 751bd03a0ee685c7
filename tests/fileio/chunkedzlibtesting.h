// Helpers of the chunked compression tests: array-like data, the chunked stream of a source
// as bytes, and inflating a zlib stream.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fbxchainedfile.h"
#include "fileio/fbxiofieldzlibchunks.h"
#include "scratchfolder.h"

namespace vkfbx::testing {

// Smooth coordinates with a repeating pattern: compressible, but not to nothing.
inline std::vector<double> MeshLikeValues(std::size_t pCount) {
    std::vector<double> values(pCount);
    for (std::size_t i = 0; i < pCount; ++i) {
        values[i] = std::sin(static_cast<double>(i) * 0.001) * 100.0 + static_cast<double>(i % 7);
    }
    return values;
}

inline std::string PackedBytes(const FbxIOFieldZlibChunks::Source& pSource) {
    std::string bytes(pSource.PackedBytes(), '\0');
    for (std::uint64_t i = 0; i < pSource.mCount; ++i) {
        std::memcpy(bytes.data() + i * pSource.mValueBytes, pSource.mBytes + i * pSource.mStride,
                    pSource.mValueBytes);
    }
    return bytes;
}

// The chunked zlib stream of pSource as FbxIOFieldZlibChunks writes it.
inline std::string ChunkedStream(const ScratchFolder& pScratch,
                                 const FbxIOFieldZlibChunks::Source& pSource, int pLevel,
                                 int pThreads, EFbxIOFieldCompressor pEncoder = eZlibCompressor) {
    const std::string path = pScratch.File("chunks-" + std::to_string(pThreads) + ".bin");
    std::uint64_t written = 0;
    {
        FbxChainedFile file;
        EXPECT_TRUE(file.Create(path));
        FbxIOFieldZlibChunks::Scratch scratch;
        EXPECT_EQ(FbxIOFieldZlibChunks::Write(pSource, pLevel, pThreads, pEncoder, scratch, file,
                                              written),
                  FbxIOFieldZlibChunks::eOk);
        EXPECT_TRUE(file.Commit());
    }
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), written);
    return bytes;
}

// The bytes a zlib stream inflates to (with its Adler-32 checked); pFailure says why not.
inline std::string Inflate(const std::string& pStream, std::size_t pExpectedSize,
                           std::string& pFailure) {
    std::string out(pExpectedSize + 1, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                  reinterpret_cast<const Bytef*>(pStream.data()),
                                  static_cast<uLong>(pStream.size()));
    pFailure = result == Z_OK ? "" : "uncompress returned " + std::to_string(result);
    out.resize(result == Z_OK ? length : 0);
    return out;
}

}  // namespace vkfbx::testing
