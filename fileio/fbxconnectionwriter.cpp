#include "fileio/fbxconnectionwriter.h"

#include <string>

#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "fileio/fbxio.h"
#include "fileio/fbxobjectids.h"
#include "fileio/fbxwrittenrecords.h"

namespace vkfbx {
namespace {

bool IsSavable(const FbxObject& pObject) { return pObject.GetObjectFlags(FbxObject::eSavable); }

bool IsSavable(const FbxProperty& pProperty) {
    return !pProperty.GetFlag(FbxPropertyFlags::eNotSavable);
}

}  // namespace

FbxConnectionWriter::FbxConnectionWriter(FbxIO& pStream, const FbxObjectIds& pIds,
                                         const FbxWrittenRecords& pRecords,
                                         const FbxObject& pDocument)
    : mStream(pStream), mIds(pIds), mRecords(pRecords), mDocument(pDocument) {}

void FbxConnectionWriter::WriteSection(const std::vector<const FbxObject*>& pDocuments) {
    mStream.FieldWriteBegin("Connections");
    mStream.FieldWriteBlockBegin();
    for (const FbxObject* document : pDocuments) {
        for (int i = 0, count = document->GetSrcObjectCount(); i < count; ++i) {
            WriteObjectConnections(*document->GetSrcObject(i));
        }
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

bool FbxConnectionWriter::HasRecord(const FbxObject& pObject) const {
    return mRecords.Contains(mIds.GetId(pObject));
}

bool FbxConnectionWriter::CanLink(const FbxObject* pSource,
                                  const FbxObject* pDestination) const {
    return pSource != nullptr && pDestination != nullptr && pSource != pDestination &&
           HasRecord(*pSource) && HasRecord(*pDestination);
}

void FbxConnectionWriter::WriteObjectConnections(const FbxObject& pObject) {
    if (!IsSavable(pObject)) {
        return;
    }
    if (pObject.IsDocument()) {
        // A sub-document hangs below the document that holds it.
        if (CanLink(&pObject, pObject.GetDocumentObject())) {
            WriteOO(pObject, *pObject.GetDocumentObject());
        }
    } else {
        WriteObjectLinks(pObject);
    }
    for (FbxProperty property = pObject.GetFirstProperty(); property.IsValid();
         property = pObject.GetNextProperty(property)) {
        if (IsSavable(property)) {
            WritePropertyLinks(pObject, property);
        }
    }
    WriteSourcePropertyLinks(pObject);
}

void FbxConnectionWriter::WriteObjectLinks(const FbxObject& pObject) {
    for (int i = 0, count = pObject.GetSrcObjectCount(); i < count; ++i) {
        const FbxObject* source = pObject.GetSrcObject(i);
        if (source != nullptr && IsSavable(*source) && source->GetDocumentObject() == &mDocument &&
            CanLink(source, &pObject)) {
            WriteOO(*source, pObject);
        }
    }
}

void FbxConnectionWriter::WritePropertyLinks(const FbxObject& pObject,
                                             const FbxProperty& pProperty) {
    const int propertyCount = pProperty.GetSrcPropertyCount();
    const int objectCount = pProperty.GetSrcObjectCount();
    // Most properties have no link; their names are not worth building.
    if (propertyCount == 0 && objectCount == 0) {
        return;
    }
    const std::string name = pProperty.GetHierarchicalName();
    for (int i = 0; i < propertyCount; ++i) {
        const FbxProperty source = pProperty.GetSrcProperty(i);
        const FbxObject* owner = source.GetFbxObject();
        if (IsSavable(source) && owner != nullptr && IsSavable(*owner) &&
            CanLink(owner, &pObject)) {
            WritePP(*owner, source.GetHierarchicalName(), pObject, name);
        }
    }
    for (int i = 0; i < objectCount; ++i) {
        const FbxObject* source = pProperty.GetSrcObject(i);
        if (source == nullptr || !IsSavable(*source)) {
            continue;
        }
        if (source == &mDocument) {
            if (HasRecord(pObject)) {
                WriteEP(pObject, name);
            }
        } else if (CanLink(source, &pObject)) {
            WriteOP(*source, pObject, name);
        }
    }
}

void FbxConnectionWriter::WriteSourcePropertyLinks(const FbxObject& pObject) {
    for (int i = 0, count = pObject.GetSrcPropertyCount(); i < count; ++i) {
        const FbxProperty source = pObject.GetSrcProperty(i);
        const FbxObject* owner = source.GetFbxObject();
        if (IsSavable(source) && CanLink(owner, &pObject)) {
            WritePO(*owner, source.GetHierarchicalName(), pObject);
        }
    }
}

void FbxConnectionWriter::WriteComment(const FbxObject& pSource, const FbxObject& pDestination) {
    // Binary files carry no comments; skip building the names there.
    if (mStream.IsBinary()) {
        return;
    }
    mStream.WriteComments("");
    mStream.WriteComments(pSource.GetNameWithNameSpacePrefix() + ", " +
                          pDestination.GetNameWithNameSpacePrefix());
}

void FbxConnectionWriter::WriteOO(const FbxObject& pSource, const FbxObject& pDestination) {
    WriteComment(pSource, pDestination);
    mStream.FieldWriteBegin("C");
    mStream.FieldWriteS("OO");
    mStream.FieldWriteLL(mIds.GetId(pSource));
    mStream.FieldWriteLL(mIds.GetId(pDestination));
    mStream.FieldWriteEnd();
}

void FbxConnectionWriter::WriteOP(const FbxObject& pSource, const FbxObject& pDestination,
                                  std::string_view pDestinationProperty) {
    WriteComment(pSource, pDestination);
    mStream.FieldWriteBegin("C");
    mStream.FieldWriteS("OP");
    mStream.FieldWriteLL(mIds.GetId(pSource));
    mStream.FieldWriteLL(mIds.GetId(pDestination));
    mStream.FieldWriteS(pDestinationProperty);
    mStream.FieldWriteEnd();
}

void FbxConnectionWriter::WritePO(const FbxObject& pSource, std::string_view pSourceProperty,
                                  const FbxObject& pDestination) {
    WriteComment(pSource, pDestination);
    mStream.FieldWriteBegin("C");
    mStream.FieldWriteS("PO");
    mStream.FieldWriteLL(mIds.GetId(pSource));
    mStream.FieldWriteS(pSourceProperty);
    mStream.FieldWriteLL(mIds.GetId(pDestination));
    mStream.FieldWriteEnd();
}

void FbxConnectionWriter::WritePP(const FbxObject& pSource, std::string_view pSourceProperty,
                                  const FbxObject& pDestination,
                                  std::string_view pDestinationProperty) {
    WriteComment(pSource, pDestination);
    mStream.FieldWriteBegin("C");
    mStream.FieldWriteS("PP");
    mStream.FieldWriteLL(mIds.GetId(pSource));
    mStream.FieldWriteS(pSourceProperty);
    mStream.FieldWriteLL(mIds.GetId(pDestination));
    mStream.FieldWriteS(pDestinationProperty);
    mStream.FieldWriteEnd();
}

void FbxConnectionWriter::WriteEP(const FbxObject& pDestination,
                                  std::string_view pDestinationProperty) {
    WriteComment(mDocument, pDestination);
    mStream.FieldWriteBegin("C");
    mStream.FieldWriteS("EP");
    mStream.FieldWriteLL(mIds.GetId(pDestination));
    mStream.FieldWriteS(pDestinationProperty);
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
