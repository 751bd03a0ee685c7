// The legacy shape bodies of FBX 7 files: a blend shape target written as the offsets of the
// control points (and normals) that differ from its mesh. From 7.2 on a shape is a "Geometry"
// record of its own; in 7.1 every channel's first target is a "Shape" record inside its mesh's
// "Geometry" record.
#pragma once

#include <vector>

namespace vkfbx {

class FbxGeometry;
class FbxIO;
class FbxMesh;
class FbxShape;

class FbxWriterFbx7Shapes {
public:
    // A point counts as moved when one of its coordinates differs by more than this.
    static constexpr double kMoveThreshold = 1e-6;

    explicit FbxWriterFbx7Shapes(FbxIO& pStream) : mStream(pStream) {}

    // The body of a shape's "Geometry" record; nothing when the shape has no mesh.
    void WriteShapeRecordBody(const FbxShape& pShape);
    // One "Shape" record per channel of the mesh's blend shapes, with the channel's first
    // target.
    void WriteShapesInsideMesh(const FbxMesh& pMesh);

    // The control points where the shape differs from its base; empty when the counts differ.
    static std::vector<int> MovedPoints(const FbxShape& pShape, const FbxGeometry& pBase);

private:
    void WriteOffsets(const FbxShape& pShape, const FbxGeometry& pBase);
    std::vector<double> NormalOffsets(const FbxShape& pShape, const FbxMesh& pBase,
                                      const std::vector<int>& pMoved) const;

    FbxIO& mStream;
};

}  // namespace vkfbx
