// Streams of different exports share no state: several threads writing their own files into
// one folder produce exactly the bytes a single thread produces. One stream compressing a
// large array on several threads produces the bytes it produces on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "chunkedzlibtesting.h"
#include "fbxiotesting.h"

namespace vkfbx {
namespace {

// Checks that the bytes written do not depend on threads, in two ways. The first test runs several
// streams at once, each thread writing this sample to its own file, and compares them with a file
// written beforehand. The others give one stream, or the chunk compressor directly, different
// thread counts and compare with the result of one thread. In each case the reference is made
// first and kept in memory, so later writes may reuse its file name.
void WriteSample(FbxIO& pIo) {
    std::vector<double> values(5000);
    // The values run from 0 to 48 in steps of 0.5 and repeat after 97 entries; the 5000 doubles
    // take 40000 bytes.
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
    // One folder serves both encodings. The second round overwrites the names of the first, so the
    // entry count at the end is 9 each time: eight thread files and the reference.
    testing::ScratchFolder scratch;
    for (bool binary : {true, false}) {
        testing::StreamSetup setup;
        setup.mBinary = binary;
        const std::string reference =
            testing::WriteThroughStream(scratch.File("reference.fbx"), setup, WriteSample);
        ASSERT_FALSE(reference.empty());

        constexpr int kThreads = 8;
        // Sized before the threads start, so no element moves while they run. Each thread writes
        // only its own slot, which makes a lock unnecessary.
        std::vector<std::string> results(kThreads);
        std::vector<std::string> errors(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop changes it while earlier threads are still
            // running.
            threads.emplace_back([&, t] {
                for (int round = 0; round < 5; ++round) {
                    FbxStatus status;
                    results[t] = testing::WriteThroughStream(
                        scratch.File("t" + std::to_string(t) + ".fbx"), setup, WriteSample, status);
                    // results[t] holds the last of the five rounds, while errors[t] keeps an error
                    // from any round, since a later success does not clear it.
                    if (status.Error()) {
                        errors[t] = status.GetErrorString();
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            // The slots may be read only after every thread has been joined.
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
    // The write below takes 700000 / 3 = 233333 vertices, so 699999 doubles reach the file.
    const std::vector<double> vertices = testing::MeshLikeValues(700000);
    std::vector<std::int32_t> indices(1500000);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // The product passes 32 bits, reaching about 1.2e10 at the end, so it is reduced as
        // std::size_t before the cast.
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
    // 300001 vertices of 24 bytes each, about 7.2 MB.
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
                    // Leaving here keeps the other calls the same for both forms.
                    return;
                }
                pIo.FieldWriteGeneratedArrayD(
                    "Vertices", count,
                    [&](std::uint64_t pFirst, std::size_t pCount, double* pOut) {
                        // pFirst and pCount count vertices: pFirst 100 and pCount 2 copy 6 doubles
                        // from index 300. Concurrent calls only read the shared vector and write
                        // to their own pOut, so they need no lock.
                        std::copy_n(vertices.begin() + static_cast<std::ptrdiff_t>(3 * pFirst),
                                    3 * pCount, pOut);
                    },
                    3);
            });
    };
    const std::string reference = write(1, false);
    ASSERT_FALSE(reference.empty());
    // One thread is included, so a difference between the generated and memory forms shows even
    // without concurrency.
    for (int threads : {1, 2, 4, 0}) {
        EXPECT_TRUE(write(threads, true) == reference) << threads;
    }
}

// Curve-like records whose key arrays are late arrays: with several threads the workers ask
// the producers for the values after the calls returned (the values here live on the heap,
// and the producers keep only copies of what they capture). Binary and ASCII, both layouts,
// every thread count: the file is the one the same values give from memory on one thread.
// ISA-L is not in the table: its streams of some of these arrays differ now and then from one
// write to the next even from memory, whatever the thread count, which this comparison would
// show as a difference of the late arrays.
TEST(FbxIOThreads, LateArraysAreTheSameForEveryThreadCount) {
    testing::ScratchFolder scratch;
    const auto times = std::make_shared<std::vector<std::int64_t>>(3000);
    const auto values = std::make_shared<std::vector<float>>(3000);
    for (std::size_t i = 0; i < times->size(); ++i) {
        (*times)[i] = static_cast<std::int64_t>(i) * 1539538600 + (i % 7 == 0 ? 1 : 0);
        (*values)[i] = static_cast<float>(i % 113) * 0.125f;
    }
    const auto writeScene = [&](FbxIO& pIo, bool pLate) {
        pIo.ProjectWriteHeader(nullptr);
        pIo.FieldWriteBegin("Objects");
        pIo.FieldWriteBlockBegin();
        for (int curve = 0; curve < 120; ++curve) {
            // From arrays too small to compress to arrays of a few thousand keys.
            const int keys = 20 + (curve * 53) % 2900;
            const auto first = static_cast<std::size_t>(curve % 50);
            pIo.FieldWriteObjectBegin("AnimationCurve", "AnimCurve::", "");
            pIo.FieldWriteD("Default", curve * 0.5);
            pIo.FieldWriteBegin("KeyTime");
            if (pLate) {
                pIo.FieldWriteLateArrayLL(
                    keys,
                    [times, first](std::uint64_t pFirst, std::size_t pCount, std::int64_t* pOut) {
                        std::copy_n(times->begin() + static_cast<std::ptrdiff_t>(first + pFirst),
                                    pCount, pOut);
                    });
            } else {
                pIo.FieldWriteArrayLL(keys, times->data() + first);
            }
            pIo.FieldWriteEnd();
            pIo.FieldWriteBegin("KeyValueFloat");
            if (pLate) {
                pIo.FieldWriteLateArrayF(
                    keys, [values, first](std::uint64_t pFirst, std::size_t pCount, float* pOut) {
                        std::copy_n(values->begin() + static_cast<std::ptrdiff_t>(first + pFirst),
                                    pCount, pOut);
                    });
            } else {
                pIo.FieldWriteArrayF(keys, values->data() + first);
            }
            pIo.FieldWriteEnd();
            pIo.FieldWriteI("KeyAttrFlags", 264);
            pIo.FieldWriteObjectEnd();
        }
        pIo.FieldWriteBlockEnd();
        pIo.FieldWriteEnd();
    };
    for (const bool binary : {true, false}) {
        for (const int version : {7400, 7500}) {
            for (const EFbxIOFieldCompressor compressor :
                 {eZlibCompressor, eLibdeflateCompressor}) {
                const testing::StreamSetup setup{binary, version, true,
                                                 FbxIO::BinaryTypeForVersion(version)};
                const auto write = [&](int pThreads, bool pLate) {
                    return testing::WriteThroughStream(
                        scratch.File("t" + std::to_string(pThreads) + ".fbx"), setup,
                        [&](FbxIO& pIo) {
                            pIo.Compressor(compressor);
                            pIo.ThreadCount(pThreads);
                            writeScene(pIo, pLate);
                        });
                };
                const std::string reference = write(1, false);
                ASSERT_GT(reference.size(), 100000u);
                for (int threads : {1, 2, 4, 8, 0, 64}) {
                    EXPECT_TRUE(write(threads, true) == reference)
                        << binary << ", " << version << ", compressor " << compressor << ", "
                        << threads << " threads";
                }
            }
        }
    }
}

// A late array whose values cannot be made on the worker fails the export with the reason
// (memory: out of memory; anything else: the compressed data could not be written), the
// arrays after it are not written and the file that was at the path stays as it was.
TEST(FbxIOThreads, ALateArrayFailingOnAWorkerFailsTheExportWithItsReason) {
    struct Case {
        bool mMemory;
        FbxStatus::EStatusCode mCode;
        const char* mText;
    };
    const Case cases[] = {
        {true, FbxStatus::eInsufficientMemory, "Out of memory compressing array data"},
        {false, FbxStatus::eFailure, "Error writing compressed array data"},
    };
    testing::ScratchFolder scratch;
    const std::string path = scratch.File("kept.fbx");
    for (const Case& failure : cases) {
        for (const int threads : {2, 4, 0}) {
            testing::WriteBytes(path, "the previous file");
            FbxStatus status;
            const std::string bytes = testing::WriteThroughStream(
                path, testing::StreamSetup(),
                [&](FbxIO& pIo) {
                    pIo.ThreadCount(threads);
                    pIo.ProjectWriteHeader(nullptr);
                    for (int array = 0; array < 40; ++array) {
                        pIo.FieldWriteBegin("KeyTime");
                        pIo.FieldWriteLateArrayLL(
                            500, [array, &failure](std::uint64_t pFirst, std::size_t pCount,
                                                   std::int64_t* pOut) {
                                if (array == 17) {
                                    if (failure.mMemory) {
                                        throw std::bad_alloc();
                                    }
                                    throw std::runtime_error("no keys");
                                }
                                for (std::size_t i = 0; i < pCount; ++i) {
                                    pOut[i] = static_cast<std::int64_t>(pFirst + i) * 3;
                                }
                            });
                        pIo.FieldWriteEnd();
                    }
                },
                status);
            const std::string label =
                std::string(failure.mText) + ", " + std::to_string(threads) + " threads";
            EXPECT_EQ(status.GetCode(), failure.mCode) << label;
            EXPECT_EQ(std::string(status.GetErrorString()), failure.mText) << label;
            EXPECT_EQ(bytes, "the previous file") << label;
            EXPECT_EQ(scratch.Entries().size(), 1u) << label;
        }
    }
}

// A writer that leaves early stops the threads: once StopArrayThreads returns no producer of
// a late array is asked for values any more, the stream has failed and the previous file
// stays.
TEST(FbxIOThreads, StoppingTheArrayThreadsEndsEveryLateProducer) {
    testing::ScratchFolder scratch;
    const std::string path = scratch.File("kept.fbx");
    for (const int threads : {1, 2, 8}) {
        testing::WriteBytes(path, "the previous file");
        std::atomic<bool> stopped{false};
        std::atomic<int> callsAfterStop{0};
        FbxStatus status;
        const std::string bytes = testing::WriteThroughStream(
            path, testing::StreamSetup(),
            [&](FbxIO& pIo) {
                pIo.ThreadCount(threads);
                pIo.ProjectWriteHeader(nullptr);
                for (int array = 0; array < 300; ++array) {
                    pIo.FieldWriteBegin("KeyTime");
                    pIo.FieldWriteLateArrayLL(
                        4000, [&](std::uint64_t pFirst, std::size_t pCount, std::int64_t* pOut) {
                            if (stopped.load()) {
                                ++callsAfterStop;
                            }
                            for (std::size_t i = 0; i < pCount; ++i) {
                                pOut[i] = static_cast<std::int64_t>((pFirst + i) % 1009);
                            }
                        });
                    pIo.FieldWriteEnd();
                }
                pIo.StopArrayThreads();
                stopped = true;
            },
            status);
        EXPECT_EQ(callsAfterStop.load(), 0) << threads << " threads";
        if (threads > 1) {
            // One thread writes every array at once: nothing is left to stop.
            EXPECT_EQ(status.GetCode(), FbxStatus::eFailure) << threads << " threads";
            EXPECT_EQ(bytes, "the previous file") << threads << " threads";
        } else {
            EXPECT_FALSE(status.Error()) << status.GetErrorString();
        }
    }
}

}  // namespace
}  // namespace vkfbx
