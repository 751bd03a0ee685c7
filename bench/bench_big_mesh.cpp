// The big mesh: a 709 x 709 vertex grid (502,681 vertices, 1,002,528 triangles) with smooth
// normals, one UV set and a material element, handed over through the C calls the way a host
// does and exported as binary and ASCII FBX 7.4. Next to it, zlib's compress2 at level 1 of
// the arrays the binary file stores (as doubles and ints), in the same run: the export should
// be limited by that compression, not by the scene. Prints one table; peak memory is the
// process's high-water mark (VmHWM) above what it held before the calls.
//
// Usage: bench_big_mesh [FOLDER]   (default /dev/shm, else /tmp; VKFBX_BENCH_DIR overrides)
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"

#include "bench/benchfolder.h"

namespace {

constexpr int kSide = 709;
constexpr int kVertices = kSide * kSide;
constexpr int kTriangles = 2 * (kSide - 1) * (kSide - 1);
constexpr int kZlibLevel = 1;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point pStart) {
    return std::chrono::duration<double>(Clock::now() - pStart).count();
}

// The process's peak resident size so far, in bytes.
std::size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return static_cast<std::size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
        }
    }
    return 0;
}

// The folder named on the command line, else the usual one.
std::string BenchFolder(int argc, char** argv) {
    return argc > 1 ? argv[1] : ::BenchFolder();
}

// The host's mesh: a smooth height field with analytic normals, as floats.
struct HostMesh {
    std::vector<float> mPositions;  // 3 per vertex
    std::vector<float> mNormals;    // 3 per vertex
    std::vector<float> mUVs;        // 2 per vertex
    std::vector<int> mCorners;      // 3 per triangle
    std::vector<int> mMaterials;    // 1 per triangle

    HostMesh() {
        mPositions.reserve(3 * kVertices);
        mNormals.reserve(3 * kVertices);
        mUVs.reserve(2 * kVertices);
        const double k = 0.05;
        for (int row = 0; row < kSide; ++row) {
            for (int col = 0; col < kSide; ++col) {
                const double x = col, z = row;
                const double y = 10.0 * std::sin(k * x) * std::cos(k * z);
                const double dx = 10.0 * k * std::cos(k * x) * std::cos(k * z);
                const double dz = -10.0 * k * std::sin(k * x) * std::sin(k * z);
                const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
                mPositions.insert(mPositions.end(), {float(x), float(y), float(z)});
                mNormals.insert(mNormals.end(),
                                {float(-dx / length), float(1.0 / length), float(-dz / length)});
                mUVs.insert(mUVs.end(), {float(col) / (kSide - 1), float(row) / (kSide - 1)});
            }
        }
        mCorners.reserve(3 * kTriangles);
        mMaterials.reserve(kTriangles);
        for (int row = 0; row + 1 < kSide; ++row) {
            for (int col = 0; col + 1 < kSide; ++col) {
                const int a = row * kSide + col, b = a + 1, c = a + kSide, d = c + 1;
                const int material = row < kSide / 2 ? 0 : 1;
                mCorners.insert(mCorners.end(), {a, c, b, b, c, d});
                mMaterials.insert(mMaterials.end(), {material, material});
            }
        }
    }
};

// The calls of one mesh in the order the interface documents.
void SendMesh(VkFbxContext* pContext, const HostMesh& pHost) {
    VkFbxNode* frame = VkFbxExportSingleFrame(pContext, VkFbxGetSceneRootNode(pContext), "Grid",
                                              "Grid", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(pContext, frame);
    VkFbxMeshInitControlPoints(mesh, kVertices);
    for (int i = 0; i < kVertices; ++i) {
        const float* p = &pHost.mPositions[3 * static_cast<std::size_t>(i)];
        VkFbxMeshSetControlPoint(mesh, i, p[0], p[1], p[2]);
    }
    VkFbxMeshCreateElementNormal(mesh);
    VkFbxMeshCreateElementMaterial(mesh);
    VkFbxMeshCreateDiffuseUV(mesh, 0);
    for (int i = 0; i < kVertices; ++i) {
        const float* n = &pHost.mNormals[3 * static_cast<std::size_t>(i)];
        const float* uv = &pHost.mUVs[2 * static_cast<std::size_t>(i)];
        VkFbxMeshElementNormalAdd(mesh, 0, n[0], n[1], n[2]);
        VkFbxMeshElementUVAdd(mesh, 0, uv[0], uv[1]);
    }
    for (int t = 0; t < kTriangles; ++t) {
        const int* c = &pHost.mCorners[3 * static_cast<std::size_t>(t)];
        VkFbxMeshAddPolygon(mesh, pHost.mMaterials[static_cast<std::size_t>(t)], c[0], c[1], c[2]);
    }
}

struct ExportResult {
    double mSeconds = 0;
    std::uintmax_t mBytes = 0;
};

ExportResult Export(VkFbxContext* pContext) {
    ExportResult result;
    const Clock::time_point start = Clock::now();
    if (!VkFbxExportScene(pContext)) {
        std::fprintf(stderr, "export failed: %s\n", VkFbxGetExportErrorText(pContext));
        std::exit(1);
    }
    result.mSeconds = SecondsSince(start);
    return result;
}

// compress2 at level 1 of one array's bytes; returns the compressed size.
std::size_t Compress(const void* pData, std::size_t pBytes) {
    uLongf length = compressBound(static_cast<uLong>(pBytes));
    std::vector<Bytef> out(length);
    if (compress2(out.data(), &length, static_cast<const Bytef*>(pData), static_cast<uLong>(pBytes),
                  kZlibLevel) != Z_OK) {
        std::fprintf(stderr, "compress2 failed\n");
        std::exit(1);
    }
    return length;
}

// The arrays of the binary file, as it stores them: vertices, corners with complemented last
// corners, normals and their w, UVs and material indices.
double CompressFileArrays(const HostMesh& pHost, std::size_t& pCompressedBytes) {
    std::vector<double> vertices(pHost.mPositions.begin(), pHost.mPositions.end());
    std::vector<double> normals(pHost.mNormals.begin(), pHost.mNormals.end());
    std::vector<double> normalsW(kVertices, 0.0);
    std::vector<double> uvs(pHost.mUVs.begin(), pHost.mUVs.end());
    std::vector<int> corners = pHost.mCorners;
    for (std::size_t i = 2; i < corners.size(); i += 3) {
        corners[i] = ~corners[i];
    }
    const Clock::time_point start = Clock::now();
    pCompressedBytes = Compress(vertices.data(), vertices.size() * sizeof(double)) +
                       Compress(corners.data(), corners.size() * sizeof(int)) +
                       Compress(normals.data(), normals.size() * sizeof(double)) +
                       Compress(normalsW.data(), normalsW.size() * sizeof(double)) +
                       Compress(uvs.data(), uvs.size() * sizeof(double)) +
                       Compress(pHost.mMaterials.data(), pHost.mMaterials.size() * sizeof(int));
    return SecondsSince(start);
}

VkFbxContext* OpenContext(const std::string& pPath, int pAscii) {
    VkFbxContext* context = VkFbxCreateContext();
    const char* error = nullptr;
    if (!VkFbxInitializeContext(context, pPath.c_str(), 4, pAscii, 0, &error, 1.0f)) {
        std::fprintf(stderr, "cannot initialise: %s\n", error);
        std::exit(1);
    }
    return context;
}

double MiB(std::size_t pBytes) {
    return static_cast<double>(pBytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = BenchFolder(argc, argv);
    const std::string base = folder + "/vkfbx-bigmesh-" + std::to_string(getpid());
    const HostMesh host;
    // What the host's arrays take as doubles (ints stay ints): the memory yardstick.
    const std::size_t hostAsDoubles =
        (host.mPositions.size() + host.mNormals.size() + host.mUVs.size()) * sizeof(double) +
        (host.mCorners.size() + host.mMaterials.size()) * sizeof(int);
    const std::size_t baseline = PeakResidentBytes();

    VkFbxContext* binary = OpenContext(base + "-bin.fbx", 0);
    const Clock::time_point callsStart = Clock::now();
    SendMesh(binary, host);
    const double callSeconds = SecondsSince(callsStart);
    const std::size_t afterCalls = PeakResidentBytes();
    const ExportResult binaryExport = Export(binary);
    const std::size_t afterBinary = PeakResidentBytes();
    VkFbxDisposeContext(&binary);

    VkFbxContext* ascii = OpenContext(base + "-ascii.fbx", 1);
    SendMesh(ascii, host);
    const ExportResult asciiExport = Export(ascii);
    VkFbxDisposeContext(&ascii);

    std::size_t compressedBytes = 0;
    const double zlibSeconds = CompressFileArrays(host, compressedBytes);

    const auto size = [](const std::string& pPath) {
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(pPath, error);
        std::filesystem::remove(pPath, error);
        return bytes;
    };
    const std::uintmax_t binaryBytes = size(base + "-bin.fbx");
    const std::uintmax_t asciiBytes = size(base + "-ascii.fbx");

    std::printf("big mesh: %d vertices, %d triangles, files in %s\n", kVertices, kTriangles,
                folder.c_str());
    std::printf("  calls (frame, mesh, points, normals, UVs, triangles)  %8.3f s\n", callSeconds);
    std::printf("  export binary 7.4                                     %8.3f s  %8.2f MiB\n",
                binaryExport.mSeconds, MiB(binaryBytes));
    std::printf("  export ASCII 7.4                                      %8.3f s  %8.2f MiB\n",
                asciiExport.mSeconds, MiB(asciiBytes));
    std::printf("  zlib compress2 level %d of the file's arrays           %8.3f s  %8.2f MiB\n",
                kZlibLevel, zlibSeconds, MiB(compressedBytes));
    std::printf("  binary export / zlib                                  %8.2f x\n",
                binaryExport.mSeconds / zlibSeconds);
    std::printf("  host arrays as doubles                                %8.2f MiB\n",
                MiB(hostAsDoubles));
    std::printf("  peak memory above start, after the calls              %8.2f MiB (%.2f x)\n",
                MiB(afterCalls - baseline),
                static_cast<double>(afterCalls - baseline) / static_cast<double>(hostAsDoubles));
    std::printf("  peak memory above start, after the binary export      %8.2f MiB (%.2f x)\n",
                MiB(afterBinary - baseline),
                static_cast<double>(afterBinary - baseline) / static_cast<double>(hostAsDoubles));
    return 0;
}
