// Streams of different exports share no state: several threads writing their own files into
// one folder produce exactly the bytes a single thread produces. One stream compressing a
// large array on several threads produces the bytes it produces on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "chunkedzlibtesting.h"
#include "fbxiotesting.h"

namespace vkfbx {
namespace {

void WriteSample(FbxIO& pIo) {
    std::vector<double> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<double>(i % 97) * 0.5;
    }
    pIo.ProjectWriteHeader(nullptr);
    pIo.WriteComments(" Object properties");
    pIo.FieldWriteBegin("Objects");
    pIo.FieldWriteBlockBegin();
    pIo.FieldWriteArrayD("Vertices", 5000, values.data());
    pIo.FieldWriteS("Name", "Model::Cube");
    pIo.FieldWriteD("Value", 0.1);
    pIo.FieldWriteBlockEnd();
    pIo.FieldWriteEnd();
}

TEST(FbxIOThreads, ConcurrentExportsMatchASingleExport) {
    testing::ScratchFolder scratch;
    for (bool binary : {true, false}) {
        testing::StreamSetup setup;
        setup.mBinary = binary;
        const std::string reference =
            testing::WriteThroughStream(scratch.File("reference.fbx"), setup, WriteSample);
        ASSERT_FALSE(reference.empty());

        constexpr int kThreads = 8;
        std::vector<std::string> results(kThreads);
        std::vector<std::string> errors(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 5; ++round) {
                    FbxStatus status;
                    results[t] = testing::WriteThroughStream(
                        scratch.File("t" + std::to_string(t) + ".fbx"), setup, WriteSample, status);
                    if (status.Error()) {
                        errors[t] = status.GetErrorString();
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(errors[t], "") << t;
            EXPECT_EQ(results[t], reference) << t;
        }
        // Only the finished files remain: no temporary file of any thread is left over.
        EXPECT_EQ(scratch.Entries().size(), static_cast<std::size_t>(kThreads) + 1);
    }
}

TEST(FbxIOThreads, ChunkedStreamsAreTheSameForEveryThreadCount) {
    constexpr std::size_t kChunkDoubles = FbxIOFieldZlibChunks::kChunkBytes / sizeof(double);
    testing::ScratchFolder scratch;
    const std::vector<double> data = testing::MeshLikeValues(6 * kChunkDoubles + 4321);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    const FbxIOFieldZlibChunks::Source sources[] = {
        {bytes, data.size(), sizeof(double), sizeof(double)},
        // Two doubles of every three, so that workers gather their chunks themselves.
        {bytes, data.size() / 3, 2 * sizeof(double), 3 * sizeof(double)},
    };
    // Level 0 too: its stored blocks depend on the room zlib is given for output. Both
    // encoders that cut arrays into chunks; 64 threads are more than the array has chunks.
    for (const EFbxIOFieldCompressor encoder : {eZlibCompressor, eIsalCompressor}) {
        for (const int level : {1, 0}) {
            for (const FbxIOFieldZlibChunks::Source& source : sources) {
                const std::string reference =
                    testing::ChunkedStream(scratch, source, level, 1, encoder);
                std::string failure;
                EXPECT_EQ(testing::Inflate(reference, source.PackedBytes(), failure),
                          testing::PackedBytes(source));
                EXPECT_EQ(failure, "");
                for (int threads : {2, 3, 8, 0, 64}) {
                    EXPECT_EQ(testing::ChunkedStream(scratch, source, level, threads, encoder),
                              reference)
                        << threads << " threads, stride " << source.mStride << ", level " << level
                        << ", encoder " << encoder;
                }
            }
        }
    }
}

// Memory that runs out while a chunk is compressed, on a worker thread or the calling one
// (here: the values of a generated array that cannot be made), fails the export with the
// reason, stops the other threads and leaves the file that was at the path as it was.
TEST(FbxIOThreads, AFailureWhileCompressingFailsTheExportWithItsReason) {
    constexpr std::uint64_t kDoubles = 5 * FbxIOFieldZlibChunks::kChunkBytes / sizeof(double);
    const FbxIOArrayProducer<double> produce = [](std::uint64_t pFirst, std::size_t pCount,
                                                  double* pOut) {
        if ((pFirst + pCount) * sizeof(double) > 3 * FbxIOFieldZlibChunks::kChunkBytes) {
            throw std::bad_alloc();
        }
        for (std::size_t i = 0; i < pCount; ++i) {
            pOut[i] = static_cast<double>(pFirst + i) * 0.25;
        }
    };
    testing::ScratchFolder scratch;
    const std::string path = scratch.File("kept.fbx");
    for (const EFbxIOFieldCompressor compressor :
         {eZlibCompressor, eLibdeflateCompressor, eIsalCompressor}) {
        for (const int threads : {1, 4, 0}) {
            testing::WriteBytes(path, "the previous file");
            FbxStatus status;
            const std::string bytes = testing::WriteThroughStream(
                path, testing::StreamSetup(),
                [&](FbxIO& pIo) {
                    pIo.Compressor(compressor);
                    pIo.ThreadCount(threads);
                    pIo.ProjectWriteHeader(nullptr);
                    pIo.FieldWriteGeneratedArrayD("Vertices", static_cast<int>(kDoubles), produce);
                    // Nothing more is written once the stream has failed.
                    pIo.FieldWriteI("After", 1);
                },
                status);
            EXPECT_EQ(status.GetCode(), FbxStatus::eInsufficientMemory)
                << compressor << ", " << threads << " threads";
            EXPECT_EQ(std::string(status.GetErrorString()), "Out of memory compressing array data")
                << compressor << ", " << threads << " threads";
            EXPECT_EQ(bytes, "the previous file") << compressor << ", " << threads << " threads";
            // Only the previous file is left: no temporary file of the failed export.
            EXPECT_EQ(scratch.Entries().size(), 1u) << compressor << ", " << threads << " threads";
        }
    }
}

// Large ASCII arrays are formatted on the threads into the bytes of one thread: lines broken
// after the same elements (a line also ending across segments of the work), the last element
// without its comma, in every value type, from memory (packed and interleaved), from a
// producer, and starting on a line that already holds a long value.
TEST(FbxIOThreads, AsciiArraysAreTheSameForEveryThreadCount) {
    constexpr std::size_t kValues = 300000;
    const std::vector<double> doubles = testing::MeshLikeValues(4 * kValues);
    std::vector<float> floats(kValues);
    std::vector<std::int32_t> ints(kValues);
    std::vector<std::uint8_t> bytes(kValues);
    bool* const bools = new bool[kValues];
    for (std::size_t i = 0; i < kValues; ++i) {
        floats[i] = static_cast<float>(doubles[i]);
        ints[i] = static_cast<std::int32_t>((i * 7919) % 700001) - 350000;
        bytes[i] = static_cast<std::uint8_t>(i * 31);
        bools[i] = (i % 3) == 0;
    }
    const FbxIOArrayProducer<double> produce = [&](std::uint64_t pFirst, std::size_t pCount,
                                                   double* pOut) {
        std::copy_n(doubles.begin() + static_cast<std::ptrdiff_t>(2 * pFirst), 2 * pCount, pOut);
    };
    const auto count = static_cast<int>(kValues);
    struct AsciiCase {
        const char* mLabel;
        std::function<void(FbxIO&)> mWrite;
    };
    const AsciiCase cases[] = {
        {"doubles, 3 per value",
         [&](FbxIO& pIo) { pIo.FieldWriteArrayD("Vertices", count, doubles.data(), 3); }},
        {"3 doubles of every 4",
         [&](FbxIO& pIo) {
             pIo.FieldWriteArrayD("Normals", count, doubles.data(), 3, 4 * sizeof(double));
         }},
        {"floats", [&](FbxIO& pIo) { pIo.FieldWriteArrayF("Weights", count, floats.data()); }},
        {"ints",
         [&](FbxIO& pIo) { pIo.FieldWriteArrayI("PolygonVertexIndex", count, ints.data()); }},
        {"bytes", [&](FbxIO& pIo) { pIo.FieldWriteArrayBytes("Flags", count, bytes.data()); }},
        {"bools", [&](FbxIO& pIo) { pIo.FieldWriteArrayB("Visibility", count, bools); }},
        {"generated, 2 per value",
         [&](FbxIO& pIo) { pIo.FieldWriteGeneratedArrayD("UV", count, produce, 2); }},
        {"after a long value",
         [&](FbxIO& pIo) {
             pIo.FieldWriteBegin("Indexes");
             pIo.FieldWriteS(std::string(2040, 'x'));
             pIo.FieldWriteArrayI(count, ints.data());
             pIo.FieldWriteEnd();
         }},
    };
    testing::StreamSetup setup;
    setup.mBinary = false;
    testing::ScratchFolder scratch;
    for (const AsciiCase& each : cases) {
        const auto write = [&](int pThreads) {
            return testing::WriteThroughStream(
                scratch.File("ascii" + std::to_string(pThreads) + ".fbx"), setup, [&](FbxIO& pIo) {
                    pIo.ThreadCount(pThreads);
                    pIo.ProjectWriteHeader(nullptr);
                    each.mWrite(pIo);
                });
        };
        const std::string reference = write(1);
        ASSERT_GT(reference.size(), kValues) << each.mLabel;
        for (int threads : {2, 3, 0, 64}) {
            EXPECT_TRUE(write(threads) == reference)
                << each.mLabel << ", " << threads << " threads";
        }
    }
    delete[] bools;
}

TEST(FbxIOThreads, FilesAreTheSameForEveryThreadCount) {
    testing::ScratchFolder scratch;
    const std::vector<double> vertices = testing::MeshLikeValues(700000);
    std::vector<std::int32_t> indices(1500000);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<std::int32_t>((i * 7919) % 700000);
    }
    const auto write = [&](int pThreads) {
        return testing::WriteThroughStream(
            scratch.File("t" + std::to_string(pThreads) + ".fbx"), testing::StreamSetup(),
            [&](FbxIO& pIo) {
                pIo.ThreadCount(pThreads);
                pIo.ProjectWriteHeader(nullptr);
                pIo.FieldWriteArrayD("Vertices", static_cast<int>(vertices.size() / 3),
                                     vertices.data(), 3);
                pIo.FieldWriteArrayI("PolygonVertexIndex", static_cast<int>(indices.size()),
                                     indices.data());
            });
    };
    const std::string reference = write(1);
    ASSERT_FALSE(reference.empty());
    for (int threads : {4, 0}) {
        EXPECT_EQ(write(threads), reference) << threads;
    }
}

// Many separate arrays, compressed on the threads while the records after them are written:
// records holding several arrays, arrays inside nested blocks, arrays too small to compress,
// arrays split into chunks between them (which wait for the queue), generated and
// interleaved arrays, in both record layouts. Every record end and compressed length is the
// one of a single thread, for every compressor and thread count.
TEST(FbxIOThreads, ManySeparateArraysAreTheSameForEveryThreadCount) {
    testing::ScratchFolder scratch;
    const std::vector<double> values = testing::MeshLikeValues(3 * 500000);
    const auto writeScene = [&](FbxIO& pIo) {
        pIo.ProjectWriteHeader(nullptr);
        pIo.FieldWriteBegin("Objects");
        pIo.FieldWriteBlockBegin();
        for (int curve = 0; curve < 200; ++curve) {
            const int keys = 40 + (curve * 37) % 700;
            pIo.FieldWriteObjectBegin("AnimationCurve", "AnimCurve::", "");
            pIo.FieldWriteD("Default", curve * 0.5);
            pIo.FieldWriteArrayD("KeyValueFloat", keys, values.data() + curve);
            pIo.FieldWriteBegin("KeyTime");
            // Two arrays and a scalar in one record's values, then a block of its own.
            pIo.FieldWriteArrayD(keys, values.data() + 2 * curve);
            pIo.FieldWriteI(curve);
            pIo.FieldWriteArrayI(keys / 2, reinterpret_cast<const std::int32_t*>(values.data()));
            pIo.FieldWriteBlockBegin();
            pIo.FieldWriteArrayD("Nested", keys / 3, values.data() + 3, 1, 3 * sizeof(double));
            pIo.FieldWriteI("Small", 3);
            pIo.FieldWriteBlockEnd();
            pIo.FieldWriteEnd();
            pIo.FieldWriteArrayD("TooSmall", 10, values.data());
            if (curve == 100) {
                // Chunked with zlib and ISA-L, on the threads with libdeflate.
                pIo.FieldWriteArrayD("Big", 200000, values.data(), 3);
                pIo.FieldWriteGeneratedArrayD(
                    "Generated", 300000,
                    [&](std::uint64_t pFirst, std::size_t pCount, double* pOut) {
                        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(pFirst), pCount,
                                    pOut);
                    });
            }
            pIo.FieldWriteObjectEnd();
        }
        pIo.FieldWriteBlockEnd();
        pIo.FieldWriteEnd();
    };
    for (const int version : {7400, 7500}) {
        for (const EFbxIOFieldCompressor compressor :
             {eZlibCompressor, eLibdeflateCompressor, eIsalCompressor}) {
            const auto write = [&](int pThreads) {
                return testing::WriteThroughStream(
                    scratch.File("t" + std::to_string(pThreads) + ".fbx"),
                    testing::StreamSetup{true, version, true, FbxIO::BinaryTypeForVersion(version)},
                    [&](FbxIO& pIo) {
                        pIo.Compressor(compressor);
                        pIo.ThreadCount(pThreads);
                        writeScene(pIo);
                    });
            };
            const std::string reference = write(1);
            ASSERT_GT(reference.size(), 1000000u);
            for (int threads : {2, 4, 0, 64}) {
                EXPECT_TRUE(write(threads) == reference)
                    << version << ", compressor " << compressor << ", " << threads << " threads";
            }
        }
    }
}

// A generated array is asked for its chunks by every compressing thread at once; the file is
// the one its values give from memory on one thread.
TEST(FbxIOThreads, GeneratedArraysAreTheSameForEveryThreadCount) {
    testing::ScratchFolder scratch;
    const std::vector<double> vertices = testing::MeshLikeValues(3 * 300001);
    const auto write = [&](int pThreads, bool pGenerated) {
        return testing::WriteThroughStream(
            scratch.File("t" + std::to_string(pThreads) + ".fbx"), testing::StreamSetup(),
            [&](FbxIO& pIo) {
                pIo.ThreadCount(pThreads);
                pIo.ProjectWriteHeader(nullptr);
                const int count = static_cast<int>(vertices.size() / 3);
                if (!pGenerated) {
                    pIo.FieldWriteArrayD("Vertices", count, vertices.data(), 3);
                    return;
                }
                pIo.FieldWriteGeneratedArrayD(
                    "Vertices", count,
                    [&](std::uint64_t pFirst, std::size_t pCount, double* pOut) {
                        std::copy_n(vertices.begin() + static_cast<std::ptrdiff_t>(3 * pFirst),
                                    3 * pCount, pOut);
                    },
                    3);
            });
    };
    const std::string reference = write(1, false);
    ASSERT_FALSE(reference.empty());
    for (int threads : {1, 2, 4, 0}) {
        EXPECT_TRUE(write(threads, true) == reference) << threads;
    }
}

}  // namespace
}  // namespace vkfbx
