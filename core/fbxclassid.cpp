#include "core/fbxclassid.h"

#include <utility>

#include "core/fbxpropertypage.h"

namespace vkfbx {

FbxClassIdInfo::FbxClassIdInfo(std::string name, FbxClassIdInfo* parent,
                               FbxObjectAllocator allocator, std::string fileTypeName,
                               std::string fileSubTypeName)
    : mName(std::move(name)),
      mParent(parent),
      mAllocator(allocator),
      mFileTypeName(std::move(fileTypeName)),
      mFileSubTypeName(std::move(fileSubTypeName)) {}

FbxClassIdInfo::~FbxClassIdInfo() {
    // Gives up the record's own reference when the class goes away with its page still set.
    if (mRootPage) {
        mRootPage->Release();
    }
}

const char* FbxClassId::GetName() const {
    return mInfo ? mInfo->mName.c_str() : "";
}

FbxClassId FbxClassId::GetParent() const {
    return FbxClassId(mInfo ? mInfo->mParent : nullptr);
}

bool FbxClassId::Is(const FbxClassId& other) const {
    if (!other.mInfo) {
        // An invalid `other` matches nothing, so two invalid handles compare equal with == but Is
        // returns false.
        return false;
    }
    for (const FbxClassIdInfo* info = mInfo; info; info = info->mParent) {
        if (info == other.mInfo) {
            return true;
        }
    }
    return false;
}

FbxObject* FbxClassId::Create(FbxManager& manager, const char* name,
                              const FbxObject* cloneSource) const {
    // Loaded once, so the null test and the call use the same pointer even if Override runs in
    // between.
    const FbxObjectAllocator allocator = GetAllocator();
    return allocator ? allocator(manager, name, cloneSource) : nullptr;
}

bool FbxClassId::Override(FbxObjectAllocator allocator) const {
    if (!mInfo) {
        return false;
    }
    mInfo->mAllocator.store(allocator, std::memory_order_release);
    return true;
}

FbxObjectAllocator FbxClassId::GetAllocator() const {
    return mInfo ? mInfo->mAllocator.load(std::memory_order_acquire) : nullptr;
}

const char* FbxClassId::GetFbxFileTypeName(bool askParent) const {
    for (const FbxClassIdInfo* info = mInfo; info; info = info->mParent) {
        // Without `askParent` the loop ends at the first record, even when its name is empty.
        if (!info->mFileTypeName.empty() || !askParent) {
            return info->mFileTypeName.c_str();
        }
    }
    return "";
}

const char* FbxClassId::GetFbxFileSubTypeName() const {
    return mInfo ? mInfo->mFileSubTypeName.c_str() : "";
}

void FbxClassId::SetObjectTypePrefix(const char* prefix) const {
    if (!mInfo) {
        return;
    }
    std::lock_guard lock(mInfo->mMutex);
    // Null is stored as an empty prefix, which GetObjectTypePrefix skips in favour of an
    // ancestor's. The strings are held by pointer, so growth of the list does not move one that a
    // reader already holds.
    mInfo->mPrefixes.push_back(std::make_unique<std::string>(prefix ? prefix : ""));
    mInfo->mObjectTypePrefix.store(mInfo->mPrefixes.back().get(), std::memory_order_release);
}

const char* FbxClassId::GetObjectTypePrefix() const {
    for (const FbxClassIdInfo* info = mInfo; info; info = info->mParent) {
        const std::string* prefix = info->mObjectTypePrefix.load(std::memory_order_acquire);
        if (prefix && !prefix->empty()) {
            return prefix->c_str();
        }
    }
    return "";
}

FbxPropertyHandle FbxClassId::GetRootClassDefaultPropertyHandle() const {
    if (!mInfo) {
        return FbxPropertyHandle();
    }
    std::lock_guard lock(mInfo->mMutex);
    return mInfo->mRootPage ? FbxPropertyHandle(mInfo->mRootPage, 0) : FbxPropertyHandle();
}

int FbxClassId::ClassInstanceDecRef() const {
    if (!mInfo) {
        return 0;
    }
    std::lock_guard lock(mInfo->mMutex);
    // A surplus call returns 0 here, so the count cannot go negative.
    if (mInfo->mInstanceCount.load() <= 0) {
        return 0;
    }
    const int count = --mInfo->mInstanceCount;
    // The page can be null at this point, for example when clones were the class's sole instances.
    if (count == 0 && mInfo->mRootPage) {
        // Instance pages hold their own reference, so a page still in use stays valid.
        mInfo->mRootPage->Release();
        mInfo->mRootPage = nullptr;
    }
    return count;
}

int FbxClassId::GetInstanceRef() const {
    // A snapshot without the lock; other threads may change the count right after.
    return mInfo ? mInfo->mInstanceCount.load(std::memory_order_relaxed) : 0;
}

FbxClassInstanceScope::FbxClassInstanceScope(FbxClassIdInfo* info, bool useClassRoot)
    : mInfo(info) {
    if (!mInfo) {
        return;
    }
    // Locked by hand because the first instance must hold the mutex beyond this constructor, until
    // the destructor.
    mInfo->mMutex.lock();
    // Clones are counted too, so a living clone keeps the root page from being released.
    ++mInfo->mInstanceCount;
    if (!useClassRoot) {
        mInfo->mMutex.unlock();
        return;
    }
    if (!mInfo->mRootPage) {
        mInfo->mRootPage = FbxPropertyPage::CreateClassRoot(mInfo->mName.c_str());
        mRootPage = mInfo->mRootPage;
        mKind = eFirstInstance;
        return;  // stays locked until the defaults are complete
    }
    // A frozen page is complete, so its defaults can be inherited.
    if (mInfo->mRootPage->IsFrozen()) {
        mRootPage = mInfo->mRootPage;
        mKind = eInheritDefaults;
    }
    // An unfinished root page can only be seen here by the thread that is building it (the
    // lock is recursive); the nested instance then keeps all its values itself.
    mInfo->mMutex.unlock();
}

FbxClassInstanceScope::~FbxClassInstanceScope() {
    // The other kinds have already unlocked in the constructor. A recursive mutex must be unlocked
    // by its owner, so the scope has to end on the thread that began it.
    if (mKind == eFirstInstance) {
        mInfo->mMutex.unlock();
    }
}

void FbxClassReleaseInstance(FbxClassIdInfo* info) {
    if (info) {
        FbxClassId(info).ClassInstanceDecRef();
    }
}

}  // namespace vkfbx
