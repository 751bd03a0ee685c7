#include "core/fbxpropertypage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>

#include "core/fbxasciitext.h"
#include "core/fbxconnectionpoint.h"
#include "core/fbxtypeconversion.h"

namespace vkfbx {

// A handle keeps a page's address without its three low bits.
static_assert(alignof(FbxPropertyPage) >= 8);
static_assert(FbxPropertyFlags::eAllFlags <= 0xFFFF);

struct FbxPropertyPage::Entry {
    int mId = 0;
    int mParentId = -1;
    // Every flag bit fits in 16 (eAllFlags): with the value switch the three share one word.
    std::uint16_t mFlagMask = 0;    // flag bits this page decides
    std::uint16_t mFlagValues = 0;  // their values
    // Tells an own value from an inherited one; mValue means nothing while this is false.
    bool mHasValue = false;
    // Null when the property is defined on a page further up and this entry just overrides its
    // value, flags or links.
    std::unique_ptr<FbxPropertyInfo> mInfo;
    FbxPropertyValue mValue;
    // Held by pointer, so the point keeps its address when entries move inside the vector.
    std::unique_ptr<FbxConnectionPoint> mConnectionPoint;

    bool IsEmpty() const { return !mInfo && !mHasValue && mFlagMask == 0 && !mConnectionPoint; }

    // Orderings by id for the binary searches over a page's entries.
    struct IdBelow {
        bool operator()(const Entry& entry, int id) const { return entry.mId < id; }
    };
    struct IdAbove {
        // The arguments are swapped compared with IdBelow because std::upper_bound passes the
        // searched value first and std::lower_bound passes it second.
        bool operator()(int id, const Entry& entry) const { return id < entry.mId; }
    };
};

struct FbxPropertyPage::NameIndex {
    struct Key {
        int mParentId;
        // A view and not a copy: the index must be rebuilt or dropped whenever infos are removed
        // or handed to another page.
        std::string_view mName;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        // Mixes in the parent id, since the same name may occur under several parents.
        std::size_t operator()(const Key& key) const {
            return std::hash<std::string_view>()(key.mName) ^
                   (static_cast<std::size_t>(key.mParentId) * 0x9e3779b97f4a7c15ull);
        }
    };
    // The lowest id of each (parent, name); names point into the entries' infos.
    std::unordered_map<Key, int, KeyHash> mIds;
};

namespace {

// Pages with this many names of their own keep a name index.
constexpr int kNameIndexThreshold = 16;

// The room a page's entry list starts with, unless the instances of its class have shown
// what they need (see mEntryHint); the hint never asks for more than kMaxEntryHint.
constexpr std::size_t kInitialEntries = 4;
constexpr std::size_t kMaxEntryHint = 6;

bool NamesEqual(std::string_view a, std::string_view b, bool caseSensitive) {
    return caseSensitive ? a == b : FbxEqualsIgnoringCase(a, b);
}

}  // namespace

// Takes a reference on the parent page and starts numbering at the highest next id found along the
// chain, so that new ids do not collide with inherited ones.
FbxPropertyPage::FbxPropertyPage(FbxPropertyPage* instanceOf) : mInstanceOf(instanceOf) {
    if (mInstanceOf) {
        mInstanceOf->AddRef();
        for (const FbxPropertyPage* page = mInstanceOf; page; page = page->mInstanceOf) {
            mNextId = std::max(mNextId, page->mNextId);
        }
    }
}

// Links are undone while all points of the page still exist. The reference on the parent goes
// last, because it may delete the parent page and, through it, pages further up.
FbxPropertyPage::~FbxPropertyPage() {
    UnlinkAllConnectionPoints();
    mEntries.clear();
    mRootPoint.reset();
    if (mInstanceOf) {
        mInstanceOf->Release();
    }
}

// A page without a parent, whose entry 0 carries the class name. The name counter is raised by
// hand because this entry does not go through Add.
FbxPropertyPage* FbxPropertyPage::CreateClassRoot(const char* className) {
    auto* page = new FbxPropertyPage(nullptr);
    Entry& root = page->InsertOwn(0, -1);
    root.mInfo = std::make_unique<FbxPropertyInfo>();
    root.mInfo->mName = className ? className : "";
    root.mInfo->mDataType = FbxCompoundDT;
    ++page->mOwnNamedCount;
    return page;
}

// Without a page to inherit from, the result is a class root page with an empty name, so the root
// property exists in either case.
FbxPropertyPage* FbxPropertyPage::CreateInstance(FbxPropertyPage* instanceOf) {
    if (instanceOf) {
        return new FbxPropertyPage(instanceOf);
    }
    return CreateClassRoot("");
}

void FbxPropertyPage::AddRef() {
    // Relaxed order is enough, because whoever adds a reference already holds the page through
    // another one.
    mRefCount.fetch_add(1, std::memory_order_relaxed);
}

void FbxPropertyPage::Release() {
    // The thread that drops the last reference must see all writes made by threads that released
    // before it, hence acquire and release order.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

void FbxPropertyPage::Freeze() {
    RebuildNameIndex();
    mDense = true;
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        mDense = mDense && mEntries[i].mId == static_cast<int>(i) && mEntries[i].mInfo;
    }
    mFrozen = true;
    mStaticSlots.reset();
    if (mDense) {
        mStaticSlots = std::make_unique<std::vector<StaticSlot>>();
        mStaticSlots->reserve(mEntries.size());
        for (const Entry& entry : mEntries) {
            const bool isStatic =
                (entry.mFlagMask & entry.mFlagValues & FbxPropertyFlags::eStatic) != 0;
            mStaticSlots->push_back({entry.mInfo->mName.c_str(), entry.mInfo->mStaticNameSource,
                                     isStatic ? entry.mParentId : -2});
        }
    }
}

void FbxPropertyPage::PushPropertiesToParentPage() {
    FbxPropertyPage* parent = mInstanceOf;
    if (!parent || parent->mFrozen || mFrozen) {
        return;
    }
    for (Entry& entry : mEntries) {
        Entry* target = parent->FindOwn(entry.mId);
        if (!target) {
            target = &parent->InsertOwn(entry.mId, entry.mParentId);
        }
        if (entry.mInfo) {
            if (!target->mInfo) {
                ++parent->mOwnNamedCount;
            }
            target->mInfo = std::move(entry.mInfo);
            --mOwnNamedCount;
        }
        if (entry.mHasValue) {
            target->mValue = std::move(entry.mValue);
            target->mHasValue = true;
            entry.mHasValue = false;
        }
        target->mFlagValues = static_cast<std::uint16_t>((target->mFlagValues & ~entry.mFlagMask) |
                                                         (entry.mFlagValues & entry.mFlagMask));
        target->mFlagMask |= entry.mFlagMask;
        entry.mFlagMask = 0;
        entry.mFlagValues = 0;
    }
    std::erase_if(mEntries, [](const Entry& entry) { return entry.IsEmpty(); });
    parent->mNextId = std::max(parent->mNextId, mNextId);
    mNameIndex.reset();
    parent->RebuildNameIndex();
}

void FbxPropertyPage::BeginCreateOrFindProperty() {
    if (mCreateOrFindDepth++ == 0) {
        mHintId = -1;
        // The page this one is an instance of cannot change, nor can a frozen page: whether
        // the chain has the shape the hint needs is settled once for the whole bracket.
        mHintChain = mInstanceOf && !mInstanceOf->mInstanceOf && mInstanceOf->mFrozen &&
                     !mInstanceOf->mHasDuplicateNames;
        const std::vector<StaticSlot>* slots =
            mHintChain ? mInstanceOf->mStaticSlots.get() : nullptr;
        mBindSlots = slots ? slots->data() : nullptr;
        mBindSlotCount = slots ? static_cast<int>(slots->size()) : 0;
    }
}

void FbxPropertyPage::EndCreateOrFindProperty() {
    if (mCreateOrFindDepth > 0 && --mCreateOrFindDepth == 0) {
        mHintId = -1;
        mBindSlots = nullptr;
        mBindSlotCount = 0;
    }
}

void FbxPropertyPage::SetStaticNameSource(int id, const char* name) {
    if (mFrozen) {
        return;
    }
    if (Entry* entry = FindOwn(id); entry && entry->mInfo) {
        entry->mInfo->mStaticNameSource = name;
    }
}

// Looks at this page alone. The bit mask rejects most absent ids at once, but a set bit proves
// nothing: ids 3 and 67 share bit 3, and bits are not cleared when an entry goes. The direct
// position is tried next, then a binary search.
const FbxPropertyPage::Entry* FbxPropertyPage::FindOwn(int id) const {
    if (id < 0 || !(mIdBloom & (std::uint64_t{1} << (id & 63)))) {
        return nullptr;
    }
    // Class root pages are dense: the entry of id n sits at position n.
    const auto position = static_cast<std::size_t>(id);
    if (position < mEntries.size() && mEntries[position].mId == id) {
        return &mEntries[position];
    }
    auto it = std::lower_bound(mEntries.begin(), mEntries.end(), id, Entry::IdBelow());
    return it != mEntries.end() && it->mId == id ? &*it : nullptr;
}

FbxPropertyPage::Entry* FbxPropertyPage::FindOwn(int id) {
    return const_cast<Entry*>(static_cast<const FbxPropertyPage*>(this)->FindOwn(id));
}

FbxPropertyPage::Entry& FbxPropertyPage::InsertOwn(int id, int parentId) {
    if (mEntries.size() == mEntries.capacity()) {
        // An instance page gets a few entries (its root's links, the values it sets): room
        // for them at once spares the reallocations of growing one by one, and growing by
        // half (not doubling) keeps the room a page does not use small. The instances of one
        // class mostly set the same values, so the first list is as long as the longest one
        // a sibling needed (up to a bound): a scene of ten thousand bones then neither grows
        // each list nor keeps room it never fills.
        std::size_t room = mEntries.capacity() + mEntries.capacity() / 2;
        if (room == 0) {
            const std::uint8_t hint =
                mInstanceOf ? mInstanceOf->mEntryHint.load(std::memory_order_relaxed) : 0;
            room = hint != 0 ? hint : kInitialEntries;
        }
        mEntries.reserve(room);
    }
    auto it = std::lower_bound(mEntries.begin(), mEntries.end(), id, Entry::IdBelow());
    it = mEntries.emplace(it);
    // Only the instances of a frozen class page teach it (the first instance, which fills
    // the class page, holds every property for a moment), and with one entry to spare: the
    // writers set a value or two more on each object as they export it, and a list that
    // grows then leaves its former block to a free list that the next, longer lists cannot
    // use.
    if (mInstanceOf && mInstanceOf->mFrozen) {
        const std::size_t wanted = std::min(mEntries.size() + 1, kMaxEntryHint);
        if (wanted > mInstanceOf->mEntryHint.load(std::memory_order_relaxed)) {
            mInstanceOf->mEntryHint.store(static_cast<std::uint8_t>(wanted),
                                          std::memory_order_relaxed);
        }
    }
    it->mId = id;
    it->mParentId = parentId;
    mIdBloom |= std::uint64_t{1} << (id & 63);
    return *it;
}

FbxPropertyPage::Entry& FbxPropertyPage::GetOrCreateOwn(int id) {
    if (Entry* entry = FindOwn(id)) {
        return *entry;
    }
    // The parent id comes from the page further up that knows the property, so the override entry
    // agrees with the definition.
    return InsertOwn(id, GetParentId(id));
}

// Removes an entry that no longer decides anything, so the page goes back to plain inheritance for
// that id. Pointers to this entry and to later ones are invalid afterwards.
void FbxPropertyPage::PruneIfEmpty(int id) {
    // Class root pages stay dense so that their lookups remain direct.
    if (!mInstanceOf) {
        return;
    }
    auto it = std::lower_bound(mEntries.begin(), mEntries.end(), id, Entry::IdBelow());
    if (it != mEntries.end() && it->mId == id && it->IsEmpty()) {
        mEntries.erase(it);
    }
}

int FbxPropertyPage::AllocateId() {
    int id = mNextId;
    for (const FbxPropertyPage* page = mInstanceOf; page; page = page->mInstanceOf) {
        id = std::max(id, page->mNextId);
    }
    if (id > FbxPropertyHandle::kMaxId) {
        return -1;  // a handle could not address it
    }
    // Pages of the chain that can still grow must never hand out this id themselves.
    for (FbxPropertyPage* page = this; page; page = page->mInstanceOf) {
        if (!page->mFrozen) {
            page->mNextId = std::max(page->mNextId, id + 1);
        }
    }
    return id;
}

int FbxPropertyPage::Add(int parentId, const char* name, const FbxDataType& type,
                         const char* label) {
    if (mFrozen || !Exists(parentId)) {
        return -1;
    }
    const bool duplicate = FindOwnNamed(parentId, name ? name : "", true) >= 0;
    const int id = AllocateId();
    if (id < 0) {
        return -1;
    }
    if (duplicate) {
        mHasDuplicateNames = true;
    }
    Entry& entry = InsertOwn(id, parentId);
    entry.mInfo = std::make_unique<FbxPropertyInfo>();
    entry.mInfo->mName = name ? name : "";
    entry.mInfo->mDataType = type;
    entry.mInfo->mLabel = label ? label : "";
    entry.mHasValue = true;
    entry.mValue = FbxPropertyValue(type.GetType());
    ++mOwnNamedCount;
    IndexName(entry);
    return id;
}

// Removes a property and its descendants from this page, undoing their links before the entries
// are erased. The root, and properties that an inherited page has an entry for, are refused.
bool FbxPropertyPage::Remove(int id) {
    if (mFrozen || id <= 0) {
        return false;
    }
    const Entry* entry = FindOwn(id);
    if (!entry || !entry->mInfo) {
        return false;
    }
    // Only a property that this page defines: none of the pages it inherits from knows it.
    for (const FbxPropertyPage* page = mInstanceOf; page; page = page->mInstanceOf) {
        if (page->FindOwn(id)) {
            return false;
        }
    }
    // The ids are collected before anything is erased, since the descendant test walks through the
    // parents' entries. Lower ids can be skipped, as children are created after their parents.
    std::vector<int> doomed{id};
    for (const Entry& candidate : mEntries) {
        if (candidate.mId > id && IsDescendentOf(candidate.mId, id)) {
            doomed.push_back(candidate.mId);
        }
    }
    for (int doomedId : doomed) {
        Entry* victim = FindOwn(doomedId);
        if (victim && victim->mConnectionPoint) {
            victim->mConnectionPoint->UnlinkAll();
        }
    }
    std::erase_if(mEntries, [&](const Entry& candidate) {
        if (std::find(doomed.begin(), doomed.end(), candidate.mId) == doomed.end()) {
            return false;
        }
        if (candidate.mInfo) {
            --mOwnNamedCount;
        }
        return true;
    });
    RebuildNameIndex();
    return true;
}

int FbxPropertyPage::GetParentId(int id) const {
    for (const FbxPropertyPage* page = this; page; page = page->mInstanceOf) {
        if (const Entry* entry = page->FindOwn(id)) {
            return entry->mParentId;
        }
    }
    return -1;
}

// Without case sensitivity the index cannot help, so the entries are scanned in ascending order
// and the lowest matching id wins.
int FbxPropertyPage::FindOwnNamed(int parentId, std::string_view name, bool caseSensitive) const {
    if (mOwnNamedCount == 0) {
        return -1;
    }
    if (caseSensitive && mNameIndex) {
        auto found = mNameIndex->mIds.find(NameIndex::Key{parentId, name});
        return found == mNameIndex->mIds.end() ? -1 : found->second;
    }
    for (const Entry& entry : mEntries) {
        if (entry.mInfo && entry.mParentId == parentId &&
            NamesEqual(entry.mInfo->mName, name, caseSensitive)) {
            return entry.mId;
        }
    }
    return -1;
}

bool FbxPropertyPage::ChainAllowsHint() const {
    // The shape of an instance under construction: no names of its own, inheriting from
    // one frozen page without repeated names, so the entry after the last hit is the only
    // possible answer when its name matches.
    return mCreateOrFindDepth > 0 && mOwnNamedCount == 0 && mHintChain;
}

const FbxPropertyPage::Entry* FbxPropertyPage::FindNamedOwn(int id) const {
    if (mDense) {
        return id >= 0 && id < static_cast<int>(mEntries.size()) ? &mEntries[id] : nullptr;
    }
    const Entry* entry = FindOwn(id);
    return entry && entry->mInfo ? entry : nullptr;
}

// Tries the id right after the last hit. If the last hit was 4 and the next request names property
// 5, one comparison settles it. A miss returns -1 and the caller searches in full.
int FbxPropertyPage::FindWithHint(int parentId, std::string_view name) const {
    const Entry* next = mInstanceOf->FindNamedOwn(mHintId + 1);
    if (next && next->mParentId == parentId && next->mInfo->mName == name) {
        return next->mId;
    }
    return -1;
}

// Takes the lowest id among all pages of the chain, so an inherited property with a lower id wins
// over a later one of the same name. Although const, it moves the hint: a full search that finds
// id 7 makes the next hinted lookup start at 8.
int FbxPropertyPage::Find(int parentId, std::string_view name, bool caseSensitive) const {
    const bool useHint = caseSensitive && ChainAllowsHint();
    if (useHint) {
        if (int id = FindWithHint(parentId, name); id >= 0) {
            mHintId = id;
            return id;
        }
    }
    int best = -1;
    for (const FbxPropertyPage* page = this; page; page = page->mInstanceOf) {
        const int id = page->FindOwnNamed(parentId, name, caseSensitive);
        if (id >= 0 && (best < 0 || id < best)) {
            best = id;
        }
    }
    if (useHint && best >= 0) {
        mHintId = best;
    }
    return best;
}

// Merges the id sequences of all pages by taking the smallest candidate above afterId. After 5, a
// dense class page offering 6 beats an instance page whose next entry is 9. A negative afterId
// starts at the beginning, and -1 means the end.
int FbxPropertyPage::GetNextId(int afterId) const {
    int best = -1;
    for (const FbxPropertyPage* page = this; page; page = page->mInstanceOf) {
        if (page->mDense) {
            // Every id of a dense page exists; the next one is simply the following entry.
            const int next = afterId < 0 ? 0 : afterId + 1;
            if (next < static_cast<int>(page->mEntries.size()) && (best < 0 || next < best)) {
                best = next;
            }
            continue;
        }
        auto it = std::upper_bound(page->mEntries.begin(), page->mEntries.end(), afterId,
                                   Entry::IdAbove());
        // Entries without an info of their own belong to properties defined further up; a
        // property exists only where some page of the chain has its info. Above a frozen
        // page nothing can have gone away, so there the check is not needed.
        const bool parentsFixed =
            page->mInstanceOf && page->mInstanceOf->mFrozen && !page->mInstanceOf->mInstanceOf;
        for (; it != page->mEntries.end(); ++it) {
            // Ids ascend, so nothing further on this page can beat the candidate already found.
            if (best >= 0 && it->mId >= best) {
                break;
            }
            if (it->mInfo || parentsFixed || Exists(it->mId)) {
                best = it->mId;
                break;
            }
        }
    }
    return best;
}

// Scans upwards from the property's own id, which is enough because children have higher ids than
// their parent.
int FbxPropertyPage::GetFirstChildId(int id) const {
    for (int next = GetNextId(id); next >= 0; next = GetNextId(next)) {
        if (GetParentId(next) == id) {
            return next;
        }
    }
    return -1;
}

int FbxPropertyPage::GetNextSiblingId(int id) const {
    const int parent = GetParentId(id);
    // The root and unknown ids have no parent and therefore no siblings.
    if (parent < 0) {
        return -1;
    }
    for (int next = GetNextId(id); next >= 0; next = GetNextId(next)) {
        if (GetParentId(next) == parent) {
            return next;
        }
    }
    return -1;
}

bool FbxPropertyPage::IsDescendentOf(int id, int ancestorId) const {
    if (id <= ancestorId) {
        return false;  // children are always created after their parents
    }
    for (int parent = GetParentId(id); parent >= 0; parent = GetParentId(parent)) {
        if (parent == ancestorId) {
            return true;
        }
    }
    return false;
}

const FbxPropertyInfo* FbxPropertyPage::GetInfo(int id) const {
    for (const FbxPropertyPage* page = this; page; page = page->mInstanceOf) {
        const Entry* entry = page->FindOwn(id);
        if (entry && entry->mInfo) {
            return entry->mInfo.get();
        }
    }
    return nullptr;
}

// Copy on write: the first call for an inherited property copies its info to this page, which from
// then on no longer follows the parent's info. Null when frozen or when the property does not
// exist.
FbxPropertyInfo* FbxPropertyPage::GetWritableInfo(int id) {
    if (mFrozen) {
        return nullptr;
    }
    const FbxPropertyInfo* inherited = GetInfo(id);
    if (!inherited) {
        return nullptr;
    }
    Entry& entry = GetOrCreateOwn(id);
    if (!entry.mInfo) {
        entry.mInfo = std::make_unique<FbxPropertyInfo>(*inherited);
        ++mOwnNamedCount;
        IndexName(entry);
    }
    return entry.mInfo.get();
}

const FbxPropertyValue* FbxPropertyPage::GetValue(int id) const {
    for (const FbxPropertyPage* page = this; page; page = page->mInstanceOf) {
        const Entry* entry = page->FindOwn(id);
        if (entry && entry->mHasValue) {
            return &entry->mValue;
        }
    }
    return nullptr;
}

const FbxPropertyValue* FbxPropertyPage::GetInheritedValue(int id) const {
    return mInstanceOf ? mInstanceOf->GetValue(id) : nullptr;
}

bool FbxPropertyPage::HasOwnValue(int id) const {
    const Entry* entry = FindOwn(id);
    return entry && entry->mHasValue;
}

// The page owns a value from this call on, even if the caller then writes nothing. It starts as a
// copy of the inherited value, or as a fresh value of the property's type. The pointer goes stale
// when entries are inserted or erased.
FbxPropertyValue* FbxPropertyPage::GetWritableValue(int id) {
    if (mFrozen) {
        return nullptr;
    }
    const FbxPropertyInfo* info = GetInfo(id);
    if (!info) {
        return nullptr;
    }
    Entry& entry = GetOrCreateOwn(id);
    if (!entry.mHasValue) {
        const FbxPropertyValue* inherited = GetInheritedValue(id);
        entry.mValue = inherited ? *inherited : FbxPropertyValue(info->mDataType.GetType());
        entry.mHasValue = true;
    }
    return &entry.mValue;
}

bool FbxPropertyPage::DropOwnValue(int id) {
    // A value with nothing to inherit behind it is kept, or the property would be left without
    // any.
    if (mFrozen || !GetInheritedValue(id)) {
        return false;
    }
    Entry* entry = FindOwn(id);
    if (!entry || !entry->mHasValue) {
        return false;
    }
    entry->mHasValue = false;
    entry->mValue = FbxPropertyValue();
    PruneIfEmpty(id);
    return true;
}

namespace {

// Whether `value` of `type` equals `inherited` converted to `type`. Components that the
// conversion does not reach are not compared: they start as the caller's own.
bool EqualsInherited(const FbxPropertyValue& inherited, const void* value, EFbxType type) {
    if (inherited.GetType() == type) {
        return FbxTypeEqual(inherited.Data(), value, type);
    }
    FbxPropertyValue asCallerType(type);
    if (!FbxTypeCopy(asCallerType.Data(), type, value, type) ||
        !inherited.Get(asCallerType.Data(), type)) {
        return false;
    }
    return FbxTypeEqual(asCallerType.Data(), value, type);
}

}  // namespace

// With an inherited 1.0 and an own 2.0, setting 1.0 with the equality check drops the own value
// (eReverted); setting 1.0 again changes nothing (eUnchanged); setting 3.0 stores it (eStored).
// Without the check, a value equal to the inherited one is stored as well.
FbxPropertyPage::ESetResult FbxPropertyPage::SetValue(int id, const void* value, EFbxType type,
                                                      bool checkEquality) {
    if (mFrozen || !value) {
        return ESetResult::eFailed;
    }
    Entry* own = FindOwn(id);
    const FbxPropertyInfo* info = own ? own->mInfo.get() : nullptr;
    const FbxPropertyValue* inherited = nullptr;
    int parentId = own ? own->mParentId : -1;
    // One walk gathers the info, the nearest inherited value and the parent id, and stops as soon
    // as the first two are known.
    for (const FbxPropertyPage* page = mInstanceOf; page && (!info || !inherited);
         page = page->mInstanceOf) {
        if (const Entry* entry = page->FindOwn(id)) {
            if (!info && entry->mInfo) {
                info = entry->mInfo.get();
            }
            if (!inherited && entry->mHasValue) {
                inherited = &entry->mValue;
            }
            parentId = entry->mParentId;
        }
    }
    if (!info) {
        return ESetResult::eFailed;
    }
    const bool hasOwn = own && own->mHasValue;
    if (checkEquality && inherited && EqualsInherited(*inherited, value, type)) {
        if (!hasOwn) {
            return ESetResult::eUnchanged;
        }
        own->mHasValue = false;
        own->mValue = FbxPropertyValue();
        PruneIfEmpty(id);
        return ESetResult::eReverted;
    }
    if (hasOwn) {
        // A conversion either writes the whole result or leaves the value alone.
        return own->mValue.Set(value, type) ? ESetResult::eStored : ESetResult::eFailed;
    }
    // The conversion runs on a local copy, so a failed one leaves no new entry behind.
    FbxPropertyValue stored = inherited ? *inherited : FbxPropertyValue(info->mDataType.GetType());
    if (!stored.Set(value, type)) {
        return ESetResult::eFailed;
    }
    Entry& entry = own ? *own : InsertOwn(id, parentId);
    entry.mValue = std::move(stored);
    entry.mHasValue = true;
    return ESetResult::eStored;
}

// Each bit is settled by the nearest page whose mask contains it. If this page decides bit 0 as
// off and its parent has bits 0 and 1 on, the result is bit 1 alone.
FbxUInt FbxPropertyPage::GetFlags(int id) const {
    FbxUInt flags = 0;
    FbxUInt undecided = FbxPropertyFlags::eAllFlags;
    for (const FbxPropertyPage* page = this; page && undecided; page = page->mInstanceOf) {
        if (const Entry* entry = page->FindOwn(id)) {
            const FbxUInt decided = entry->mFlagMask & undecided;
            flags |= entry->mFlagValues & decided;
            undecided &= ~decided;
        }
    }
    return flags;
}

bool FbxPropertyPage::ModifyFlags(int id, FbxUInt flags, bool value) {
    if (mFrozen) {
        return false;
    }
    flags &= FbxPropertyFlags::eAllFlags;
    Entry* own = FindOwn(id);
    if (!own || !own->mInfo) {
        // One walk up the chain: the property must exist, and bits that already read as
        // asked need no override (every later instance marks its built-in properties static
        // again and must not grow an entry for each of them).
        bool exists = false;
        int parentId = -1;
        FbxUInt current = 0;
        FbxUInt undecided = FbxPropertyFlags::eAllFlags;
        for (const FbxPropertyPage* page = this; page; page = page->mInstanceOf) {
            if (const Entry* entry = page->FindOwn(id)) {
                exists = exists || entry->mInfo != nullptr;
                parentId = entry->mParentId;
                current |= entry->mFlagValues & entry->mFlagMask & undecided;
                undecided &= ~entry->mFlagMask;
            }
        }
        if (!exists) {
            return false;
        }
        if (!own && (current & flags) == (value ? flags : 0u)) {
            return true;
        }
        if (!own) {
            own = &InsertOwn(id, parentId);
        }
    }
    if (flags == 0) {
        return true;
    }
    Entry& entry = *own;
    entry.mFlagMask = static_cast<std::uint16_t>(entry.mFlagMask | flags);
    entry.mFlagValues =
        static_cast<std::uint16_t>(value ? entry.mFlagValues | flags : entry.mFlagValues & ~flags);
    return true;
}

// Reports eOverride only if this page decides every bit of `flag`; a mixture of own and inherited
// bits counts as eInherit.
FbxPropertyFlags::EInheritType FbxPropertyPage::GetFlagInheritType(int id, FbxUInt flag) const {
    const Entry* entry = FindOwn(id);
    return entry && (entry->mFlagMask & flag) == flag ? FbxPropertyFlags::eOverride
                                                      : FbxPropertyFlags::eInherit;
}

// Looks at this page only. The root's point lives in the page itself and not in an entry, so
// linking an object needs no entry for id 0.
FbxConnectionPoint* FbxPropertyPage::GetConnectionPoint(int id) const {
    if (id == 0) {
        return mRootPoint ? const_cast<FbxConnectionPoint*>(&*mRootPoint) : nullptr;
    }
    const Entry* entry = FindOwn(id);
    return entry ? entry->mConnectionPoint.get() : nullptr;
}

FbxConnectionPoint* FbxPropertyPage::GetOrCreateConnectionPoint(int id) {
    // A point once made stays until its property goes (and a frozen page never has one):
    // every further link of the property finds it without looking up the chain.
    if (FbxConnectionPoint* existing = GetConnectionPoint(id)) {
        return existing;
    }
    if (mFrozen || !Exists(id)) {
        return nullptr;
    }
    if (id == 0) {
        return &mRootPoint.emplace(this, 0);
    }
    Entry& entry = GetOrCreateOwn(id);
    entry.mConnectionPoint = std::make_unique<FbxConnectionPoint>(this, id);
    return entry.mConnectionPoint.get();
}

// Steps through the points in id order: start with a negative id, then pass the id of the last
// point. Each call searches afresh and keeps no iterator, so entries may come or go between calls.
FbxConnectionPoint* FbxPropertyPage::GetNextConnectionPoint(int afterId) const {
    if (afterId < 0 && mRootPoint) {
        return GetConnectionPoint(0);
    }
    auto it = std::upper_bound(mEntries.begin(), mEntries.end(), afterId, Entry::IdAbove());
    for (; it != mEntries.end(); ++it) {
        if (it->mConnectionPoint) {
            return it->mConnectionPoint.get();
        }
    }
    return nullptr;
}

void FbxPropertyPage::UnlinkAllConnectionPoints() {
    if (mRootPoint) {
        mRootPoint->UnlinkAll();
    }
    for (Entry& entry : mEntries) {
        if (entry.mConnectionPoint) {
            entry.mConnectionPoint->UnlinkAll();
        }
    }
}

void FbxPropertyPage::ForgetLinksForTeardown() {
    if (mRootPoint) {
        mRootPoint->ForgetLinksForTeardown();
    }
    for (Entry& entry : mEntries) {
        if (entry.mConnectionPoint) {
            entry.mConnectionPoint->ForgetLinksForTeardown();
        }
    }
}

// Below the threshold there is no index and lookups scan. The name that reaches 16 triggers a full
// rebuild, which already includes this entry, hence the return.
void FbxPropertyPage::IndexName(const Entry& entry) {
    if (!mNameIndex) {
        if (mOwnNamedCount >= kNameIndexThreshold) {
            RebuildNameIndex();
        }
        return;
    }
    mNameIndex->mIds.try_emplace(NameIndex::Key{entry.mParentId, entry.mInfo->mName}, entry.mId);
}

// Builds the index whatever the number of names and recomputes mHasDuplicateNames from scratch, so
// the flag clears once a repeated name has been removed.
void FbxPropertyPage::RebuildNameIndex() {
    if (!mNameIndex) {
        mNameIndex = std::make_unique<NameIndex>();
    }
    mNameIndex->mIds.clear();
    mHasDuplicateNames = false;
    for (const Entry& entry : mEntries) {
        if (entry.mInfo) {
            // Ascending ids: the first one in keeps the slot, as the lowest id should.
            auto [it, inserted] = mNameIndex->mIds.try_emplace(
                NameIndex::Key{entry.mParentId, entry.mInfo->mName}, entry.mId);
            if (!inserted) {
                mHasDuplicateNames = true;
            }
        }
    }
}

}  // namespace vkfbx
