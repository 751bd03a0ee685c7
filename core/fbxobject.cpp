#include "core/fbxobject.h"

#include <algorithm>
#include <atomic>

#include "core/fbxclasstable.h"
#include "core/fbxconnectionpoint.h"
#include "core/fbxmanager.h"
#include "core/fbxpropertypage.h"

namespace vkfbx {

namespace {

// Process-wide, in creation order, never reused; managers on several threads share it.
std::atomic<FbxUInt64> sUniqueIDCounter{0};

// What RootProperty.GetDstObject(FbxCriteria::ObjectType(classId), 0) answers, read
// straight from the root's list: it runs for both ends of every link made.
FbxObject* FirstDestinationOfClass(const FbxConnectionPoint& root, const FbxClassId& classId) {
    // A destination that is an ordinary property of some object is passed over; only links to an
    // object's root count. The test uses the runtime class, so the class recorded at creation
    // decides.
    for (int i = 0, count = root.GetDstCount(); i < count; ++i) {
        const FbxConnectionPoint* destination = root.GetDst(i);
        FbxObject* object = destination->IsRoot() ? destination->GetObject() : nullptr;
        if (object && object->GetRuntimeClassId().Is(classId)) {
            return object;
        }
    }
    return nullptr;
}

}  // namespace

FbxClassId FbxObject::ClassId;

// Written out instead of using VKFBX_OBJECT_BIND because ParentClass is void here, so there is no
// parent ClassId to take the address of. The null in its place marks the class without a parent.
static const FbxClassBindingRegistrar sFbxClassBinding_FbxObject(FbxClassBinding{
    "FbxObject", &FbxObject::ClassId, &FbxObject::Allocate, nullptr});

FbxObject* FbxObject::Create(FbxManager* manager, const char* name) {
    return FbxCreateObject(manager, ClassId, name);
}

FbxObject* FbxObject::Create(FbxObject* container, const char* name) {
    return FbxCreateObjectIn(container, ClassId, name);
}

FbxObject* FbxObject::Allocate(FbxManager& manager, const char* name,
                               const FbxObject* cloneSource) {
    return FinishAllocation(new FbxObject(manager, name), cloneSource);
}

// Construct is virtual and cannot be called from the constructor, where the overrides of derived
// classes would not be reached. The flag is raised last; without a clone source the base leaves it
// off during the whole of Construct.
FbxObject* FbxObject::FinishAllocation(FbxObject* object, const FbxObject* cloneSource) {
    object->Construct(cloneSource);
    object->SetObjectFlags(eInitialized, true);
    return object;
}

FbxObject::FbxObject(FbxManager& manager, const char* name)
    : mManager(&manager),
      mUniqueId(sUniqueIDCounter.fetch_add(1, std::memory_order_relaxed)),
      mObjectFlags(eSavable | eContentLoaded) {
    mCurrentName = name ? name : "";
}

FbxObject::~FbxObject() {
    // Destruct has released the page; this only guards objects that never got that far.
    ReleasePage();
}

// The page pointer is fetched before RootProperty is reset, since the handle is the only way to it
// here.
void FbxObject::ReleasePage() {
    FbxPropertyPage* page = RootProperty.GetHandle().GetPage();
    RootProperty = FbxProperty();
    if (page) {
        // Links that were refused a disconnect, and those of the other properties, go too:
        // no peer may keep an entry that points into a freed page.
        page->UnlinkAllConnectionPoints();
        // Release gives up just one reference, so a page held elsewhere can outlive this object.
        // With the pointer cleared, GetReferenceTo on an object inheriting from that page answers
        // null and not a freed object.
        page->SetDataPtr(nullptr);
        page->Release();
    }
}

void FbxObject::MarkForTeardown() {
    mDestroying = true;
    if (FbxPropertyPage* page = RootProperty.GetHandle().GetPage()) {
        page->MarkTornDown();
    }
}

void FbxObject::ForgetLinksForTeardown() {
    if (FbxPropertyPage* page = RootProperty.GetHandle().GetPage()) {
        page->ForgetLinksForTeardown();
    }
}

// Chooses what the new page inherits from: the clone source's page, nothing for a standalone
// class, or the class's root page. A clone source counts only if its class is this object's class
// or derived from it; any other is treated as no source at all.
void FbxObject::Construct(const FbxObject* cloneSource) {
    FbxPropertyPage* sourcePage = cloneSource && cloneSource->GetClassId().Is(GetClassId())
                                      ? cloneSource->RootProperty.GetHandle().GetPage()
                                      : nullptr;
    FbxClassInstanceScope scope(GetClassId().GetClassIdInfo(), sourcePage == nullptr);

    FbxPropertyPage* page = nullptr;
    bool forceSet = false;
    if (sourcePage) {
        // Values are not copied: the new page inherits them from the source's page. The flags are
        // plain members outside the page, so they have to be copied by hand.
        page = FbxPropertyPage::CreateInstance(sourcePage);
        mObjectFlags = cloneSource->mObjectFlags;
    } else if (scope.GetKind() == FbxClassInstanceScope::eStandalone) {
        page = FbxPropertyPage::CreateInstance(nullptr);
        forceSet = true;
    } else {
        page = FbxPropertyPage::CreateInstance(scope.GetRootPage());
        forceSet = scope.GetKind() == FbxClassInstanceScope::eFirstInstance;
    }
    // Page and object must know each other before ConstructProperties runs, because overrides may
    // already use RootProperty. Index 0 is the root, the same index FirstDestination asks for.
    page->SetDataPtr(this);
    RootProperty = FbxProperty(FbxPropertyHandle(page, 0));

    page->BeginCreateOrFindProperty();
    ConstructProperties(forceSet);
    page->EndCreateOrFindProperty();
    if (!sourcePage && scope.GetKind() == FbxClassInstanceScope::eFirstInstance) {
        // The first instance's values become the defaults every later instance inherits.
        page->PushPropertiesToParentPage();
        // Freezing has to follow the push, which still writes into this root page.
        scope.GetRootPage()->Freeze();
    }
}

void FbxObject::ConstructProperties(bool /*forceSet*/) {}

// The flag is set before anything else, so a call that comes back here through a cycle of owners
// returns at once and the object is not deleted twice. Destruct is called from here and not from
// the destructor because the overrides of derived classes are out of reach by then.
void FbxObject::Destroy(bool recursive) {
    if (mDestroying) {
        return;
    }
    mDestroying = true;
    if (mManager) {
        mManager->UnregisterObject(this);
    }
    Destruct(recursive);
    delete this;
}

void FbxObject::DestroyOwnedSources(bool recursive) {
    if (!mManager) {
        return;
    }
    // The count is read anew on each turn because one Destroy can remove several entries. With
    // sources a, b, c and only b owned, index 1 destroys b, the list becomes a, c, and index 1 now
    // means c; advancing would skip it.
    for (int index = 0; index < GetSrcObjectCount();) {
        FbxObject* source = GetSrcObject(index);
        // An object already on its way out (a cycle of owners) is left to that destruction.
        if (source && !source->mDestroying &&
            mManager->CanAutoDestroySrcObject(this, source, recursive)) {
            source->Destroy(recursive);  // the list has shrunk: look at the same index again
        } else {
            ++index;
        }
    }
}

// Owned sources go first, as they are found through links that the next two calls remove. In wipe
// mode both steps are left out, and ReleasePage alone deals with the links that remain.
void FbxObject::Destruct(bool recursive) {
    if (!mManager || !mManager->GetWipeMode()) {
        DestroyOwnedSources(recursive);
        RootProperty.DisconnectAllSrc();
        RootProperty.DisconnectAllDst();
    }
    ReleasePage();
    mUserData.reset();
    // GetClassId is virtual, so this belongs here: inside the base destructor it would answer
    // FbxObject's own id.
    FbxClassReleaseInstance(GetClassId().GetClassIdInfo());
}

FbxClassId FbxObject::GetRuntimeClassId() const {
    return mRuntimeClassId.IsValid() ? mRuntimeClassId : GetClassId();
}

// Asking for the built-in id keeps this file free of the document header.
bool FbxObject::IsDocument() const {
    return GetClassId().Is(FbxGetBuiltInClassId(EFbxBuiltInClass::eDocument));
}

bool FbxObject::IsAReferenceTo() const {
    return GetReferenceTo() != nullptr;
}

// The answer is the object that Construct recorded on the parent page. It turns null once that
// object has released its page.
FbxObject* FbxObject::GetReferenceTo() const {
    const FbxPropertyPage* page = RootProperty.GetHandle().GetPage();
    const FbxPropertyPage* parent = page ? page->GetInstanceOf() : nullptr;
    return parent ? parent->GetDataPtr() : nullptr;
}

FbxObject::OtherNames& FbxObject::EditOtherNames() {
    if (!mOtherNames) {
        mOtherNames = std::make_unique<OtherNames>();
    }
    return *mOtherNames;
}

void FbxObject::SetName(const char* name) {
    const std::string_view next = name ? name : "";
    if (next == mCurrentName) {
        return;
    }
    // The first rename keeps the name the object was made with.
    if (!mOtherNames || !mOtherNames->mHasInitialName) {
        OtherNames& names = EditOtherNames();
        names.mInitialName = mCurrentName;
        names.mHasInitialName = true;
    }
    mCurrentName = next;
}

void FbxObject::SetInitialName(const char* name) {
    mCurrentName = name ? name : "";
    if (mOtherNames) {
        mOtherNames->mHasInitialName = false;
        mOtherNames->mInitialName.clear();
    }
}

void FbxObject::SetNameSpace(const std::string& nameSpace) {
    if (mOtherNames || !nameSpace.empty()) {
        EditOtherNames().mNameSpace = nameSpace;
    }
}

std::string FbxObject::GetNameWithNameSpacePrefix() const {
    std::string name = GetRuntimeClassId().GetObjectTypePrefix();
    name += mCurrentName;
    return name;
}

std::string FbxObject::GetNameOnly() const {
    const std::string nameSpace = GetNameSpaceOnly();
    if (nameSpace.empty()) {
        return mCurrentName;
    }
    std::string name = mCurrentName;
    for (std::size_t at = name.find(nameSpace); at != std::string::npos;
         at = name.find(nameSpace, at)) {
        name.erase(at, nameSpace.size());
    }
    if (!name.empty()) {
        name.erase(0, 1);
    }
    return name;
}

// Cuts at the first "::", so "Model::rig:Hips" gives "rig:Hips", where RemovePrefix, cutting at
// the last colon, gives "Hips".
std::string FbxObject::StripPrefix(std::string_view name) {
    const std::size_t at = name.find("::");
    return std::string(at == std::string_view::npos ? name : name.substr(at + 2));
}

std::string FbxObject::RemovePrefix(std::string_view name) {
    const std::size_t at = name.rfind(':');
    return std::string(at == std::string_view::npos ? name : name.substr(at + 1));
}

void FbxObject::SetObjectFlags(EObjectFlag flags, bool value) {
    mObjectFlags = value ? (mObjectFlags | flags) : (mObjectFlags & ~static_cast<FbxUInt>(flags));
}

const char* FbxObject::GetTypeName() const {
    return GetRuntimeClassId().GetFbxFileSubTypeName();
}

FbxProperty FbxObject::FindProperty(const char* name, bool caseSensitive) const {
    return RootProperty.Find(name, caseSensitive);
}

FbxProperty FbxObject::FindPropertyHierarchical(const char* name, bool caseSensitive) const {
    return RootProperty.FindHierarchical(name, caseSensitive);
}

FbxProperty FbxObject::GetFirstProperty() const {
    return RootProperty.GetFirstDescendent();
}

FbxProperty FbxObject::GetNextProperty(const FbxProperty& property) const {
    return RootProperty.GetNextDescendent(property);
}

FbxProperty FbxObject::GetClassRootProperty() const {
    return FbxProperty(GetClassId().GetRootClassDefaultPropertyHandle());
}

// The cached answer holds while the root's link point and its destination version are unchanged. A
// null result is cached too, so an object without a document is not searched again on each call.
// Only a change of the list triggers a new search; calling SetRuntimeClassId on a linked
// destination does not.
FbxObject* FbxObject::FirstDestination(CachedDestination& cache, EFbxBuiltInClass builtIn) const {
    const FbxPropertyPage* page = RootProperty.GetHandle().GetPage();
    const FbxConnectionPoint* point = page ? page->GetConnectionPoint(0) : nullptr;
    if (!point) {
        return nullptr;
    }
    if (cache.mPoint != point || cache.mVersion != point->GetDstVersion()) {
        cache.mPoint = point;
        cache.mVersion = point->GetDstVersion();
        cache.mObject = FirstDestinationOfClass(*point, FbxGetBuiltInClassId(builtIn));
    }
    return cache.mObject;
}

FbxObject* FbxObject::GetDocumentObject() const {
    return FirstDestination(mDocument, EFbxBuiltInClass::eDocument);
}

// For an object in scene S that itself lies in document L, the loop goes from S to L and stops
// there, as L has no document. A document that is its own destination ends the loop as well.
FbxObject* FbxObject::GetRootDocumentObject() const {
    FbxObject* document = GetDocumentObject();
    if (!document) {
        return IsDocument() ? const_cast<FbxObject*>(this) : nullptr;
    }
    // Documents nest shallowly; the step limit only guards against a cycle of documents.
    for (int steps = 0; steps < 4096; ++steps) {
        FbxObject* up = document->GetDocumentObject();
        if (!up || up == document) {
            break;
        }
        document = up;
    }
    return document;
}

FbxObject* FbxObject::GetSceneObject() const {
    return FirstDestination(mScene, EFbxBuiltInClass::eScene);
}

// Starting after id -1 makes the root, id 0, the first point visited, followed by those of the
// properties.
bool FbxObject::HasSourceObjects() const {
    const FbxPropertyPage* page = RootProperty.GetHandle().GetPage();
    const FbxCriteria objects = FbxCriteria::ObjectType(FbxObject::ClassId);
    for (const FbxConnectionPoint* point = page ? page->GetNextConnectionPoint(-1) : nullptr; point;
         point = page->GetNextConnectionPoint(point->GetId())) {
        // Most points have no sources at all; only a list with entries needs the filter.
        if (point->GetSrcCount() > 0 && point->GetSrcCount(objects) > 0) {
            return true;
        }
    }
    return false;
}

// Joins breadth-first with a queue instead of recursion. Each link made here raises ConnectNotify,
// which calls this method again for the same document; the walk registered on the manager turns
// that inner call into a queue entry. If A with source B is linked to document D, the walk starts
// with A, finds B without a document, queues it and links it to D.
void FbxObject::SetDocumentObject(FbxObject* document) {
    FbxObject* current = GetDocumentObject();
    if (!document) {
        if (current) {
            current->DisconnectSrcObject(this);
        }
        return;
    }
    // Membership is not moved: leaving the current document takes an explicit call with null
    // first. A document cannot join itself.
    if ((current && current != document) || document == this || !mManager) {
        return;
    }
    FbxManager::DocumentWalk* active = mManager->mDocumentWalk;
    if (active && active->mDocument == document) {
        active->Add(this);  // the running walk links it and brings its sources along
        return;
    }
    if (current == document && !HasSourceObjects()) {
        return;  // a member already, with nothing to bring along: the common creation case
    }

    // The walk lives on this stack frame while the manager points at it, so every way out from
    // here on must pass the restoring line at the end.
    FbxManager::DocumentWalk walk{document, {}, {}};
    mManager->mDocumentWalk = &walk;
    walk.Add(this);
    const FbxCriteria objects = FbxCriteria::ObjectType(FbxObject::ClassId);
    // The queue grows while it is being read, so the loop uses an index and reads the size again
    // each time; an iterator could be invalidated by an Add.
    for (std::size_t next = 0; next < walk.mQueue.size(); ++next) {
        FbxObject* object = walk.mQueue[next];
        const FbxObject* itsDocument = object->GetDocumentObject();
        if (itsDocument && itsDocument != document) {
            continue;
        }
        // The starting object is often linked already, since that very link is what led here
        // through ConnectNotify.
        if (!document->IsConnectedSrcObject(object)) {
            document->ConnectSrcObject(object);
        }
        // The sources of the root first, then those of each property in creation order.
        const FbxPropertyPage* page = object->RootProperty.GetHandle().GetPage();
        for (const FbxConnectionPoint* point = page ? page->GetNextConnectionPoint(-1) : nullptr;
             point; point = page->GetNextConnectionPoint(point->GetId())) {
            const int count = point->GetSrcCount(objects);
            for (int i = 0; i < count; ++i) {
                FbxObject* source = point->GetSrc(objects, i)->GetObject();
                // The document may turn up among the sources and may have no document of its own,
                // so it has to be excluded by name. Sources that already have a document are left
                // out, which also stops cycles from running on.
                if (source && source != document && !source->GetDocumentObject()) {
                    walk.Add(source);
                }
            }
        }
    }
    // Puts back the walk that was active before, possibly one for another document, or null.
    // Without it the manager would keep a pointer into a finished stack frame.
    mManager->mDocumentWalk = active;
}

FbxObject& FbxObject::Copy(const FbxObject& other) {
    if (&other == this || GetClassId() != other.GetClassId()) {
        return *this;
    }
    mCurrentName = other.mCurrentName;
    mOtherNames = other.mOtherNames ? std::make_unique<OtherNames>(*other.mOtherNames) : nullptr;
    CopyProperties(other);
    return *this;
}

// Matches properties by their full path. Creation order puts a parent ahead of its children, so a
// parent made here can be found when its child's turn comes.
void FbxObject::CopyProperties(const FbxObject& other) {
    for (FbxProperty source = other.GetFirstProperty(); source.IsValid();
         source = other.GetNextProperty(source)) {
        const std::string path = source.GetHierarchicalName();
        FbxProperty target = FindPropertyHierarchical(path.c_str());
        if (!target.IsValid()) {
            // A property the other object made itself: make it here under the same parent.
            const FbxProperty sourceParent = source.GetParent();
            const FbxProperty parent =
                sourceParent.IsRoot()
                    ? RootProperty
                    : FindPropertyHierarchical(sourceParent.GetHierarchicalName().c_str());
            target = FbxProperty::Create(parent, source.GetPropertyDataType(),
                                         source.GetNameAsCStr(), source.GetLabel(), false);
            if (!target.IsValid()) {
                continue;
            }
            target.ModifyFlag(source.GetFlags(), true);
        }
        // Only values set on the source are copied. If the source still inherits a value but the
        // target has its own, say 5, the target goes back to inheriting, so it does not keep the
        // 5.
        if (source.Modified()) {
            target.CopyValue(source);
        } else if (target.Modified()) {
            target.SetValueInheritType(FbxPropertyFlags::eInherit);
        }
    }
}

// A reference clone passes this object on as clone source, so Construct makes its page inherit
// from this one and no copying follows. A deep clone starts from the class defaults and then
// receives the values through Copy.
FbxObject* FbxObject::Clone(ECloneType type, FbxObject* container) const {
    if (!mManager) {
        return nullptr;
    }
    FbxObject* clone = mManager->CreateNewObjectFromClassId(
        GetRuntimeClassId(), GetName(), container, type == eReferenceClone ? this : nullptr);
    if (clone && type == eDeepClone) {
        clone->Copy(*this);
    }
    return clone;
}

// Ids are unique in the table: a second store under the same id replaces the pointer. The table is
// created on first use and holds bare pointers, so whatever they point to stays the caller's to
// free.
void FbxObject::SetUserDataPtr(FbxUInt64 id, void* data) {
    if (!mUserData) {
        mUserData = std::make_unique<std::vector<std::pair<FbxUInt64, void*>>>();
    }
    for (auto& entry : *mUserData) {
        if (entry.first == id) {
            entry.second = data;
            return;
        }
    }
    mUserData->emplace_back(id, data);
}

// Null means either an unknown id or a null stored under it.
void* FbxObject::GetUserDataPtr(FbxUInt64 id) const {
    if (mUserData) {
        for (const auto& entry : *mUserData) {
            if (entry.first == id) {
                return entry.second;
            }
        }
    }
    return nullptr;
}

// Handles two moments: the request, where a document can refuse a duplicate, and the finished
// link, where the source object follows its destination into a document.
bool FbxObject::ConnectNotify(const FbxConnectEvent& event) {
    const FbxProperty& src = event.GetSrc();
    const FbxProperty& dst = event.GetDst();
    const bool fromDestination = event.GetDirection() == FbxConnectEvent::eConnectSrc;
    switch (event.GetType()) {
        case FbxConnectEvent::eConnectRequest:
            // A document takes each object once as a source.
            if (fromDestination && dst.IsRoot() && dst.GetFbxObject() == this && IsDocument() &&
                src.IsRoot() && IsConnectedSrcObject(src.GetFbxObject())) {
                return false;
            }
            return true;
        case FbxConnectEvent::eConnected:
            // The source end may be any property of this object, but the destination must be an
            // object's root. Linking B to A, which is in scene S, puts B into S. If A has no
            // document yet, nothing happens now; B is picked up by the walk when A joins one.
            if (fromDestination && src.GetFbxObject() == this && dst.IsRoot()) {
                FbxObject* destination = dst.GetFbxObject();
                if (destination && destination != this) {
                    if (destination->IsDocument()) {
                        SetDocumentObject(destination);
                    } else if (FbxObject* document = destination->GetDocumentObject()) {
                        SetDocumentObject(document);
                    }
                }
            }
            return true;
        default:
            return true;
    }
}

bool FbxObject::PropertyNotify(EPropertyNotifyType /*type*/, FbxProperty& /*property*/) {
    return true;
}

}  // namespace vkfbx
