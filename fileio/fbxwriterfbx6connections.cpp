// "Connections" of FBX 6.1 files: one "Connect" record per link, naming both ends by their
// prefixed names. The root node is "Model::Scene"; a node attribute written inside its
// node's "Model" is represented by that node, and a link from it to that node is the
// "Model" itself, so it is not written. Links to objects that the file does not carry are
// left out, so that every name resolves.
#include <string>

#include "core/fbxclasstable.h"
#include "core/fbxconnectionpoint.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "core/fbxpropertypage.h"
#include "fileio/fbxio.h"
#include "fileio/fbxsourceobjects.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/fbxdocument.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/fbxnode.h"
#include "scene/fbxnodeattribute.h"

namespace vkfbx {
namespace {

bool IsSavable(const FbxObject& pObject) {
    return pObject.GetObjectFlags(FbxObject::eSavable);
}

bool IsSavable(const FbxProperty& pProperty) {
    return !pProperty.GetFlag(FbxPropertyFlags::eNotSavable);
}

}  // namespace

const FbxObject* FbxWriterFbx6Document::LinkTarget(const FbxObject& pObject) const {
    if (&pObject == mRootNode) {
        return mRootNode;
    }
    if (mPlanned.count(&pObject) != 0) {
        // "GlobalSettings" has no name to link to.
        return pObject.GetRuntimeClassId().Is(
                   FbxGetBuiltInClassId(EFbxBuiltInClass::eGlobalSettings))
                   ? nullptr
                   : &pObject;
    }
    if (pObject.GetRuntimeClassId().Is(FbxGetBuiltInClassId(EFbxBuiltInClass::eNodeAttribute))) {
        const FbxNode* node = static_cast<const FbxNodeAttribute&>(pObject).GetNode(0);
        if (node != nullptr && InlineAttributeOf(*node) == &pObject) {
            return LinkTarget(*node);
        }
    }
    return nullptr;
}

std::string FbxWriterFbx6Document::LinkName(const FbxObject& pObject) const {
    if (&pObject == mRootNode) {
        return "Model::Scene";
    }
    if (&pObject == mDocument.GetDocumentInfo()) {
        return "SceneInfo::GlobalInfo";
    }
    return pObject.GetNameWithNameSpacePrefix();
}

void FbxWriterFbx6Document::WriteConnect(std::initializer_list<std::string_view> pValues) {
    mStream.FieldWriteBegin("Connect");
    for (const std::string_view value : pValues) {
        mStream.FieldWriteS(value);
    }
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteConnectionsSection() {
    WriteSectionComments(" Object connections");
    mStream.FieldWriteBegin("Connections");
    mStream.FieldWriteBlockBegin();
    FbxSourceObjects(mDocument).ForEach([&](const FbxObject& pMember) {
        if (!pMember.IsDocument()) {
            WriteObjectConnections(pMember);
        }
    });
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteObjectConnections(const FbxObject& pObject) {
    if (!IsSavable(pObject)) {
        return;
    }
    const FbxObject* destination = LinkTarget(pObject);
    if (destination != nullptr) {
        FbxSourceObjects(pObject).ForEach([&](const FbxObject& pSource) {
            if (!IsSavable(pSource) || pSource.GetDocumentObject() != &mDocument) {
                return;
            }
            const FbxObject* source = LinkTarget(pSource);
            // An attribute inside its node's "Model" resolves to the node: no link.
            if (source != nullptr && source != destination) {
                WriteConnect({"OO", LinkName(*source), LinkName(*destination)});
            }
        });
    }
    // Only properties that ever had a link have a connection point on the object's page;
    // they come in ascending id order, which is the order of the object's properties.
    const FbxPropertyPage* page = pObject.RootProperty.GetHandle().GetPage();
    for (const FbxConnectionPoint* point = page != nullptr ? page->GetNextConnectionPoint(0)
                                                           : nullptr;
         point != nullptr; point = page->GetNextConnectionPoint(point->GetId())) {
        const FbxProperty property(point->GetHandle());
        if (IsSavable(property)) {
            WritePropertyConnections(pObject, property);
        }
    }
    if (destination != nullptr) {
        for (int i = 0, count = pObject.GetSrcPropertyCount(); i < count; ++i) {
            const FbxProperty source = pObject.GetSrcProperty(i);
            const FbxObject* owner = source.GetFbxObject();
            const FbxObject* sourceTarget = owner != nullptr ? LinkTarget(*owner) : nullptr;
            if (IsSavable(source) && sourceTarget != nullptr && IsSavable(*owner)) {
                WriteConnect({"PO", LinkName(*sourceTarget), source.GetHierarchicalName(),
                              LinkName(*destination)});
            }
        }
    }
}

void FbxWriterFbx6Document::WritePropertyConnections(const FbxObject& pObject,
                                                     const FbxProperty& pProperty) {
    const FbxObject* destination = LinkTarget(pObject);
    if (destination == nullptr) {
        return;
    }
    const std::string name = pProperty.GetHierarchicalName();
    for (int i = 0, count = pProperty.GetSrcPropertyCount(); i < count; ++i) {
        const FbxProperty source = pProperty.GetSrcProperty(i);
        const FbxObject* owner = source.GetFbxObject();
        const FbxObject* sourceTarget = owner != nullptr ? LinkTarget(*owner) : nullptr;
        if (IsSavable(source) && sourceTarget != nullptr && IsSavable(*owner)) {
            WriteConnect({"PP", LinkName(*sourceTarget), source.GetHierarchicalName(),
                          LinkName(*destination), name});
        }
    }
    FbxSourceObjects(pProperty).ForEach([&](const FbxObject& pSource) {
        if (!IsSavable(pSource)) {
            return;
        }
        if (&pSource == &mDocument) {
            WriteConnect({"EP", LinkName(*destination), name});
        } else if (const FbxObject* source = LinkTarget(pSource)) {
            WriteConnect({"OP", LinkName(*source), LinkName(*destination), name});
        }
    });
}

}  // namespace vkfbx
