// Large arrays compressed in chunks: one valid zlib stream that inflates to the array's
// bytes, headed like zlib's own streams, and chosen by the array's size alone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "chunkedzlibtesting.h"
#include "exporttesting.h"
#include "fbxiotesting.h"
#include "fbxreader.h"

namespace vkfbx {
namespace {

constexpr std::size_t kChunk = FbxIOFieldZlibChunks::kChunkBytes;

struct ChunkCase {
    const char* mLabel;
    std::size_t mDoubles;        // array length in doubles
    int mComponents;             // doubles per value
    std::size_t mStrideDoubles;  // doubles from one value to the next
    int mLevel;
};

TEST(FbxIOFieldZlibChunks, StreamsInflateToThePackedArray) {
    const ChunkCase cases[] = {
        {"two whole chunks", 2 * kChunk / 8, 1, 1, 1},
        {"a short last chunk", 2 * kChunk / 8 + 1, 1, 1, 1},
        {"several chunks, level 6", 5 * kChunk / 8 + 333, 1, 1, 6},
        {"level 9", 3 * kChunk / 8, 1, 1, 9},
        {"level 0", 2 * kChunk / 8 + 17, 1, 1, 0},
        // Three doubles of each four-double vector: values cross chunk borders.
        {"interleaved", 3 * (kChunk / 24 + 1000), 3, 4, 1},
    };
    testing::ScratchFolder scratch;
    for (const ChunkCase& each : cases) {
        const std::size_t values = each.mDoubles / static_cast<std::size_t>(each.mComponents);
        const std::vector<double> data = testing::MeshLikeValues(values * each.mStrideDoubles);
        const FbxIOFieldZlibChunks::Source source{
            reinterpret_cast<const std::uint8_t*>(data.data()), values,
            static_cast<std::size_t>(each.mComponents) * sizeof(double),
            each.mStrideDoubles * sizeof(double)};
        const std::string packed = testing::PackedBytes(source);
        const std::string stream = testing::ChunkedStream(scratch, source, each.mLevel, 1);

        std::string failure;
        EXPECT_EQ(testing::Inflate(stream, packed.size(), failure), packed) << each.mLabel;
        EXPECT_EQ(failure, "") << each.mLabel;

        // The header is the one zlib writes for the same level.
        std::vector<Bytef> plain(compressBound(16));
        uLongf plainLength = static_cast<uLongf>(plain.size());
        ASSERT_EQ(compress2(plain.data(), &plainLength, reinterpret_cast<const Bytef*>("x"), 1,
                            each.mLevel),
                  Z_OK);
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ(static_cast<Bytef>(stream[0]), plain[0]) << each.mLabel;
        EXPECT_EQ(static_cast<Bytef>(stream[1]), plain[1]) << each.mLabel;
    }
}

// Writes one double array of pCount values through a binary stream with pThreads and
// returns the stored array value as the reader decodes it.
reader::Value WriteArray(const testing::ScratchFolder& pScratch, const std::vector<double>& pValues,
                         int pThreads, std::string* pFileBytes = nullptr) {
    testing::StreamSetup setup;
    const std::string bytes =
        testing::WriteThroughStream(pScratch.File("array.fbx"), setup, [&](FbxIO& pIo) {
            pIo.ThreadCount(pThreads);
            pIo.ProjectWriteHeader(nullptr);
            pIo.FieldWriteArrayD("Vertices", static_cast<int>(pValues.size()), pValues.data());
        });
    if (pFileBytes != nullptr) {
        *pFileBytes = bytes;
    }
    const reader::File file = testing::ReadBack(pScratch.File("array.fbx"));
    const reader::Record* record = file.Find("Vertices");
    return record != nullptr && !record->mValues.empty() ? record->mValues[0] : reader::Value();
}

TEST(FbxIOFieldZlibChunks, OnlyArraysOfTwoChunksOrMoreAreChunked) {
    testing::ScratchFolder scratch;
    for (std::size_t count : {2 * kChunk / 8 - 1, 2 * kChunk / 8}) {
        const std::vector<double> values = testing::MeshLikeValues(count);
        const reader::Value stored = WriteArray(scratch, values, 1);
        ASSERT_EQ(stored.mArrayEncoding, 1u) << count;
        EXPECT_EQ(stored.mReals, values) << count;

        // Below the size the array is one plain stream, the same bytes compress2 makes; from
        // it on the chunked stream differs from it (and inflates the same, as above).
        const uLong size = static_cast<uLong>(count * sizeof(double));
        std::vector<Bytef> plain(compressBound(size));
        uLongf plainLength = static_cast<uLongf>(plain.size());
        ASSERT_EQ(compress2(plain.data(), &plainLength,
                            reinterpret_cast<const Bytef*>(values.data()), size, 1),
                  Z_OK);
        const bool chunked = FbxIOFieldZlibChunks::Applies(size);
        EXPECT_EQ(chunked, count == 2 * kChunk / 8);
        EXPECT_EQ(stored.mArrayStoredLength == plainLength, !chunked) << count;
    }
}

TEST(FbxIOFieldZlibChunks, ThreadCountsResolve) {
    EXPECT_EQ(FbxIOFieldZlibChunks::ResolveThreadCount(1), 1);
    EXPECT_EQ(FbxIOFieldZlibChunks::ResolveThreadCount(-3), 1);
    EXPECT_EQ(FbxIOFieldZlibChunks::ResolveThreadCount(6), 6);
    EXPECT_GE(FbxIOFieldZlibChunks::ResolveThreadCount(0), 1);
}

}  // namespace
}  // namespace vkfbx
