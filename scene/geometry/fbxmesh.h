// A polygon mesh: the polygon table (first corner, corner count and group of every polygon),
// the corners of all polygons as control point indices, the edge array and the subdivision
// display settings, on top of the geometry's control points, layers and deformers.
#ifndef VKFBX_SCENE_GEOMETRY_FBXMESH_H
#define VKFBX_SCENE_GEOMETRY_FBXMESH_H

#include <vector>

#include "scene/geometry/fbxgeometry.h"

namespace vkfbx {

class FbxMesh : public FbxGeometry {
    VKFBX_OBJECT_DECLARE(FbxMesh, FbxGeometry)

    enum ESmoothness { eHull, eRough, eMedium, eFine };
    enum EBoundaryRule { eLegacy, eCreaseAll, eCreaseEdge };

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eMesh; }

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
    // true), AddPolygon of each corner and EndPolygon add it, in one step.
    void AddTriangle(int material, int corner0, int corner1, int corner2);

    // Room for the given numbers of polygons and corners without further allocation.
    void ReservePolygonCount(int count);
    void ReservePolygonVertexCount(int count);

    // --- Polygons ---
    int GetPolygonCount() const { return static_cast<int>(mPolygons.size()); }
    // Corner count of a polygon; -1 out of range.
    int GetPolygonSize(int polygon) const;
    // Group of a polygon; -1 for none and out of range.
    int GetPolygonGroup(int polygon) const;
    // Position of the polygon's first corner in the corner array; -1 out of range.
    int GetPolygonVertexIndex(int polygon) const;
    // The control point at a corner of a polygon; -1 out of range.
    int GetPolygonVertex(int polygon, int corner) const;
    // The corners of all polygons, one after the other; null when there are none.
    const int* GetPolygonVertices() const { return mPolygonVertices.empty() ? nullptr : mPolygonVertices.data(); }
    int GetPolygonVertexCount() const { return static_cast<int>(mPolygonVertices.size()); }

    // --- Edges (nothing here builds them) ---
    int GetMeshEdgeCount() const { return static_cast<int>(mEdges.size()); }
    const int* GetMeshEdges() const { return mEdges.empty() ? nullptr : mEdges.data(); }

    // --- Subdivision display ---
    ESmoothness GetMeshSmoothness() const { return mSmoothness; }
    void SetMeshSmoothness(ESmoothness smoothness) { mSmoothness = smoothness; }
    int GetMeshPreviewDivisionLevels() const { return mPreviewDivisionLevels; }
    void SetMeshPreviewDivisionLevels(int levels) { mPreviewDivisionLevels = levels < 0 ? 0 : levels; }
    int GetMeshRenderDivisionLevels() const { return mRenderDivisionLevels; }
    void SetMeshRenderDivisionLevels(int levels) { mRenderDivisionLevels = levels < 0 ? 0 : levels; }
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
    struct PolygonDef {
        int mIndex;  // position of the first corner in mPolygonVertices
        int mSize;   // corner count
        int mGroup;  // polygon group, -1 for none
    };

    // Step 3 of BeginPolygon for one element slot of layer 0: the material element with
    // `material`, or the diffuse texture element with `texture`.
    void StorePolygonIndex(FbxLayer& layer0, FbxLayerElement::EType type, int value);

    std::vector<PolygonDef> mPolygons;
    std::vector<int> mPolygonVertices;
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

#endif  // VKFBX_SCENE_GEOMETRY_FBXMESH_H
