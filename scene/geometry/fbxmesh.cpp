#include "scene/geometry/fbxmesh.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxMesh);

namespace {

bool IsIndexed(FbxLayerElement::EReferenceMode mode) {
    return mode == FbxLayerElement::eIndex || mode == FbxLayerElement::eIndexToDirect;
}

}  // namespace

void FbxMesh::StorePolygonIndex(FbxLayer& layer0, FbxLayerElement* element,
                                FbxLayerElement::EType type, int value) {
    if (element == nullptr) {
        // The first polygon that names a material (or texture) makes an element for it; it is
        // unmapped, so it stores nothing until its modes are set.
        if (value != -1 && mPolygonCount == 1) {
            layer0.CreateLayerElementOfType(type, false);
        }
        return;
    }
    if (element->GetMappingMode() != FbxLayerElement::eByPolygon ||
        !IsIndexed(element->GetReferenceMode())) {
        return;
    }
    // The index of polygon p sits at position p; polygons begun before the element existed
    // get 0 from the zero-filling.
    FbxLayerElementArrayTemplate<int>& indices = element->GetIndexArray();
    const int polygon = GetPolygonCount() - 1;
    if (indices.GetCount() == polygon) {
        indices.Add(value);  // the usual case: one index per polygon, as they come
    } else if (indices.SetCount(polygon + 1)) {
        indices.SetAt(polygon, value);
    }
}

void FbxMesh::StorePolygonIndices(int material, int texture, bool legacy) {
    if (GetLayerCount() == 0 && CreateLayer() < 0) {
        return;
    }
    FbxLayer& layer0 = *GetLayer(0);
    StorePolygonIndex(layer0, layer0.GetMaterials(), FbxLayerElement::eMaterial, material);
    if (legacy) {
        StorePolygonIndex(layer0, layer0.GetTextures(FbxLayerElement::eTextureDiffuse),
                          FbxLayerElement::eTextureDiffuse, texture);
    }
}

void FbxMesh::OpenPolygon(int group) {
    const int start = GetPolygonVertexCount();
    const bool storesStart = !mPolygonStarts.IsEmpty() || start != 3 * mPolygonCount;
    const bool storesGroup = !mPolygonGroups.IsEmpty() || group != -1;
    // The first polygon begun after one that is not a triangle writes out the starts so far,
    // and the first with a group writes out the earlier polygons' -1.
    if (storesStart && mPolygonStarts.IsEmpty()) {
        WriteOut(mPolygonStarts, [](int pPolygon) { return 3 * pPolygon; });
    }
    if (storesGroup && mPolygonGroups.IsEmpty()) {
        WriteOut(mPolygonGroups, [](int) { return -1; });
    }
    // Room in both tables before either takes the polygon, so that running out of memory
    // leaves the polygons as they were.
    if (storesStart) {
        mPolygonStarts.MakeRoom(1);
    }
    if (storesGroup) {
        mPolygonGroups.MakeRoom(1);
    }
    if (storesStart) {
        mPolygonStarts.AddInRoom(start);
    }
    if (storesGroup) {
        mPolygonGroups.AddInRoom(group);
    }
    ++mPolygonCount;
}

template <class Value>
void FbxMesh::WriteOut(FbxAppendArray<int>& table, Value value) const {
    table.Reserve(static_cast<std::size_t>(mPolygonCount) + 1);
    for (int polygon = 0; polygon < mPolygonCount; ++polygon) {
        table.AddInRoom(value(polygon));
    }
}

void FbxMesh::BeginPolygon(int material, int texture, int group, bool legacy) {
    OpenPolygon(group);
    StorePolygonIndices(material, texture, legacy);
}

void FbxMesh::AddPolygon(int index, int textureUVIndex) {
    if (mPolygonCount == 0) {
        return;
    }
    mPolygonVertices.Add(index);
    if (textureUVIndex == -1) {
        return;
    }
    if (GetLayerCount() == 0 && CreateLayer() < 0) {
        return;
    }
    FbxLayer& layer0 = *GetLayer(0);
    FbxLayerElementUV* uv = layer0.GetUVs(FbxLayerElement::eTextureDiffuse);
    if (uv == nullptr) {
        uv = static_cast<FbxLayerElementUV*>(
            layer0.CreateLayerElementOfType(FbxLayerElement::eTextureDiffuse, true));
        if (uv == nullptr) {
            return;
        }
    }
    if (uv->GetMappingMode() == FbxLayerElement::eByPolygonVertex &&
        uv->GetReferenceMode() == FbxLayerElement::eIndexToDirect) {
        FbxLayerElementArrayTemplate<int>& indices = uv->GetIndexArray();
        const int corner = GetPolygonVertexCount() - 1;
        if (indices.SetCount(corner + 1)) {
            indices.SetAt(corner, textureUVIndex);
        }
    }
}

void FbxMesh::AddTriangleInGeneral(int material, int corner0, int corner1, int corner2) {
    // Room for the corners comes first, so the triangle is stored whole or not at all.
    mPolygonVertices.MakeRoom(3);
    BeginPolygon(material, -1, -1, true);
    mPolygonVertices.AddInRoom(corner0);
    mPolygonVertices.AddInRoom(corner1);
    mPolygonVertices.AddInRoom(corner2);
}

void FbxMesh::ReservePolygonCount(int count) {
    // Only stored tables take room; a run of triangles needs none.
    if (count > 0 && !mPolygonStarts.IsEmpty()) {
        mPolygonStarts.Reserve(static_cast<std::size_t>(count));
    }
    if (count > 0 && !mPolygonGroups.IsEmpty()) {
        mPolygonGroups.Reserve(static_cast<std::size_t>(count));
    }
}

void FbxMesh::ReservePolygonVertexCount(int count) {
    if (count > 0) {
        mPolygonVertices.Reserve(static_cast<std::size_t>(count));
    }
}

int FbxMesh::GetPolygonSize(int polygon) const {
    if (polygon < 0 || polygon >= GetPolygonCount()) {
        return -1;
    }
    return SizeOf(polygon);
}

int FbxMesh::GetPolygonGroup(int polygon) const {
    if (polygon < 0 || polygon >= GetPolygonCount()) {
        return -1;
    }
    return mPolygonGroups.IsEmpty() ? -1 : mPolygonGroups[static_cast<std::size_t>(polygon)];
}

int FbxMesh::GetPolygonVertexIndex(int polygon) const {
    if (polygon < 0 || polygon >= GetPolygonCount()) {
        return -1;
    }
    return StartOf(polygon);
}

int FbxMesh::GetPolygonVertex(int polygon, int corner) const {
    if (polygon < 0 || polygon >= GetPolygonCount()) {
        return -1;
    }
    if (corner < 0 || corner >= SizeOf(polygon)) {
        return -1;
    }
    return mPolygonVertices[static_cast<std::size_t>(StartOf(polygon) + corner)];
}

}  // namespace vkfbx
