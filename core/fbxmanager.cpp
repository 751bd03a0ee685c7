#include "core/fbxmanager.h"

#include <atomic>
#include <mutex>

#include "core/fbxclassregistry.h"
#include "core/fbxclasstable.h"
#include "core/fbxobject.h"
#include "core/fbxtime.h"

namespace vkfbx {

namespace {

// The registries that belong to the process: built by the first manager and released by
// the last, with the count of live managers, all under one lock so that managers can come
// and go on several threads.
struct ManagerRegistry {
    std::mutex mMutex;
    int mManagerCount = 0;
    std::atomic<FbxManager*> mDefaultManager{nullptr};
};

ManagerRegistry& Registry() {
    static ManagerRegistry registry;
    return registry;
}

// Holes are squeezed out of a list once they outnumber its entries and this many exist.
constexpr std::size_t kCompactionMinimum = 64;

}  // namespace

FbxObject* FbxCreateObject(FbxManager* manager, const FbxClassId& classId, const char* name) {
    return manager ? manager->CreateNewObjectFromClassId(classId, name) : nullptr;
}

FbxObject* FbxCreateObjectIn(FbxObject* container, const FbxClassId& classId, const char* name) {
    if (!container || !container->GetFbxManager()) {
        return nullptr;
    }
    return container->GetFbxManager()->CreateNewObjectFromClassId(classId, name, container);
}

FbxObject* FbxManager::ObjectList::At(int index) const {
    if (index < 0 || index >= mLive) {
        return nullptr;
    }
    if (mSlots.size() - mHead != static_cast<std::size_t>(mLive)) {
        Compact();
    }
    return mSlots[mHead + static_cast<std::size_t>(index)];
}

FbxObject* FbxManager::ObjectList::First() const {
    return mLive > 0 ? mSlots[mHead] : nullptr;
}

void FbxManager::ObjectList::Add(FbxObject* object) {
    object->mRegistrySlot = static_cast<int>(mSlots.size());
    mSlots.push_back(object);
    ++mLive;
}

void FbxManager::ObjectList::Remove(FbxObject* object, bool deferCompaction) {
    const auto slot = static_cast<std::size_t>(object->mRegistrySlot);
    if (object->mRegistrySlot < 0 || slot >= mSlots.size() || mSlots[slot] != object) {
        return;
    }
    mSlots[slot] = nullptr;
    object->mRegistrySlot = -1;
    --mLive;
    while (mHead < mSlots.size() && !mSlots[mHead]) {
        ++mHead;
    }
    if (mLive == 0) {
        mSlots.clear();
        mHead = 0;
        return;
    }
    const std::size_t holes = mSlots.size() - static_cast<std::size_t>(mLive);
    if (!deferCompaction && holes > kCompactionMinimum && holes > static_cast<std::size_t>(mLive)) {
        Compact();
    }
}

template <class Visitor>
void FbxManager::ObjectList::ForEach(Visitor&& visit) const {
    for (std::size_t slot = mHead; slot < mSlots.size(); ++slot) {
        if (FbxObject* object = mSlots[slot]) {
            visit(object);
        }
    }
}

void FbxManager::ObjectList::Compact() const {
    std::size_t out = 0;
    for (std::size_t slot = mHead; slot < mSlots.size(); ++slot) {
        if (FbxObject* object = mSlots[slot]) {
            object->mRegistrySlot = static_cast<int>(out);
            mSlots[out++] = object;
        }
    }
    mSlots.resize(out);
    mHead = 0;
}

bool FbxManager::DocumentWalk::Add(FbxObject* object) {
    if (!mSeen.insert(object).second) {
        return false;
    }
    mQueue.push_back(object);
    return true;
}

FbxManager::FbxManager() = default;
FbxManager::~FbxManager() = default;

FbxManager* FbxManager::Create() {
    auto* manager = new FbxManager();
    {
        ManagerRegistry& registry = Registry();
        std::lock_guard lock(registry.mMutex);
        if (registry.mManagerCount == 0) {
            FbxTime::ResetGlobalTimeMode();
            FbxClassRegistry::Init();
            FbxDataTypeTable::Init();
            FbxClassRegistry::RunFirstManagerHooks();
            registry.mDefaultManager.store(manager);
        }
        // Counted before the libraries exist, so that a manager created meanwhile on
        // another thread does not register everything a second time.
        ++registry.mManagerCount;
    }
    manager->CreateLibraries();
    return manager;
}

FbxManager* FbxManager::GetDefaultManager() {
    return Registry().mDefaultManager.load();
}

void FbxManager::CreateLibraries() {
    const FbxClassId library = FbxGetBuiltInClassId(EFbxBuiltInClass::eLibrary);
    mRootLibrary = CreateNewObjectFromClassId(library, "Fbx Libraries");
    if (!mRootLibrary) {
        return;
    }
    mSystemLibrary = CreateNewObjectFromClassId(library, "Fbx System Libraries", mRootLibrary);
    mUserLibrary = CreateNewObjectFromClassId(library, "Fbx User   Libraries", mRootLibrary);
    for (FbxObject* each : {mRootLibrary, mSystemLibrary, mUserLibrary}) {
        if (each) {
            each->SetObjectFlags(FbxObject::eSystem, true);
        }
    }
}

void FbxManager::DestroyLibraries() {
    // Unregistering clears these members, so each is read again after the previous goes.
    if (mUserLibrary) {
        mUserLibrary->Destroy();
    }
    if (mSystemLibrary) {
        mSystemLibrary->Destroy();
    }
    if (mRootLibrary) {
        mRootLibrary->Destroy();
    }
}

void FbxManager::Destroy() {
    DestroyLibraries();
    DestroyAllObjects();
    mIOPluginRegistry.reset();
    {
        ManagerRegistry& registry = Registry();
        std::lock_guard lock(registry.mMutex);
        FbxManager* self = this;
        // A default manager that goes while others live leaves no dangling default.
        registry.mDefaultManager.compare_exchange_strong(self, nullptr);
        if (--registry.mManagerCount == 0) {
            FbxClassRegistry::RunLastManagerHooks();
            FbxDataTypeTable::Release();
            FbxClassRegistry::Release();
        }
    }
    delete this;
}

void FbxManager::DestroyAllObjects() {
    // Every object goes, so no link has to be undone one at a time: undoing one notifies
    // both ends and finds the entry in the peer's lists, which for a scene of thousands of
    // members costs more than the objects themselves. Instead every object is marked first,
    // its links are dropped without visiting marked peers (a peer outside the set, such as a
    // document's information object, is still told), and then every object runs its
    // Destruct with no links left to follow. Memory is freed only after the last Destruct,
    // so an override that still follows a typed pointer finds the object allocated.
    std::vector<FbxObject*> doomed;
    doomed.reserve(static_cast<std::size_t>(mDocuments.Count() + mObjects.Count()));
    for (const ObjectList* list : {&mDocuments, &mObjects}) {
        list->ForEach([&](FbxObject* object) { doomed.push_back(object); });
    }
    for (FbxObject* object : doomed) {
        object->MarkForTeardown();
    }
    for (FbxObject* object : doomed) {
        object->ForgetLinksForTeardown();
    }
    const bool wipe = mWipeMode;
    mWipeMode = true;
    for (FbxObject* object : doomed) {
        UnregisterObject(object);
        object->Destruct(false);
    }
    mWipeMode = wipe;
    for (FbxObject* object : doomed) {
        delete object;
    }
    // Objects that an override created while the others went are destroyed the usual way.
    while (FbxObject* document = mDocuments.First()) {
        document->Destroy();
    }
    while (FbxObject* object = mObjects.First()) {
        object->Destroy();
    }
}

void FbxManager::BindClassId(FbxClassId* slot, const FbxClassId& classId) {
    FbxClassRegistry::BindClassId(slot, classId);
}

FbxClassId FbxManager::Internal_RegisterFbxClass(const char* name, const FbxClassId& parent,
                                                 FbxObjectAllocator allocator,
                                                 const char* fileTypeName,
                                                 const char* fileSubTypeName) {
    return FbxClassRegistry::Register(name, parent, allocator, fileTypeName, fileSubTypeName);
}

FbxClassId FbxManager::Internal_OverrideFbxClass(const FbxClassId& classId,
                                                 FbxObjectAllocator allocator) {
    classId.Override(allocator);
    return classId;
}

FbxClassId FbxManager::FindClass(const char* name) const {
    return FbxClassRegistry::Find(name);
}

FbxClassId FbxManager::FindFbxFileClass(const char* fileTypeName,
                                        const char* fileSubTypeName) const {
    return FbxClassRegistry::FindFileClass(fileTypeName, fileSubTypeName);
}

FbxObject* FbxManager::CreateNewObjectFromClassId(const FbxClassId& classId, const char* name,
                                                  FbxObject* container,
                                                  const FbxObject* cloneSource) {
    FbxObject* object = classId.Create(*this, name ? name : "", cloneSource);
    if (!object) {
        return nullptr;
    }
    object->SetRuntimeClassId(cloneSource ? cloneSource->GetRuntimeClassId() : classId);
    if (container) {
        container->ConnectSrcObject(object);
    }
    RegisterObject(object);
    return object;
}

FbxManager::ObjectList& FbxManager::ListOf(const FbxObject* object) {
    return object->IsDocument() ? mDocuments : mObjects;
}

void FbxManager::RegisterObject(FbxObject* object) {
    if (!object || object->mRegistrySlot >= 0 || object->GetFbxManager() != this) {
        return;
    }
    ListOf(object).Add(object);
}

void FbxManager::UnregisterObject(FbxObject* object) {
    if (!object) {
        return;
    }
    if (object->mRegistrySlot >= 0) {
        ListOf(object).Remove(object, mDestroyingSceneCount > 0);
    }
    if (object == mIOSettingsObject) {
        mIOSettings = nullptr;
        mIOSettingsObject = nullptr;
    }
    if (object == mRootLibrary) {
        mRootLibrary = nullptr;
    } else if (object == mSystemLibrary) {
        mSystemLibrary = nullptr;
    } else if (object == mUserLibrary) {
        mUserLibrary = nullptr;
    }
}

int FbxManager::GetObjectCount() const {
    return mObjects.Count();
}

FbxObject* FbxManager::GetObject(int index) const {
    return mObjects.At(index);
}

int FbxManager::GetDocumentCount() const {
    return mDocuments.Count();
}

FbxObject* FbxManager::GetDocumentObject(int index) const {
    return mDocuments.At(index);
}

bool FbxManager::CanAutoDestroySrcObject(const FbxObject* owner, const FbxObject* source,
                                         bool recursive) const {
    if (!owner || !source) {
        return false;
    }
    const auto is = [](const FbxObject* object, EFbxBuiltInClass builtIn) {
        return object->Is(FbxGetBuiltInClassId(builtIn));
    };
    if (is(owner, EFbxBuiltInClass::eScene)) {
        return true;
    }
    if (is(owner, EFbxBuiltInClass::eNode)) {
        if (is(source, EFbxBuiltInClass::eNodeAttribute)) {
            // Shared attributes stay until their last node goes.
            const FbxCriteria nodes =
                FbxCriteria::ObjectType(FbxGetBuiltInClassId(EFbxBuiltInClass::eNode));
            return source->GetDstObjectCount(nodes) < 2;
        }
        // Constraints belong here too; this build has no constraint class.
        if (is(source, EFbxBuiltInClass::eDeformer)) {
            return true;
        }
    }
    // Geometry weighted maps belong here too; this build has no such class.
    if (is(owner, EFbxBuiltInClass::eGeometry) && is(source, EFbxBuiltInClass::eDeformer)) {
        return true;
    }
    if (is(owner, EFbxBuiltInClass::eSkin) && is(source, EFbxBuiltInClass::eCluster)) {
        return true;
    }
    return recursive;
}

void FbxManager::IncreaseDestroyingSceneFlag() {
    ++mDestroyingSceneCount;
}

void FbxManager::DecreaseDestroyingSceneFlag() {
    if (mDestroyingSceneCount > 0 && --mDestroyingSceneCount == 0) {
        mObjects.Compact();
        mDocuments.Compact();
    }
}

FbxDataType FbxManager::CreateDataType(const char* name, EFbxType type) {
    return FbxDataTypeTable::Register(name, type);
}

FbxDataType FbxManager::GetDataTypeFromName(const char* name) const {
    return FbxDataTypeTable::Find(name);
}

int FbxManager::GetDataTypeCount() const {
    return FbxDataTypeTable::GetCount();
}

FbxDataType FbxManager::GetDataType(int index) const {
    return FbxDataTypeTable::Get(index);
}

}  // namespace vkfbx
