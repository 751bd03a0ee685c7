// The "Connections" section of FBX 7 files: one "C" record per link between two objects (or
// an object and a property, or two properties) of the written documents, in the order in
// which the object model enumerates them.
//
// A link is written only when both of its ends are carried by the file as records (an object
// header, the root node or a document); a link to an object that the file leaves out, or that
// has no record of its own, would name an id that readers cannot resolve.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vkfbx {

class FbxIO;
class FbxObject;
class FbxObjectIds;
class FbxProperty;
class FbxWrittenRecords;

class FbxConnectionWriter {
public:
    // pDocument is the document being written; pDocuments lists it and its sub-documents in
    // the order of "Documents".
    FbxConnectionWriter(FbxIO& pStream, const FbxObjectIds& pIds, const FbxWrittenRecords& pRecords,
                        const FbxObject& pDocument);

    // The whole section: the links of every savable source object of each document.
    void WriteSection(const std::vector<const FbxObject*>& pDocuments);

    // The links of one object X: its source objects ("OO"), the sources of each of its
    // properties ("PP", "OP"), and the source properties of X itself ("PO").
    void WriteObjectConnections(const FbxObject& pObject);

private:
    bool HasRecord(const FbxObject& pObject) const;
    bool CanLink(const FbxObject* pSource, const FbxObject* pDestination) const;
    void WriteComment(const FbxObject& pSource, const FbxObject& pDestination);
    void WriteObjectLinks(const FbxObject& pObject);
    void WritePropertyLinks(const FbxObject& pObject, const FbxProperty& pProperty);
    void WriteSourcePropertyLinks(const FbxObject& pObject);

    void WriteOO(const FbxObject& pSource, const FbxObject& pDestination);
    void WriteOP(const FbxObject& pSource, const FbxObject& pDestination,
                 std::string_view pDestinationProperty);
    void WritePO(const FbxObject& pSource, std::string_view pSourceProperty,
                 const FbxObject& pDestination);
    void WritePP(const FbxObject& pSource, std::string_view pSourceProperty,
                 const FbxObject& pDestination, std::string_view pDestinationProperty);
    void WriteEP(const FbxObject& pDestination, std::string_view pDestinationProperty);

    FbxIO& mStream;
    const FbxObjectIds& mIds;
    const FbxWrittenRecords& mRecords;
    const FbxObject& mDocument;
};

}  // namespace vkfbx
