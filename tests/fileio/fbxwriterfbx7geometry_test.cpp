// The mesh arrays the FBX 7 writer generates while it writes them: "PolygonVertexIndex" with
// each polygon's last corner complemented, and "Vertices" moved by the geometry's pivot. Meshes
// small and large (large enough to be compressed in chunks, with polygons cut by the chunk
// borders) in both encodings, checked value by value against what the mesh holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fbxamatrix.h"
#include "core/fbxmanager.h"
#include "fbx7testing.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxiofieldzlibchunks.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxmesh.h"

namespace vkfbx {
namespace {

using Record = reader::Record;

// Polygon sizes in turn; the empty polygons (begun, given no corner) write nothing.
constexpr int kSizes[] = {3, 4, 0, 5, 1, 3, 7, 0, 0, 4, 2};

// One manager owns the scene, the node and the mesh, so destroying the manager in the destructor
// releases them all, and copying is forbidden because two owners would destroy it twice. The mesh
// is built once, and the same scene can then be exported repeatedly.
class GeneratedMeshScene {
public:
    explicit GeneratedMeshScene(int pPolygons)
        : mManager(FbxManager::Create()), mScene(FbxScene::Create(mManager, "")) {
        FbxNode* node = FbxNode::Create(mScene, "Shape");
        mScene->GetRootNode()->AddChild(node);
        mMesh = FbxMesh::Create(mScene, "Shape");
        node->SetNodeAttribute(mMesh);
        const int points = 1000;
        mMesh->InitControlPoints(points);
        for (int i = 0; i < points; ++i) {
            // The three coordinates are multiples of 1/8 and so exact in binary. Point 20, for
            // example, is (10, 0.75, -2.5), its y coming from 20 % 17 = 3.
            mMesh->SetControlPointAt(FbxVector4(i * 0.5, (i % 17) * 0.25, -i * 0.125), i);
        }
        int corner = 0;
        for (int polygon = 0; polygon < pPolygons; ++polygon) {
            mMesh->BeginPolygon();
            const int size = kSizes[polygon % std::size(kSizes)];
            for (int k = 0; k < size; ++k, ++corner) {
                // 37 shares no factor with 1000, so 1000 consecutive corners visit each control
                // point once before repeating. Corner 28 refers to point 1036 % 1000 = 36.
                mMesh->AddPolygon((corner * 37) % points);
            }
            mMesh->EndPolygon();
        }
    }
    ~GeneratedMeshScene() { mManager->Destroy(); }
    GeneratedMeshScene(const GeneratedMeshScene&) = delete;
    GeneratedMeshScene& operator=(const GeneratedMeshScene&) = delete;

    // The returned reference points into mFile, which the next call overwrites, so a caller must
    // finish with one geometry before exporting again. If the record is missing, the failure is
    // reported and the empty record is returned, which keeps the reference valid.
    const Record& ExportGeometry(const std::string& pPath, int pWriter) {
        FbxExporter* exporter = FbxExporter::Create(mScene, "");
        exporter->Initialize(pPath.c_str(), pWriter, nullptr);
        exporter->SetFileExportVersion("FBX201400");
        exporter->SetCreationTime(testing::PinnedCreationTime());
        EXPECT_TRUE(exporter->Export(mScene)) << exporter->GetStatus().GetErrorString();
        exporter->Destroy();
        mFile = testing::ReadBack(pPath);
        const Record* objects = mFile.Find("Objects");
        const Record* geometry = objects != nullptr ? objects->Find("Geometry") : nullptr;
        EXPECT_NE(geometry, nullptr);
        return geometry != nullptr ? *geometry : mEmpty;
    }

    // What the file should say: the corners, each polygon's last one complemented.
    std::vector<std::int64_t> MarkedCorners() const {
        std::vector<std::int64_t> corners;
        for (int polygon = 0; polygon < mMesh->GetPolygonCount(); ++polygon) {
            const int size = mMesh->GetPolygonSize(polygon);
            for (int k = 0; k < size; ++k) {
                const int point = mMesh->GetPolygonVertex(polygon, k);
                // The complement also marks point 0, which negation could not: ~0 is -1. The first
                // triangle, with points 0, 37 and 74, becomes 0, 37, -75, and the one-corner
                // polygon consists of its marked corner alone.
                corners.push_back(k + 1 == size ? ~point : point);
            }
        }
        return corners;
    }

    FbxManager* mManager;
    FbxScene* mScene;
    FbxMesh* mMesh = nullptr;
    reader::File mFile;
    Record mEmpty;
};

// The result points into the geometry and lives no longer than it does. A missing record is
// reported here, but one without values just gives null, so callers still have to check the
// pointer.
const reader::Value* FirstValue(const Record& pGeometry, const char* pName) {
    const Record* record = pGeometry.Find(pName);
    EXPECT_NE(record, nullptr) << pName;
    return record != nullptr && !record->mValues.empty() ? &record->mValues[0] : nullptr;
}

TEST(FbxWriterFbx7Geometry, PolygonEndsAreMarkedAcrossTheArraysBlocks) {
    // The large mesh's corner array is several compression chunks long.
    const int chunkCorners = static_cast<int>(FbxIOFieldZlibChunks::kChunkBytes / 4);
    testing::ScratchFolder scratch;
    // Eleven polygons are one pass through kSizes, 29 corners in all. The large mesh has as many
    // polygons as a chunk has four-byte corners, and at 29 corners per 11 polygons that fills
    // about 2.6 chunks.
    for (const int polygons : {11, chunkCorners}) {
        GeneratedMeshScene scene(polygons);
        const std::vector<std::int64_t> expected = scene.MarkedCorners();
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(scene.mMesh->GetPolygonVertexCount()));
        for (const int writer : {0, 1}) {
            const std::string label =
                std::to_string(polygons) + (writer == 0 ? " polygons, binary" : " polygons, ascii");
            const Record& geometry = scene.ExportGeometry(scratch.File("mesh.fbx"), writer);
            const reader::Value* corners = FirstValue(geometry, "PolygonVertexIndex");
            ASSERT_NE(corners, nullptr) << label;
            EXPECT_TRUE(corners->mInts == expected) << label;
            if (writer == 0 && polygons > 11) {
                EXPECT_EQ(corners->mArrayEncoding, 1u) << label;
            }
        }
    }
}

TEST(FbxWriterFbx7Geometry, VerticesAreMovedByThePivot) {
    testing::ScratchFolder scratch;
    GeneratedMeshScene scene(11);
    const FbxAMatrix pivot(FbxVector4(1, -2, 3), FbxVector4(30, 45, 60), FbxVector4(2, 2, 0.5));
    scene.mMesh->SetPivot(pivot);
    std::vector<double> expected;
    for (int i = 0; i < scene.mMesh->GetControlPointsCount(); ++i) {
        const FbxVector4 moved = pivot.MultT(scene.mMesh->GetControlPointAt(i));
        // The fourth component is dropped, so the coordinates of point i start at scalar 3 * i.
        expected.insert(expected.end(), {moved[0], moved[1], moved[2]});
    }
    // Both passes compare with values computed before the first export, so an export that left the
    // moved points in the mesh would make the second pass fail.
    for (const int writer : {0, 1}) {
        const Record& geometry = scene.ExportGeometry(scratch.File("pivot.fbx"), writer);
        const reader::Value* vertices = FirstValue(geometry, "Vertices");
        ASSERT_NE(vertices, nullptr) << writer;
        ASSERT_EQ(vertices->mReals.size(), expected.size()) << writer;
        // Binary files hold the doubles themselves, ASCII files 15 significant digits.
        const double tolerance = writer == 0 ? 0.0 : 1e-13;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // A tolerance of zero demands exact equality. For ASCII it grows with the value, about
            // 5e-11 for 500, and the added 1.0 keeps it above zero for values near zero.
            ASSERT_NEAR(vertices->mReals[i], expected[i], tolerance * (1.0 + std::abs(expected[i])))
                << writer << ", scalar " << i;
        }
    }
}

}  // namespace
}  // namespace vkfbx
