// The manager: creates, owns and destroys the objects of the model.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/fbxclassid.h"
#include "core/fbxdatatypes.h"

namespace vkfbx {

class FbxDocument;
class FbxIOPluginRegistry;
class FbxIOSettings;
class FbxObject;

// Every object is created by one manager and registered with it until it is destroyed;
// destroying the manager destroys whatever is left. One manager and its objects are used
// by one thread at a time; different managers may live on different threads at once.
//
// The first manager of the process registers the classes and data types and runs the
// process hooks; the last one to go releases them. Both happen under one process-wide lock,
// so managers may be created and destroyed on several threads concurrently.
class FbxManager {
public:
    static FbxManager* Create();
    // Destroys the libraries, then every document, then every other object, each list from
    // its first entry; then the manager.
    void Destroy();
    // The first manager of the process while it lives; null otherwise.
    static FbxManager* GetDefaultManager();

    // --- Classes (process-wide) ---
    // Registers a class (null names become ""); the existing class when the name is taken.
    FbxClassId Internal_RegisterFbxClass(const char* name, const FbxClassId& parent,
                                         FbxObjectAllocator allocator,
                                         const char* fileTypeName = nullptr,
                                         const char* fileSubTypeName = nullptr);
    // Replaces the class's allocator and returns the same id.
    FbxClassId Internal_OverrideFbxClass(const FbxClassId& classId, FbxObjectAllocator allocator);
    // Registers C++ class T below `parent` and sets T::ClassId, which the last manager's
    // release resets.
    template <class T>
    FbxClassId RegisterFbxClass(const char* name, const FbxClassId& parent,
                                const char* fileTypeName = nullptr,
                                const char* fileSubTypeName = nullptr) {
        const FbxClassId id =
            Internal_RegisterFbxClass(name, parent, &T::Allocate, fileTypeName, fileSubTypeName);
        BindClassId(&T::ClassId, id);
        return id;
    }
    FbxClassId FindClass(const char* name) const;
    FbxClassId FindFbxFileClass(const char* fileTypeName, const char* fileSubTypeName) const;

    // --- Objects ---
    // Allocates an object of the class, records its runtime class (the clone source's when
    // one is given), makes it a source of `container` when one is given, and registers it.
    // Null when the class is invalid or has no allocator.
    FbxObject* CreateNewObjectFromClassId(const FbxClassId& classId, const char* name,
                                          FbxObject* container = nullptr,
                                          const FbxObject* cloneSource = nullptr);
    // Documents go to the end of the document list, other objects to the end of the object
    // list. An object that is already registered stays where it is.
    void RegisterObject(FbxObject* object);
    // Takes the object out of its list; the others keep their creation order.
    void UnregisterObject(FbxObject* object);
    // Registered objects and documents, each in creation order.
    int GetObjectCount() const;
    FbxObject* GetObject(int index) const;
    int GetDocumentCount() const;
    FbxObject* GetDocumentObject(int index) const;
    template <class TDocument = FbxDocument>
    TDocument* GetDocument(int index) const {
        return static_cast<TDocument*>(GetDocumentObject(index));
    }
    // Whether destroying `owner` also destroys its source `source`: always for a scene's
    // members, a node's unshared attribute, constraints and deformers of nodes, deformers
    // and weighted maps of geometries, clusters of skins; otherwise `recursive`.
    bool CanAutoDestroySrcObject(const FbxObject* owner, const FbxObject* source,
                                 bool recursive) const;
    // Brackets the destruction of a whole scene: the lists are compacted once at the end
    // instead of after each removal.
    void IncreaseDestroyingSceneFlag();
    void DecreaseDestroyingSceneFlag();

    // --- Libraries ---
    // "Fbx Libraries" and, inside it, "Fbx System Libraries" and "Fbx User   Libraries";
    // null when the build has no library class.
    FbxObject* GetRootLibraryObject() const { return mRootLibrary; }
    FbxObject* GetSystemLibraryObject() const { return mSystemLibrary; }
    FbxObject* GetUserLibraryObject() const { return mUserLibrary; }

    // --- Services of the layers above ---
    // The export option tree. The manager forgets it when the object is destroyed.
    template <class TSettings>
    void SetIOSettings(TSettings* settings) {
        mIOSettings = settings;
        mIOSettingsObject = settings;
    }
    void SetIOSettings(std::nullptr_t) {
        mIOSettings = nullptr;
        mIOSettingsObject = nullptr;
    }
    FbxIOSettings* GetIOSettings() const { return mIOSettings; }
    // The reader and writer registry, owned by the manager once handed over; freed after
    // every object is gone. The exporter uses it before the default one.
    FbxIOPluginRegistry* GetIOPluginRegistry() const { return mIOPluginRegistry.get(); }
    // Kept: the one way to give a manager the registry its exporters read.
    void SetIOPluginRegistry(std::shared_ptr<FbxIOPluginRegistry> registry) {
        mIOPluginRegistry = std::move(registry);
    }

    // --- Data types (process-wide) ---
    FbxDataType CreateDataType(const char* name, EFbxType type);
    FbxDataType GetDataTypeFromName(const char* name) const;
    int GetDataTypeCount() const;
    FbxDataType GetDataType(int index) const;

    // While set, destroyed objects leave their links and sources alone (used for objects
    // whose peers are being wiped at the same time).
    bool GetWipeMode() const { return mWipeMode; }

    FbxManager(const FbxManager&) = delete;
    FbxManager& operator=(const FbxManager&) = delete;

private:
    friend class FbxObject;

    // A running SetDocumentObject walk: objects that join `mDocument` while it runs (from
    // the notifications of the links it makes) are queued instead of starting a walk of
    // their own, so that deep hierarchies do not recurse.
    struct DocumentWalk {
        FbxObject* mDocument;
        std::vector<FbxObject*> mQueue;
        std::unordered_set<FbxObject*> mSeen;
        bool Add(FbxObject* object);
    };

    // The registered objects of one kind in creation order. Unregistering clears the slot
    // (the object knows its slot), so tearing down a scene of many objects costs no shifting;
    // the holes are squeezed out before positions are handed out again.
    class ObjectList {
    public:
        int Count() const { return mLive; }
        FbxObject* At(int index) const;
        FbxObject* First() const;
        void Add(FbxObject* object);
        // Compacts at once when holes outnumber entries, unless `deferCompaction`.
        void Remove(FbxObject* object, bool deferCompaction);
        void Compact() const;
        // Calls `visit(object)` for every registered object in order.
        template <class Visitor>
        void ForEach(Visitor&& visit) const;

    private:
        mutable std::vector<FbxObject*> mSlots;
        mutable std::size_t mHead = 0;
        int mLive = 0;
    };

    FbxManager();
    ~FbxManager();

    static void BindClassId(FbxClassId* slot, const FbxClassId& classId);
    ObjectList& ListOf(const FbxObject* object);
    void CreateLibraries();
    void DestroyLibraries();
    // Destroys every registered object at once (see Destroy).
    void DestroyAllObjects();

    ObjectList mObjects;
    ObjectList mDocuments;
    int mDestroyingSceneCount = 0;
    DocumentWalk* mDocumentWalk = nullptr;
    bool mWipeMode = false;
    FbxObject* mRootLibrary = nullptr;
    FbxObject* mSystemLibrary = nullptr;
    FbxObject* mUserLibrary = nullptr;
    FbxIOSettings* mIOSettings = nullptr;
    const FbxObject* mIOSettingsObject = nullptr;
    std::shared_ptr<FbxIOPluginRegistry> mIOPluginRegistry;
};

}  // namespace vkfbx
