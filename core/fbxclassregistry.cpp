/*
 * Keeps one process-wide set of class records, found by class name or by file type pair, behind a
 * shared mutex. Static registrar objects fill the binding and hook lists at load time. Init then
 * registers the table's rows, matches each to a binding by name, and goes on to the bindings that
 * the table doesn't name. Lookups hand out ids that wrap raw pointers into the set, so an id must
 * not be used after Release has freed the records.
 */
#include "core/fbxclassregistry.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace vkfbx {

namespace {

struct ProcessHook {
    FbxProcessHook mOnFirstManager;
    FbxProcessHook mOnLastManager;
};

// Filled during static initialisation, before any manager exists, and only read later.
std::vector<FbxClassBinding>& Bindings() {
    // A function-local static is built on the first call, so a registrar in any source file can
    // add to it, whatever order the files' static objects are initialised in.
    static std::vector<FbxClassBinding> bindings;
    return bindings;
}

std::vector<ProcessHook>& Hooks() {
    static std::vector<ProcessHook> hooks;
    return hooks;
}

struct ClassSet {
    std::shared_mutex mMutex;
    // Ordered by name with std::string's byte-wise comparison.
    std::map<std::string, std::unique_ptr<FbxClassIdInfo>, std::less<>> mByName;
    // Borrows the records that mByName owns. Each record sits in its own heap block, so these
    // pointers hold while either map grows.
    std::map<std::pair<std::string, std::string>, FbxClassIdInfo*, std::less<>> mByFileName;
    // Each slot is listed once; Release resets them through this list.
    std::vector<FbxClassId*> mBoundSlots;
    // Indexed by enumerator; an entry is null until Init reaches its row, and again after Release.
    FbxClassIdInfo* mBuiltIn[static_cast<std::size_t>(EFbxBuiltInClass::eCount)] = {};
};

ClassSet& Set() {
    static ClassSet set;
    return set;
}

// The implementation class whose allocator stands in for its parent's: creating the parent
// class yields the implementation, and the implementation's static id is the parent's.
constexpr EFbxBuiltInClass kOverridingClass = EFbxBuiltInClass::eAnimCurveKFCurve;
constexpr EFbxBuiltInClass kOverriddenClass = EFbxBuiltInClass::eAnimCurve;

// Scans linearly and returns a pointer into the vector, which holds only while no binding is
// added. The name must not be null, because the comparison builds a string_view from it.
const FbxClassBinding* FindBinding(const char* name) {
    for (const FbxClassBinding& binding : Bindings()) {
        if (std::string_view(binding.mName) == name) {
            return &binding;
        }
    }
    return nullptr;
}

}  // namespace

FbxClassBindingRegistrar::FbxClassBindingRegistrar(const FbxClassBinding& binding) {
    // The first binding of a name wins. Entries without a name or an id slot are dropped here, so
    // Init can use both fields unchecked.
    if (binding.mName && binding.mClassId && !FindBinding(binding.mName)) {
        Bindings().push_back(binding);
    }
}

FbxProcessHookRegistrar::FbxProcessHookRegistrar(FbxProcessHook onFirstManager,
                                                 FbxProcessHook onLastManager) {
    Hooks().push_back(ProcessHook{onFirstManager, onLastManager});
}

FbxClassId FbxClassRegistry::Register(const char* name, const FbxClassId& parent,
                                      FbxObjectAllocator allocator, const char* fileTypeName,
                                      const char* fileSubTypeName) {
    ClassSet& set = Set();
    // One exclusive lock spans the lookup and the insertion, so two threads that register the same
    // name end up with one record.
    std::unique_lock lock(set.mMutex);
    const std::string key = name ? name : "";
    if (auto found = set.mByName.find(key); found != set.mByName.end()) {
        // The existing record keeps its parent, allocator and file names; the other arguments of
        // this call are ignored.
        return FbxClassId(found->second.get());
    }
    auto info = std::make_unique<FbxClassIdInfo>(key, parent.GetClassIdInfo(), allocator,
                                                 fileTypeName ? fileTypeName : "",
                                                 fileSubTypeName ? fileSubTypeName : "");
    FbxClassIdInfo* raw = info.get();
    set.mByName.emplace(key, std::move(info));
    // A class with a null file type name, such as FbxGeometry, stays out of this index, so
    // FindFileClass can't return it.
    if (fileTypeName) {
        // The first class registered under a pair keeps it.
        set.mByFileName.try_emplace(
            std::make_pair(std::string(fileTypeName),
                           std::string(fileSubTypeName ? fileSubTypeName : "")),
            raw);
    }
    return FbxClassId(raw);
}

void FbxClassRegistry::BindClassId(FbxClassId* slot, const FbxClassId& classId) {
    if (!slot) {
        return;
    }
    ClassSet& set = Set();
    std::unique_lock lock(set.mMutex);
    if (*slot == classId) {
        return;  // repeated registrations leave the id (which others may be reading) alone
    }
    *slot = classId;
    // A listed slot can be given a different id later, as Init does for the overriding curve
    // class, so the search prevents a second entry.
    if (std::find(set.mBoundSlots.begin(), set.mBoundSlots.end(), slot) == set.mBoundSlots.end()) {
        set.mBoundSlots.push_back(slot);
    }
}

// Register, BindClassId and Find take the mutex themselves and std::shared_mutex is not recursive,
// so Init may hold it only around its own write to mBuiltIn.
void FbxClassRegistry::Init() {
    ClassSet& set = Set();
    for (const FbxClassTableRow& row : FbxGetClassTable()) {
        // The parent's entry is already filled, because the table lists parents before children.
        const FbxClassId parent =
            row.mParent == EFbxBuiltInClass::eCount ? FbxClassId() : GetBuiltIn(row.mParent);
        const FbxClassBinding* binding = FindBinding(row.mName);
        // A row without a binding is still registered, with a null allocator, so lookups by name
        // or enumerator work for it too.
        const FbxClassId id = Register(row.mName, parent, binding ? binding->mAllocator : nullptr,
                                       row.mFileTypeName, row.mFileSubTypeName);
        if (row.mObjectTypePrefix) {
            id.SetObjectTypePrefix(row.mObjectTypePrefix);
        }
        {
            std::unique_lock lock(set.mMutex);
            set.mBuiltIn[static_cast<std::size_t>(row.mClass)] = id.GetClassIdInfo();
        }
        if (binding) {
            BindClassId(binding->mClassId, id);
        }
    }

    // Classes outside the table, each once its C++ parent is registered.
    std::vector<const FbxClassBinding*> pending;
    for (const FbxClassBinding& binding : Bindings()) {
        if (!Find(binding.mName).IsValid()) {
            pending.push_back(&binding);
        }
    }
    // Repeats passes until nothing is pending or a pass registers nothing, so a parent id that
    // never becomes valid can't keep it looping. If C derives from B and B from A, and they are
    // listed as C, B, A, the first pass registers A, the second B and the third C.
    for (bool progress = true; progress && !pending.empty();) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const FbxClassBinding& binding = **it;
            if (binding.mParentClassId && !binding.mParentClassId->IsValid()) {
                ++it;
                continue;
            }
            const FbxClassId id = Register(
                binding.mName, binding.mParentClassId ? *binding.mParentClassId : FbxClassId(),
                binding.mAllocator, binding.mFileTypeName, binding.mFileSubTypeName);
            if (binding.mObjectTypePrefix) {
                id.SetObjectTypePrefix(binding.mObjectTypePrefix);
            }
            // Setting the static id now lets children later in the same pass see a valid parent.
            BindClassId(binding.mClassId, id);
            it = pending.erase(it);
            progress = true;
        }
    }

    const FbxClassId overridden = GetBuiltIn(kOverriddenClass);
    const FbxClassId overriding = GetBuiltIn(kOverridingClass);
    // Runs last because both curve classes must be registered. Without a binding that has an
    // allocator, the parent class keeps its own allocator and the ids stay as they are.
    if (const FbxClassBinding* binding = FindBinding(overriding.GetName());
        binding && binding->mAllocator) {
        overridden.Override(binding->mAllocator);
        BindClassId(binding->mClassId, overridden);
    }
}

void FbxClassRegistry::Release() {
    ClassSet& set = Set();
    std::unique_lock lock(set.mMutex);
    // The slots point into records that mByName frees below, so they are reset first. Bindings and
    // hooks are kept, which lets a later Init register everything again.
    for (FbxClassId* slot : set.mBoundSlots) {
        *slot = FbxClassId();
    }
    set.mBoundSlots.clear();
    std::fill(std::begin(set.mBuiltIn), std::end(set.mBuiltIn), nullptr);
    set.mByFileName.clear();
    set.mByName.clear();
}

FbxClassId FbxClassRegistry::Find(const char* name) {
    if (!name) {
        return FbxClassId();
    }
    ClassSet& set = Set();
    std::shared_lock lock(set.mMutex);
    // The map's transparent comparator accepts a string_view, so the lookup builds no temporary
    // string.
    auto found = set.mByName.find(std::string_view(name));
    return found == set.mByName.end() ? FbxClassId() : FbxClassId(found->second.get());
}

FbxClassId FbxClassRegistry::FindFileClass(const char* fileTypeName, const char* fileSubTypeName) {
    ClassSet& set = Set();
    std::shared_lock lock(set.mMutex);
    auto found =
        set.mByFileName.find(std::make_pair(std::string(fileTypeName ? fileTypeName : ""),
                                            std::string(fileSubTypeName ? fileSubTypeName : "")));
    return found == set.mByFileName.end() ? FbxClassId() : FbxClassId(found->second);
}

FbxClassId FbxClassRegistry::GetBuiltIn(EFbxBuiltInClass builtIn) {
    const auto index = static_cast<std::size_t>(builtIn);
    // Rejects eCount, which the table uses for "no parent"; a negative value becomes huge in the
    // unsigned cast and is rejected as well.
    if (index >= static_cast<std::size_t>(EFbxBuiltInClass::eCount)) {
        return FbxClassId();
    }
    // No lock: the rows change only while no manager exists (Init and Release run under
    // the manager registry's lock, which every thread with a manager has passed since).
    return FbxClassId(Set().mBuiltIn[index]);
}

int FbxClassRegistry::GetClassCount() {
    ClassSet& set = Set();
    std::shared_lock lock(set.mMutex);
    return static_cast<int>(set.mByName.size());
}

FbxClassId FbxClassRegistry::GetClass(int index) {
    ClassSet& set = Set();
    std::shared_lock lock(set.mMutex);
    if (index < 0 || index >= static_cast<int>(set.mByName.size())) {
        return FbxClassId();
    }
    // Steps through the map from its start, so the cost grows with the index. Registering a class
    // whose name sorts earlier shifts the later positions by one.
    auto it = set.mByName.begin();
    std::advance(it, index);
    return FbxClassId(it->second.get());
}

void FbxClassRegistry::RunFirstManagerHooks() {
    for (const ProcessHook& hook : Hooks()) {
        if (hook.mOnFirstManager) {
            hook.mOnFirstManager();
        }
    }
}

void FbxClassRegistry::RunLastManagerHooks() {
    // Reverse order, so that a layer tears down after the layers that depend on it.
    for (auto it = Hooks().rbegin(); it != Hooks().rend(); ++it) {
        if (it->mOnLastManager) {
            it->mOnLastManager();
        }
    }
}

}  // namespace vkfbx
