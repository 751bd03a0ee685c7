// The field stream's array writing against the work it cannot avoid, in one run, on arrays of
// the size of the big mesh (a 709 x 709 grid: 502,681 vertices, 1,002,528 triangles, normals
// and UVs per polygon vertex, a material per triangle):
//
//   binary  the arrays written as binary FBX 7.4 records through FbxIO at zlib level 1, one
//           thread, against deflating the same arrays with zlib at level 1 (one zlib stream
//           per array, as compress2 makes it) and writing those bytes to a file;
//   ascii   the same arrays written as ASCII FBX 7.4 records against formatting every number
//           with std::to_chars (shortest round trip) into a buffer and writing it;
//   threads the binary file at 1, 2, 4, 8 threads and one per core, against the zlib limit
//           (the binary reference above) and the chosen encoder's own limit.
//
// A third argument chooses the encoder of the binary modes: zlib (default), libdeflate or
// isal. The reference then compresses each array with that encoder as one zlib stream
// (libdeflate and ISA-L at their level 1, into a buffer of the stream's bound) and writes it.
//
// Each side runs in turn, five times after a warm-up; the figures are medians, the ratios
// the median of the ratios of each pair of runs. User-space instructions of each side are
// counted with the processor's counter where the system allows it.
//
// Usage: bench_arrays_vs_zlib [binary|ascii|threads] [runs] [zlib|libdeflate|isal] [counts...]
// (threads: the thread counts to time, 1 2 4 8 0 by default; 0 is one per core). Files go to
// VKFBX_BENCH_DIR, else /dev/shm or /tmp, and are removed afterwards. The modes binary-stream,
// binary-reference, ascii-stream and ascii-reference run one side [runs] times (once for
// counting its instructions under callgrind where the processor's counters are not available,
// more for a profiler); the stream side takes a thread count after the encoder (1 by default).
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/fbxstatus.h"
#include "fileio/fbxio.h"

#include "bench/benchfolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// The arrays of the big mesh, laid out as the mesh records store them.
struct MeshArrays {
    std::vector<double> mVertices;         // 3 per vertex
    std::vector<std::int32_t> mPolygons;   // 3 per triangle, the last one of each negated
    std::vector<double> mNormals;          // 3 per polygon vertex
    std::vector<double> mUVs;              // 2 per vertex
    std::vector<std::int32_t> mUVIndices;  // 1 per polygon vertex
    std::vector<std::int32_t> mMaterials;  // 1 per triangle

    std::uint64_t ScalarCount() const {
        return mVertices.size() + mPolygons.size() + mNormals.size() + mUVs.size() +
               mUVIndices.size() + mMaterials.size();
    }
};

// Hosts hand their values over as floats, which the scene widens to doubles; so are these.
// (Through a volatile float: compilers may fold the plain round trip away.)
double Widened(double pValue) {
    volatile float single = static_cast<float>(pValue);
    return single;
}

MeshArrays MakeGrid(int pSide) {
    MeshArrays mesh;
    const auto side = static_cast<std::size_t>(pSide);
    for (std::size_t y = 0; y < side; ++y) {
        for (std::size_t x = 0; x < side; ++x) {
            const double u = static_cast<double>(x) / static_cast<double>(side - 1);
            const double v = static_cast<double>(y) / static_cast<double>(side - 1);
            mesh.mVertices.insert(
                mesh.mVertices.end(),
                {Widened(u * 100.0), Widened(std::sin(u * 9.0) * std::cos(v * 7.0) * 5.0),
                 Widened(v * 100.0)});
            mesh.mUVs.insert(mesh.mUVs.end(), {Widened(u), Widened(v)});
        }
    }
    for (std::size_t y = 0; y + 1 < side; ++y) {
        for (std::size_t x = 0; x + 1 < side; ++x) {
            const auto a = static_cast<std::int32_t>(y * side + x);
            const auto b = a + 1;
            const auto c = static_cast<std::int32_t>(a + pSide);
            const auto d = c + 1;
            const std::int32_t corners[2][3] = {{a, b, d}, {a, d, c}};
            for (const auto& triangle : corners) {
                for (int k = 0; k < 3; ++k) {
                    mesh.mPolygons.push_back(k == 2 ? -triangle[k] - 1 : triangle[k]);
                    mesh.mUVIndices.push_back(triangle[k]);
                    const double* p = &mesh.mVertices[static_cast<std::size_t>(triangle[k]) * 3];
                    const double length = std::sqrt(p[1] * p[1] + 1.0);
                    mesh.mNormals.insert(mesh.mNormals.end(), {Widened(-p[1] / length * 0.1),
                                                               Widened(1.0 / length), 0.0});
                }
                mesh.mMaterials.push_back(static_cast<std::int32_t>((x / 64) % 3));
            }
        }
    }
    return mesh;
}

// User-space instructions of this thread and the threads it starts; -1 where not allowed.
class InstructionCounter {
public:
    InstructionCounter() {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        attr.inherit = 1;
        mFd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (mFd >= 0) {
            close(mFd);
        }
    }
    void Start() {
        if (mFd >= 0) {
            ioctl(mFd, PERF_EVENT_IOC_RESET, 0);
            ioctl(mFd, PERF_EVENT_IOC_ENABLE, 0);
        }
    }
    double Stop() {
        if (mFd < 0) {
            return -1.0;
        }
        ioctl(mFd, PERF_EVENT_IOC_DISABLE, 0);
        long long count = 0;
        return read(mFd, &count, sizeof count) == sizeof count ? static_cast<double>(count) : -1.0;
    }

private:
    int mFd = -1;
};

struct Measure {
    double mSeconds = 0.0;
    double mInstructions = -1.0;
};

Measure Time(InstructionCounter& pCounter, const std::function<bool()>& pWork) {
    pCounter.Start();
    const Clock::time_point start = Clock::now();
    const bool ok = pWork();
    const Clock::time_point end = Clock::now();
    Measure measure{std::chrono::duration<double>(end - start).count(), pCounter.Stop()};
    if (!ok) {
        std::fprintf(stderr, "a run failed\n");
        std::exit(1);
    }
    return measure;
}

double Median(std::vector<double> pValues) {
    std::sort(pValues.begin(), pValues.end());
    const std::size_t middle = pValues.size() / 2;
    return pValues.size() % 2 == 1 ? pValues[middle]
                                   : 0.5 * (pValues[middle - 1] + pValues[middle]);
}

// The records as a mesh writer emits them, through the field stream.
bool WriteThroughStream(const MeshArrays& pMesh, const std::string& pPath, bool pBinary,
                        int pThreads,
                        vkfbx::EFbxIOFieldCompressor pCompressor = vkfbx::eZlibCompressor) {
    vkfbx::FbxStatus status;
    vkfbx::FbxIO io(vkfbx::FbxIO::eBinary32, status);
    io.Fbx7Support(true);
    io.CompressLevel(1);
    io.ThreadCount(pThreads);
    io.Compressor(pCompressor);
    if (!io.ProjectCreateEmpty(pPath, nullptr, 7400, pBinary, false)) {
        return false;
    }
    io.ProjectWriteHeader(nullptr);
    io.FieldWriteBegin("Objects");
    io.FieldWriteBlockBegin();
    io.FieldWriteObjectBegin("Geometry", "Geometry::Grid", "Mesh");
    io.FieldWriteArrayD("Vertices", static_cast<int>(pMesh.mVertices.size()),
                        pMesh.mVertices.data());
    io.FieldWriteArrayI("PolygonVertexIndex", static_cast<int>(pMesh.mPolygons.size()),
                        pMesh.mPolygons.data());
    io.FieldWriteBegin("LayerElementNormal");
    io.FieldWriteI(0);
    io.FieldWriteBlockBegin();
    io.FieldWriteArrayD("Normals", static_cast<int>(pMesh.mNormals.size()), pMesh.mNormals.data());
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("LayerElementUV");
    io.FieldWriteI(0);
    io.FieldWriteBlockBegin();
    io.FieldWriteArrayD("UV", static_cast<int>(pMesh.mUVs.size()), pMesh.mUVs.data());
    io.FieldWriteArrayI("UVIndex", static_cast<int>(pMesh.mUVIndices.size()),
                        pMesh.mUVIndices.data());
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteBegin("LayerElementMaterial");
    io.FieldWriteI(0);
    io.FieldWriteBlockBegin();
    io.FieldWriteArrayI("Materials", static_cast<int>(pMesh.mMaterials.size()),
                        pMesh.mMaterials.data());
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    io.FieldWriteObjectEnd();
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
    return io.ProjectClose();
}

template <typename T>
bool DeflateAndWrite(const std::vector<T>& pValues, std::vector<Bytef>& pBuffer, std::FILE* pFile) {
    z_stream stream{};
    if (deflateInit(&stream, 1) != Z_OK) {
        return false;
    }
    pBuffer.resize(64 * 1024);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<T*>(pValues.data()));
    stream.avail_in = static_cast<uInt>(pValues.size() * sizeof(T));
    int result = Z_OK;
    bool ok = true;
    while (ok && result != Z_STREAM_END) {
        stream.next_out = pBuffer.data();
        stream.avail_out = static_cast<uInt>(pBuffer.size());
        result = deflate(&stream, Z_FINISH);
        const std::size_t produced = pBuffer.size() - stream.avail_out;
        ok = (result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR) &&
             std::fwrite(pBuffer.data(), 1, produced, pFile) == produced;
    }
    deflateEnd(&stream);
    return ok;
}

// A whole array as one zlib stream with libdeflate at level 1, written.
template <typename T>
bool LibdeflateAndWrite(const std::vector<T>& pValues, std::FILE* pFile) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    if (compressor == nullptr) {
        return false;
    }
    const std::size_t length = pValues.size() * sizeof(T);
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, length);
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bound]);
    const std::size_t produced =
        libdeflate_zlib_compress(compressor, pValues.data(), length, buffer.get(), bound);
    libdeflate_free_compressor(compressor);
    return produced > 0 && std::fwrite(buffer.get(), 1, produced, pFile) == produced;
}

// A whole array as one zlib stream with ISA-L at level 1, written.
template <typename T>
bool IsalAndWrite(const std::vector<T>& pValues, std::FILE* pFile) {
    const std::size_t length = pValues.size() * sizeof(T);
    const std::size_t bound = length + length / 1024 + 4096;
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bound]);
    const std::unique_ptr<std::uint8_t[]> levelBuffer(new std::uint8_t[ISAL_DEF_LVL1_DEFAULT]);
    const auto stream = std::make_unique<isal_zstream>();
    isal_deflate_init(stream.get());
    stream->level = 1;
    stream->level_buf = levelBuffer.get();
    stream->level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream->gzip_flag = IGZIP_ZLIB;
    stream->end_of_stream = 1;
    stream->next_in = reinterpret_cast<std::uint8_t*>(const_cast<T*>(pValues.data()));
    stream->avail_in = static_cast<std::uint32_t>(length);
    stream->next_out = buffer.get();
    stream->avail_out = static_cast<std::uint32_t>(bound);
    if (isal_deflate(stream.get()) != COMP_OK || stream->internal_state.state != ZSTATE_END) {
        return false;
    }
    const std::size_t produced = bound - stream->avail_out;
    return std::fwrite(buffer.get(), 1, produced, pFile) == produced;
}

// The unavoidable binary work: every array deflated as one zlib stream at the same level (zlib:
// the output taken in 64 KiB pieces; libdeflate and ISA-L: into one buffer) and written.
bool CompressAndWrite(const MeshArrays& pMesh, const std::string& pPath,
                      vkfbx::EFbxIOFieldCompressor pCompressor = vkfbx::eZlibCompressor) {
    std::FILE* file = std::fopen(pPath.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::vector<Bytef> buffer;
    const auto each = [&](const auto& pValues) {
        switch (pCompressor) {
            case vkfbx::eLibdeflateCompressor:
                return LibdeflateAndWrite(pValues, file);
            case vkfbx::eIsalCompressor:
                return IsalAndWrite(pValues, file);
            default:
                return DeflateAndWrite(pValues, buffer, file);
        }
    };
    const bool ok = each(pMesh.mVertices) && each(pMesh.mPolygons) && each(pMesh.mNormals) &&
                    each(pMesh.mUVs) && each(pMesh.mUVIndices) && each(pMesh.mMaterials);
    return std::fclose(file) == 0 && ok;
}

// The encoder named on the command line.
bool ParseCompressor(const char* pName, vkfbx::EFbxIOFieldCompressor& pCompressor) {
    const std::string name = pName;
    if (name == "zlib") {
        pCompressor = vkfbx::eZlibCompressor;
    } else if (name == "libdeflate") {
        pCompressor = vkfbx::eLibdeflateCompressor;
    } else if (name == "isal") {
        pCompressor = vkfbx::eIsalCompressor;
    } else {
        return false;
    }
    return true;
}

template <typename T>
bool FormatAndWrite(const std::vector<T>& pValues, std::vector<char>& pBuffer, std::FILE* pFile) {
    constexpr std::size_t kFlush = 1 << 20;
    pBuffer.resize(kFlush + 64);
    std::size_t used = 0;
    for (const T value : pValues) {
        const auto result =
            std::to_chars(pBuffer.data() + used, pBuffer.data() + pBuffer.size(), value);
        used = static_cast<std::size_t>(result.ptr - pBuffer.data());
        pBuffer[used++] = ',';
        if (used >= kFlush) {
            if (std::fwrite(pBuffer.data(), 1, used, pFile) != used) {
                return false;
            }
            used = 0;
        }
    }
    return std::fwrite(pBuffer.data(), 1, used, pFile) == used;
}

// The unavoidable ASCII work: every number formatted (shortest round trip) and written.
bool FormatAndWrite(const MeshArrays& pMesh, const std::string& pPath) {
    std::FILE* file = std::fopen(pPath.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::vector<char> buffer;
    const bool ok = FormatAndWrite(pMesh.mVertices, buffer, file) &&
                    FormatAndWrite(pMesh.mPolygons, buffer, file) &&
                    FormatAndWrite(pMesh.mNormals, buffer, file) &&
                    FormatAndWrite(pMesh.mUVs, buffer, file) &&
                    FormatAndWrite(pMesh.mUVIndices, buffer, file) &&
                    FormatAndWrite(pMesh.mMaterials, buffer, file);
    return std::fclose(file) == 0 && ok;
}

std::uintmax_t FileSize(const std::string& pPath) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(pPath, error);
    return error ? 0 : size;
}

void CompareSides(const char* pTitle, int pRuns, const std::function<bool()>& pOurs,
                  const std::function<bool()>& pReference, const std::string& pOursPath,
                  const std::string& pReferencePath) {
    InstructionCounter counter;
    Time(counter, pOurs);
    Time(counter, pReference);
    std::vector<double> ours, reference, ratios, oursInstructions, referenceInstructions,
        instructionRatios;
    for (int run = 0; run < pRuns; ++run) {
        const Measure a = Time(counter, pOurs);
        const Measure b = Time(counter, pReference);
        ours.push_back(a.mSeconds);
        reference.push_back(b.mSeconds);
        ratios.push_back(a.mSeconds / b.mSeconds);
        oursInstructions.push_back(a.mInstructions);
        referenceInstructions.push_back(b.mInstructions);
        instructionRatios.push_back(a.mInstructions / b.mInstructions);
    }
    std::printf("%s, medians of %d runs\n", pTitle, pRuns);
    std::printf("  field stream   %8.1f ms  %12ju bytes\n", Median(ours) * 1e3,
                static_cast<std::uintmax_t>(FileSize(pOursPath)));
    std::printf("  reference      %8.1f ms  %12ju bytes\n", Median(reference) * 1e3,
                static_cast<std::uintmax_t>(FileSize(pReferencePath)));
    std::printf("  ratio time %.3f\n", Median(ratios));
    if (Median(oursInstructions) > 0 && Median(referenceInstructions) > 0) {
        std::printf("  user instructions %.0f / %.0f, ratio %.3f\n", Median(oursInstructions),
                    Median(referenceInstructions), Median(instructionRatios));
    } else {
        std::printf("  user instructions: no counter here (run one side under callgrind)\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "binary";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    vkfbx::EFbxIOFieldCompressor compressor = vkfbx::eZlibCompressor;
    if (argc > 3 && !ParseCompressor(argv[3], compressor)) {
        std::fprintf(stderr, "unknown encoder %s (zlib, libdeflate or isal)\n", argv[3]);
        return 2;
    }
    const char* const compressorName = argc > 3 ? argv[3] : "zlib";
    const MeshArrays mesh = MakeGrid(709);
    const std::string base = BenchFolder() + "/vkfbx-bench-arrays-" + std::to_string(getpid());
    const std::string ours = base + ".fbx";
    const std::string reference = base + ".ref";
    std::printf(
        "%ju scalars (%.1f MB as stored)\n", static_cast<std::uintmax_t>(mesh.ScalarCount()),
        static_cast<double>(mesh.mVertices.size() + mesh.mNormals.size() + mesh.mUVs.size()) *
                8e-6 +
            static_cast<double>(mesh.mPolygons.size() + mesh.mUVIndices.size() +
                                mesh.mMaterials.size()) *
                4e-6);
    if (mode == "binary") {
        const std::string title = std::string("binary FBX 7.4 at level 1 with ") + compressorName +
                                  ", one thread, against " + compressorName + " + write";
        CompareSides(
            title.c_str(), runs,
            [&] { return WriteThroughStream(mesh, ours, true, 1, compressor); },
            [&] { return CompressAndWrite(mesh, reference, compressor); }, ours, reference);
    } else if (mode == "ascii") {
        CompareSides(
            "ASCII FBX 7.4 against std::to_chars + write", runs,
            [&] { return WriteThroughStream(mesh, ours, false, 1); },
            [&] { return FormatAndWrite(mesh, reference); }, ours, reference);
    } else if (mode == "binary-stream" || mode == "binary-reference" || mode == "ascii-stream" ||
               mode == "ascii-reference") {
        // One side alone, for an instruction count under callgrind or a profile.
        const bool binary = mode.rfind("binary", 0) == 0;
        const int threads = argc > 4 ? std::max(0, std::atoi(argv[4])) : 1;
        for (int run = 0; run < runs; ++run) {
            const bool ok = mode.find("reference") == std::string::npos
                                ? WriteThroughStream(mesh, ours, binary, threads, compressor)
                                : (binary ? CompressAndWrite(mesh, reference, compressor)
                                          : FormatAndWrite(mesh, reference));
            if (!ok) {
                std::fprintf(stderr, "the run failed\n");
                return 1;
            }
        }
    } else if (mode == "threads") {
        InstructionCounter counter;
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        std::printf(
            "binary FBX 7.4 at level 1 with %s by thread count, medians of %d runs (%d cores)\n",
            compressorName, runs, cores);
        const auto medianOf = [&](const std::function<bool()>& pWork) {
            Time(counter, pWork);
            std::vector<double> seconds;
            for (int run = 0; run < runs; ++run) {
                seconds.push_back(Time(counter, pWork).mSeconds);
            }
            return Median(seconds);
        };
        const double zlibLimit =
            medianOf([&] { return CompressAndWrite(mesh, reference, vkfbx::eZlibCompressor); });
        const double ownLimit =
            medianOf([&] { return CompressAndWrite(mesh, reference, compressor); });
        std::printf("  zlib limit %8.1f ms, %s limit %8.1f ms\n", zlibLimit * 1e3, compressorName,
                    ownLimit * 1e3);
        std::vector<int> counts;
        for (int i = 4; i < argc; ++i) {
            counts.push_back(std::max(0, std::atoi(argv[i])));
        }
        if (counts.empty()) {
            counts = {1, 2, 4, 8, 0};
        }
        double single = 0.0;
        for (int threads : counts) {
            const double median =
                medianOf([&] { return WriteThroughStream(mesh, ours, true, threads, compressor); });
            if (single == 0.0) {
                single = median;  // the speed-up is against the first count
            }
            std::printf(
                "  %3d threads%s  %8.1f ms  speed-up %.2f  vs zlib limit %.3f  vs own limit "
                "%.3f\n",
                threads == 0 ? cores : threads, threads == 0 ? " (0)" : "    ", median * 1e3,
                single / median, median / zlibLimit, median / ownLimit);
        }
    } else {
        std::fprintf(stderr, "usage: %s [binary|ascii|threads] [runs] [zlib|libdeflate|isal]\n",
                     argv[0]);
        return 2;
    }
    std::error_code error;
    std::filesystem::remove(ours, error);
    std::filesystem::remove(reference, error);
    return 0;
}
