// The bodies of mesh "Geometry" records in FBX 7 files: what follows "Properties70" -- the
// control points, the polygon corners, the layer element records and the "Layer" records
// that tell importers which elements belong together. The forms depend on the file's
// version (its FbxFormatProfile).
#pragma once

#include <unordered_map>

namespace vkfbx {

class FbxIO;
class FbxLayer;
class FbxLayerElement;
class FbxMesh;
struct FbxFormatProfile;
struct FbxLayerElementRecord;

class FbxWriterFbx7Geometry {
public:
    FbxWriterFbx7Geometry(FbxIO& pStream, const FbxFormatProfile& pProfile);

    // Nothing at all for a mesh without control points.
    void WriteMeshBody(const FbxMesh& pMesh);

private:
    void WriteVertices(const FbxMesh& pMesh);
    void WritePolygonVertexIndex(const FbxMesh& pMesh);
    void WriteSmoothnessSettings(const FbxMesh& pMesh);

    // Records of one non-UV kind, numbered by the element's rank among the layers holding
    // one (an element its row does not write leaves its number unused).
    void WriteElementsOfType(const FbxMesh& pMesh, const FbxLayerElementRecord& pRow);
    void WriteElementValues(const FbxLayerElement& pElement, const FbxLayerElementRecord& pRow);
    void WriteIndices(const FbxLayerElement& pElement, const FbxLayerElementRecord& pRow);
    void WriteVectorElement(const FbxLayerElement& pElement, const FbxLayerElementRecord& pRow);
    void WriteColorElement(const FbxLayerElement& pElement, const FbxLayerElementRecord& pRow);
    void WriteMaterialElement(const FbxLayerElement& pElement, const FbxLayerElementRecord& pRow);
    void WriteIndexedIntElement(const FbxLayerElement& pElement, const char* pArrayName);
    void WriteDirectElement(const FbxLayerElement& pElement, const char* pArrayName);
    // UV sets of every channel, numbered per channel counting only the records written.
    void WriteUVElements(const FbxMesh& pMesh, const FbxLayerElementRecord& pRow);
    void BeginElement(const char* pRecordName, const FbxLayerElement& pElement, int pRecordIndex,
                      int pVersion);
    void EndElement();

    void WriteLayers(const FbxMesh& pMesh);
    void WriteLayerEntry(const FbxLayerElement& pElement, const char* pRecordName);

    FbxIO& mStream;
    const FbxFormatProfile& mProfile;
    // The record number of every element written for the current mesh; a "Layer" entry is
    // written only for these, since an entry without its record would name another layer's.
    std::unordered_map<const FbxLayerElement*, int> mRecordIndex;
};

}  // namespace vkfbx
