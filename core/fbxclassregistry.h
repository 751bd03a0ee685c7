// The process-wide class set: registration, lookup, and how C++ classes attach to it.
#pragma once

#include "core/fbxclassid.h"
#include "core/fbxclasstable.h"

namespace vkfbx {

// Ties a C++ class to a registered class: VKFBX_OBJECT_IMPLEMENT records one per class at
// load time, and every time the first manager registers the classes the binding's static
// id is set and its allocator installed. A class named in the built-in table takes the
// table's parent and names; any other class is registered below *mParentClassId with the
// names given here.
struct FbxClassBinding {
    const char* mName;
    FbxClassId* mClassId;           // the class's static ClassId
    FbxObjectAllocator mAllocator;  // null for an abstract class
    const FbxClassId* mParentClassId;
    const char* mFileTypeName = nullptr;
    const char* mFileSubTypeName = nullptr;
    const char* mObjectTypePrefix = nullptr;
};

class FbxClassBindingRegistrar {
public:
    explicit FbxClassBindingRegistrar(const FbxClassBinding& binding);
};

// Work that belongs to the process rather than to one manager, such as global tables of
// layers above the core: run when the first manager is created (after the classes and data
// types are registered) and when the last one is destroyed (after they are released), under
// the manager registry's lock. Register at load time with a namespace-scope instance.
using FbxProcessHook = void (*)();
class FbxProcessHookRegistrar {
public:
    FbxProcessHookRegistrar(FbxProcessHook onFirstManager, FbxProcessHook onLastManager);
};

// The class set. Init and Release run under the manager registry's lock (FbxManager); the
// other functions may run on any thread while a manager lives.
class FbxClassRegistry {
public:
    // Registers the built-in table, then every bound class outside it; attaches the bound
    // allocators and sets the bound static ids.
    static void Init();
    // Resets every bound static id and frees every class record.
    static void Release();

    // A new class (null names become ""); the existing class when the name is taken.
    static FbxClassId Register(const char* name, const FbxClassId& parent,
                               FbxObjectAllocator allocator, const char* fileTypeName,
                               const char* fileSubTypeName);
    // Records a static id to be reset when the classes are released.
    static void BindClassId(FbxClassId* slot, const FbxClassId& classId);

    static FbxClassId Find(const char* name);
    // By file type name and sub-type name; the first class registered under the pair.
    static FbxClassId FindFileClass(const char* fileTypeName, const char* fileSubTypeName);
    static FbxClassId GetBuiltIn(EFbxBuiltInClass builtIn);
    // The classes ordered by name (byte-wise).
    static int GetClassCount();
    static FbxClassId GetClass(int index);

    static void RunFirstManagerHooks();
    static void RunLastManagerHooks();
};

}  // namespace vkfbx
