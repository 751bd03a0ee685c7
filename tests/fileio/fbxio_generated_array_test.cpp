// Arrays generated while they are written: the file holds exactly the bytes of the same
// values written from memory, in every encoding and size class (plain, one zlib stream,
// chunked), and the producer is only ever asked for blocks, never for the whole array.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "chunkedzlibtesting.h"
#include "fbxiotesting.h"
#include "fileio/fbxiofieldzlibchunks.h"

namespace vkfbx {
namespace {

// Two tests write the same array twice through an FbxIO stream, once from memory and once from a
// producer, and compare the resulting files as strings. The first covers sizes below and above
// kChunk, with compression on and off, in binary and ASCII. Its producer copies from the very
// vector that the memory form writes and notes the largest request, which is read after the write
// has returned. The second covers a producer that holds no function, with and without values to
// write.
constexpr std::size_t kChunk = FbxIOFieldZlibChunks::kChunkBytes;
// The most a producer may be asked for at once: one compression chunk and its dictionary.
constexpr std::size_t kLargestBlock = kChunk + FbxIOFieldZlibChunks::kDictionaryBytes;

// A producer over pValues that remembers the largest block it was asked for, in bytes.
template <typename T>
FbxIOArrayProducer<T> RecordingProducer(const std::vector<T>& pValues, int pComponents,
                                        std::atomic<std::size_t>& pLargest) {
    // pFirst and pCount count values, not scalars: with three components, pFirst 10 and pCount 4
    // copy 12 doubles from index 30. The vector and the maximum are captured by reference, so both
    // must outlive the producer.
    return [&pValues, &pLargest, pComponents](std::uint64_t pFirst, std::size_t pCount, T* pOut) {
        const std::size_t scalars = pCount * static_cast<std::size_t>(pComponents);
        std::copy_n(pValues.begin() + static_cast<std::ptrdiff_t>(pFirst * pComponents), scalars,
                    pOut);
        std::size_t largest = pLargest.load();
        // A failed exchange reloads largest, so the loop ends once this block's size is stored or
        // another call has recorded one at least as large. The maximum therefore never goes down,
        // even with concurrent calls.
        while (scalars * sizeof(T) > largest &&
               !pLargest.compare_exchange_weak(largest, scalars * sizeof(T))) {
        }
    };
}

// Every third entry is complemented, like the last corner of a triangle: entries 0 and 1 are 0 and
// 7919, entry 2 is ~15838, which is -15839. The modulus keeps the indices below 100003 before that
// step.
std::vector<std::int32_t> Corners(std::size_t pCount) {
    std::vector<std::int32_t> corners(pCount);
    for (std::size_t i = 0; i < pCount; ++i) {
        const auto corner = static_cast<std::int32_t>((i * 7919) % 100003);
        corners[i] = i % 3 == 2 ? ~corner : corner;
    }
    return corners;
}

struct GeneratedCase {
    const char* mLabel;
    bool mDoubles;  // doubles, else ints
    // Values, not scalars: 9000 values of 3 components are 27000 doubles.
    std::size_t mValues;
    int mComponents;
    bool mCompress;
};

TEST(FbxIOGeneratedArrays, WriteTheBytesOfTheSameArrayFromMemory) {
    const GeneratedCase cases[] = {
        {"short ints, stored plain", false, 100, 1, true},
        {"ints, one zlib stream", false, 50000, 1, true},
        {"ints, chunked", false, 2 * kChunk / 4 + 12345, 1, true},
        {"ints, not compressed", false, 2 * kChunk / 4 + 12345, 1, false},
        {"vectors, one zlib stream", true, 9000, 3, true},
        // Three doubles a value: values cross the chunk and dictionary borders.
        {"vectors, chunked", true, 2 * kChunk / 24 + 5001, 3, true},
        {"vectors, not compressed", true, kChunk / 24 + 77, 3, false},
    };
    testing::ScratchFolder scratch;
    for (const bool binary : {true, false}) {
        for (const GeneratedCase& each : cases) {
            const std::string label = std::string(each.mLabel) + (binary ? ", binary" : ", ascii");
            const std::size_t scalars = each.mValues * static_cast<std::size_t>(each.mComponents);
            // One of the two vectors stays empty; mDoubles decides which, and the calls below read
            // the other one.
            const std::vector<double> reals = testing::MeshLikeValues(each.mDoubles ? scalars : 0);
            const std::vector<std::int32_t> ints = Corners(each.mDoubles ? 0 : scalars);
            const int count = static_cast<int>(each.mValues);
            testing::StreamSetup setup;
            setup.mBinary = binary;
            // Both forms share the setup and every call except the array's own, so a difference in
            // the bytes points to how the array was written.
            const auto write = [&](bool pGenerated, std::atomic<std::size_t>& pLargest) {
                return testing::WriteThroughStream(
                    scratch.File(pGenerated ? "generated.fbx" : "memory.fbx"), setup,
                    [&](FbxIO& pIo) {
                        pIo.CompressArrays(each.mCompress);
                        pIo.ProjectWriteHeader(nullptr);
                        pIo.FieldWriteBegin("Geometry");
                        pIo.FieldWriteBlockBegin();
                        if (each.mDoubles && pGenerated) {
                            pIo.FieldWriteGeneratedArrayD(
                                "Vertices", count,
                                RecordingProducer(reals, each.mComponents, pLargest),
                                each.mComponents);
                        } else if (each.mDoubles) {
                            pIo.FieldWriteArrayD("Vertices", count, reals.data(), each.mComponents);
                        } else if (pGenerated) {
                            pIo.FieldWriteGeneratedArrayI(
                                "PolygonVertexIndex", count,
                                RecordingProducer(ints, each.mComponents, pLargest));
                        } else {
                            pIo.FieldWriteArrayI("PolygonVertexIndex", count, ints.data());
                        }
                        // A field after the array brings the bytes that follow it into the
                        // comparison too.
                        pIo.FieldWriteI("GeometryVersion", 124);
                        pIo.FieldWriteBlockEnd();
                        pIo.FieldWriteEnd();
                    });
            };
            std::atomic<std::size_t> unused{0};
            std::atomic<std::size_t> largest{0};
            const std::string fromMemory = write(false, unused);
            const std::string generated = write(true, largest);
            // Two empty results would compare equal, so the reference must hold something before
            // the comparison means anything.
            ASSERT_FALSE(fromMemory.empty()) << label;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files, as EXPECT_EQ
            // would.
            EXPECT_TRUE(generated == fromMemory) << label;
            // A maximum above zero shows that the values really came through the producer.
            EXPECT_GT(largest.load(), 0u) << label;
            EXPECT_LE(largest.load(), kLargestBlock) << label;
        }
    }
}

// The count decides what a producer without a function means: with 4 values the write reports the
// NULL pointer error, with 0 values it gives the same bytes as a null data pointer.
TEST(FbxIOGeneratedArrays, AnEmptyProducerIsANullArray) {
    testing::ScratchFolder scratch;
    for (const bool binary : {true, false}) {
        testing::StreamSetup setup;
        setup.mBinary = binary;
        // A new status for each encoding, so an error found below cannot stem from the previous
        // round.
        FbxStatus status;
        testing::WriteThroughStream(
            scratch.File("null.fbx"), setup,
            [](FbxIO& pIo) {
                pIo.ProjectWriteHeader(nullptr);
                pIo.FieldWriteGeneratedArrayI("A", 4, FbxIOArrayProducer<std::int32_t>());
            },
            status);
        EXPECT_TRUE(status.Error()) << binary;
        EXPECT_STREQ(status.GetErrorString(), "Write Field Error : NULL pointer received")
            << binary;

        // With no values there is nothing to ask for: the empty array of the pointer form.
        const auto empty = [&](bool pGenerated) {
            return testing::WriteThroughStream(
                scratch.File(pGenerated ? "generated.fbx" : "memory.fbx"), setup, [&](FbxIO& pIo) {
                    pIo.ProjectWriteHeader(nullptr);
                    if (pGenerated) {
                        pIo.FieldWriteGeneratedArrayD("A", 0, FbxIOArrayProducer<double>());
                    } else {
                        pIo.FieldWriteArrayD("A", 0, nullptr);
                    }
                });
        };
        const std::string fromMemory = empty(false);
        ASSERT_FALSE(fromMemory.empty()) << binary;
        EXPECT_TRUE(empty(true) == fromMemory) << binary;
    }
}

}  // namespace
}  // namespace vkfbx
