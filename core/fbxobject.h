// The base of every object of the model: identity, names, flags, properties and links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fbxclassid.h"
#include "core/fbxclassregistry.h"
#include "core/fbxconnectevent.h"
#include "core/fbxproperty.h"

namespace vkfbx {

class FbxDocument;
class FbxManager;
class FbxScene;

// The registry members of an object class: the static class id, GetClassId and the two
// creators, and for a class that can be instantiated the allocator. The creators of an
// abstract class yield whatever its class's allocator makes: nothing, unless another class
// stands in for it (as the keyed curve does for FbxAnimCurve). Place the macro at the top of
// the class body; the body continues public. A concrete class defines a constructor taking
// (FbxManager&, const char* name) and implements the members with VKFBX_OBJECT_IMPLEMENT.
#define VKFBX_ABSTRACT_OBJECT_DECLARE(Class, Parent)                      \
public:                                                                   \
    using ParentClass = Parent;                                           \
    static ::vkfbx::FbxClassId ClassId;                                   \
    ::vkfbx::FbxClassId GetClassId() const override {                     \
        return ClassId;                                                   \
    }                                                                     \
    static Class* Create(::vkfbx::FbxManager* manager, const char* name); \
    static Class* Create(::vkfbx::FbxObject* container, const char* name);

#define VKFBX_OBJECT_DECLARE(Class, Parent)                                             \
    VKFBX_ABSTRACT_OBJECT_DECLARE(Class, Parent)                                        \
    static ::vkfbx::FbxObject* Allocate(::vkfbx::FbxManager& manager, const char* name, \
                                        const ::vkfbx::FbxObject* cloneSource);

// Defines the members declared above. Use at namespace scope in the class's source file,
// inside namespace vkfbx.
#define VKFBX_ABSTRACT_OBJECT_DEFINE(Class)                                               \
    ::vkfbx::FbxClassId Class::ClassId;                                                   \
    Class* Class::Create(::vkfbx::FbxManager* manager, const char* name) {                \
        return static_cast<Class*>(::vkfbx::FbxCreateObject(manager, ClassId, name));     \
    }                                                                                     \
    Class* Class::Create(::vkfbx::FbxObject* container, const char* name) {               \
        return static_cast<Class*>(::vkfbx::FbxCreateObjectIn(container, ClassId, name)); \
    }

#define VKFBX_OBJECT_DEFINE(Class)                                                      \
    VKFBX_ABSTRACT_OBJECT_DEFINE(Class)                                                 \
    ::vkfbx::FbxObject* Class::Allocate(::vkfbx::FbxManager& manager, const char* name, \
                                        const ::vkfbx::FbxObject* cloneSource) {        \
        return FinishAllocation(new Class(manager, name), cloneSource);                 \
    }

// Binds the C++ class to the registered class of the same name, every time the first
// manager registers the classes: the static id is set and the allocator installed. A class
// of the built-in table (FbxClassTable) takes the table's parent and file names; any other
// class is registered below its C++ parent. Without a binding, a class is registered at run
// time with FbxManager::RegisterFbxClass.
#define VKFBX_ABSTRACT_OBJECT_BIND(Class)                                    \
    static const ::vkfbx::FbxClassBindingRegistrar sFbxClassBinding_##Class( \
        ::vkfbx::FbxClassBinding{#Class, &Class::ClassId, nullptr, &Class::ParentClass::ClassId})

#define VKFBX_OBJECT_BIND(Class)                                             \
    static const ::vkfbx::FbxClassBindingRegistrar sFbxClassBinding_##Class( \
        ::vkfbx::FbxClassBinding{#Class, &Class::ClassId, &Class::Allocate,  \
                                 &Class::ParentClass::ClassId})

// Definition and binding together: what a class of the library uses.
#define VKFBX_ABSTRACT_OBJECT_IMPLEMENT(Class) \
    VKFBX_ABSTRACT_OBJECT_DEFINE(Class)        \
    VKFBX_ABSTRACT_OBJECT_BIND(Class)

#define VKFBX_OBJECT_IMPLEMENT(Class) \
    VKFBX_OBJECT_DEFINE(Class)        \
    VKFBX_OBJECT_BIND(Class)

// The same for a class outside the built-in table that its records name otherwise than its
// parent's: FileType and FileSubType are the record's type and sub-type names.
#define VKFBX_OBJECT_IMPLEMENT_AS(Class, FileType, FileSubType)              \
    VKFBX_OBJECT_DEFINE(Class)                                               \
    static const ::vkfbx::FbxClassBindingRegistrar sFbxClassBinding_##Class( \
        ::vkfbx::FbxClassBinding{#Class, &Class::ClassId, &Class::Allocate,  \
                                 &Class::ParentClass::ClassId, FileType, FileSubType, nullptr})

// `CreateNewObjectFromClassId(classId, name, null, null)` on the manager; null for a null
// manager.
FbxObject* FbxCreateObject(FbxManager* manager, const FbxClassId& classId, const char* name);
// The same with `container` as container, on the container's manager; null for a null
// container or one without manager.
FbxObject* FbxCreateObjectIn(FbxObject* container, const FbxClassId& classId, const char* name);

class FbxObject {
public:
    using ParentClass = void;
    static FbxClassId ClassId;
    virtual FbxClassId GetClassId() const { return ClassId; }
    static FbxObject* Create(FbxManager* manager, const char* name);
    static FbxObject* Create(FbxObject* container, const char* name);
    static FbxObject* Allocate(FbxManager& manager, const char* name, const FbxObject* cloneSource);

    enum EObjectFlag : std::uint32_t {
        eNone = 0,
        eInitialized = 1u << 0,  // construction finished; property notifications arrive
        eSystem = 1u << 1,       // kept by the manager when it clears user objects
        eSavable = 1u << 2,      // writers write the object
        eSelected = 1u << 3,
        eContentLoaded = 1u << 5,
    };

    enum EPropertyNotifyType {
        ePropertySetRequest = 0,  // before a value is stored; false refuses the store
        ePropertySet = 1,         // after a value was stored
        ePropertyGet = 2,         // before a value is read
    };

    enum ECloneType {
        eDeepClone,       // a new object with copies of every value
        eReferenceClone,  // a new object that inherits every value from the original
    };

    // Unregisters the object, runs Destruct (which may destroy sources the object owns, see
    // FbxManager::CanAutoDestroySrcObject) and frees it. The only way objects are freed.
    void Destroy(bool recursive = false);

    // --- Identity ---
    FbxManager* GetFbxManager() const { return mManager; }
    // Unique in the process, in creation order, never reused.
    FbxUInt64 GetUniqueID() const { return mUniqueId; }
    // The class the object was created as; GetClassId() when none was recorded.
    FbxClassId GetRuntimeClassId() const;
    void SetRuntimeClassId(const FbxClassId& classId) { mRuntimeClassId = classId; }
    template <class T>
    bool Is() const {
        return GetClassId().Is(T::ClassId);
    }
    bool Is(const FbxClassId& classId) const { return GetClassId().Is(classId); }
    // True for FbxDocument and the classes derived from it (scenes, libraries).
    bool IsDocument() const;

    // True when the object's values are inherited from another object's page instead of
    // its class defaults (an object made by a reference clone).
    bool IsAReferenceTo() const;
    // That other object, or null.
    FbxObject* GetReferenceTo() const;

    // --- Names ---
    void SetName(const char* name);
    const char* GetName() const { return mCurrentName.c_str(); }
    const char* GetInitialName() const {
        return mOtherNames && mOtherNames->mHasInitialName ? mOtherNames->mInitialName.c_str()
                                                           : mCurrentName.c_str();
    }
    // Sets the initial and the current name.
    void SetInitialName(const char* name);
    void SetNameSpace(const std::string& nameSpace);
    std::string GetNameSpaceOnly() const {
        return mOtherNames ? mOtherNames->mNameSpace : std::string();
    }
    // The runtime class's object type prefix followed by the name: "Model::Hips".
    std::string GetNameWithNameSpacePrefix() const;
    std::string GetNameWithoutNameSpacePrefix() const { return mCurrentName; }
    // The name without its namespace: every occurrence of the namespace removed, then the
    // first character (the namespace separator) dropped; the plain name when the namespace
    // is empty.
    std::string GetNameOnly() const;
    // The text after the first "::" (all of it when there is none).
    static std::string StripPrefix(std::string_view name);
    // The text after the last ":".
    static std::string RemovePrefix(std::string_view name);

    // --- Flags ---
    void SetObjectFlags(EObjectFlag flags, bool value);
    // True when any of the given bits is set.
    bool GetObjectFlags(EObjectFlag flags) const { return (mObjectFlags & flags) != 0; }
    void SetAllObjectFlags(FbxUInt flags) { mObjectFlags = flags; }
    FbxUInt GetAllObjectFlags() const { return mObjectFlags; }
    virtual void SetSelected(bool selected) { SetObjectFlags(eSelected, selected); }
    virtual bool GetSelected() { return GetObjectFlags(eSelected); }

    // --- Type names for the writers ---
    // The runtime class's file sub-type name unless a class says otherwise.
    virtual const char* GetTypeName() const;
    virtual std::vector<std::string> GetTypeFlags() const { return {}; }

    // --- Properties ---
    // The root of the object's page; its links are the object's links.
    FbxProperty RootProperty;
    FbxProperty FindProperty(const char* name, bool caseSensitive = true) const;
    FbxProperty FindPropertyHierarchical(const char* name, bool caseSensitive = true) const;
    // The object's properties in creation order (base class first, user properties last).
    FbxProperty GetFirstProperty() const;
    FbxProperty GetNextProperty(const FbxProperty& property) const;
    // The root of the class defaults this object inherits from.
    FbxProperty GetClassRootProperty() const;

    // --- Links, forwarded to the root property ---
    bool ConnectSrcObject(FbxObject* object, FbxConnection::EType type = FbxConnection::eNone) {
        return RootProperty.ConnectSrcObject(object, type);
    }
    bool ConnectDstObject(FbxObject* object, FbxConnection::EType type = FbxConnection::eNone) {
        return RootProperty.ConnectDstObject(object, type);
    }
    bool ConnectSrcProperty(const FbxProperty& property) {
        return RootProperty.ConnectSrcProperty(property);
    }
    bool ConnectDstProperty(const FbxProperty& property) {
        return RootProperty.ConnectDstProperty(property);
    }
    bool IsConnectedSrcObject(const FbxObject* object) const {
        return RootProperty.IsConnectedSrcObject(object);
    }
    bool IsConnectedDstObject(const FbxObject* object) const {
        return RootProperty.IsConnectedDstObject(object);
    }
    bool IsConnectedSrcProperty(const FbxProperty& property) const {
        return RootProperty.IsConnectedSrcProperty(property);
    }
    bool IsConnectedDstProperty(const FbxProperty& property) const {
        return RootProperty.IsConnectedDstProperty(property);
    }
    bool DisconnectSrcObject(FbxObject* object) { return RootProperty.DisconnectSrcObject(object); }
    bool DisconnectDstObject(FbxObject* object) { return RootProperty.DisconnectDstObject(object); }
    bool DisconnectSrcProperty(const FbxProperty& property) {
        return RootProperty.DisconnectSrcProperty(property);
    }
    bool DisconnectDstProperty(const FbxProperty& property) {
        return RootProperty.DisconnectDstProperty(property);
    }
    bool DisconnectAllSrcObject() { return RootProperty.DisconnectAllSrcObject(); }
    bool DisconnectAllSrcObject(const FbxCriteria& criteria) {
        return RootProperty.DisconnectAllSrcObject(criteria);
    }
    bool DisconnectAllDstObject() { return RootProperty.DisconnectAllDstObject(); }
    bool DisconnectAllDstObject(const FbxCriteria& criteria) {
        return RootProperty.DisconnectAllDstObject(criteria);
    }
    int GetSrcObjectCount() const { return RootProperty.GetSrcObjectCount(); }
    int GetSrcObjectCount(const FbxCriteria& criteria) const {
        return RootProperty.GetSrcObjectCount(criteria);
    }
    FbxObject* GetSrcObject(int index = 0) const { return RootProperty.GetSrcObject(index); }
    FbxObject* GetSrcObject(const FbxCriteria& criteria, int index = 0) const {
        return RootProperty.GetSrcObject(criteria, index);
    }
    int GetDstObjectCount() const { return RootProperty.GetDstObjectCount(); }
    int GetDstObjectCount(const FbxCriteria& criteria) const {
        return RootProperty.GetDstObjectCount(criteria);
    }
    FbxObject* GetDstObject(int index = 0) const { return RootProperty.GetDstObject(index); }
    FbxObject* GetDstObject(const FbxCriteria& criteria, int index = 0) const {
        return RootProperty.GetDstObject(criteria, index);
    }
    template <class T>
    int GetSrcObjectCount() const {
        return RootProperty.GetSrcObjectCount<T>();
    }
    template <class T>
    T* GetSrcObject(int index = 0) const {
        return RootProperty.GetSrcObject<T>(index);
    }
    template <class T>
    int GetDstObjectCount() const {
        return RootProperty.GetDstObjectCount<T>();
    }
    template <class T>
    T* GetDstObject(int index = 0) const {
        return RootProperty.GetDstObject<T>(index);
    }
    int GetSrcPropertyCount() const { return RootProperty.GetSrcPropertyCount(); }
    FbxProperty GetSrcProperty(int index = 0) const { return RootProperty.GetSrcProperty(index); }
    int GetDstPropertyCount() const { return RootProperty.GetDstPropertyCount(); }
    FbxProperty GetDstProperty(int index = 0) const { return RootProperty.GetDstProperty(index); }

    // --- Documents ---
    // The first destination object that is a document; null when none.
    FbxObject* GetDocumentObject() const;
    // Follows the documents upwards to the topmost one; an object without document answers
    // itself when it is a document, else null.
    FbxObject* GetRootDocumentObject() const;
    // The first destination object that is a scene; null when none.
    FbxObject* GetSceneObject() const;
    // With a document: joins it (when the object has no document yet, or already has this
    // one) and brings along every source object, of the object and of each of its
    // properties, that has no document, recursively. An object that belongs to another
    // document keeps it. With null: leaves the current document.
    virtual void SetDocumentObject(FbxObject* document);
    // The typed forms; they compile where scene/fbxdocument.h (scene/fbxscene.h) is included.
    template <class TDocument = FbxDocument>
    TDocument* GetDocument() const {
        return static_cast<TDocument*>(GetDocumentObject());
    }
    template <class TScene = FbxScene>
    TScene* GetScene() const {
        return static_cast<TScene*>(GetSceneObject());
    }
    template <class TDocument>
    void SetDocument(TDocument* document) {
        SetDocumentObject(document);
    }
    void SetDocument(std::nullptr_t) { SetDocumentObject(nullptr); }

    // --- Copies ---
    // Copies the names and every property value of an object of the same class (other
    // classes are ignored); returns this object.
    virtual FbxObject& Copy(const FbxObject& other);
    // A new object of the same runtime class in `container` (or on the manager alone).
    virtual FbxObject* Clone(ECloneType type = eDeepClone, FbxObject* container = nullptr) const;

    // --- User data ---
    void SetUserDataPtr(FbxUInt64 id, void* data);
    void* GetUserDataPtr(FbxUInt64 id) const;

    // --- Notifications ---
    // Every link made or removed with this object at one end, source side first. A false
    // answer to a request refuses it. The base joins documents (see SetDocumentObject) and
    // makes a document refuse an object that is already one of its sources.
    virtual bool ConnectNotify(const FbxConnectEvent& event);
    // Called around property stores and before reads, only once eInitialized is set. The
    // base answers true.
    virtual bool PropertyNotify(EPropertyNotifyType type, FbxProperty& property);

    FbxObject(const FbxObject&) = delete;
    FbxObject& operator=(const FbxObject&) = delete;

protected:
    // Names the object and takes its unique id; the page comes with Construct.
    FbxObject(FbxManager& manager, const char* name);
    virtual ~FbxObject();

    // Runs after the constructor: builds the property page (see FinishAllocation). Classes
    // that extend it call their parent's first.
    virtual void Construct(const FbxObject* cloneSource);
    // Creates the class's built-in properties; `forceSet` is true for the first instance of
    // the class, whose values become the class defaults. Classes call their parent's first.
    virtual void ConstructProperties(bool forceSet);
    // Runs before the storage is freed; classes that extend it call their parent's last.
    virtual void Destruct(bool recursive);

    // Construct, then eInitialized: the tail of every allocator.
    static FbxObject* FinishAllocation(FbxObject* object, const FbxObject* cloneSource);

private:
    friend class FbxManager;

    void DestroyOwnedSources(bool recursive);
    // The manager's teardown: first every object it destroys is marked (the object and its
    // page), then each drops every link of every property, telling only peers that are not
    // marked.
    void MarkForTeardown();
    void ForgetLinksForTeardown();
    // Unlinks every property, detaches the page from this object and drops the reference.
    void ReleasePage();
    void CopyProperties(const FbxObject& other);
    bool HasSourceObjects() const;

    // The first document or scene among the root's destinations, as read from the root's
    // link point while its destination list had the version kept with it. Every link made
    // asks for the document of both ends (to bring the source into it) and every host call
    // for the scene of its node, so each answer is kept until the list changes.
    struct CachedDestination {
        const FbxConnectionPoint* mPoint = nullptr;  // null: nothing read yet
        std::uint64_t mVersion = 0;
        FbxObject* mObject = nullptr;
    };
    FbxObject* FirstDestination(CachedDestination& cache, EFbxBuiltInClass builtIn) const;

    // The names besides the current one: nearly every object keeps its initial name and has
    // no namespace, so they take room only once one of them differs.
    struct OtherNames {
        bool mHasInitialName = false;  // false: the initial name is the current one
        std::string mInitialName;
        std::string mNameSpace;
    };
    OtherNames& EditOtherNames();

    std::string mCurrentName;
    std::unique_ptr<OtherNames> mOtherNames;
    FbxClassId mRuntimeClassId;
    std::unique_ptr<std::vector<std::pair<FbxUInt64, void*>>> mUserData;
    FbxManager* mManager;
    FbxUInt64 mUniqueId;
    FbxUInt mObjectFlags;
    int mRegistrySlot = -1;  // position in the manager's list, -1 when not registered
    bool mDestroying = false;
    mutable CachedDestination mDocument;
    mutable CachedDestination mScene;
};

constexpr FbxObject::EObjectFlag operator|(FbxObject::EObjectFlag a, FbxObject::EObjectFlag b) {
    return static_cast<FbxObject::EObjectFlag>(static_cast<std::uint32_t>(a) |
                                               static_cast<std::uint32_t>(b));
}

}  // namespace vkfbx
