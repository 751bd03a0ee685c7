/*
 * Writes blend shape targets as sparse differences from their base geometry: the indices of the
 * moved points, their position offsets and, for a mesh with normals, their normal offsets. A
 * target can be written as the body of its own record or as a "Shape" record nested in its mesh,
 * and both ways meet in WriteOffsets. MovedPoints decides which points are listed, and that list
 * sets the length and order of the arrays that follow. Entry k of the indices therefore belongs to
 * doubles 3k to 3k + 2 of each offset array.
 */
#include "fileio/fbxwriterfbx7shapes.h"

#include <cmath>

#include "core/fbxamatrix.h"
#include "fileio/fbxio.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxlayerelementtemplate.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxshape.h"

namespace vkfbx {
namespace {

constexpr int kShapeVersion = 100;

// Compares x, y and z one by one and ignores w. A difference exactly equal to the threshold does
// not count as a move.
bool Differs(const FbxVector4& pA, const FbxVector4& pB) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(pA[c] - pB[c]) > FbxWriterFbx7Shapes::kMoveThreshold) {
            return true;
        }
    }
    return false;
}

// The normal element of the first layer that holds one.
const FbxLayerElementNormal* FirstNormals(const FbxGeometryBase& pGeometry) {
    return pGeometry.GetElementNormal(0);
}

// For each control point, the first polygon corner that uses it; -1 for unused points.
std::vector<int> FirstCorners(const FbxMesh& pMesh) {
    std::vector<int> first(static_cast<std::size_t>(pMesh.GetControlPointsCount()), -1);
    const int* corners = pMesh.GetPolygonVertices();
    for (int corner = 0, count = pMesh.GetPolygonVertexCount(); corner < count; ++corner) {
        const int point = corners[corner];
        // Keeps the first corner seen for a point and ignores indices outside the point range. For
        // five points and corners 0 1 2 2 1 3 the result is 0, 1, 2, 5, -1: point 3 first appears
        // at corner 5 and point 4 never does.
        if (point >= 0 && static_cast<std::size_t>(point) < first.size() &&
            first[static_cast<std::size_t>(point)] < 0) {
            first[static_cast<std::size_t>(point)] = corner;
        }
    }
    return first;
}

}  // namespace

std::vector<int> FbxWriterFbx7Shapes::MovedPoints(const FbxShape& pShape,
                                                  const FbxGeometry& pBase) {
    std::vector<int> moved;
    const int count = pBase.GetControlPointsCount();
    // Points are matched by index, which means nothing when the counts differ. The empty result
    // makes WriteOffsets treat such a shape as unchanged.
    if (pShape.GetControlPointsCount() != count) {
        return moved;
    }
    const FbxVector4* shapePoints = pShape.GetControlPoints();
    const FbxVector4* basePoints = pBase.GetControlPoints();
    for (int i = 0; i < count; ++i) {
        if (Differs(shapePoints[i], basePoints[i])) {
            moved.push_back(i);
        }
    }
    return moved;
}

void FbxWriterFbx7Shapes::WriteShapeRecordBody(const FbxShape& pShape) {
    const FbxGeometry* base = pShape.GetBaseGeometry();
    // Offsets need something to be measured from, so a shape without a base writes nothing, not
    // even its version.
    if (base == nullptr) {
        return;
    }
    mStream.FieldWriteI("Version", kShapeVersion);
    WriteOffsets(pShape, *base);
}

void FbxWriterFbx7Shapes::WriteShapesInsideMesh(const FbxMesh& pMesh) {
    for (int b = 0, blendShapes = pMesh.GetDeformerCount(FbxDeformer::eBlendShape); b < blendShapes;
         ++b) {
        const auto* blendShape =
            static_cast<const FbxBlendShape*>(pMesh.GetDeformer(b, FbxDeformer::eBlendShape));
        for (int c = 0, channels = blendShape->GetBlendShapeChannelCount(); c < channels; ++c) {
            // Only the target at index 0 of each channel is written, and a channel without one is
            // passed over.
            const FbxShape* shape = blendShape->GetBlendShapeChannel(c)->GetTargetShape(0);
            if (shape == nullptr) {
                continue;
            }
            mStream.FieldWriteBegin("Shape");
            mStream.FieldWriteS(shape->GetName());
            mStream.FieldWriteBlockBegin();
            // The mesh that holds the deformer serves as the base here, in place of the shape's
            // own base geometry.
            WriteOffsets(*shape, pMesh);
            mStream.FieldWriteBlockEnd();
            mStream.FieldWriteEnd();
        }
    }
}

void FbxWriterFbx7Shapes::WriteOffsets(const FbxShape& pShape, const FbxGeometry& pBase) {
    const std::vector<int> moved = MovedPoints(pShape, pBase);
    if (moved.empty()) {
        // Readers expect at least one entry: an unchanged shape is point 0 moved by nothing.
        const int zeroIndex = 0;
        const double zeros[3] = {0.0, 0.0, 0.0};
        mStream.FieldWriteArrayI("Indexes", 1, &zeroIndex);
        mStream.FieldWriteArrayD("Vertices", 3, zeros);
    } else {
        const FbxAMatrix& pivot = pBase.GetPivotMatrix();
        const FbxVector4* shapePoints = pShape.GetControlPoints();
        const FbxVector4* basePoints = pBase.GetControlPoints();
        std::vector<double> offsets;
        offsets.reserve(moved.size() * 3);
        for (const int i : moved) {
            // Both points go through the pivot because the mesh's own vertices are written that
            // way. The subtraction cancels the pivot's translation: with a shift of 10 in x, a
            // point going from 1 to 3 gives 13 - 11 = 2.
            const FbxVector4 offset = pivot.MultT(shapePoints[i]) - pivot.MultT(basePoints[i]);
            offsets.insert(offsets.end(), {offset[0], offset[1], offset[2]});
        }
        mStream.FieldWriteArrayI("Indexes", static_cast<int>(moved.size()), moved.data());
        // The count is in doubles, three for each index above.
        mStream.FieldWriteArrayD("Vertices", static_cast<int>(moved.size()) * 3, offsets.data());
    }
    // The type tests protect the cast to FbxMesh below, and the last one guarantees the base
    // normals that NormalOffsets uses without checking.
    if (pBase.GetAttributeType() == FbxNodeAttribute::eMesh && pBase.Is<FbxMesh>() &&
        FirstNormals(pBase) != nullptr) {
        const std::vector<double> normals =
            NormalOffsets(pShape, static_cast<const FbxMesh&>(pBase), moved);
        mStream.FieldWriteArrayD("Normals", static_cast<int>(normals.size()), normals.data());
    }
}

std::vector<double> FbxWriterFbx7Shapes::NormalOffsets(const FbxShape& pShape, const FbxMesh& pBase,
                                                       const std::vector<int>& pMoved) const {
    // Starts with zeros for each listed point, or for the single placeholder entry when nothing
    // moved. Each early return thus still hands back an array that matches "Indexes" in length.
    std::vector<double> offsets(std::max<std::size_t>(pMoved.size(), 1) * 3, 0.0);
    const FbxLayerElementNormal* baseNormals = FirstNormals(pBase);
    const FbxLayerElementNormal* shapeNormals = FirstNormals(pShape);
    if (pMoved.empty() || shapeNormals == nullptr) {
        return offsets;
    }
    const FbxLayerElementArrayTemplate<FbxVector4>& baseValues = baseNormals->GetDirectArray();
    const FbxLayerElementArrayTemplate<FbxVector4>& shapeValues = shapeNormals->GetDirectArray();
    const FbxLayerElement::EMappingMode mapping = baseNormals->GetMappingMode();
    const FbxLayerElement::EReferenceMode reference = baseNormals->GetReferenceMode();
    // One position is used to read both value arrays, so the two elements must agree in count,
    // mapping and reference mode. Mappings other than by point or by corner give no way from a
    // point to its normal.
    if (shapeValues.GetCount() != baseValues.GetCount() ||
        shapeNormals->GetMappingMode() != mapping ||
        shapeNormals->GetReferenceMode() != reference ||
        (mapping != FbxLayerElement::eByControlPoint &&
         mapping != FbxLayerElement::eByPolygonVertex)) {
        return offsets;
    }
    const std::vector<int> firstCorners =
        mapping == FbxLayerElement::eByPolygonVertex ? FirstCorners(pBase) : std::vector<int>();
    const FbxLayerElementArrayTemplate<int>& indices = baseNormals->GetIndexArray();
    const FbxAMatrix& pivot = pBase.GetPivotMatrix();
    for (std::size_t m = 0; m < pMoved.size(); ++m) {
        // Turns a point into a position in the direct arrays. With normals by polygon corner and
        // an index array, point 3 first used at corner 5 reads index entry 5; if that holds 2, the
        // normals at position 2 are compared. When corners of one point have different normals,
        // the first corner stands for all of them.
        int position = pMoved[m];
        if (mapping == FbxLayerElement::eByPolygonVertex) {
            // A point that no corner uses has no normal of its own: its offset stays zero.
            position = firstCorners[static_cast<std::size_t>(position)];
        }
        if (position >= 0 && reference != FbxLayerElement::eDirect) {
            position = position < indices.GetCount() ? indices.GetAt(position) : -1;
        }
        // A position outside the values leaves this point's three zeros in place, so the later
        // entries do not shift.
        if (position < 0 || position >= baseValues.GetCount()) {
            continue;
        }
        const FbxVector4 offset =
            pivot.MultT(shapeValues.GetAt(position)) - pivot.MultT(baseValues.GetAt(position));
        for (int c = 0; c < 3; ++c) {
            // The slot follows the rank m in pMoved and not the point number, which keeps it in
            // step with the index array.
            offsets[m * 3 + static_cast<std::size_t>(c)] = offset[c];
        }
    }
    return offsets;
}

}  // namespace vkfbx
