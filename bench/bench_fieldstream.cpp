// Writing one array of 1,000,000 doubles through the field stream, compressed and raw, next to
// zlib's compress2 of the same bytes at the same level. The ratio of the compressed stream
// write to compress2 shows what the stream adds on top of the compressor itself (record
// bookkeeping, chunked output, the file sink).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileio/fbxio.h"

#include "bench/benchfolder.h"

namespace {

constexpr int kCount = 1000000;
constexpr int kLevel = 1;

// Vertex-like data: smooth coordinates with little exact repetition, as meshes have.
const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::vector<double> data(kCount);
        for (int i = 0; i < kCount; ++i) {
            const double t = i * 0.001;
            data[static_cast<std::size_t>(i)] = std::sin(t) * 100.0 + std::floor(t * 7.0) * 0.25;
        }
        return data;
    }();
    return values;
}

// tmpfs keeps the disk out of the numbers when it is there; VKFBX_BENCH_DIR overrides.
void WriteArray(benchmark::State& pState, bool pCompress) {
    const std::vector<double>& values = Values();
    const std::string path = BenchFolder() + "/vkfbx-bench-" + std::to_string(getpid()) +
                             (pCompress ? "-z" : "-r") + ".fbx";
    std::uintmax_t fileSize = 0;
    for (auto _ : pState) {
        vkfbx::FbxStatus status;
        vkfbx::FbxIO io(vkfbx::FbxIO::eBinary64, status);
        io.Fbx7Support(true);
        io.CompressArrays(pCompress);
        io.CompressLevel(kLevel);
        if (!io.ProjectCreateEmpty(path, nullptr, 7500, true, false)) {
            pState.SkipWithError(status.GetErrorString());
            break;
        }
        io.FieldWriteArrayD("Vertices", kCount, values.data());
        if (!io.ProjectClose()) {
            pState.SkipWithError(status.GetErrorString());
            break;
        }
    }
    fileSize = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    std::filesystem::remove(path);
    pState.SetBytesProcessed(pState.iterations() *
                             static_cast<std::int64_t>(kCount * sizeof(double)));
    pState.counters["output_bytes"] = static_cast<double>(fileSize);
}

void BM_FieldStreamArrayCompressed(benchmark::State& pState) {
    WriteArray(pState, true);
}
void BM_FieldStreamArrayRaw(benchmark::State& pState) {
    WriteArray(pState, false);
}

void BM_Compress2(benchmark::State& pState) {
    const std::vector<double>& values = Values();
    const uLong size = static_cast<uLong>(values.size() * sizeof(double));
    std::vector<Bytef> out(compressBound(size));
    uLongf length = 0;
    for (auto _ : pState) {
        length = static_cast<uLongf>(out.size());
        if (compress2(out.data(), &length, reinterpret_cast<const Bytef*>(values.data()), size,
                      kLevel) != Z_OK) {
            pState.SkipWithError("compress2 failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    pState.SetBytesProcessed(pState.iterations() * static_cast<std::int64_t>(size));
    pState.counters["output_bytes"] = static_cast<double>(length);
}

BENCHMARK(BM_FieldStreamArrayCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldStreamArrayRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the ratio of the compressed stream write to compress2.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& pRuns) override {
        for (const Run& run : pRuns) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(pRuns);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto stream = mTimes.find("BM_FieldStreamArrayCompressed");
        const auto zlib = mTimes.find("BM_Compress2");
        if (stream != mTimes.end() && zlib != mTimes.end() && zlib->second > 0) {
            std::printf("ratio field stream (compressed, level %d) / compress2: %.3f\n", kLevel,
                        stream->second / zlib->second);
        }
    }

private:
    std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
