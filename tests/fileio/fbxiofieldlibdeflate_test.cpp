// Compressed arrays with either encoder: every stored array is one valid zlib stream that
// inflates (with zlib, Adler-32 checked) to the array's packed bytes, at every size the
// writer treats differently: small streamed arrays, arrays of one chunk, and the sizes that
// zlib compresses in chunks. libdeflate and ISA-L write streams of their own, each the same
// for every thread count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chunkedzlibtesting.h"
#include "fbxiotesting.h"

namespace vkfbx {
namespace {

constexpr std::size_t kChunk = FbxIOFieldZlibChunks::kChunkBytes;

// The stored bytes of the one array record pName whose first value is of type pCode: found
// by the name's length byte, the name and the type code, followed by entry count, encoding
// and stored length.
struct StoredArray {
    std::uint32_t mEntries = 0;
    std::uint32_t mEncoding = 0;
    std::string mBytes;
    int mRecords = 0;
};

StoredArray FindStoredArray(const std::string& pFile, const std::string& pName, char pCode) {
    StoredArray found;
    const std::string key = std::string(1, static_cast<char>(pName.size())) + pName + pCode;
    for (std::size_t at = pFile.find(key); at != std::string::npos; at = pFile.find(key, at + 1)) {
        const std::size_t header = at + key.size();
        if (header + 12 > pFile.size()) {
            continue;
        }
        const auto stored = testing::ReadLittleEndian<std::uint32_t>(pFile, header + 8);
        if (header + 12 + stored > pFile.size()) {
            continue;
        }
        ++found.mRecords;
        found.mEntries = testing::ReadLittleEndian<std::uint32_t>(pFile, header);
        found.mEncoding = testing::ReadLittleEndian<std::uint32_t>(pFile, header + 4);
        found.mBytes = pFile.substr(header + 12, stored);
    }
    return found;
}

struct ArrayCase {
    const char* mLabel;
    std::size_t mValues;  // values in the array
    int mComponents;      // doubles per value
    std::size_t mStride;  // doubles from one value to the next
};

const ArrayCase kCases[] = {
    {"smallest compressed", 1024 / 8, 1, 1},
    {"streamed in pieces", 64 * 1024 / 8 + 5, 1, 1},
    {"one chunk and a bit", kChunk / 8 + 3, 1, 1},
    {"exactly two chunks", 2 * kChunk / 8, 1, 1},
    {"several chunks", 5 * kChunk / 8 + 333, 1, 1},
    // Three doubles of every four: gathered before compression.
    {"interleaved, chunked", kChunk / 8 + 1000, 3, 4},
    {"interleaved, small", 500, 3, 4},
};

std::string WriteArray(const std::string& pPath, const ArrayCase& pCase,
                       const std::vector<double>& pData, EFbxIOFieldCompressor pCompressor,
                       int pThreads) {
    return testing::WriteThroughStream(pPath, testing::StreamSetup(), [&](FbxIO& pIo) {
        pIo.Compressor(pCompressor);
        pIo.ThreadCount(pThreads);
        pIo.ProjectWriteHeader(nullptr);
        pIo.FieldWriteArrayD("Vertices", static_cast<int>(pCase.mValues), pData.data(),
                             pCase.mComponents, pCase.mStride * sizeof(double));
    });
}

TEST(FbxIOFieldCompressor, EveryArrayIsOneZlibStreamOfItsBytes) {
    testing::ScratchFolder scratch;
    for (const ArrayCase& each : kCases) {
        const std::vector<double> data = testing::MeshLikeValues(each.mValues * each.mStride);
        const FbxIOFieldZlibChunks::Source source{
            reinterpret_cast<const std::uint8_t*>(data.data()), each.mValues,
            static_cast<std::size_t>(each.mComponents) * sizeof(double),
            each.mStride * sizeof(double)};
        const std::string packed = testing::PackedBytes(source);
        std::string streams[3];
        for (EFbxIOFieldCompressor compressor :
             {eZlibCompressor, eLibdeflateCompressor, eIsalCompressor}) {
            const std::string file =
                WriteArray(scratch.File("array.fbx"), each, data, compressor, 1);
            const StoredArray array = FindStoredArray(file, "Vertices", 'd');
            ASSERT_EQ(array.mRecords, 1) << each.mLabel;
            EXPECT_EQ(array.mEncoding, 1u) << each.mLabel;
            EXPECT_EQ(array.mEntries, packed.size() / sizeof(double)) << each.mLabel;
            std::string failure;
            EXPECT_EQ(testing::Inflate(array.mBytes, packed.size(), failure), packed)
                << each.mLabel << ", compressor " << compressor;
            EXPECT_EQ(failure, "") << each.mLabel << ", compressor " << compressor;
            streams[compressor] = array.mBytes;
        }
        // The choice reaches the stream: the encoders' outputs differ.
        EXPECT_NE(streams[eZlibCompressor], streams[eLibdeflateCompressor]) << each.mLabel;
        EXPECT_NE(streams[eZlibCompressor], streams[eIsalCompressor]) << each.mLabel;
        EXPECT_NE(streams[eLibdeflateCompressor], streams[eIsalCompressor]) << each.mLabel;
    }
}

TEST(FbxIOFieldCompressor, FilesAreTheSameForEveryThreadCount) {
    testing::ScratchFolder scratch;
    for (const EFbxIOFieldCompressor compressor : {eLibdeflateCompressor, eIsalCompressor}) {
        for (const ArrayCase* each : {&kCases[4], &kCases[5], &kCases[1]}) {
            const std::vector<double> data = testing::MeshLikeValues(each->mValues * each->mStride);
            const std::string reference =
                WriteArray(scratch.File("t1.fbx"), *each, data, compressor, 1);
            ASSERT_FALSE(reference.empty());
            for (int threads : {4, 0, 64}) {
                EXPECT_EQ(WriteArray(scratch.File("t" + std::to_string(threads) + ".fbx"), *each,
                                     data, compressor, threads),
                          reference)
                    << each->mLabel << ", " << threads << " threads, compressor " << compressor;
            }
        }
    }
}

// Every level a host can set gives a stream of the array's bytes, with libdeflate and ISA-L
// too; ISA-L's stream does not depend on the level.
TEST(FbxIOFieldCompressor, EveryLevelGivesAStreamOfTheArray) {
    testing::ScratchFolder scratch;
    const std::vector<double> data = testing::MeshLikeValues(20000);
    const std::string packed(reinterpret_cast<const char*>(data.data()),
                             data.size() * sizeof(double));
    for (const EFbxIOFieldCompressor compressor : {eLibdeflateCompressor, eIsalCompressor}) {
        std::string isalStream;
        for (int level = -1; level <= 10; ++level) {
            const std::string file = testing::WriteThroughStream(
                scratch.File("level.fbx"), testing::StreamSetup(), [&](FbxIO& pIo) {
                    pIo.Compressor(compressor);
                    pIo.CompressLevel(level);
                    pIo.ProjectWriteHeader(nullptr);
                    pIo.FieldWriteArrayD("Vertices", static_cast<int>(data.size()), data.data());
                });
            const StoredArray array = FindStoredArray(file, "Vertices", 'd');
            std::string failure;
            EXPECT_EQ(testing::Inflate(array.mBytes, packed.size(), failure), packed)
                << level << ", compressor " << compressor;
            EXPECT_EQ(failure, "") << level << ", compressor " << compressor;
            if (compressor == eIsalCompressor) {
                if (level == -1) {
                    isalStream = array.mBytes;
                }
                EXPECT_EQ(array.mBytes, isalStream) << level;
            }
        }
    }
}

}  // namespace
}  // namespace vkfbx
