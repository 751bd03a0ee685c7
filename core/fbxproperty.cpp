/*
 * Implements the property handle: a page and an id, through which names, values, flags, limits and
 * links are read and changed on the page that stores them. An invalid handle is answered with an
 * invalid property, false, null, zero or an empty string instead of reaching the page. Set and Get
 * put the owning object's PropertyNotify around the page's value access. Links are made in Connect
 * and removed in Disconnect, which ask the owners of both ends first and then work on the
 * connection points. An object takes part in links through its root property, so the object forms
 * look up that root and narrow lists with a criterion.
 */
#include "core/fbxproperty.h"

#include <cstring>
#include <string_view>

#include "core/fbxconnectevent.h"
#include "core/fbxconnectionpoint.h"
#include "core/fbxobject.h"
#include "core/fbxpropertypage.h"
#include "core/fbxtypeconversion.h"

namespace vkfbx {

namespace {

FbxCriteria ObjectsCriteria() {
    return FbxCriteria::ObjectType(FbxObject::ClassId);
}

// The object forms combine a criterion with "is an object" unless it implies that already.
FbxCriteria ObjectsCriteria(const FbxCriteria& criteria) {
    // The && here builds a combined criterion and is not a boolean test, so the result is again
    // something the connection points can filter with.
    return criteria.SelectsObjectsOnly() ? criteria : criteria && ObjectsCriteria();
}

// Looks the point up without creating one. Null means an invalid handle or a property that has no
// point yet, and the callers read both as having no links, so queries leave the page as it is.
FbxConnectionPoint* PointOf(const FbxProperty& property) {
    const FbxPropertyHandle& handle = property.GetHandle();
    return handle.Valid() ? handle.GetPage()->GetConnectionPoint(handle.GetId()) : nullptr;
}

// Only Connect uses this form, once the owners have agreed, because it may add a point to the
// page.
FbxConnectionPoint* CreatePointOf(const FbxProperty& property) {
    const FbxPropertyHandle& handle = property.GetHandle();
    return handle.Valid() ? handle.GetPage()->GetOrCreateConnectionPoint(handle.GetId()) : nullptr;
}

// The property `id` of `page`; an invalid property for a negative id.
FbxProperty PropertyAt(FbxPropertyPage* page, int id) {
    return id < 0 ? FbxProperty() : FbxProperty(FbxPropertyHandle(page, id));
}

const FbxPropertyInfo* InfoOf(const FbxProperty& property) {
    const FbxPropertyHandle& handle = property.GetHandle();
    return handle.Valid() ? handle.GetPage()->GetInfo(handle.GetId()) : nullptr;
}

// Setters take the record from here and getters from InfoOf. Keep that split: a page can inherit
// from another one, and this is the call that asks the page for a record it may change. The result
// can be null, so callers test it before writing.
FbxPropertyInfo* WritableInfoOf(const FbxProperty& property) {
    const FbxPropertyHandle& handle = property.GetHandle();
    return handle.Valid() ? handle.GetPage()->GetWritableInfo(handle.GetId()) : nullptr;
}

FbxProperty PropertyOf(const FbxConnectionPoint* point) {
    return point ? FbxProperty(point->GetHandle()) : FbxProperty();
}

// A null object becomes an invalid property, which PointOf and Connect turn down in turn.
FbxProperty RootOf(const FbxObject* object) {
    return object ? object->RootProperty : FbxProperty();
}

// A missing owner counts as agreement. If the source refuses an eConnectRequest, the destination
// does not hear of it; if the source answers false to eConnected, the destination is still told,
// since that step is only a report and both ends must learn of it.
bool NotifyBoth(FbxObject* srcObject, FbxObject* dstObject, const FbxConnectEvent& event) {
    // Source first, then destination; a request stops at the first refusal.
    const bool srcAnswer = srcObject ? srcObject->ConnectNotify(event) : true;
    if (!srcAnswer && (event.GetType() == FbxConnectEvent::eConnectRequest ||
                       event.GetType() == FbxConnectEvent::eDisconnectRequest)) {
        return false;
    }
    const bool dstAnswer = dstObject ? dstObject->ConnectNotify(event) : true;
    return srcAnswer && dstAnswer;
}

}  // namespace

// --- Creation ---

FbxProperty FbxProperty::Create(FbxObject* object, const FbxDataType& dataType, const char* name,
                                const char* label, bool checkForDuplicate, bool* wasFound) {
    // Cleared before the early return, so the caller reads a defined answer even when the object
    // is null.
    if (wasFound) {
        *wasFound = false;
    }
    if (!object) {
        return FbxProperty();
    }
    return Create(object->RootProperty, dataType, name, label, checkForDuplicate, wasFound);
}

FbxProperty FbxProperty::Create(const FbxProperty& parent, const FbxDataType& dataType,
                                const char* name, const char* label, bool checkForDuplicate,
                                bool* wasFound) {
    if (wasFound) {
        *wasFound = false;
    }
    if (!parent.IsValid()) {
        return FbxProperty();
    }
    FbxPropertyPage* page = parent.Page();
    // Without this check a second property of the same name is handed to the page to add. With it,
    // the search is case-sensitive and starts from this parent, and a property that is found comes
    // back as it stands: the requested data type and label are not applied to it.
    if (checkForDuplicate) {
        const int existing = page->Find(parent.Id(), name ? name : "", true);
        if (existing >= 0) {
            if (wasFound) {
                *wasFound = true;
            }
            return PropertyAt(page, existing);
        }
    }
    const int id = page->Add(parent.Id(), name, dataType, label);
    return PropertyAt(page, id);
}

// Points this handle at the property the page finds under an inherited name, without adding one
// through Add. On failure the handle keeps its former target, so the caller can go on and create
// the property instead.
bool FbxProperty::BindInheritedStatic(const FbxProperty& parent, const char* name) {
    if (!parent.IsValid()) {
        return false;
    }
    FbxPropertyPage* page = parent.Page();
    const int id = page->FindInheritedStatic(parent.Id(), name ? name : "");
    if (id < 0) {
        return false;
    }
    mHandle = FbxPropertyHandle(page, id);
    return true;
}

bool FbxProperty::BindInheritedStatic(const FbxObject* object, const char* name) {
    // Every later instance of a class comes here once for each of its built-in properties:
    // the root's handle is read directly rather than through the general form.
    if (!object) {
        return false;
    }
    const FbxPropertyHandle root = object->RootProperty.GetHandle();
    FbxPropertyPage* page = root.GetPage();
    if (!page) {
        return false;
    }
    const int id = page->FindInheritedStatic(root.GetId(), name ? name : "");
    if (id < 0) {
        return false;
    }
    mHandle = FbxPropertyHandle(page, id);
    return true;
}

void FbxProperty::RememberStaticNameSource(const char* name) {
    if (IsValid() && name) {
        Page()->SetStaticNameSource(Id(), name);
    }
}

// The root cannot be destroyed this way, as it carries the object's links. The handle is cleared
// only after the page has agreed to the removal, so a refused call leaves it usable. Other handles
// to the same property are not reset.
bool FbxProperty::Destroy() {
    if (!IsValid() || IsRoot() || !Page()->Remove(Id())) {
        return false;
    }
    mHandle = FbxPropertyHandle();
    return true;
}

// --- Names and type ---

const char* FbxProperty::GetNameAsCStr() const {
    const FbxPropertyInfo* info = InfoOf(*this);
    return info ? info->mName.c_str() : "";
}

std::string FbxProperty::GetHierarchicalName() const {
    if (!IsValid()) {
        return std::string();
    }
    std::string name = GetNameAsCStr();
    // Climbs towards the root and puts each ancestor's name in front. Id 0 is the root, whose name
    // is left out, and a negative id means no parent; both end the loop. For c below b below a,
    // the name grows from c to b, separator, c, and then to a, separator, b, separator, c.
    for (int parent = Page()->GetParentId(Id()); parent > 0; parent = Page()->GetParentId(parent)) {
        const FbxPropertyInfo* info = Page()->GetInfo(parent);
        std::string prefix = info ? info->mName : std::string();
        prefix += sHierarchicalSeparator;
        name.insert(0, prefix);
    }
    return name;
}

const char* FbxProperty::GetLabel() const {
    const FbxPropertyInfo* info = InfoOf(*this);
    return info ? info->mLabel.c_str() : "";
}

bool FbxProperty::SetLabel(const char* label) {
    FbxPropertyInfo* info = WritableInfoOf(*this);
    if (!info) {
        return false;
    }
    info->mLabel = label ? label : "";
    return true;
}

FbxDataType FbxProperty::GetPropertyDataType() const {
    const FbxPropertyInfo* info = InfoOf(*this);
    return info ? info->mDataType : FbxDataType();
}

// The owner is kept by the page, not by the handle. A page can be detached from its object, so a
// valid property may still have no owner, and callers test for null.
FbxObject* FbxProperty::GetFbxObject() const {
    return IsValid() ? Page()->GetDataPtr() : nullptr;
}

// --- Tree ---

FbxProperty FbxProperty::GetParent() const {
    // The -1 for an invalid handle makes PropertyAt answer an invalid property without using the
    // page. GetChild and GetSibling rely on the same rule to mark the end of a list.
    const int parent = IsValid() ? Page()->GetParentId(Id()) : -1;
    return PropertyAt(Page(), parent);
}

FbxProperty FbxProperty::GetChild() const {
    const int child = IsValid() ? Page()->GetFirstChildId(Id()) : -1;
    return PropertyAt(Page(), child);
}

FbxProperty FbxProperty::GetSibling() const {
    const int sibling = IsValid() ? Page()->GetNextSiblingId(Id()) : -1;
    return PropertyAt(Page(), sibling);
}

FbxProperty FbxProperty::GetFirstDescendent() const {
    // The walk takes the last property visited as its position, so starting from the property
    // itself yields the first one after it.
    return GetNextDescendent(*this);
}

// Pass the previous result back in to move on. A previous property from another page ends the
// walk, since its id says nothing about a position on this one. If A has id 3, an unrelated
// property id 4 and a late child of A id 5, the step from A passes over 4 and returns 5.
FbxProperty FbxProperty::GetNextDescendent(const FbxProperty& previous) const {
    if (!IsValid() || previous.Page() != Page()) {
        return FbxProperty();
    }
    // Descendants have higher ids than their ancestor, but properties added to it later
    // come after unrelated ones, so the walk goes on past non-descendants.
    for (int next = Page()->GetNextId(previous.Id()); next >= 0; next = Page()->GetNextId(next)) {
        // Id 0 is the root, above everything else on the page, so the ancestor test can be
        // skipped.
        if (Id() == 0 || Page()->IsDescendentOf(next, Id())) {
            return PropertyAt(Page(), next);
        }
    }
    return FbxProperty();
}

bool FbxProperty::IsDescendentOf(const FbxProperty& ancestor) const {
    // Ids have a meaning only within one page, so properties of two pages are unrelated even when
    // their ids would suggest otherwise.
    return IsValid() && ancestor.Page() == Page() && Page()->IsDescendentOf(Id(), ancestor.Id());
}

FbxProperty FbxProperty::Find(const char* name, bool caseSensitive) const {
    if (!IsValid() || !name) {
        return FbxProperty();
    }
    const int id = Page()->Find(Id(), name, caseSensitive);
    return PropertyAt(Page(), id);
}

FbxProperty FbxProperty::FindHierarchical(const char* name, bool caseSensitive,
                                          const char* separators) const {
    if (!IsValid() || !name) {
        return FbxProperty();
    }
    std::string_view rest(name);
    // Null or empty separators fall back to the default. The text is used as a set of characters,
    // each of which splits the name by itself, not as one longer separator.
    const std::string_view split(separators && *separators ? separators : sHierarchicalSeparator);
    FbxProperty current = *this;
    for (;;) {
        // Each round looks up one part below the property found so far. With a|b and the separator
        // |, the first cut is 1, the part is a and the rest becomes b; the second finds no cut, so
        // the part is the whole rest and its property is the answer. Two separators in a row make
        // an empty part, which is looked up like the others.
        const std::size_t cut = rest.find_first_of(split);
        const std::string part(rest.substr(0, cut));
        const int id = current.Page()->Find(current.Id(), part, caseSensitive);
        // One missing step fails the whole search; the part of the path that did exist is not
        // returned.
        if (id < 0) {
            return FbxProperty();
        }
        current = PropertyAt(current.Page(), id);
        if (cut == std::string_view::npos) {
            return current;
        }
        rest.remove_prefix(cut + 1);
    }
}

// --- Value ---

bool FbxProperty::Set(const void* value, EFbxType type, bool checkEquality) {
    if (!IsValid() || !value || !FbxTypeIsValid(type)) {
        return false;
    }
    FbxPropertyPage* page = Page();
    FbxObject* object = page->GetDataPtr();
    // While the owner is still being constructed the flag is off, so the first values are stored
    // without calling into an object that is not ready. The same holds when the page has no owner.
    const bool notify = object && object->GetObjectFlags(FbxObject::eInitialized);
    // The request comes before the store, so the owner still sees the old value and can keep it by
    // answering false.
    if (notify && !object->PropertyNotify(FbxObject::ePropertySetRequest, *this)) {
        return false;
    }
    // False does not always mean an error: an unchanged value also gives false and sends no
    // ePropertySet. A reverted value counts as a change, just like a stored one.
    switch (page->SetValue(Id(), value, type, checkEquality)) {
        case FbxPropertyPage::ESetResult::eFailed:
        case FbxPropertyPage::ESetResult::eUnchanged:
            return false;
        case FbxPropertyPage::ESetResult::eReverted:
        case FbxPropertyPage::ESetResult::eStored:
            break;
    }
    if (notify) {
        // The answer is ignored because the value is already in place.
        object->PropertyNotify(FbxObject::ePropertySet, *this);
    }
    return true;
}

bool FbxProperty::Get(void* value, EFbxType type) const {
    if (!IsValid() || !value) {
        return false;
    }
    FbxObject* object = Page()->GetDataPtr();
    if (object && object->GetObjectFlags(FbxObject::eInitialized)) {
        // PropertyNotify takes a property it may modify, while this method is const, so it gets a
        // copy of the handle. Its answer is not used: a read cannot be refused.
        FbxProperty self = *this;
        object->PropertyNotify(FbxObject::ePropertyGet, self);
    }
    // Fetched only after the notification, because the owner may store a fresh value in it, and
    // that is the one to return.
    const FbxPropertyValue* stored = Page()->GetValue(Id());
    return stored && stored->Get(value, type);
}

bool FbxProperty::Modified() const {
    // Tells who holds the value, not what it is: a property whose own value equals the inherited
    // one still counts as modified.
    return GetValueInheritType() != FbxPropertyFlags::eInherit;
}

bool FbxProperty::HasDefaultValue(const FbxProperty& property) {
    return !property.Modified();
}

FbxPropertyFlags::EInheritType FbxProperty::GetValueInheritType() const {
    if (IsValid() && Page()->HasOwnValue(Id())) {
        return FbxPropertyFlags::eOverride;
    }
    return FbxPropertyFlags::eInherit;
}

bool FbxProperty::SetValueInheritType(FbxPropertyFlags::EInheritType type) {
    if (!IsValid()) {
        return false;
    }
    // Going back to eInherit drops the page's own value and also succeeds when there is none. For
    // eOverride, asking for a writable value is what gives the page its own. eDeleted is not
    // supported here and answers false. Unlike Set, this path does not call PropertyNotify.
    switch (type) {
        case FbxPropertyFlags::eInherit:
            return !Page()->HasOwnValue(Id()) || Page()->DropOwnValue(Id());
        case FbxPropertyFlags::eOverride:
            return Page()->GetWritableValue(Id()) != nullptr;
        case FbxPropertyFlags::eDeleted:
            break;
    }
    return false;
}

bool FbxProperty::CopyValue(const FbxProperty& other) {
    if (!IsValid() || !other.IsValid()) {
        return false;
    }
    const FbxPropertyValue* source = other.Page()->GetValue(other.Id());
    if (!source || source->GetType() == eFbxUndefined) {
        return false;
    }
    const FbxPropertyValue copy = *source;  // the other property may live on this page
    // Going through Set keeps the owner's right to refuse and its notification. The value travels
    // in the source's type, and the equality check is off.
    return Set(copy.Data(), copy.GetType(), false);
}

bool FbxProperty::CompareValue(const FbxProperty& other) const {
    if (!IsValid() || !other.IsValid()) {
        return false;
    }
    const FbxPropertyValue* mine = Page()->GetValue(Id());
    const FbxPropertyValue* theirs = other.Page()->GetValue(other.Id());
    if (!mine || !theirs) {
        return false;
    }
    // The other value is converted to this property's type before comparing, and a failed
    // conversion counts as unequal. The answer can therefore depend on which side asks, for
    // instance when an integer property is compared with a floating-point one. Both values are
    // read from the pages directly, without ePropertyGet.
    FbxPropertyValue converted(mine->GetType());
    return theirs->Get(converted.Data(), mine->GetType()) &&
           FbxTypeEqual(converted.Data(), mine->Data(), mine->GetType());
}

// --- Flags ---

bool FbxProperty::ModifyFlag(FbxPropertyFlags::EFlags flags, bool value) {
    return IsValid() && Page()->ModifyFlags(Id(), flags, value);
}

bool FbxProperty::GetFlag(FbxPropertyFlags::EFlags flag) const {
    // With several bits, all of them must be set, unlike FbxObject::GetObjectFlags, where one is
    // enough. Flags 0101 asked for 0011 leave 0001, which differs from 0011, so the answer is
    // false. Zero is excluded first because it would otherwise match whatever flags are set.
    return IsValid() && flag != 0 && (Page()->GetFlags(Id()) & flag) == flag;
}

FbxPropertyFlags::EFlags FbxProperty::GetFlags() const {
    return static_cast<FbxPropertyFlags::EFlags>(IsValid() ? Page()->GetFlags(Id()) : 0u);
}

FbxPropertyFlags::EInheritType FbxProperty::GetFlagInheritType(
    FbxPropertyFlags::EFlags flag) const {
    return IsValid() ? Page()->GetFlagInheritType(Id(), flag) : FbxPropertyFlags::eInherit;
}

// --- Enum strings ---

int FbxProperty::AddEnumValue(const char* text) {
    FbxPropertyInfo* info = WritableInfoOf(*this);
    if (!info || !text) {
        return -1;
    }
    info->mEnumValues.emplace_back(text);
    // The new text is last, so its index is the new size less one: adding to a list of two returns
    // 2. Duplicates are not looked for.
    return static_cast<int>(info->mEnumValues.size()) - 1;
}

bool FbxProperty::InsertEnumValue(int index, const char* text) {
    FbxPropertyInfo* info = WritableInfoOf(*this);
    // An index equal to the size is allowed and appends, whereas SetEnumValue needs an existing
    // entry. Entries from the index on move up by one, and the property's value is not adjusted to
    // follow them.
    if (!info || !text || index < 0 || index > static_cast<int>(info->mEnumValues.size())) {
        return false;
    }
    info->mEnumValues.insert(info->mEnumValues.begin() + index, text);
    return true;
}

bool FbxProperty::SetEnumValue(int index, const char* text) {
    FbxPropertyInfo* info = WritableInfoOf(*this);
    if (!info || !text || index < 0 || index >= static_cast<int>(info->mEnumValues.size())) {
        return false;
    }
    info->mEnumValues[static_cast<std::size_t>(index)] = text;
    return true;
}

bool FbxProperty::RemoveEnumValue(int index) {
    FbxPropertyInfo* info = WritableInfoOf(*this);
    if (!info || index < 0 || index >= static_cast<int>(info->mEnumValues.size())) {
        return false;
    }
    // Later entries move down by one, so indices kept by a caller have to be renewed.
    info->mEnumValues.erase(info->mEnumValues.begin() + index);
    return true;
}

int FbxProperty::GetEnumCount() const {
    const FbxPropertyInfo* info = InfoOf(*this);
    return info ? static_cast<int>(info->mEnumValues.size()) : 0;
}

const char* FbxProperty::GetEnumValue(int index) const {
    const FbxPropertyInfo* info = InfoOf(*this);
    if (!info || index < 0 || index >= static_cast<int>(info->mEnumValues.size())) {
        return "";
    }
    // The pointer leads into the stored string and must not be kept across a change to the list.
    return info->mEnumValues[static_cast<std::size_t>(index)].c_str();
}

// --- Limits and user data ---

namespace {

// Positions in FbxPropertyInfo::mLimits; bit (1 << position) of mLimitMask says it is set.
enum ELimitSlot { eMinSlot, eMaxSlot, eSoftMinSlot, eSoftMaxSlot };

bool HasLimit(const FbxProperty& property, ELimitSlot slot) {
    const FbxPropertyInfo* info = InfoOf(property);
    return info && (info->mLimitMask & (1u << slot));
}

double GetLimit(const FbxProperty& property, ELimitSlot slot) {
    const FbxPropertyInfo* info = InfoOf(property);
    // An unset limit reads as 0.0, the same as a limit set to zero; HasLimit tells the two apart.
    return info && (info->mLimitMask & (1u << slot)) ? info->mLimits[slot] : 0.0;
}

bool SetLimit(const FbxProperty& property, ELimitSlot slot, double value) {
    FbxPropertyInfo* info = WritableInfoOf(property);
    if (!info) {
        return false;
    }
    info->mLimits[slot] = value;
    // Marks the slot as set and leaves the others alone. With only the minimum set the mask is
    // 0001, and adding the soft minimum, slot 2, gives 0101.
    info->mLimitMask = static_cast<std::uint8_t>(info->mLimitMask | (1u << slot));
    return true;
}

}  // namespace

bool FbxProperty::HasMinLimit() const {
    return HasLimit(*this, eMinSlot);
}
bool FbxProperty::SetMinLimit(double value) {
    return SetLimit(*this, eMinSlot, value);
}
double FbxProperty::GetMinLimit() const {
    return GetLimit(*this, eMinSlot);
}
bool FbxProperty::HasMaxLimit() const {
    return HasLimit(*this, eMaxSlot);
}
bool FbxProperty::SetMaxLimit(double value) {
    return SetLimit(*this, eMaxSlot, value);
}
double FbxProperty::GetMaxLimit() const {
    return GetLimit(*this, eMaxSlot);
}
bool FbxProperty::HasSoftMinLimit() const {
    return HasLimit(*this, eSoftMinSlot);
}
bool FbxProperty::SetSoftMinLimit(double value) {
    return SetLimit(*this, eSoftMinSlot, value);
}
double FbxProperty::GetSoftMinLimit() const {
    return GetLimit(*this, eSoftMinSlot);
}
bool FbxProperty::HasSoftMaxLimit() const {
    return HasLimit(*this, eSoftMaxSlot);
}
bool FbxProperty::SetSoftMaxLimit(double value) {
    return SetLimit(*this, eSoftMaxSlot, value);
}
double FbxProperty::GetSoftMaxLimit() const {
    return GetLimit(*this, eSoftMaxSlot);
}

bool FbxProperty::SetLimits(double minimum, double maximum) {
    // The two numbers are stored as given, without comparing them, and the soft limits stay as
    // they were.
    return SetMinLimit(minimum) && SetMaxLimit(maximum);
}

void* FbxProperty::GetUserDataPtr() const {
    const FbxPropertyInfo* info = InfoOf(*this);
    return info ? info->mUserData : nullptr;
}

bool FbxProperty::SetUserDataPtr(void* data) {
    FbxPropertyInfo* info = WritableInfoOf(*this);
    if (!info) {
        return false;
    }
    // Only the pointer is kept; nothing here frees or copies what it points to.
    info->mUserData = data;
    return true;
}

// --- Connections ---

bool FbxProperty::Connect(FbxProperty dst, FbxProperty src, FbxConnection::EType type, int srcIndex,
                          int dstIndex, bool fromSource) const {
    if (!dst.IsValid() || !src.IsValid() || dst.Page()->IsFrozen() || src.Page()->IsFrozen()) {
        return false;
    }
    FbxObject* srcObject = src.GetFbxObject();
    FbxObject* dstObject = dst.GetFbxObject();
    const FbxConnection::EType completed = FbxConnection::Complete(type);
    // Tells the listeners from which end the call came; source and destination keep their roles in
    // the event either way.
    const FbxConnectEvent::EDirection direction =
        fromSource ? FbxConnectEvent::eConnectDst : FbxConnectEvent::eConnectSrc;

    // Asked before the points are created, so a refused link does not add any.
    if (!NotifyBoth(srcObject, dstObject,
                    FbxConnectEvent(FbxConnectEvent::eConnectRequest, direction, src, dst))) {
        return false;
    }
    NotifyBoth(srcObject, dstObject,
               FbxConnectEvent(FbxConnectEvent::eConnecting, direction, src, dst));
    // The points are fetched after the notifications, since the owners' code runs during them and
    // may change links itself.
    FbxConnectionPoint* dstPoint = CreatePointOf(dst);
    FbxConnectionPoint* srcPoint = CreatePointOf(src);
    if (!dstPoint || !srcPoint) {
        return false;
    }
    FbxConnectionPoint::Link(dstPoint, srcPoint, completed, srcIndex, dstIndex);
    NotifyBoth(srcObject, dstObject,
               FbxConnectEvent(FbxConnectEvent::eConnected, direction, src, dst));
    return true;
}

bool FbxProperty::Disconnect(const FbxProperty& dst, const FbxProperty& src,
                             bool fromSource) const {
    FbxConnectionPoint* dstPoint = PointOf(dst);
    FbxConnectionPoint* srcPoint = PointOf(src);
    // A link that does not exist is turned down here, so the owners hear only about links that
    // were there when the call began.
    if (!dstPoint || !srcPoint || !dstPoint->IsConnectedSrc(srcPoint)) {
        return false;
    }
    FbxObject* srcObject = src.GetFbxObject();
    FbxObject* dstObject = dst.GetFbxObject();
    const FbxConnectEvent::EDirection direction =
        fromSource ? FbxConnectEvent::eConnectDst : FbxConnectEvent::eConnectSrc;
    if (!NotifyBoth(srcObject, dstObject,
                    FbxConnectEvent(FbxConnectEvent::eDisconnectRequest, direction, src, dst))) {
        return false;
    }
    NotifyBoth(srcObject, dstObject,
               FbxConnectEvent(FbxConnectEvent::eDisconnecting, direction, src, dst));
    // The notifications may have removed the link already.
    const bool removed = FbxConnectionPoint::Unlink(PointOf(dst), PointOf(src));
    NotifyBoth(srcObject, dstObject,
               FbxConnectEvent(FbxConnectEvent::eDisconnected, direction, src, dst));
    return removed;
}

bool FbxProperty::ConnectSrc(const FbxProperty& property, FbxConnection::EType type) {
    return Connect(*this, property, type, -1, -1, false);
}

bool FbxProperty::ConnectDst(const FbxProperty& property, FbxConnection::EType type) {
    return Connect(property, *this, type, -1, -1, true);
}

bool FbxProperty::ConnectSrcAt(int index, const FbxProperty& property, FbxConnection::EType type) {
    // The index is a place among this property's sources and so goes in as srcIndex. ConnectDstAt
    // passes its index as dstIndex for the mirrored case; -1 stands for no requested place.
    return Connect(*this, property, type, index, -1, false);
}

bool FbxProperty::ConnectDstAt(int index, const FbxProperty& property, FbxConnection::EType type) {
    return Connect(property, *this, type, -1, index, true);
}

bool FbxProperty::DisconnectSrc(const FbxProperty& property) {
    return Disconnect(*this, property, false);
}

bool FbxProperty::DisconnectDst(const FbxProperty& property) {
    return Disconnect(property, *this, true);
}

bool FbxProperty::DisconnectAllSrc() {
    bool allDone = true;
    // Runs from the end so that a removal does not shift the links still to visit. If there are
    // five links and the removal at index 4 takes two others with it, two remain: 3 and 2 are
    // skipped and the loop goes on at 1.
    for (int index = GetSrcCount() - 1; index >= 0; --index) {
        if (index >= GetSrcCount()) {
            continue;  // a notification removed more than one link
        }
        // The call stands left of the && so that it still runs after an earlier failure. A refused
        // link stays, the others are tried, and the result is false.
        allDone = DisconnectSrc(GetSrc(index)) && allDone;
    }
    return allDone;
}

bool FbxProperty::DisconnectAllDst() {
    bool allDone = true;
    for (int index = GetDstCount() - 1; index >= 0; --index) {
        if (index >= GetDstCount()) {
            continue;
        }
        allDone = DisconnectDst(GetDst(index)) && allDone;
    }
    return allDone;
}

bool FbxProperty::IsConnectedSrc(const FbxProperty& property) const {
    const FbxConnectionPoint* point = PointOf(*this);
    return point && point->IsConnectedSrc(PointOf(property));
}

bool FbxProperty::IsConnectedDst(const FbxProperty& property) const {
    const FbxConnectionPoint* point = PointOf(*this);
    return point && point->IsConnectedDst(PointOf(property));
}

int FbxProperty::GetSrcCount() const {
    // Counts links to objects and to plain properties together; the object and property forms
    // further down count one kind each.
    const FbxConnectionPoint* point = PointOf(*this);
    return point ? point->GetSrcCount() : 0;
}

int FbxProperty::GetSrcCount(const FbxCriteria& criteria) const {
    const FbxConnectionPoint* point = PointOf(*this);
    return point ? point->GetSrcCount(criteria) : 0;
}

FbxProperty FbxProperty::GetSrc(int index) const {
    const FbxConnectionPoint* point = PointOf(*this);
    return PropertyOf(point ? point->GetSrc(index) : nullptr);
}

FbxProperty FbxProperty::GetSrc(const FbxCriteria& criteria, int index) const {
    const FbxConnectionPoint* point = PointOf(*this);
    // The index counts matches only. With the sources object A, property p and object B, GetSrc(1)
    // gives p, while index 1 with a criterion for objects gives B.
    return PropertyOf(point ? point->GetSrc(criteria, index) : nullptr);
}

int FbxProperty::GetDstCount() const {
    const FbxConnectionPoint* point = PointOf(*this);
    return point ? point->GetDstCount() : 0;
}

int FbxProperty::GetDstCount(const FbxCriteria& criteria) const {
    const FbxConnectionPoint* point = PointOf(*this);
    return point ? point->GetDstCount(criteria) : 0;
}

FbxProperty FbxProperty::GetDst(int index) const {
    const FbxConnectionPoint* point = PointOf(*this);
    return PropertyOf(point ? point->GetDst(index) : nullptr);
}

FbxProperty FbxProperty::GetDst(const FbxCriteria& criteria, int index) const {
    const FbxConnectionPoint* point = PointOf(*this);
    return PropertyOf(point ? point->GetDst(criteria, index) : nullptr);
}

bool FbxProperty::ConnectSrcObject(FbxObject* object, FbxConnection::EType type) {
    return object && ConnectSrc(RootOf(object), type);
}

bool FbxProperty::ConnectDstObject(FbxObject* object, FbxConnection::EType type) {
    return object && ConnectDst(RootOf(object), type);
}

bool FbxProperty::IsConnectedSrcObject(const FbxObject* object) const {
    return object && IsConnectedSrc(RootOf(object));
}

bool FbxProperty::IsConnectedDstObject(const FbxObject* object) const {
    return object && IsConnectedDst(RootOf(object));
}

bool FbxProperty::DisconnectSrcObject(FbxObject* object) {
    return object && DisconnectSrc(RootOf(object));
}

bool FbxProperty::DisconnectDstObject(FbxObject* object) {
    return object && DisconnectDst(RootOf(object));
}

bool FbxProperty::DisconnectAllSrcObject() {
    return DisconnectAllSrcObject(ObjectsCriteria());
}

bool FbxProperty::DisconnectAllSrcObject(const FbxCriteria& criteria) {
    const FbxCriteria selected = ObjectsCriteria(criteria);
    bool allDone = true;
    for (int index = GetSrcObjectCount(selected) - 1; index >= 0; --index) {
        // The count is taken once, so after a notification has removed further links an index can
        // lie past the end. The lookup then gives null and the round is skipped, which does the
        // work of the count check in DisconnectAllSrc.
        if (FbxObject* object = GetSrcObject(selected, index)) {
            allDone = DisconnectSrcObject(object) && allDone;
        }
    }
    return allDone;
}

bool FbxProperty::DisconnectAllDstObject() {
    return DisconnectAllDstObject(ObjectsCriteria());
}

bool FbxProperty::DisconnectAllDstObject(const FbxCriteria& criteria) {
    const FbxCriteria selected = ObjectsCriteria(criteria);
    bool allDone = true;
    for (int index = GetDstObjectCount(selected) - 1; index >= 0; --index) {
        if (FbxObject* object = GetDstObject(selected, index)) {
            allDone = DisconnectDstObject(object) && allDone;
        }
    }
    return allDone;
}

int FbxProperty::GetSrcObjectCount() const {
    return GetSrcCount(ObjectsCriteria());
}

int FbxProperty::GetSrcObjectCount(const FbxCriteria& criteria) const {
    // Most criteria select objects already; combining them would only cost a copy.
    return criteria.SelectsObjectsOnly() ? GetSrcCount(criteria)
                                         : GetSrcCount(ObjectsCriteria(criteria));
}

FbxObject* FbxProperty::GetSrcObject(int index) const {
    // The criterion is essential: GetFbxObject answers the owner of whatever property it is called
    // on, so without it a linked plain property would pass for a link to its owner.
    return GetSrc(ObjectsCriteria(), index).GetFbxObject();
}

FbxObject* FbxProperty::GetSrcObject(const FbxCriteria& criteria, int index) const {
    const FbxProperty source = criteria.SelectsObjectsOnly()
                                   ? GetSrc(criteria, index)
                                   : GetSrc(ObjectsCriteria(criteria), index);
    // An index without a match arrives here as an invalid property, which turns into null.
    return source.GetFbxObject();
}

int FbxProperty::GetDstObjectCount() const {
    return GetDstCount(ObjectsCriteria());
}

int FbxProperty::GetDstObjectCount(const FbxCriteria& criteria) const {
    return criteria.SelectsObjectsOnly() ? GetDstCount(criteria)
                                         : GetDstCount(ObjectsCriteria(criteria));
}

FbxObject* FbxProperty::GetDstObject(int index) const {
    return GetDst(ObjectsCriteria(), index).GetFbxObject();
}

FbxObject* FbxProperty::GetDstObject(const FbxCriteria& criteria, int index) const {
    const FbxProperty destination = criteria.SelectsObjectsOnly()
                                        ? GetDst(criteria, index)
                                        : GetDst(ObjectsCriteria(criteria), index);
    return destination.GetFbxObject();
}

bool FbxProperty::ConnectSrcProperty(const FbxProperty& property) {
    // Property links made this way carry eNone; a caller that needs another type uses ConnectSrc.
    return ConnectSrc(property, FbxConnection::eNone);
}

bool FbxProperty::ConnectDstProperty(const FbxProperty& property) {
    return ConnectDst(property, FbxConnection::eNone);
}

bool FbxProperty::IsConnectedSrcProperty(const FbxProperty& property) const {
    // No check is made that the argument is a plain property, so an object's root property works
    // here too and finds the object link.
    return IsConnectedSrc(property);
}

bool FbxProperty::IsConnectedDstProperty(const FbxProperty& property) const {
    return IsConnectedDst(property);
}

bool FbxProperty::DisconnectSrcProperty(const FbxProperty& property) {
    return DisconnectSrc(property);
}

bool FbxProperty::DisconnectDstProperty(const FbxProperty& property) {
    return DisconnectDst(property);
}

int FbxProperty::GetSrcPropertyCount() const {
    // Links to objects are left out: with two objects and one plain property as sources this gives
    // 1, and GetSrcObjectCount gives 2.
    return GetSrcCount(FbxCriteria::IsProperty());
}

FbxProperty FbxProperty::GetSrcProperty(int index) const {
    return GetSrc(FbxCriteria::IsProperty(), index);
}

int FbxProperty::GetDstPropertyCount() const {
    return GetDstCount(FbxCriteria::IsProperty());
}

FbxProperty FbxProperty::GetDstProperty(int index) const {
    // The index runs over plain properties only, so it pairs with GetDstPropertyCount and not with
    // GetDstCount.
    return GetDst(FbxCriteria::IsProperty(), index);
}

}  // namespace vkfbx
