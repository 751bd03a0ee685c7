/*
 * Builds a mesh's polygon list corner by corner, and removes or restores polygons that name
 * control points the mesh does not have. Corners lie in one array; the table of starts stays empty
 * until a polygon begins elsewhere than at three times its number, and the table of groups until a
 * polygon has one. BeginPolygon opens a polygon and offers its material and texture indices to
 * layer 0, after which AddPolygon appends corners to that last polygon. Removal compacts corners,
 * tables and matching layer arrays together and returns the old contents, which RestorePolygons
 * writes back.
 */
#include "scene/geometry/fbxmesh.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxMesh);

namespace {

bool IsIndexed(FbxLayerElement::EReferenceMode mode) {
    return mode == FbxLayerElement::eIndex || mode == FbxLayerElement::eIndexToDirect;
}

// Keeps the items of pArray whose positions pKeep marks, in order; an array of another
// length than pKeep is not per polygon (or per corner) of this mesh and stays as it is.
void KeepMarked(FbxLayerElementArray& array, const std::vector<char>& keep) {
    if (array.GetCount() != static_cast<int>(keep.size())) {
        return;
    }
    auto* data = static_cast<unsigned char*>(array.GetLocked());
    const std::size_t size = static_cast<std::size_t>(array.GetItemSize());
    int kept = 0;
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i]) {
            if (static_cast<std::size_t>(kept) != i) {
                std::memmove(data + kept * size, data + i * size, size);
            }
            ++kept;
        }
    }
    // Shrinking does not reallocate, so growing back to the old count in RestorePolygons finds the
    // room still there.
    array.SetCount(kept);
}

}  // namespace

// Scans the flat corner array without regard to polygons and stops at the first index outside 0 to
// points minus 1. A mesh without corners gives false.
bool FbxMesh::HasPolygonsOutsideControlPoints() const {
    const int points = GetControlPointsCount();
    const int* corners = GetPolygonVertices();
    for (int c = 0, count = GetPolygonVertexCount(); c < count; ++c) {
        if (corners[c] < 0 || corners[c] >= points) {
            return true;
        }
    }
    return false;
}

// Marks first which polygons and corners to keep, then closes the gaps in place, keeping the
// order. One bad corner drops the whole polygon: with 4 control points, corners 0, 1, 4 fail
// because 4 is not below 4. A polygon without corners is kept.
FbxMesh::RemovedPolygons FbxMesh::RemovePolygonsOutsideControlPoints() {
    RemovedPolygons removed;
    const int points = GetControlPointsCount();
    const int corners = GetPolygonVertexCount();
    std::vector<char> keepPolygon(static_cast<std::size_t>(mPolygonCount), 1);
    std::vector<char> keepCorner(static_cast<std::size_t>(corners), 1);
    for (int p = 0; p < mPolygonCount; ++p) {
        const int start = StartOf(p);
        const int end = start + SizeOf(p);
        bool named = true;
        for (int c = start; c < end; ++c) {
            const int index = mPolygonVertices[static_cast<std::size_t>(c)];
            named = named && index >= 0 && index < points;
        }
        if (!named) {
            keepPolygon[static_cast<std::size_t>(p)] = 0;
            std::fill(keepCorner.begin() + start, keepCorner.begin() + end, 0);
            ++removed.mRemoved;
        }
    }
    if (removed.mRemoved == 0) {
        return removed;
    }
    removed.mPolygonCount = mPolygonCount;
    removed.mStarts.assign(mPolygonStarts.GetData(),
                           mPolygonStarts.GetData() + mPolygonStarts.GetCount());
    removed.mGroups.assign(mPolygonGroups.GetData(),
                           mPolygonGroups.GetData() + mPolygonGroups.GetCount());
    removed.mVertices.assign(mPolygonVertices.GetData(),
                             mPolygonVertices.GetData() + mPolygonVertices.GetCount());
    // The elements first, while the counts are the old ones.
    for (int l = 0, layers = GetLayerCount(); l < layers; ++l) {
        const FbxLayer& layer = *GetLayer(l);
        for (int type = FbxLayerElement::sTypeNonTextureStartIndex;
             type <= FbxLayerElement::sTypeTextureEndIndex; ++type) {
            for (const bool isUV : {false, true}) {
                FbxLayerElement* element =
                    layer.GetLayerElementOfType(static_cast<FbxLayerElement::EType>(type), isUV);
                if (element == nullptr) {
                    continue;
                }
                const FbxLayerElement::EMappingMode mapping = element->GetMappingMode();
                const std::vector<char>* keep =
                    mapping == FbxLayerElement::eByPolygon         ? &keepPolygon
                    : mapping == FbxLayerElement::eByPolygonVertex ? &keepCorner
                                                                   : nullptr;
                // In direct mode the values themselves are one per polygon or corner. In the other
                // modes the index array is, and the direct values stay untouched, so the remaining
                // indices still point to the same values.
                FbxLayerElementArray* array =
                    element->GetReferenceMode() == FbxLayerElement::eDirect
                        ? element->GetDirectArrayBase()
                        : &element->GetIndexArray();
                // An array of another length is not per polygon (or corner) of this mesh, and
                // one shared by two slots is done once.
                if (keep == nullptr || array == nullptr ||
                    array->GetCount() != static_cast<int>(keep->size())) {
                    continue;
                }
                const auto* bytes = static_cast<const unsigned char*>(array->GetLocked());
                // The bytes are copied before KeepMarked overwrites them. The entry holds a plain
                // pointer to the array, so the element must still exist when RestorePolygons runs.
                removed.mArrays.emplace_back(
                    array, std::vector<unsigned char>(
                               bytes, bytes + static_cast<std::size_t>(array->GetCount()) *
                                                  static_cast<std::size_t>(array->GetItemSize())));
                // This changes the length for certain, since a removed polygon has at least one
                // corner. If another slot leads to the same array, the length test above therefore
                // skips it.
                KeepMarked(*array, *keep);
            }
        }
    }
    std::size_t keptCorners = 0;
    std::size_t keptPolygons = 0;
    for (int p = 0; p < mPolygonCount; ++p) {
        if (!keepPolygon[static_cast<std::size_t>(p)]) {
            continue;
        }
        // Start and size are read before the tables are written, and keptPolygons never passes p,
        // so later polygons still have their old entries. Sizes 3, 4, 3 with the middle polygon
        // dropped turn starts 0, 3, 7 into 0, 3, and corners 7 to 9 move to 3 to 5.
        const int start = StartOf(p);
        const int size = SizeOf(p);
        // Without stored starts only the last polygon can be other than a triangle, so after
        // closing the gaps the kept ones still begin at multiples of 3.
        if (!mPolygonStarts.IsEmpty()) {
            mPolygonStarts[keptPolygons] = static_cast<int>(keptCorners);
        }
        if (!mPolygonGroups.IsEmpty()) {
            mPolygonGroups[keptPolygons] = mPolygonGroups[static_cast<std::size_t>(p)];
        }
        for (int c = 0; c < size; ++c) {
            mPolygonVertices[keptCorners++] = mPolygonVertices[static_cast<std::size_t>(start + c)];
        }
        ++keptPolygons;
    }
    mPolygonVertices.Truncate(keptCorners);
    if (!mPolygonStarts.IsEmpty()) {
        mPolygonStarts.Truncate(keptPolygons);
    }
    if (!mPolygonGroups.IsEmpty()) {
        mPolygonGroups.Truncate(keptPolygons);
    }
    mPolygonCount = static_cast<int>(keptPolygons);
    return removed;
}

// Expects the mesh otherwise unchanged since the removal, because it refills the arrays in the
// room they kept and writes layer arrays through the remembered pointers. Tables that were empty
// become empty again.
void FbxMesh::RestorePolygons(const RemovedPolygons& removed) {
    if (removed.mRemoved == 0) {
        return;
    }
    // Every array only shrank, so the old contents fit in the storage they still have.
    const auto refill = [](FbxAppendArray<int>& array, const std::vector<int>& values) {
        array.Truncate(0);
        for (const int value : values) {
            array.AddInRoom(value);
        }
    };
    refill(mPolygonVertices, removed.mVertices);
    refill(mPolygonStarts, removed.mStarts);
    refill(mPolygonGroups, removed.mGroups);
    mPolygonCount = removed.mPolygonCount;
    for (const auto& [array, bytes] : removed.mArrays) {
        const int count =
            static_cast<int>(bytes.size() / static_cast<std::size_t>(array->GetItemSize()));
        if (array->SetCount(count)) {
            std::memcpy(array->GetLocked(), bytes.data(), bytes.size());
        }
    }
}

// Runs after OpenPolygon, so mPolygonCount already includes the new polygon. In an element mapped
// by polygon and indexed, a value of -1 is stored like any other, which keeps one index per
// polygon.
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
    // With no indices yet at polygon 2, SetCount(3) makes 0, 0, 0 and the last takes the value.
    // Surplus entries are cut the same way: 10 indices at polygon 2 become 3.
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
    // A polygon's size is settled only when the next one begins. After a triangle and a quad,
    // start is 7 rather than 3 * 2 = 6, so the starts 0 and 3 are written out and 7 follows. A
    // table with entries takes one for each further polygon.
    const bool storesStart = !mPolygonStarts.IsEmpty() || start != 3 * mPolygonCount;
    const bool storesGroup = !mPolygonGroups.IsEmpty() || group != -1;
    // The first polygon begun after one that is not a triangle writes out the starts so far,
    // and the first with a group writes out the earlier polygons' -1.
    if (storesStart && mPolygonStarts.IsEmpty()) {
        WriteOut(mPolygonStarts, [](int polygon) { return 3 * polygon; });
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

// Fills an empty table with the entries its emptiness stood for, so the existing polygons keep
// their meaning even if the new one is not added. The extra room is for the polygon about to
// begin.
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

// The corner goes to the polygon begun last and is dropped if there is none. The index is not
// compared with the control points here; HasPolygonsOutsideControlPoints does that.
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
        // Corners added with -1 left no entry, so gaps are filled with 0: corners 0 and 1 without
        // a UV index and corner 2 with 7 give 0, 0, 7.
        if (indices.SetCount(corner + 1)) {
            indices.SetAt(corner, textureUVIndex);
        }
    }
}

void FbxMesh::AddTriangleInGeneral(int material, int corner0, int corner1, int corner2) {
    // Room for the corners comes first, so the triangle is stored whole or not at all.
    mPolygonVertices.MakeRoom(3);
    // The legacy flag is set so that a diffuse texture element mapped by polygon also gets an
    // entry, here -1, for this triangle.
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

// Gives the position of the first corner in the corner array, not a control point index.
int FbxMesh::GetPolygonVertexIndex(int polygon) const {
    if (polygon < 0 || polygon >= GetPolygonCount()) {
        return -1;
    }
    return StartOf(polygon);
}

// A result of -1 means a polygon or corner out of range, but can also be a stored index, since
// AddPolygon takes negative ones.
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
