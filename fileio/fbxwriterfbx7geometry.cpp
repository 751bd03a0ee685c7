/*
 * Writes the inside of a mesh's geometry record to an FBX stream: smoothness settings, points,
 * polygon corners, edges, layer elements and layers. WriteMeshBody drives the sequence, and the
 * record around it is left to the caller. Each element record notes its index in mRecordIndex, and
 * the layer records written last look elements up there to refer to them by type name and index,
 * so elements must come before layers. Arrays go to the stream straight from mesh memory where the
 * layout allows it, and through block-filling callbacks where values have to be changed on the way
 * out.
 */
#include "fileio/fbxwriterfbx7geometry.h"

#include <algorithm>
#include <cstdint>

#include "fileio/fbxformatprofile.h"
#include "fileio/fbxio.h"
#include "fileio/fbxlayerelementrecords.h"
#include "scene/geometry/fbxmesh.h"

namespace vkfbx {
namespace {

using E = FbxLayerElement;

constexpr int kGeometryVersion = 124;

// The element must have a direct array that holds doubles: neither is checked here. Callers ask
// DirectCount first, and a count above zero rules out a null array.
const double* DirectDoubles(const FbxLayerElement& pElement) {
    return static_cast<const double*>(pElement.GetDirectArrayBase()->GetLocked());
}

// A missing direct array counts as empty, so one test for a positive count covers both cases.
int DirectCount(const FbxLayerElement& pElement) {
    const FbxLayerElementArray* direct = pElement.GetDirectArrayBase();
    return direct != nullptr ? direct->GetCount() : 0;
}

// The first polygon whose corners reach past pCorner: polygons take the corner array in
// order, one after the other, so their ends only grow.
int FirstPolygonEndingAfter(const FbxMesh& pMesh, int pCorner) {
    // Binary search for the lowest polygon whose end lies past pCorner; the result is the polygon
    // count when there is none. With polygons of 3, 4 and 3 corners and pCorner 5, polygon 1 ends
    // at 7 and becomes the upper bound, polygon 0 ends at 3 and is ruled out, so the answer is 1.
    int low = 0;
    int high = pMesh.GetPolygonCount();
    while (low < high) {
        // Halving the distance instead of the sum keeps the addition from overflowing an int.
        const int middle = low + (high - low) / 2;
        if (pMesh.GetPolygonVertexIndex(middle) + pMesh.GetPolygonSize(middle) > pCorner) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// Corners pFirst to pFirst + pCount - 1 of the mesh into pOut, each polygon's last corner
// complemented.
void MarkedCorners(const FbxMesh& pMesh, int pFirst, int pCount, std::int32_t* pOut) {
    // The indices are copied unchanged first, then the last corners are marked in place. pOut
    // covers only this block, so a corner's place in it is its mesh position minus pFirst.
    std::copy_n(pMesh.GetPolygonVertices() + pFirst, pCount, pOut);
    const int end = pFirst + pCount;
    // Polygons that ended in earlier blocks are passed over by the search, so a block can be
    // filled without knowing what was produced before it.
    for (int polygon = FirstPolygonEndingAfter(pMesh, pFirst), count = pMesh.GetPolygonCount();
         polygon < count; ++polygon) {
        const int size = pMesh.GetPolygonSize(polygon);
        const int last = pMesh.GetPolygonVertexIndex(polygon) + size - 1;
        // A polygon that runs past the block is marked by the block holding its last corner. With
        // polygons of 3 and 4 corners and a first block of 5, corner 2 is marked and polygon 1,
        // whose last corner is 6, stops the loop; the next block starts at 5, finds polygon 1
        // again and marks its own entry 1.
        if (last >= end) {
            break;
        }
        // For an empty polygon, last falls on the corner before its start, which belongs to an
        // earlier polygon; complementing it again would undo that polygon's mark.
        if (size > 0) {
            // The complement of v is -v - 1, so 7 becomes -8 and 0 becomes -1. Plain negation
            // could not mark index 0.
            pOut[last - pFirst] = ~pOut[last - pFirst];
        }
    }
}

}  // namespace

FbxWriterFbx7Geometry::FbxWriterFbx7Geometry(FbxIO& pStream, const FbxFormatProfile& pProfile)
    : mStream(pStream), mProfile(pProfile) {}

void FbxWriterFbx7Geometry::WriteMeshBody(const FbxMesh& pMesh) {
    // A mesh without control points gets no body at all, which also lets WriteVertices take the
    // address of the first point.
    if (pMesh.GetControlPointsCount() == 0) {
        return;
    }
    // The map is keyed by element address, so entries left from a previous mesh must not survive
    // into this one.
    mRecordIndex.clear();
    WriteSmoothnessSettings(pMesh);
    WriteVertices(pMesh);
    WritePolygonVertexIndex(pMesh);
    if (pMesh.GetMeshEdgeCount() > 0) {
        mStream.FieldWriteArrayI("Edges", pMesh.GetMeshEdgeCount(), pMesh.GetMeshEdges());
    }
    mStream.FieldWriteI("GeometryVersion", kGeometryVersion);
    // A UV row covers every texture channel, each with its own record name, so it needs its own
    // loop; any other row stands for a single element type.
    for (const FbxLayerElementRecord& row : FbxLayerElementRecords()) {
        if (row.mForm == FbxLayerElementRecord::eUVs) {
            WriteUVElements(pMesh, row);
        } else {
            WriteElementsOfType(pMesh, row);
        }
    }
    // Must follow the loop above: an element that is not yet in mRecordIndex would get no entry in
    // its layer.
    WriteLayers(pMesh);
}

// The early return relies on the order of the smoothness values, with the finer levels above
// eRough.
void FbxWriterFbx7Geometry::WriteSmoothnessSettings(const FbxMesh& pMesh) {
    // Only the finer subdivision levels are worth the records; hull and rough are the default.
    if (pMesh.GetMeshSmoothness() <= FbxMesh::eRough) {
        return;
    }
    mStream.FieldWriteI("Smoothness", pMesh.GetMeshSmoothness());
    mStream.FieldWriteI("PreviewDivisionLevels", pMesh.GetMeshPreviewDivisionLevels());
    mStream.FieldWriteI("RenderDivisionLevels", pMesh.GetMeshRenderDivisionLevels());
    mStream.FieldWriteI("DisplaySubdivisions", pMesh.GetDisplaySubdivisions() ? 1 : 0);
    mStream.FieldWriteI("BoundaryRule", pMesh.GetBoundaryRule());
    mStream.FieldWriteI("PreserveBorders", pMesh.GetPreserveBorders() ? 1 : 0);
    mStream.FieldWriteI("PreserveHardEdges", pMesh.GetPreserveHardEdges() ? 1 : 0);
    mStream.FieldWriteI("PropagateEdgeHardness", pMesh.GetPropagateEdgeHardness() ? 1 : 0);
}

void FbxWriterFbx7Geometry::WriteVertices(const FbxMesh& pMesh) {
    const int count = pMesh.GetControlPointsCount();
    const FbxVector4* points = pMesh.GetControlPoints();
    const FbxAMatrix& pivot = pMesh.GetPivotMatrix();
    // With a threshold of zero, only an exact identity takes the direct path; even a tiny pivot
    // offset is applied to the points.
    if (pivot.IsIdentity(0.0)) {
        // x, y and z straight from the points: the stream skips every w.
        mStream.FieldWriteArrayD("Vertices", count, points[0].Buffer(), 3, sizeof(FbxVector4));
        return;
    }
    // The pivot is applied while the stream asks for blocks, so neither the mesh's points change
    // nor a transformed copy of them all is built. pFirst and pCount count points, not doubles:
    // pFirst 100 and pCount 2 read points 100 and 101 and fill six doubles.
    mStream.FieldWriteGeneratedArrayD(
        "Vertices", count,
        [points, &pivot](std::uint64_t pFirst, std::size_t pCount, double* pOut) {
            for (std::size_t i = 0; i < pCount; ++i, pOut += 3) {
                const FbxVector4 point = pivot.MultT(points[pFirst + i]);
                pOut[0] = point[0];
                pOut[1] = point[1];
                pOut[2] = point[2];
            }
        },
        3);
}

void FbxWriterFbx7Geometry::WritePolygonVertexIndex(const FbxMesh& pMesh) {
    const int cornerCount = pMesh.GetPolygonVertexCount();
    if (pMesh.GetPolygonCount() == 0 || cornerCount == 0) {
        return;
    }
    // Importers find where a polygon ends by its last corner, stored as its complement. The
    // stream asks for the corners in blocks, so the marked copy never exists whole.
    mStream.FieldWriteGeneratedArrayI(
        "PolygonVertexIndex", cornerCount,
        [&pMesh](std::uint64_t pFirst, std::size_t pCount, std::int32_t* pOut) {
            // Narrowing to int loses nothing, since block positions stay within cornerCount,
            // itself an int.
            MarkedCorners(pMesh, static_cast<int>(pFirst), static_cast<int>(pCount), pOut);
        });
}

// --- Layer element records ----------------------------------------------------------------------

void FbxWriterFbx7Geometry::BeginElement(const char* pRecordName, const FbxLayerElement& pElement,
                                         int pRecordIndex, int pVersion) {
    // Leaves the record and its block open: the caller writes the values next and then calls
    // EndElement.
    mStream.FieldWriteBegin(pRecordName);
    mStream.FieldWriteI(pRecordIndex);
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", pVersion);
    mStream.FieldWriteS("Name", pElement.GetNameString());
    mStream.FieldWriteS("MappingInformationType", E::GetMappingModeName(pElement.GetMappingMode()));
    mStream.FieldWriteS("ReferenceInformationType",
                        E::GetReferenceModeName(pElement.GetReferenceMode()));
    // WriteLayerEntry later finds the element by this address and writes the same index as its
    // "TypedIndex".
    mRecordIndex[&pElement] = pRecordIndex;
}

void FbxWriterFbx7Geometry::EndElement() {
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Geometry::WriteElementsOfType(const FbxMesh& pMesh,
                                                const FbxLayerElementRecord& pRow) {
    // The record index is the position among the layers listed for this type. A skipped element
    // leaves a gap in the numbering, unlike in WriteUVElements.
    for (int i = 0, count = pMesh.GetLayerCount(pRow.mType); i < count; ++i) {
        const FbxLayerElement* element = pMesh.GetLayer(i, pRow.mType)->GetLayerElementOfType(pRow.mType);
        if (element != nullptr && pRow.Writes(*element)) {
            BeginElement(pRow.RecordName(), *element, i, pRow.Version(mProfile));
            WriteElementValues(*element, pRow);
            EndElement();
        }
    }
}

void FbxWriterFbx7Geometry::WriteElementValues(const FbxLayerElement& pElement,
                                               const FbxLayerElementRecord& pRow) {
    switch (pRow.mForm) {
        case FbxLayerElementRecord::eVectors:
            WriteVectorElement(pElement, pRow);
            break;
        case FbxLayerElementRecord::eColors:
            WriteColorElement(pElement, pRow);
            break;
        case FbxLayerElementRecord::eIndices:
            WriteIndexedIntElement(pElement, pRow.mValuesName);
            break;
        case FbxLayerElementRecord::eMaterialIndices:
            WriteMaterialElement(pElement, pRow);
            break;
        case FbxLayerElementRecord::eDirectValues:
            WriteDirectElement(pElement, pRow.mValuesName);
            break;
        // UV rows are sent to WriteUVElements by WriteMeshBody, and the other form has no values
        // to write.
        case FbxLayerElementRecord::eUVs:
        case FbxLayerElementRecord::eNoRecord:
            break;
    }
}

void FbxWriterFbx7Geometry::WriteIndices(const FbxLayerElement& pElement,
                                         const FbxLayerElementRecord& pRow) {
    const FbxLayerElementArrayTemplate<int>& indices = pElement.GetIndexArray();
    // The row decides whether this element's indices belong in the file; an empty index array
    // leaves the field out.
    if (pRow.WritesIndices(pElement) && indices.GetCount() > 0) {
        mStream.FieldWriteArrayI(pRow.mIndexName, indices.GetCount(), indices.GetData());
    }
}

void FbxWriterFbx7Geometry::WriteVectorElement(const FbxLayerElement& pElement,
                                               const FbxLayerElementRecord& pRow) {
    const int count = DirectCount(pElement);
    if (count > 0) {
        const double* values = DirectDoubles(pElement);
        // Takes three doubles from each four-component vector, using the vector size as the stride
        // to step over w.
        mStream.FieldWriteArrayD(pRow.mValuesName, count, values, 3, sizeof(FbxVector4));
        // Starting three doubles in, with the same stride, picks out only the w components:
        // doubles 3, 7, 11 and so on.
        if (mProfile.mVectorWArrays) {
            mStream.FieldWriteArrayD(pRow.mWName, count, values + 3, 1, sizeof(FbxVector4));
        }
    }
    WriteIndices(pElement, pRow);
}

void FbxWriterFbx7Geometry::WriteColorElement(const FbxLayerElement& pElement,
                                              const FbxLayerElementRecord& pRow) {
    const int count = DirectCount(pElement);
    if (count > 0) {
        // All four components are written, so the array is contiguous and needs no stride.
        mStream.FieldWriteArrayD(pRow.mValuesName, count, DirectDoubles(pElement), 4);
    }
    WriteIndices(pElement, pRow);
}

void FbxWriterFbx7Geometry::WriteMaterialElement(const FbxLayerElement& pElement,
                                                 const FbxLayerElementRecord& pRow) {
    const FbxLayerElementArrayTemplate<int>& indices = pElement.GetIndexArray();
    if (indices.GetCount() == 0) {
        return;
    }
    // One material for the whole mesh needs one index, whatever the array holds beyond it.
    const int count = pElement.GetMappingMode() == E::eAllSame ? 1 : indices.GetCount();
    // The indices go under the row's values name, not its index name. An all-same element holding
    // 12 indices writes just the first.
    mStream.FieldWriteArrayI(pRow.mValuesName, count, indices.GetData());
}

void FbxWriterFbx7Geometry::WriteIndexedIntElement(const FbxLayerElement& pElement,
                                                   const char* pArrayName) {
    const FbxLayerElementArrayTemplate<int>& indices = pElement.GetIndexArray();
    if (indices.GetCount() > 0) {
        mStream.FieldWriteArrayI(pArrayName, indices.GetCount(), indices.GetData());
    }
}

void FbxWriterFbx7Geometry::WriteDirectElement(const FbxLayerElement& pElement,
                                               const char* pArrayName) {
    const FbxLayerElementArray* direct = pElement.GetDirectArrayBase();
    if (direct == nullptr || direct->GetCount() == 0) {
        return;
    }
    const void* values = direct->GetLocked();
    // The array's own data type selects the cast and the kind of stream array. Any other type
    // writes no array, so the element's record then holds only what BeginElement wrote.
    switch (direct->GetDataType()) {
        case eFbxInt:
            mStream.FieldWriteArrayI(pArrayName, direct->GetCount(), static_cast<const int*>(values));
            break;
        case eFbxDouble:
            mStream.FieldWriteArrayD(pArrayName, direct->GetCount(),
                                     static_cast<const double*>(values));
            break;
        case eFbxBool:
            mStream.FieldWriteArrayB(pArrayName, direct->GetCount(), static_cast<const bool*>(values));
            break;
        default:
            break;
    }
}

void FbxWriterFbx7Geometry::WriteUVElements(const FbxMesh& pMesh,
                                            const FbxLayerElementRecord& pRow) {
    for (int channel = E::sTypeTextureStartIndex; channel <= E::sTypeTextureEndIndex; ++channel) {
        const auto type = static_cast<E::EType>(channel);
        const char* name = E::sTextureUVNames[channel - E::sTypeTextureStartIndex];
        // Restarts for each channel and advances only when a record is written, so indices stay
        // consecutive: UV sets on layers 0 and 2 become records 0 and 1.
        int written = 0;
        for (int i = 0, count = pMesh.GetLayerCount(); i < count; ++i) {
            const FbxLayerElementUV* uv = pMesh.GetLayer(i)->GetUVs(type);
            if (uv == nullptr || !pRow.Writes(*uv)) {
                continue;
            }
            BeginElement(name, *uv, written++, pRow.Version(mProfile));
            const int values = DirectCount(*uv);
            if (values > 0) {
                mStream.FieldWriteArrayD(pRow.mValuesName, values, DirectDoubles(*uv), 2);
            }
            WriteIndices(*uv, pRow);
            EndElement();
        }
    }
}

// --- Layers -------------------------------------------------------------------------------------

void FbxWriterFbx7Geometry::WriteLayerEntry(const FbxLayerElement& pElement,
                                            const char* pRecordName) {
    const auto found = mRecordIndex.find(&pElement);
    // An element that got no record is left out, so a layer does not point to a record the file
    // lacks.
    if (found == mRecordIndex.end()) {
        return;
    }
    mStream.FieldWriteBegin("LayerElement");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("Type", pRecordName);
    mStream.FieldWriteI("TypedIndex", found->second);
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx7Geometry::WriteLayers(const FbxMesh& pMesh) {
    // Numbers only the layers written: if layer 1 of three is empty, layers 0 and 2 become 0 and
    // 1.
    int written = 0;
    for (int i = 0, count = pMesh.GetLayerCount(); i < count; ++i) {
        const FbxLayer& layer = *pMesh.GetLayer(i);
        // The test looks at the layer itself, so a layer whose elements all went without records
        // still gets a "Layer" record, with just its version.
        if (layer.IsEmpty()) {
            continue;
        }
        mStream.FieldWriteBegin("Layer");
        mStream.FieldWriteI(written++);
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteI("Version", kFbxLayerRecordVersion);
        for (int type = E::eNormal; type <= E::eVisibility; ++type) {
            // The generic UV slot is the diffuse UV slot, entered with the channels below.
            if (type == E::eUV) {
                continue;
            }
            if (const FbxLayerElement* element =
                    layer.GetLayerElementOfType(static_cast<E::EType>(type))) {
                // The name table starts with type 1, hence the shift by one.
                WriteLayerEntry(*element, E::sNonTextureNames[type - 1]);
            }
        }
        for (int channel = E::sTypeTextureStartIndex; channel <= E::sTypeTextureEndIndex;
             ++channel) {
            const auto type = static_cast<E::EType>(channel);
            // Texture and UV names share the same slot numbering, counted from the first texture
            // channel.
            const int slot = channel - E::sTypeTextureStartIndex;
            if (const FbxLayerElement* texture = layer.GetTextures(type)) {
                WriteLayerEntry(*texture, E::sTextureNames[slot]);
            }
            if (const FbxLayerElement* uv = layer.GetUVs(type)) {
                WriteLayerEntry(*uv, E::sTextureUVNames[slot]);
            }
        }
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
}

}  // namespace vkfbx
