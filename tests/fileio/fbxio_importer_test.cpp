// An independent importer (assimp's command-line tool, when installed) reads a small mesh
// written straight through the field stream, in both encodings and both record layouts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "fbxiotesting.h"

namespace vkfbx {
namespace {

// Writes a small mesh, runs the assimp command on the file and searches its printed text for the
// face count and the largest coordinates. The test first asks the shell whether the command exists
// and skips when it does not. Each pair of encoding and version is then written to a folder of its
// own and read back through a pipe, so a file that assimp misreads shows up as a missing phrase.
bool HaveAssimp() {
    return std::system("command -v assimp >/dev/null 2>&1") == 0;
}

std::string RunAssimpInfo(const std::string& pPath) {
    // The quotes keep a path with spaces in one argument, and 2>&1 adds assimp's error messages to
    // the text that a failed check prints.
    const std::string command = "assimp info '" + pPath + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    if (pipe == nullptr) {
        // An empty result makes both searches in the test fail; it does not skip them.
        return output;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        // fread adds no terminator, so the length has to come from n.
        output.append(buffer, n);
    }
    pclose(pipe);
    return output;
}

// A 20 x 20 grid of vertices with 361 triangles: large enough that the vertex array is
// compressed in binary files.
void WriteGrid(FbxIO& pIo) {
    constexpr int kSide = 20;
    std::vector<double> vertices;
    std::vector<std::int32_t> indices;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            vertices.insert(vertices.end(), {double(x), double(y), 0.5 * x * y});
        }
    }
    for (int y = 0; y + 1 < kSide; ++y) {
        for (int x = 0; x + 1 < kSide; ++x) {
            // Each of the 19 x 19 cells gives one triangle. The first is stored as 0, 1, -21,
            // where -21 stands for vertex 20.
            const int corner = y * kSide + x;
            // The last index of a polygon is stored as its bitwise complement.
            indices.insert(indices.end(), {corner, corner + 1, -(corner + kSide) - 1});
        }
    }
    pIo.ProjectWriteHeader(nullptr);
    pIo.FieldWriteBegin("Objects");
    pIo.FieldWriteBlockBegin();
    pIo.FieldWriteBegin("Geometry");
    // The ids 1 here and 2 for the model are what the connections below refer to.
    pIo.FieldWriteLL(1);
    pIo.FieldWriteS("Geometry::Grid");
    pIo.FieldWriteS("Mesh");
    pIo.FieldWriteBlockBegin();
    pIo.FieldWriteArrayD("Vertices", kSide * kSide, vertices.data(), 3);
    pIo.FieldWriteArrayI("PolygonVertexIndex", static_cast<int>(indices.size()), indices.data());
    pIo.FieldWriteI("GeometryVersion", 124);
    pIo.FieldWriteBlockEnd();
    pIo.FieldWriteEnd();
    pIo.FieldWriteBegin("Model");
    pIo.FieldWriteLL(2);
    pIo.FieldWriteS("Model::Grid");
    pIo.FieldWriteS("Mesh");
    pIo.FieldWriteBlockBegin();
    pIo.FieldWriteI("Version", 232);
    pIo.FieldWriteBlockEnd();
    pIo.FieldWriteEnd();
    pIo.FieldWriteBlockEnd();
    pIo.FieldWriteEnd();
    pIo.FieldWriteBegin("Connections");
    pIo.FieldWriteBlockBegin();
    for (const auto& [source, destination] : {std::pair<long long, long long>{1, 2}, {2, 0}}) {
        pIo.FieldWriteBegin("C");
        pIo.FieldWriteS("OO");
        pIo.FieldWriteLL(source);
        pIo.FieldWriteLL(destination);
        pIo.FieldWriteEnd();
    }
    pIo.FieldWriteBlockEnd();
    pIo.FieldWriteEnd();
}

TEST(FbxIOImporter, AssimpReadsTheStreamsOutput) {
    if (!HaveAssimp()) {
        GTEST_SKIP() << "assimp is not installed (Debian package assimp-utils)";
    }
    const struct {
        bool mBinary;
        int mVersion;
    } cases[] = {{true, 7400}, {true, 7500}, {false, 7400}, {false, 7500}};
    for (const auto& testCase : cases) {
        testing::ScratchFolder scratch;
        testing::StreamSetup setup;
        setup.mBinary = testCase.mBinary;
        setup.mVersion = testCase.mVersion;
        // The record layout follows from the version, so the two cannot disagree within a case.
        setup.mLayout = FbxIO::BinaryTypeForVersion(testCase.mVersion);
        const std::string path = scratch.File("grid.fbx");
        ASSERT_FALSE(testing::WriteThroughStream(path, setup, WriteGrid).empty());
        const std::string info = RunAssimpInfo(path);
        const std::string label = std::string(testCase.mBinary ? "binary " : "ascii ") +
                                  std::to_string(testCase.mVersion);
        EXPECT_NE(info.find("Faces:              361"), std::string::npos) << label << info;
        // The largest z is 171, not 180.5: no triangle uses the far corner (19, 19), and the
        // highest vertices in use, (19, 18) and (18, 19), have z = 0.5 * 19 * 18.
        EXPECT_NE(info.find("Maximum point      (19.000000 19.000000 171.000000)"),
                  std::string::npos)
            << label << info;
    }
}

}  // namespace
}  // namespace vkfbx
