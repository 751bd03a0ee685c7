// The mesh body of FBX 6.1 files, written inside the "Model" of the mesh's node (or inside a
// "Geometry" record of its own for a mesh without node): control points, polygons, the layer
// elements and the "Layer" records. Every list is a plain list of scalar values in one record;
// the 6.1 form has no typed arrays.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/fbxamatrix.h"
#include "core/fbxclasstable.h"
#include "core/fbxcolor.h"
#include "fileio/fbxformatprofile.h"
#include "fileio/fbxio.h"
#include "fileio/fbxlayerelementrecords.h"
#include "fileio/fbxsourceobjects.h"
#include "fileio/fbxwriterfbx6.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/fbxnode.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxlayer.h"
#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxlayerelementtexture.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/geometry/fbxshape.h"

namespace vkfbx {
namespace {

using Element = FbxLayerElement;

// The words of the blend modes; those of 12 and 17 end in a tab, which is part of them.
constexpr std::array<const char*, 32> kBlendModeWords{
    "Translucent", "Add",         "Modulate",    "Modulate2",    "Over",        "Normal",
    "Dissolve",    "Darken",      "Colorburn",   "Linearburn",   "Darkercolor", "Lighten",
    "Screen\t",    "Colordodge",  "Lineardodge", "Lightercolor", "Softlight",   "Hardlight\t",
    "Vividlight",  "Linearlight", "Pinlight",    "Hardmix",      "Difference",  "Exclusion",
    "Subtract",    "Divide",      "Hue",         "Saturation",   "Color",       "Luminosity",
    "Overlay",     "MaxBlend"};

// A mode outside the table, negative or past its 32 entries, gives "Normal" instead of reading out
// of bounds: -1 and 32 both give "Normal", while 31 gives "MaxBlend". A new mode needs its word at
// the position equal to its number.
const char* BlendModeWord(int pMode) {
    return pMode >= 0 && pMode < static_cast<int>(kBlendModeWords.size())
               ? kBlendModeWords[static_cast<std::size_t>(pMode)]
               : "Normal";
}

// Writes one mesh body. Elements are remembered with the record index they were written
// under, for the "Layer" records.
class Fbx6MeshWriter {
public:
    // The stream, profile and mesh are kept by reference and the node by pointer, so they must
    // outlive the writer. pNode may be null; Write then leaves out the material and texture
    // elements.
    Fbx6MeshWriter(FbxIO& pStream, const FbxFormatProfile& pProfile, const FbxMesh& pMesh,
                   const FbxNode* pNode)
        : mStream(pStream), mProfile(pProfile), mMesh(pMesh), mNode(pNode) {}

    // The order matters at the end: every step that writes elements must come before WriteLayers,
    // because the "Layer" records look up the numbers those steps put into mWritten. An element
    // written later would be missing from its layer. A mesh without control points writes nothing
    // at all, neither "GeometryVersion" nor shapes.
    void Write() {
        if (mMesh.GetControlPointsCount() == 0) {
            return;
        }
        WriteSubdivision();
        WriteVertices();
        WritePolygons();
        if (mMesh.GetMeshEdgeCount() > 0) {
            WriteInts("Edges", mMesh.GetMeshEdges(), mMesh.GetMeshEdgeCount());
        }
        mStream.FieldWriteI("GeometryVersion", 124);
        // The rows of the table decide which kinds are written and in what order. A row with
        // mInFbx6 unset is passed over, and its elements then get no entry in the "Layer" records
        // either.
        for (const FbxLayerElementRecord& row : FbxLayerElementRecords()) {
            // Material and texture elements only where a node tells which materials and
            // textures the indices designate.
            if (row.mInFbx6 && (row.mType != Element::eMaterial || mNode != nullptr)) {
                WriteElementsOfKind(row);
            }
        }
        // WriteTextures dereferences mNode to number the textures, so this test is its
        // precondition and not only a matter of what the file should hold.
        if (mNode != nullptr) {
            WriteTextures();
        }
        WriteLayers();
        WriteShapes();
    }

private:
    // Elements are recognised by address, not by name, so two elements with the same name stay
    // distinct. The mesh must not change while it is being written, or the pointers would no
    // longer match.
    struct Written {
        const Element* mElement;
        int mIndex;
    };

    // A count of zero still writes the record, just without values, and pValues is then not read.
    // Callers that want no record for an empty list must test the count themselves, as Write does
    // for "Edges".
    void WriteInts(std::string_view pName, const int* pValues, int pCount) {
        mStream.FieldWriteBegin(pName);
        for (int i = 0; i < pCount; ++i) {
            mStream.FieldWriteI(pValues[i]);
        }
        mStream.FieldWriteEnd();
    }

    void WriteIndexArray(std::string_view pName, const Element& pElement) {
        const FbxLayerElementArrayTemplate<int>& indices = pElement.GetIndexArray();
        WriteInts(pName, indices.GetData(), indices.GetCount());
    }

    // Leaves both the record and its block open: the caller adds the values and then calls
    // WriteElementEnd, which closes them. The index goes out before the block begins, so it is a
    // value of the record itself and not a field inside it.
    void WriteElementHeader(std::string_view pRecord, int pIndex, int pVersion,
                            const Element& pElement) {
        mStream.FieldWriteBegin(pRecord);
        mStream.FieldWriteI(pIndex);
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteI("Version", pVersion);
        mStream.FieldWriteS("Name", pElement.GetNameString());
        mStream.FieldWriteS("MappingInformationType",
                            Element::GetMappingModeName(pElement.GetMappingMode()));
        mStream.FieldWriteS("ReferenceInformationType",
                            Element::GetReferenceModeName(pElement.GetReferenceMode()));
    }

    // Closes what WriteElementHeader opened and notes the element for WriteLayers. pIndex must be
    // the number given to the header, since the "TypedIndex" of the layer entry is taken from
    // here.
    void WriteElementEnd(const Element& pElement, int pIndex) {
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
        mWritten.push_back({&pElement, pIndex});
    }

    void WriteSubdivision() {
        // The settings go out as one group or not at all: at eRough or below, even division levels
        // and border rules that were set on the mesh are dropped.
        if (mMesh.GetMeshSmoothness() <= FbxMesh::eRough) {
            return;
        }
        mStream.FieldWriteI("Smoothness", static_cast<int>(mMesh.GetMeshSmoothness()));
        mStream.FieldWriteI("PreviewDivisionLevels", mMesh.GetMeshPreviewDivisionLevels());
        mStream.FieldWriteI("RenderDivisionLevels", mMesh.GetMeshRenderDivisionLevels());
        mStream.FieldWriteI("DisplaySubdivisions", mMesh.GetDisplaySubdivisions() ? 1 : 0);
        mStream.FieldWriteI("BoundaryRule", static_cast<int>(mMesh.GetBoundaryRule()));
        mStream.FieldWriteI("PreserveBorders", mMesh.GetPreserveBorders() ? 1 : 0);
        mStream.FieldWriteI("PreserveHardEdges", mMesh.GetPreserveHardEdges() ? 1 : 0);
        mStream.FieldWriteI("PropagateEdgeHardness", mMesh.GetPropagateEdgeHardness() ? 1 : 0);
    }

    void WriteVertices() {
        const int count = mMesh.GetControlPointsCount();
        const FbxVector4* points = mMesh.GetControlPoints();
        const FbxAMatrix& pivot = mMesh.GetPivotMatrix();
        // The pivot is applied to the points themselves. The tolerance of zero means that even a
        // tiny deviation from identity is applied; only an identity pivot lets the points pass
        // through untouched. WriteShape makes the same test, so that its offsets fit these
        // vertices.
        const bool transform = !pivot.IsIdentity(0.0);
        // FBX 6.1 stores a list of single values, so they go to the stream one by one rather
        // than through a copy of the whole array.
        mStream.FieldWriteBegin("Vertices");
        for (int i = 0; i < count; ++i) {
            const FbxVector4 point = transform ? pivot.MultT(points[i]) : points[i];
            // Only x, y and z are written; the fourth component of the vector is dropped.
            mStream.FieldWriteDn(point.Buffer(), 3);
        }
        mStream.FieldWriteEnd();
    }

    void WritePolygons() {
        const int polygons = mMesh.GetPolygonCount();
        if (polygons == 0) {
            return;
        }
        // The last corner of every polygon is stored complemented, which ends the polygon.
        const int* corners = mMesh.GetPolygonVertices();
        const int cornerCount = mMesh.GetPolygonVertexCount();
        // The ends are marked first and the corners written in one pass afterwards. Polygons of 3
        // and 4 corners starting at 0 and 3 mark corners 2 and 6.
        std::vector<bool> lastCorner(static_cast<std::size_t>(cornerCount), false);
        for (int p = 0; p < polygons; ++p) {
            const int end = mMesh.GetPolygonVertexIndex(p) + mMesh.GetPolygonSize(p) - 1;
            // A polygon without corners has no end of its own. At start 0 its end comes out as -1
            // and is skipped; at start 3 it comes out as 2, the end of the polygon before, which
            // is merely marked again. Using a flag keeps that corner from being complemented
            // twice.
            if (end >= 0 && end < cornerCount) {
                lastCorner[static_cast<std::size_t>(end)] = true;
            }
        }
        mStream.FieldWriteBegin("PolygonVertexIndex");
        for (int i = 0; i < cornerCount; ++i) {
            // The complement is used instead of a minus sign because control point 0 must also be
            // able to end a polygon: ~0 is -1, whereas -0 would still be 0. A triangle 0, 1, 2 is
            // written as 0, 1, -3.
            mStream.FieldWriteI(lastCorner[static_cast<std::size_t>(i)] ? ~corners[i] : corners[i]);
        }
        mStream.FieldWriteEnd();
    }

    // Records are numbered by i, which also counts elements that are skipped: if the second of
    // three fails Writes, the records are 0 and 2. WriteLayers copes with the gap because it looks
    // the numbers up. UV sets take their own path, as they are numbered per texture channel.
    void WriteElementsOfKind(const FbxLayerElementRecord& pRow) {
        if (pRow.mForm == FbxLayerElementRecord::eUVs) {
            WriteUVSets(pRow);
            return;
        }
        for (int i = 0, count = mMesh.GetLayerCount(pRow.mType); i < count; ++i) {
            const Element* element = mMesh.GetLayer(i, pRow.mType)->GetLayerElementOfType(pRow.mType);
            if (element == nullptr || !pRow.Writes(*element)) {
                continue;
            }
            WriteElementHeader(pRow.RecordName(), i, pRow.Version(mProfile), *element);
            WriteElementValues(pRow, *element);
            WriteElementEnd(*element, i);
        }
    }

    // The form in the table row selects the cast, so a row must name a form that fits the class of
    // its element type; nothing is checked here. It runs between WriteElementHeader and
    // WriteElementEnd, so a form that writes no values still leaves a complete record with its
    // header fields.
    void WriteElementValues(const FbxLayerElementRecord& pRow, const Element& pElement) {
        switch (pRow.mForm) {
            case FbxLayerElementRecord::eVectors: {
                // Three doubles a value, no w.
                const auto& direct =
                    static_cast<const FbxLayerElementTemplate<FbxVector4>&>(pElement)
                        .GetDirectArray();
                mStream.FieldWriteBegin(pRow.mValuesName);
                for (int v = 0; v < direct.GetCount(); ++v) {
                    mStream.FieldWriteDn(direct.GetAt(v).Buffer(), 3);
                }
                mStream.FieldWriteEnd();
                // Unlike the colors below, an empty index list gets no record here, even if the
                // row asks for indices.
                if (pRow.WritesIndices(pElement) && pElement.GetIndexArray().GetCount() > 0) {
                    WriteIndexArray(pRow.mIndexName, pElement);
                }
                break;
            }
            case FbxLayerElementRecord::eIndices:
                // The index list is itself the value list for this form, and it is left out when
                // empty. The element still counts as written and is listed in its layer.
                if (pElement.GetIndexArray().GetCount() > 0) {
                    WriteIndexArray(pRow.mValuesName, pElement);
                }
                break;
            case FbxLayerElementRecord::eColors: {
                const auto& direct =
                    static_cast<const FbxLayerElementVertexColor&>(pElement).GetDirectArray();
                mStream.FieldWriteBegin(pRow.mValuesName);
                for (int v = 0; v < direct.GetCount(); ++v) {
                    const FbxColor color = direct.GetAt(v);
                    const double values[] = {color.mRed, color.mGreen, color.mBlue, color.mAlpha};
                    mStream.FieldWriteDn(values, 4);
                }
                mStream.FieldWriteEnd();
                // The 6.1 form keeps the list of an indexed element even when it is empty.
                if (pRow.WritesIndices(pElement)) {
                    WriteIndexArray(pRow.mIndexName, pElement);
                }
                break;
            }
            case FbxLayerElementRecord::eDirectValues:
                WriteDirectValues(pRow.mValuesName, pElement);
                break;
            case FbxLayerElementRecord::eMaterialIndices: {
                const FbxLayerElementArrayTemplate<int>& indices = pElement.GetIndexArray();
                const bool allSame = pElement.GetMappingMode() == Element::eAllSame;
                // Under eAllSame one index speaks for the whole mesh, so a list of 500 is cut to
                // its first entry. The minimum keeps an empty list empty instead of reading an
                // entry that is not there.
                WriteInts(pRow.mValuesName, indices.GetData(),
                          allSame ? std::min(indices.GetCount(), 1) : indices.GetCount());
                break;
            }
            // UV elements do not get here, because WriteElementsOfKind hands them to WriteUVSets
            // first. The cases are listed so that the switch names these forms too.
            case FbxLayerElementRecord::eUVs:
            case FbxLayerElementRecord::eNoRecord:
                break;
        }
    }

    // The direct list as it is typed; a kind without one writes an empty list.
    void WriteDirectValues(std::string_view pName, const Element& pElement) {
        // The element's type is not known here, so the values are read through an untyped pointer
        // and the array's own data type decides the cast. Booleans are written as the integers 0
        // and 1. Values of a type other than int, double or bool are left out, while the record is
        // still opened and closed.
        const FbxLayerElementArray* direct = pElement.GetDirectArrayBase();
        const int count = direct != nullptr ? direct->GetCount() : 0;
        const void* values = count > 0 ? direct->GetLocked() : nullptr;
        mStream.FieldWriteBegin(pName);
        for (int i = 0; i < count; ++i) {
            switch (direct->GetDataType()) {
                case eFbxInt:
                    mStream.FieldWriteI(static_cast<const int*>(values)[i]);
                    break;
                case eFbxDouble:
                    mStream.FieldWriteD(static_cast<const double*>(values)[i]);
                    break;
                case eFbxBool:
                    mStream.FieldWriteI(static_cast<const bool*>(values)[i] ? 1 : 0);
                    break;
                default:
                    break;
            }
        }
        mStream.FieldWriteEnd();
    }

    // Goes through the layers once per texture channel, with a separate record name for each
    // channel. The number restarts at 0 for each channel and counts only the sets written: sets in
    // layers 0 and 2 become records 0 and 1. The layer number therefore cannot stand in for the
    // record number, which is why WriteElementEnd gets the counter.
    void WriteUVSets(const FbxLayerElementRecord& pRow) {
        for (int channel = Element::sTypeTextureStartIndex;
             channel <= Element::sTypeTextureEndIndex; ++channel) {
            int written = 0;
            for (int l = 0, layers = mMesh.GetLayerCount(); l < layers; ++l) {
                const FbxLayerElementUV* element =
                    mMesh.GetLayer(l)->GetUVs(static_cast<Element::EType>(channel));
                if (element == nullptr || !pRow.Writes(*element)) {
                    continue;
                }
                WriteElementHeader(
                    Element::sTextureUVNames[channel - Element::sTypeTextureStartIndex], written,
                    pRow.Version(mProfile), *element);
                const FbxLayerElementArrayTemplate<FbxVector2>& direct = element->GetDirectArray();
                mStream.FieldWriteBegin(pRow.mValuesName);
                for (int v = 0; v < direct.GetCount(); ++v) {
                    mStream.FieldWriteDn(direct.GetAt(v).Buffer(), 2);
                }
                mStream.FieldWriteEnd();
                if (pRow.WritesIndices(*element)) {
                    WriteIndexArray(pRow.mIndexName, *element);
                }
                WriteElementEnd(*element, written);
                ++written;
            }
        }
    }

    // An element numbers textures by its own list, the file by their position among the node's
    // source textures, and this method translates between the two. It needs mNode to be set.
    void WriteTextures() {
        // The texture ids count the node's textures in connection order.
        const FbxClassId textureClass = FbxGetBuiltInClassId(EFbxBuiltInClass::eTexture);
        std::vector<const FbxObject*> nodeTextures;
        FbxSourceObjects(*mNode).ForEach([&](const FbxObject& pSource) {
            if (textureClass.IsValid() && pSource.GetRuntimeClassId().Is(textureClass)) {
                nodeTextures.push_back(&pSource);
            }
        });
        // A texture connected more than once is found at its first position. One that is not
        // connected to the node gives -1, the same value that an entry without a texture has.
        const auto positionOnNode = [&](const FbxObject* pTexture) {
            for (std::size_t i = 0; i < nodeTextures.size(); ++i) {
                if (nodeTextures[i] == pTexture) {
                    return static_cast<int>(i);
                }
            }
            return -1;
        };
        for (int channel = Element::sTypeTextureStartIndex;
             channel <= Element::sTypeTextureEndIndex; ++channel) {
            const auto type = static_cast<Element::EType>(channel);
            for (int i = 0, count = mMesh.GetLayerCount(type); i < count; ++i) {
                const FbxLayerElementTexture* element = mMesh.GetLayer(i, type)->GetTextures(type);
                // A directly referenced element has no index list to translate, so it gets no
                // record, and WriteLayerEntry then leaves it out of its layer.
                if (element == nullptr || element->GetReferenceMode() == Element::eDirect) {
                    continue;
                }
                WriteElementHeader(
                    Element::sTextureNames[channel - Element::sTypeTextureStartIndex], i, 101,
                    *element);
                mStream.FieldWriteS("BlendMode", BlendModeWord(element->GetBlendMode()));
                mStream.FieldWriteD("TextureAlpha", element->GetAlpha());
                const FbxLayerElementArrayTemplate<int>& indices = element->GetIndexArray();
                const FbxLayerElementArrayTemplate<FbxObject*>& textures =
                    element->GetDirectArray();
                const bool indexToDirect = element->GetReferenceMode() == Element::eIndexToDirect;
                mStream.FieldWriteBegin("TextureId");
                for (int e = 0; e < indices.GetCount(); ++e) {
                    int id = indices.GetAt(e);
                    // With node textures A, B, C and an element list C, A, the indices 0, 1, -1
                    // are written as 2, 0, -1. The -1 is passed on untouched because it is no
                    // position in the element's list. In the other reference modes the stored
                    // index is written as it is.
                    if (indexToDirect && id != -1) {
                        id = positionOnNode(textures.GetAt(id));
                    }
                    mStream.FieldWriteI(id);
                }
                mStream.FieldWriteEnd();
                WriteElementEnd(*element, i);
            }
        }
    }

    // The record number pElement was written under, -1 when it got no record.
    int WrittenIndex(const Element* pElement) const {
        // The first match wins, so if one element was written under two numbers, every layer
        // holding it refers to the first.
        for (const Written& written : mWritten) {
            if (written.mElement == pElement) {
                return written.mIndex;
            }
        }
        return -1;
    }

    // Only elements with a record are listed: an entry without one would name another
    // layer's record.
    void WriteLayerEntry(const Element* pElement, const char* pType) {
        // Zero is a valid record number, so only a negative index means that there is nothing to
        // list. A missing element and one without a record are treated alike, which lets
        // WriteLayers pass every slot without testing it.
        const int index = pElement != nullptr ? WrittenIndex(pElement) : -1;
        if (index < 0) {
            return;
        }
        mStream.FieldWriteBegin("LayerElement");
        mStream.FieldWriteBlockBegin();
        mStream.FieldWriteS("Type", pType);
        mStream.FieldWriteI("TypedIndex", index);
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }

    // Empty layers use up no number: with layers 0 and 2 filled, the records are "Layer" 0 and 1.
    // A filled layer whose elements all went unwritten still gets its record, holding only the
    // version.
    void WriteLayers() {
        int number = 0;
        for (int l = 0, layers = mMesh.GetLayerCount(); l < layers; ++l) {
            const FbxLayer& layer = *mMesh.GetLayer(l);
            if (layer.IsEmpty()) {
                continue;
            }
            mStream.FieldWriteBegin("Layer");
            mStream.FieldWriteI(number++);
            mStream.FieldWriteBlockBegin();
            mStream.FieldWriteI("Version", kFbxLayerRecordVersion);
            for (int type = Element::sTypeNonTextureStartIndex; type <= Element::eVisibility;
                 ++type) {
                // UV sets belong to a texture channel and are listed in the next loop under that
                // channel's name, the name WriteUVSets gave their records.
                if (type == Element::eUV) {
                    continue;
                }
                // The name table starts with type 1, hence the shift by one. The loop bounds and
                // the table must stay in step if a type is added.
                WriteLayerEntry(layer.GetLayerElementOfType(static_cast<Element::EType>(type)),
                                Element::sNonTextureNames[type - 1]);
            }
            for (int channel = Element::sTypeTextureStartIndex;
                 channel <= Element::sTypeTextureEndIndex; ++channel) {
                const auto type = static_cast<Element::EType>(channel);
                const int slot = channel - Element::sTypeTextureStartIndex;
                WriteLayerEntry(layer.GetTextures(type), Element::sTextureNames[slot]);
                WriteLayerEntry(layer.GetUVs(type), Element::sTextureUVNames[slot]);
            }
            mStream.FieldWriteBlockEnd();
            mStream.FieldWriteEnd();
        }
    }

    // One "Shape" per blend shape channel with a target: the first target's differences from
    // the mesh.
    void WriteShapes() {
        for (int b = 0, count = mMesh.GetDeformerCount(FbxDeformer::eBlendShape); b < count; ++b) {
            const auto* blendShape =
                static_cast<const FbxBlendShape*>(mMesh.GetDeformer(b, FbxDeformer::eBlendShape));
            for (int c = 0, channels = blendShape->GetBlendShapeChannelCount(); c < channels; ++c) {
                const FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                if (channel->GetTargetShapeCount() > 0 && channel->GetTargetShape(0) != nullptr) {
                    WriteShape(*channel->GetTargetShape(0));
                }
            }
        }
    }

    // The record holds indices of moved points and, in the same order, three offset values for
    // each. Points that do not move are left out. With "Normals", all lists describe the same
    // points, so any change to how moved is filled affects all of them.
    void WriteShape(const FbxShape& pShape) {
        const FbxAMatrix& pivot = mMesh.GetPivotMatrix();
        const bool transform = !pivot.IsIdentity(0.0);
        // The pivot is applied to both points before subtracting, as WriteVertices applies it to
        // the mesh. With a pivot that scales by 2 and shifts by 10, a move in x from 1 to 1.5
        // becomes 12 to 13, an offset of 1: the shift cancels out, the scale remains.
        const auto pivoted = [&](const FbxVector4& pPoint) {
            return transform ? pivot.MultT(pPoint) : pPoint;
        };
        // A point counts as moved when any coordinate differs at all: the 6.1 form keeps even
        // the smallest move.
        std::vector<int> moved;
        const int count = mMesh.GetControlPointsCount();
        // A shape with a different number of points cannot be matched point by point. Its moved
        // list stays empty and it is written like a shape that moves nothing.
        if (pShape.GetControlPointsCount() == count) {
            const FbxVector4* base = mMesh.GetControlPoints();
            const FbxVector4* target = pShape.GetControlPoints();
            for (int i = 0; i < count; ++i) {
                if (base[i][0] != target[i][0] || base[i][1] != target[i][1] ||
                    base[i][2] != target[i][2]) {
                    moved.push_back(i);
                }
            }
        }
        std::vector<double> offsets;
        for (const int i : moved) {
            const FbxVector4 offset =
                pivoted(pShape.GetControlPointAt(i)) - pivoted(mMesh.GetControlPointAt(i));
            offsets.insert(offsets.end(), {offset[0], offset[1], offset[2]});
        }
        mStream.FieldWriteBegin("Shape");
        mStream.FieldWriteS(pShape.GetName());
        mStream.FieldWriteBlockBegin();
        // A shape without any move is written as point 0 with a zero offset, so its lists are
        // never empty. NormalOffsets follows the same rule and returns three zeros for it.
        if (moved.empty()) {
            const int none = 0;
            const double zeros[3] = {0.0, 0.0, 0.0};
            WriteInts("Indexes", &none, 1);
            mStream.FieldWriteDn("Vertices", zeros, 3);
        } else {
            WriteInts("Indexes", moved.data(), static_cast<int>(moved.size()));
            mStream.FieldWriteDn("Vertices", offsets.data(), static_cast<int>(offsets.size()));
        }
        // Whether "Normals" is written depends on the mesh alone. If only the shape has normals,
        // there is nothing to subtract from and the field is left out.
        if (const FbxLayerElementNormal* normals = FirstNormals(mMesh)) {
            const std::vector<double> normalOffsets = NormalOffsets(pShape, *normals, moved);
            mStream.FieldWriteDn("Normals", normalOffsets.data(),
                                 static_cast<int>(normalOffsets.size()));
        }
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }

    static const FbxLayerElementNormal* FirstNormals(const FbxGeometryBase& pGeometry) {
        const FbxLayer* layer = pGeometry.GetLayer(0, Element::eNormal);
        return layer != nullptr ? layer->GetNormals() : nullptr;
    }

    // Three values per moved point: the shape's normal minus the mesh's where the two
    // elements match in size and modes, zeros otherwise.
    std::vector<double> NormalOffsets(const FbxShape& pShape, const FbxLayerElementNormal& pBase,
                                      const std::vector<int>& pMoved) const {
        // Sized and zeroed up front, so every early return and every skipped point below leaves
        // valid zeros and the count still fits "Indexes": 4 moved points give 12 values, none
        // gives 3.
        std::vector<double> offsets(std::max<std::size_t>(pMoved.size(), 1) * 3, 0.0);
        const FbxLayerElementNormal* target = FirstNormals(pShape);
        const Element::EMappingMode mapping = pBase.GetMappingMode();
        if (target == nullptr ||
            target->GetDirectArray().GetCount() != pBase.GetDirectArray().GetCount() ||
            target->GetMappingMode() != mapping ||
            target->GetReferenceMode() != pBase.GetReferenceMode() ||
            (mapping != Element::eByControlPoint && mapping != Element::eByPolygonVertex)) {
            return offsets;
        }
        const FbxAMatrix& pivot = mMesh.GetPivotMatrix();
        const bool transform = !pivot.IsIdentity(0.0);
        for (std::size_t m = 0; m < pMoved.size(); ++m) {
            int position = pMoved[m];
            // With normals per corner, a point can have several, but the record has room for one.
            // The first corner that uses the point stands for all of them; a point used by no
            // polygon keeps its zeros.
            if (mapping == Element::eByPolygonVertex) {
                position = FirstCornerOf(pMoved[m]);
                if (position < 0) {
                    continue;
                }
            }
            // The mesh's index list finds the position for both normals; the shape's own list is
            // not read.
            if (pBase.GetReferenceMode() != Element::eDirect) {
                position = pBase.GetIndexArray().GetAt(position);
            }
            // The range is tested against the mesh's array only. That covers the shape's array as
            // well, because the counts were compared above, so that comparison must stay.
            if (position < 0 || position >= pBase.GetDirectArray().GetCount()) {
                continue;
            }
            FbxVector4 base = pBase.GetDirectArray().GetAt(position);
            FbxVector4 moved = target->GetDirectArray().GetAt(position);
            // Both normals go through the same point transform. A translation in the pivot adds
            // the same amount to each and drops out of the difference.
            if (transform) {
                base = pivot.MultT(base);
                moved = pivot.MultT(moved);
            }
            for (int k = 0; k < 3; ++k) {
                offsets[m * 3 + static_cast<std::size_t>(k)] = moved[k] - base[k];
            }
        }
        return offsets;
    }

    // Searches from the start on each call, so a shape that moves many points of a large mesh
    // costs roughly moved points times corners.
    int FirstCornerOf(int pControlPoint) const {
        const int* corners = mMesh.GetPolygonVertices();
        for (int i = 0, count = mMesh.GetPolygonVertexCount(); i < count; ++i) {
            if (corners[i] == pControlPoint) {
                return i;
            }
        }
        return -1;
    }

    FbxIO& mStream;
    const FbxFormatProfile& mProfile;
    const FbxMesh& mMesh;
    const FbxNode* mNode;
    // Filled by WriteElementEnd in file order and never cleared, so one writer object serves one
    // mesh body.
    std::vector<Written> mWritten;
};

}  // namespace

// A fresh writer for each mesh starts with an empty list of written elements, so record numbers of
// one mesh cannot reach the layers of another. The profile supplies the version numbers of the
// element records.
void FbxWriterFbx6Document::WriteMesh(const FbxMesh& pMesh, const FbxNode* pNode) {
    Fbx6MeshWriter(mStream, mWriter.GetProfile(), pMesh, pNode).Write();
}

}  // namespace vkfbx
