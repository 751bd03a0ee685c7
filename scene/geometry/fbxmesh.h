// A polygon mesh: the polygons (first corner, corner count and group of each), the corners of
// all polygons as control point indices, the edge array and the subdivision display settings,
// on top of the geometry's control points, layers and deformers.
//
// Polygons take the corner array in order, so a polygon's corner count is where the next one
// starts less where it starts. While every polygon but the last has three corners, the starts
// are simply 0, 3, 6, ... and no table of them is kept; the first polygon begun after one of
// another size writes the table out. Groups are kept the same way: none are stored until a
// polygon has one. A big triangle mesh thus stores its corners and nothing per polygon.
#pragma once

#include <utility>
#include <vector>

#include "core/fbxappendarray.h"
#include "scene/geometry/fbxgeometry.h"

namespace vkfbx {

class FbxMesh : public FbxGeometry {
    VKFBX_OBJECT_DECLARE(FbxMesh, FbxGeometry)

    enum ESmoothness { eHull, eRough, eMedium, eFine };
    enum EBoundaryRule { eLegacy, eCreaseAll, eCreaseEdge };

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eMesh; }

    // What RemovePolygonsOutsideControlPoints took away, to put back with RestorePolygons.
    struct RemovedPolygons {
        int mPolygonCount = 0;
        std::vector<int> mStarts, mGroups, mVertices;
        // Element arrays that held a value per polygon or per corner, with their old bytes.
        std::vector<std::pair<FbxLayerElementArray*, std::vector<unsigned char>>> mArrays;
        int mRemoved = 0;  // polygons removed; 0: nothing changed, nothing to restore
    };
    // Whether some polygon has a corner that names no control point (negative, or at or
    // past the control point count).
    bool HasPolygonsOutsideControlPoints() const;
    // Removes every such polygon, with the values that layer elements keep per polygon or
    // per polygon corner for it; returns what RestorePolygons needs to undo it.
    RemovedPolygons RemovePolygonsOutsideControlPoints();
    // Gives the mesh the polygons and element values it had before the removal.
    void RestorePolygons(const RemovedPolygons& removed);

    // --- Polygon building ---
    // Opens a polygon whose corners follow with AddPolygon. Layer 0 (created when the mesh
    // has none) gets the material index: a material element there mapped eByPolygon with an
    // index reference mode stores `material` at this polygon's position (earlier polygons
    // without one get 0); without a material element, the first polygon with a material
    // other than -1 creates an unmapped one that stores nothing. With `legacy`, the diffuse
    // texture element of layer 0 is treated the same way with `texture`.
    void BeginPolygon(int material = -1, int texture = -1, int group = -1, bool legacy = true);
    // Appends the corner `index` (a control point index, not checked) to the open polygon;
    // does nothing while no polygon was begun. A `textureUVIndex` other than -1 is stored in
    // the diffuse UV set of layer 0 when that set is indexed per polygon corner.
    void AddPolygon(int index, int textureUVIndex = -1);
    // Closes the polygon; it has nothing else to do.
    void EndPolygon() {}
    // The triangle of three corners with a material index, as BeginPolygon(material, -1, -1,
    // true), AddPolygon of each corner and EndPolygon add it, in one step. Inline: hosts send
    // big meshes one triangle per call, nearly always with a material element that takes one
    // index per polygon as they come; then the triangle and its index go straight into
    // arrays that have room, and everything else takes the general path.
    void AddTriangle(int material, int corner0, int corner1, int corner2) {
        FbxLayerElementArrayTemplate<int>* materialIndices = NextPolygonIndices();
        if (materialIndices == nullptr || !EndsATriangleRun() || !mPolygonVertices.HasRoom(3) ||
            !materialIndices->TryAdd(material)) {
            AddTriangleInGeneral(material, corner0, corner1, corner2);
            return;
        }
        ++mPolygonCount;
        mPolygonVertices.AddInRoom(corner0);
        mPolygonVertices.AddInRoom(corner1);
        mPolygonVertices.AddInRoom(corner2);
    }

    // Room for the given numbers of polygons and corners without further allocation.
    void ReservePolygonCount(int count);
    void ReservePolygonVertexCount(int count);

    // --- Polygons ---
    int GetPolygonCount() const { return mPolygonCount; }
    // Corner count of a polygon; -1 out of range.
    int GetPolygonSize(int polygon) const;
    // Group of a polygon; -1 for none and out of range.
    int GetPolygonGroup(int polygon) const;
    // Position of the polygon's first corner in the corner array; -1 out of range.
    int GetPolygonVertexIndex(int polygon) const;
    // The control point at a corner of a polygon; -1 out of range.
    int GetPolygonVertex(int polygon, int corner) const;
    // The corners of all polygons, one after the other; null when there are none.
    const int* GetPolygonVertices() const {
        return mPolygonVertices.IsEmpty() ? nullptr : mPolygonVertices.GetData();
    }
    int GetPolygonVertexCount() const { return static_cast<int>(mPolygonVertices.GetCount()); }

    // --- Edges (nothing here builds them) ---
    int GetMeshEdgeCount() const { return static_cast<int>(mEdges.size()); }
    const int* GetMeshEdges() const { return mEdges.empty() ? nullptr : mEdges.data(); }

    // --- Subdivision display ---
    // The writers write every value; the setters, unused so far, are the way to change them.
    ESmoothness GetMeshSmoothness() const { return mSmoothness; }
    void SetMeshSmoothness(ESmoothness smoothness) { mSmoothness = smoothness; }
    int GetMeshPreviewDivisionLevels() const { return mPreviewDivisionLevels; }
    void SetMeshPreviewDivisionLevels(int levels) {
        mPreviewDivisionLevels = levels < 0 ? 0 : levels;
    }
    int GetMeshRenderDivisionLevels() const { return mRenderDivisionLevels; }
    void SetMeshRenderDivisionLevels(int levels) {
        mRenderDivisionLevels = levels < 0 ? 0 : levels;
    }
    bool GetDisplaySubdivisions() const { return mDisplaySubdivisions; }
    void SetDisplaySubdivisions(bool display) { mDisplaySubdivisions = display; }
    EBoundaryRule GetBoundaryRule() const { return mBoundaryRule; }
    void SetBoundaryRule(EBoundaryRule rule) { mBoundaryRule = rule; }
    bool GetPreserveBorders() const { return mPreserveBorders; }
    void SetPreserveBorders(bool preserve) { mPreserveBorders = preserve; }
    bool GetPreserveHardEdges() const { return mPreserveHardEdges; }
    void SetPreserveHardEdges(bool preserve) { mPreserveHardEdges = preserve; }
    bool GetPropagateEdgeHardness() const { return mPropagateEdgeHardness; }
    void SetPropagateEdgeHardness(bool propagate) { mPropagateEdgeHardness = propagate; }

protected:
    FbxMesh(FbxManager& manager, const char* name) : FbxGeometry(manager, name) {}

private:
    // Whether the polygons so far are all triangles without groups, so that a triangle added
    // now keeps the starts implicit.
    bool EndsATriangleRun() const {
        return mPolygonStarts.IsEmpty() && mPolygonGroups.IsEmpty() &&
               mPolygonVertices.GetCount() == 3 * static_cast<std::size_t>(mPolygonCount);
    }
    // Opens a polygon starting at the current end of the corners, with its group.
    void OpenPolygon(int group);
    // Fills an empty table with value(p) for every polygon p so far, with room for one more.
    template <class Value>
    void WriteOut(FbxAppendArray<int>& table, Value value) const;
    // Position of a polygon's first corner (the polygon exists).
    int StartOf(int polygon) const {
        return mPolygonStarts.IsEmpty() ? 3 * polygon
                                        : mPolygonStarts[static_cast<std::size_t>(polygon)];
    }
    // Corner count of a polygon (the polygon exists).
    int SizeOf(int polygon) const {
        const int end =
            polygon + 1 < mPolygonCount ? StartOf(polygon + 1) : GetPolygonVertexCount();
        return end - StartOf(polygon);
    }

    // The index array of the material element of layer 0 when the next polygon's material
    // index is simply appended to it: the element takes an index per polygon, holds one for
    // every polygon so far, and layer 0 has no diffuse texture element to store into too.
    // Null in every other case.
    FbxLayerElementArrayTemplate<int>* NextPolygonIndices() const {
        const FbxLayer* layer0 = GetLayer(0);
        if (layer0 == nullptr || layer0->GetTextures(FbxLayerElement::eTextureDiffuse) != nullptr) {
            return nullptr;
        }
        FbxLayerElement* materials = layer0->GetMaterials();
        if (materials == nullptr || materials->GetMappingMode() != FbxLayerElement::eByPolygon ||
            (materials->GetReferenceMode() != FbxLayerElement::eIndex &&
             materials->GetReferenceMode() != FbxLayerElement::eIndexToDirect)) {
            return nullptr;
        }
        FbxLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
        return indices.GetCount() == GetPolygonCount() ? &indices : nullptr;
    }
    // AddTriangle as BeginPolygon, AddPolygon and EndPolygon do it.
    void AddTriangleInGeneral(int material, int corner0, int corner1, int corner2);
    // The layer 0 part of BeginPolygon for the polygon just added: layer 0 when missing, and
    // the material index (and with `legacy` the texture index) in their elements.
    void StorePolygonIndices(int material, int texture, bool legacy);
    // That step for one element slot of layer 0: `element` is the material element or the
    // diffuse texture element (null when the slot is empty), of slot `type`.
    void StorePolygonIndex(FbxLayer& layer0, FbxLayerElement* element, FbxLayerElement::EType type,
                           int value);

    int mPolygonCount = 0;
    // The first corner of every polygon; empty while the starts are 0, 3, 6, ...
    FbxAppendArray<int> mPolygonStarts;
    // The group of every polygon; empty while no polygon has one.
    FbxAppendArray<int> mPolygonGroups;
    FbxAppendArray<int> mPolygonVertices;
    std::vector<int> mEdges;
    ESmoothness mSmoothness = eHull;
    int mPreviewDivisionLevels = 0;
    int mRenderDivisionLevels = 0;
    bool mDisplaySubdivisions = false;
    EBoundaryRule mBoundaryRule = eLegacy;
    bool mPreserveBorders = false;
    bool mPreserveHardEdges = false;
    bool mPropagateEdgeHardness = false;
};

}  // namespace vkfbx
