/*
 * Walks the members of the written documents and emits a "C" record for each link that passes the
 * filters. For each object it goes from object links to the links of its properties, and then to
 * properties linked to the object itself. Links are found from their destination, by asking an
 * object or property for its sources. The id table and the set of written records must be complete
 * before the section starts, because they decide which links are kept.
 */
#include "fileio/fbxconnectionwriter.h"

#include <string>

#include "core/fbxconnectionpoint.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "core/fbxpropertypage.h"
#include "fileio/fbxio.h"
#include "fileio/fbxobjectids.h"
#include "fileio/fbxsourceobjects.h"
#include "fileio/fbxwrittenrecords.h"

namespace vkfbx {
namespace {

// Objects carry a positive flag and properties a negative one, hence the negation in the overload
// below. With both overloads, the callers can test either kind in the same way.
bool IsSavable(const FbxObject& pObject) {
    return pObject.GetObjectFlags(FbxObject::eSavable);
}

bool IsSavable(const FbxProperty& pProperty) {
    return !pProperty.GetFlag(FbxPropertyFlags::eNotSavable);
}

}  // namespace

FbxConnectionWriter::FbxConnectionWriter(FbxIO& pStream, const FbxObjectIds& pIds,
                                         const FbxWrittenRecords& pRecords,
                                         const FbxObject& pDocument)
    : mStream(pStream), mIds(pIds), mRecords(pRecords), mDocument(pDocument) {}

// The members of all documents share one block, in the order of the given list. A document is not
// visited for itself here, only as a member of another one.
void FbxConnectionWriter::WriteSection(const std::vector<const FbxObject*>& pDocuments) {
    mStream.FieldWriteBegin("Connections");
    mStream.FieldWriteBlockBegin();
    for (const FbxObject* document : pDocuments) {
        FbxSourceObjects(*document).ForEach(
            [&](const FbxObject& pMember) { WriteObjectConnections(pMember); });
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// Being savable is not enough: the object's id must be among the records written, or the link
// would point nowhere.
bool FbxConnectionWriter::HasRecord(const FbxObject& pObject) const {
    return mRecords.Contains(mIds.GetId(pObject));
}

// Accepts null on either side, so callers can pass an owner or a holding document without testing
// it first. An object linked to itself is turned down, which also drops links between two
// properties of the same object.
bool FbxConnectionWriter::CanLink(const FbxObject* pSource, const FbxObject* pDestination) const {
    return pSource != nullptr && pDestination != nullptr && pSource != pDestination &&
           HasRecord(*pSource) && HasRecord(*pDestination);
}

void FbxConnectionWriter::WriteObjectConnections(const FbxObject& pObject) {
    // An object that is not savable contributes no links as a destination, neither its own nor
    // those of its properties.
    if (!IsSavable(pObject)) {
        return;
    }
    // For a document only the upward link is written here. Its members are not linked to it one by
    // one through WriteObjectLinks.
    if (pObject.IsDocument()) {
        // A sub-document hangs below the document that holds it.
        if (CanLink(&pObject, pObject.GetDocumentObject())) {
            WriteOO(pObject, *pObject.GetDocumentObject());
        }
    } else {
        WriteObjectLinks(pObject);
    }
    // Only properties that ever had a link have a connection point on the object's page; they
    // come in ascending id order, which is the order of the object's properties.
    const FbxPropertyPage* page = pObject.RootProperty.GetHandle().GetPage();
    // Id 0 starts the walk and each point's id leads to the next one. An object without a page has
    // no points to visit, so the loop ends at once.
    for (const FbxConnectionPoint* point = page != nullptr ? page->GetNextConnectionPoint(0)
                                                           : nullptr;
         point != nullptr; point = page->GetNextConnectionPoint(point->GetId())) {
        const FbxProperty property(point->GetHandle());
        if (IsSavable(property)) {
            WritePropertyLinks(pObject, property);
        }
    }
    WriteSourcePropertyLinks(pObject);
}

void FbxConnectionWriter::WriteObjectLinks(const FbxObject& pObject) {
    FbxSourceObjects(pObject).ForEach([&](const FbxObject& pSource) {
        // The record test first: it is a lookup, the document test a walk of the links.
        if (IsSavable(pSource) && CanLink(&pSource, &pObject) &&
            pSource.GetDocumentObject() == &mDocument) {
            WriteOO(pSource, pObject);
        }
    });
}

void FbxConnectionWriter::WritePropertyLinks(const FbxObject& pObject,
                                             const FbxProperty& pProperty) {
    // The full path of the property is built once and reused for each of its links, as it names
    // the destination in all of them.
    const std::string name = pProperty.GetHierarchicalName();
    // Property sources come before object sources, so the "PP" records of a property precede its
    // "OP" and "EP" records.
    for (int i = 0, count = pProperty.GetSrcPropertyCount(); i < count; ++i) {
        const FbxProperty source = pProperty.GetSrcProperty(i);
        const FbxObject* owner = source.GetFbxObject();
        if (IsSavable(source) && owner != nullptr && IsSavable(*owner) &&
            CanLink(owner, &pObject)) {
            WritePP(*owner, source.GetHierarchicalName(), pObject, name);
        }
    }
    FbxSourceObjects(pProperty).ForEach([&](const FbxObject& pSource) {
        if (!IsSavable(pSource)) {
            return;
        }
        // The document as a source is handled before CanLink, because its link takes a form
        // without a source id. Only the destination then needs a record.
        if (&pSource == &mDocument) {
            if (HasRecord(pObject)) {
                WriteEP(pObject, name);
            }
        } else if (CanLink(&pSource, &pObject)) {
            WriteOP(pSource, pObject, name);
        }
    });
}

// The destination is the object itself and has no property name. CanLink also covers a source
// property without an owner.
void FbxConnectionWriter::WriteSourcePropertyLinks(const FbxObject& pObject) {
    for (int i = 0, count = pObject.GetSrcPropertyCount(); i < count; ++i) {
        const FbxProperty source = pObject.GetSrcProperty(i);
        const FbxObject* owner = source.GetFbxObject();
        if (IsSavable(source) && CanLink(owner, &pObject)) {
            WritePO(*owner, source.GetHierarchicalName(), pObject);
        }
    }
}

// Must be called before the "C" record is begun, so that the comment stands above it and not among
// its values.
void FbxConnectionWriter::WriteComment(const FbxObject& pSource, const FbxObject& pDestination) {
    // Binary files carry no comments; skip building the names there.
    if (mStream.IsBinary()) {
        return;
    }
    mStream.WriteComments("");
    mStream.WriteComments(pSource.GetNameWithNameSpacePrefix() + ", " +
                          pDestination.GetNameWithNameSpacePrefix());
}

// The source id comes first and the destination id second in all the two-ended forms. The code
// "OO" tells a reader that no property names follow.
void FbxConnectionWriter::WriteOO(const FbxObject& pSource, const FbxObject& pDestination) {
    WriteComment(pSource, pDestination);
    mStream.FieldWriteBegin("C");
    mStream.FieldWriteS("OO");
    mStream.FieldWriteLL(mIds.GetId(pSource));
    mStream.FieldWriteLL(mIds.GetId(pDestination));
    mStream.FieldWriteEnd();
}

// A property name directly follows the id of the object that owns it. Here it stands last, as the
// property is on the destination side.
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

// The name belongs to the source and so stands between the two ids.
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

// Both ends are properties, giving the values "PP", source id, source name, destination id,
// destination name.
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

// The document is named only in the comment; the record itself holds just the destination's id and
// property.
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
