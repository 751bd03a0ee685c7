// Class handles of the object model: FbxClassId and the class record behind it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/fbxpropertyhandle.h"

namespace vkfbx {

class FbxManager;
class FbxObject;
class FbxPropertyPage;

// Creates one instance of a class: storage, constructor, Construct, eInitialized.
using FbxObjectAllocator = FbxObject* (*)(FbxManager& manager, const char* name,
                                          const FbxObject* cloneSource);

// One registered class. Owned by the process-wide class set; lives from the registration
// (with the first manager) to the release (with the last manager). The names and the parent
// never change after registration; the allocator, the prefix, the class root page and the
// instance count may be used from several threads at once.
struct FbxClassIdInfo {
    FbxClassIdInfo(std::string name, FbxClassIdInfo* parent, FbxObjectAllocator allocator,
                   std::string fileTypeName, std::string fileSubTypeName);
    ~FbxClassIdInfo();
    FbxClassIdInfo(const FbxClassIdInfo&) = delete;
    FbxClassIdInfo& operator=(const FbxClassIdInfo&) = delete;

    const std::string mName;
    FbxClassIdInfo* const mParent;
    std::atomic<FbxObjectAllocator> mAllocator;
    const std::string mFileTypeName;
    const std::string mFileSubTypeName;
    // Published without a lock for the writers' per-object name lookups; every prefix ever
    // set stays allocated until the class is released, so a reader never sees a freed one.
    std::atomic<const std::string*> mObjectTypePrefix{nullptr};

    // Guards the class root page, its creation and its release, and the prefix list.
    // Recursive so that code running inside the first instance's construction may still
    // ask its class for the defaults.
    std::recursive_mutex mMutex;
    FbxPropertyPage* mRootPage = nullptr;
    std::atomic<int> mInstanceCount{0};
    std::vector<std::unique_ptr<std::string>> mPrefixes;
};

// A value handle on a registered class; the default handle is the invalid class. Two ids
// are equal when they name the same class record.
class FbxClassId {
public:
    constexpr FbxClassId() = default;
    constexpr explicit FbxClassId(FbxClassIdInfo* info) : mInfo(info) {}

    constexpr bool IsValid() const { return mInfo != nullptr; }
    // "" for the invalid class.
    const char* GetName() const;
    FbxClassId GetParent() const;
    // True when `other` is this class or one of its ancestors.
    bool Is(const FbxClassId& other) const;

    // Calls the allocator; null when the class is invalid or has none (an abstract class or
    // one whose C++ type is not part of this build).
    FbxObject* Create(FbxManager& manager, const char* name, const FbxObject* cloneSource) const;
    // Replaces the allocator; false for the invalid class.
    bool Override(FbxObjectAllocator allocator) const;
    FbxObjectAllocator GetAllocator() const;

    // The record name in FBX files; with `askParent`, the first non-empty name up the chain.
    const char* GetFbxFileTypeName(bool askParent = false) const;
    const char* GetFbxFileSubTypeName() const;
    // The prefix put before object names in files ("Model::"). Reading it walks up the
    // chain to the first class that has one; "" when none has.
    void SetObjectTypePrefix(const char* prefix) const;
    const char* GetObjectTypePrefix() const;

    // The root of the class root page: the class-level defaults that instances inherit.
    // Invalid while the class has no instance.
    FbxPropertyHandle GetRootClassDefaultPropertyHandle() const;
    // Live instances of exactly this class. Dropping the count to 0 releases the class root
    // page, so that the next instance builds the defaults afresh.
    int ClassInstanceDecRef() const;
    int GetInstanceRef() const;

    FbxClassIdInfo* GetClassIdInfo() const { return mInfo; }
    constexpr bool operator==(const FbxClassId& other) const = default;

private:
    FbxClassIdInfo* mInfo = nullptr;
};

// Joins a new instance to its class for the length of its construction: counts the instance
// and hands out the class root page. The first instance since the class was last emptied
// gets a new, empty root page and keeps the class locked until the scope ends, so that
// instances on other threads wait until the defaults are complete instead of reading half
// a page. Later instances only take the lock for the count.
class FbxClassInstanceScope {
public:
    enum EKind {
        eInheritDefaults,  // the class root page is complete: inherit from it
        eFirstInstance,    // build the defaults on the instance, then move them up
        eStandalone,       // no class root (clone, invalid class, or nested in the first
                           // instance's own construction): the instance holds its values
    };

    // `useClassRoot` false (clones) only counts the instance.
    FbxClassInstanceScope(FbxClassIdInfo* info, bool useClassRoot);
    ~FbxClassInstanceScope();
    FbxClassInstanceScope(const FbxClassInstanceScope&) = delete;
    FbxClassInstanceScope& operator=(const FbxClassInstanceScope&) = delete;

    EKind GetKind() const { return mKind; }
    FbxPropertyPage* GetRootPage() const { return mRootPage; }

private:
    FbxClassIdInfo* mInfo;
    EKind mKind = eStandalone;
    FbxPropertyPage* mRootPage = nullptr;
};

// Ends an instance's membership of its class (the counterpart of FbxClassInstanceScope).
void FbxClassReleaseInstance(FbxClassIdInfo* info);

}  // namespace vkfbx
