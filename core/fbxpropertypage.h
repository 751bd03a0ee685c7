// Property storage: a page of property entries, optionally an instance of a parent page.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fbxconnectionpoint.h"
#include "core/fbxdatatypes.h"
#include "core/fbxpropertyflags.h"
#include "core/fbxpropertyvalue.h"

namespace vkfbx {

class FbxObject;

// What a property is, apart from its value: the info item of a page entry.
struct FbxPropertyInfo {
    enum ELimit : std::uint8_t { eMin = 1, eMax = 2, eSoftMin = 4, eSoftMax = 8 };

    std::string mName;
    FbxDataType mDataType;
    std::string mLabel;
    std::vector<std::string> mEnumValues;      // texts of an enum property's values
    double mLimits[4] = {0.0, 0.0, 0.0, 0.0};  // min, max, soft min, soft max
    std::uint8_t mLimitMask = 0;               // which of mLimits are set (ELimit bits)
    void* mUserData = nullptr;
    // Where a built-in property's name came from (see FbxPropertyPage::SetStaticNameSource).
    const char* mStaticNameSource = nullptr;
};

// Entries are keyed by a property id; id 0 is the root, the object itself. Each entry has
// a parent id and up to four items (info, value, flags, connection point). Info, value and
// each flag bit are inherited: an item missing here is looked up on the page this page is
// an instance of, then on that page's parent, and so on. Connection points are never
// inherited. A property has the same id on every page of a chain.
//
// An object's page is an instance of its class root page. A class root page is filled once,
// by the first instance of its class, and then frozen: from then on it is only read, so
// thousands of instances on any number of threads share one copy of every default without
// locking; an instance page holds only what its object overrides.
//
// Ids grow in creation order and are never reused, so ascending ids are creation order.
class FbxPropertyPage {
public:
    // A class root page whose root is named after the class. Reference count 1.
    static FbxPropertyPage* CreateClassRoot(const char* className);
    // An empty page that inherits everything from `instanceOf` (which it keeps alive), or,
    // with null, a page with a root of its own. Reference count 1.
    static FbxPropertyPage* CreateInstance(FbxPropertyPage* instanceOf);
    void AddRef();
    void Release();

    FbxPropertyPage* GetInstanceOf() const { return mInstanceOf; }
    FbxObject* GetDataPtr() const { return mDataPtr; }
    void SetDataPtr(FbxObject* object) { mDataPtr = object; }

    // Changes to a frozen page are refused; its reads are safe from any thread.
    bool IsFrozen() const { return mFrozen; }
    void Freeze();
    // Moves every info, value and flag item of this page to the page it is an instance of
    // (which must not be frozen); connection points stay.
    void PushPropertiesToParentPage();

    // Brackets a run of creations with duplicate checks (a class's ConstructProperties):
    // name lookups then first try the entry after the previous hit. Nests.
    void BeginCreateOrFindProperty();
    void EndCreateOrFindProperty();

    // --- Structure ---
    // A new property under `parentId` with an info and a zero value of its own; its id, or
    // -1 when the page is frozen or the parent does not exist.
    int Add(int parentId, const char* name, const FbxDataType& type, const char* label);
    // Removes a property defined on this page (not an inherited one) with all its children
    // and their links.
    bool Remove(int id);
    bool Exists(int id) const { return GetInfo(id) != nullptr; }
    // -1 for the root and for ids that do not exist.
    int GetParentId(int id) const;
    // The child of `parentId` with that name, lowest id first; -1 when there is none.
    int Find(int parentId, std::string_view name, bool caseSensitive) const;
    // The construction shortcut for a built-in property of an instance: inside a
    // Begin/EndCreateOrFindProperty bracket, on a page without names of its own that only
    // inherits from one frozen class page, the id of the class page entry after the previous
    // hit when it is the child `name` of `parentId`, marked eStatic there (so marking it
    // again changes nothing), and this page holds nothing of it yet. -1 otherwise: the caller
    // then takes the general way. Every later instance of a class runs this once for each of
    // its built-in properties (some eighty for a node), so it stays inline: a few loads and
    // one comparison of the name.
    int FindInheritedStatic(int parentId, const char* name) const {
        const int id = mHintId + 1;
        if (id >= mBindSlotCount || mOwnNamedCount != 0) {
            return -1;
        }
        const StaticSlot& slot = mBindSlots[id];
        // A set bloom bit may stand for another id: then the general way decides.
        if (slot.mParentId != parentId || (mIdBloom & (std::uint64_t{1} << (id & 63))) != 0) {
            return -1;
        }
        if (slot.mSource != name && std::strcmp(slot.mName, name) != 0) {
            return -1;
        }
        mHintId = id;
        return id;
    }
    // Records that the built-in property `id` was made from the text at `name`, which
    // stays as it is (see FbxPropertyT::StaticInit): later instances that pass the same
    // address need not compare the text. Only this page's own info takes it.
    void SetStaticNameSource(int id, const char* name);
    // The smallest existing id above `afterId`, or -1.
    int GetNextId(int afterId) const;
    int GetFirstChildId(int id) const;
    int GetNextSiblingId(int id) const;
    bool IsDescendentOf(int id, int ancestorId) const;

    // --- Items ---
    const FbxPropertyInfo* GetInfo(int id) const;
    // This page's own info, copied from the inherited one first when needed; null when
    // frozen or missing.
    FbxPropertyInfo* GetWritableInfo(int id);
    // The value in effect: this page's own, else the inherited one; null when none exists.
    const FbxPropertyValue* GetValue(int id) const;
    // The value this page would have without an own value item.
    const FbxPropertyValue* GetInheritedValue(int id) const;
    bool HasOwnValue(int id) const;
    // This page's own value item, made from a copy of the inherited value when needed.
    FbxPropertyValue* GetWritableValue(int id);
    // Drops the own value so that the inherited one applies; false when there is none to
    // fall back on or nothing to drop.
    bool DropOwnValue(int id);

    enum class ESetResult {
        eFailed,     // frozen page, missing property or no conversion: nothing changed
        eUnchanged,  // equal to the inherited value, which already applies
        eReverted,   // equal to the inherited value: the own value was dropped
        eStored,     // the page holds the value as its own
    };
    // The store behind FbxProperty::Set, in one pass over the page chain: with
    // `checkEquality`, a value equal to the inherited one (compared as `type`) leaves or
    // makes the property inheriting; otherwise the value is converted to the property's
    // type into this page's own value item.
    ESetResult SetValue(int id, const void* value, EFbxType type, bool checkEquality);
    // Every flag bit, each from the first page in the chain that sets it.
    FbxUInt GetFlags(int id) const;
    bool ModifyFlags(int id, FbxUInt flags, bool value);
    // eOverride when this page sets the bit itself, else eInherit.
    FbxPropertyFlags::EInheritType GetFlagInheritType(int id, FbxUInt flag) const;

    // --- Links ---
    // This page's connection point of the property, or null when it never had a link.
    FbxConnectionPoint* GetConnectionPoint(int id) const;
    // Null when the page is frozen or the property does not exist.
    FbxConnectionPoint* GetOrCreateConnectionPoint(int id);
    // The connection point with the smallest id above `afterId`; null when there is none.
    FbxConnectionPoint* GetNextConnectionPoint(int afterId) const;
    // Removes every link of every property, telling nobody (see FbxConnectionPoint).
    void UnlinkAllConnectionPoints();
    // The same for a teardown (see FbxConnectionPoint::ForgetLinksForTeardown).
    void ForgetLinksForTeardown();
    // Marks the page as one whose object the running teardown destroys: links to its
    // points need not be undone from the other end.
    void MarkTornDown() { mTornDown = true; }
    bool IsTornDown() const { return mTornDown; }

    FbxPropertyPage(const FbxPropertyPage&) = delete;
    FbxPropertyPage& operator=(const FbxPropertyPage&) = delete;

private:
    struct Entry;
    struct NameIndex;
    // What FindInheritedStatic needs of a frozen page's entry, kept apart from the entries
    // so that binding a property touches one small record.
    struct StaticSlot {
        const char* mName;    // the info's name, which a frozen page never changes
        const char* mSource;  // the address the name was given from, or null
        int mParentId;        // -2 for a property that is not eStatic: it never matches
    };

    explicit FbxPropertyPage(FbxPropertyPage* instanceOf);
    ~FbxPropertyPage();

    const Entry* FindOwn(int id) const;
    // This page's entry of `id` when it has an info item; direct on a dense page.
    const Entry* FindNamedOwn(int id) const;
    Entry* FindOwn(int id);
    Entry& InsertOwn(int id, int parentId);
    Entry& GetOrCreateOwn(int id);
    void PruneIfEmpty(int id);
    int AllocateId();
    int FindOwnNamed(int parentId, std::string_view name, bool caseSensitive) const;
    int FindWithHint(int parentId, std::string_view name) const;
    void IndexName(const Entry& entry);
    void RebuildNameIndex();
    bool ChainAllowsHint() const;

    // Pointers first, then the counters and switches, so that no member pads another: a
    // scene holds a page per object.
    std::vector<Entry> mEntries;  // ascending id
    FbxPropertyPage* mInstanceOf = nullptr;
    FbxObject* mDataPtr = nullptr;
    // Bit (id % 64) is set for every id this page has an entry for (bits of removed entries
    // may linger). An inherited read asks the bit first and goes straight to the parent page
    // without touching this page's entries, which are mostly cold in a large scene.
    std::uint64_t mIdBloom = 0;
    // Inside the outermost Begin/EndCreateOrFindProperty, on a page whose chain allows the
    // hint (mHintChain): the slots of the page it inherits from (none otherwise), for
    // FindInheritedStatic.
    const StaticSlot* mBindSlots = nullptr;
    std::unique_ptr<NameIndex> mNameIndex;
    // Of a frozen dense page: one slot per id (null otherwise, as on every instance page).
    std::unique_ptr<std::vector<StaticSlot>> mStaticSlots;
    std::atomic<int> mRefCount{1};
    int mNextId = 1;
    int mOwnNamedCount = 0;  // entries with an info item of this page
    int mCreateOrFindDepth = 0;
    int mBindSlotCount = 0;
    mutable int mHintId = -1;
    // Inside the outermost Begin/EndCreateOrFindProperty: the page inherits from one frozen
    // page without repeated names (the chain part of the hint's conditions).
    bool mHintChain = false;
    bool mFrozen = false;
    bool mDense = false;  // frozen with the entry of id n at position n, for every n
    bool mHasDuplicateNames = false;
    bool mTornDown = false;  // see MarkTornDown
    // The longest entry list (up to a bound) that an instance of this page needed: where
    // the next instance's list starts. Instances on any thread may raise it, and a stale
    // read only costs a list one growth.
    mutable std::atomic<std::uint8_t> mEntryHint{0};
    // The root's point lives in the page itself: nearly every object is linked (to its
    // document at least), and this spares each one an allocation. Entries hold the points
    // of the other properties.
    std::optional<FbxConnectionPoint> mRootPoint;
};

}  // namespace vkfbx
