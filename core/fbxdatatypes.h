// Registered data types: the named types of properties, whose names the writers store.
#pragma once

#include "core/fbxpropertytypes.h"

namespace vkfbx {

struct FbxDataTypeInfo;

// A handle to a data type: a name and a storage type. Two data types are equal only when
// they are the same registered type; distinct types may share an EFbxType ("Vector",
// "Color" and "Lcl Translation" are all eFbxDouble3). The default handle is invalid.
class FbxDataType {
public:
    FbxDataType() = default;

    // A new data type outside the process-wide table, owned by the caller until Destroy().
    // Register a type for everyone with FbxManager::CreateDataType instead.
    static FbxDataType Create(const char* name, EFbxType type);
    static FbxDataType Create(const char* name, const FbxDataType& base);
    // Frees a type made by Create and invalidates this handle; registered types are left
    // alone (the table owns them).
    void Destroy();

    bool Valid() const { return mInfo != nullptr; }
    // eFbxUndefined and "" for the invalid handle.
    EFbxType GetType() const;
    const char* GetName() const;

    bool operator==(const FbxDataType& other) const = default;

private:
    friend class FbxDataTypeTable;
    explicit FbxDataType(FbxDataTypeInfo* info) : mInfo(info) {}

    FbxDataTypeInfo* mInfo = nullptr;
};

// The process-wide table. The first manager fills it and the last one empties it (under
// the manager registry's lock); lookups may run on any thread while a manager lives.
class FbxDataTypeTable {
public:
    static void Init();
    static void Release();

    // The registered type of that name (exact match); `type` is used only when the name is
    // new. Invalid for a null or empty name.
    static FbxDataType Register(const char* name, EFbxType type);
    static FbxDataType Find(const char* name);
    // Registered types in registration order.
    static int GetCount();
    static FbxDataType Get(int index);
};

// The registered data type that stands for a storage type ("Number" for eFbxDouble, "Vector"
// for eFbxDouble3, ...); invalid for eFbxUndefined.
FbxDataType FbxGetDataTypeFromEnum(EFbxType type);

// The type name the writers store for a property that is not animatable: the IO name of the
// data type itself, else that of the first listed type with the same EFbxType, else
// "unknown".
const char* FbxGetDataTypeNameForIO(const FbxDataType& dataType);

// The registered data types; valid while a manager lives. FbxUndefinedDT is always invalid.
extern FbxDataType FbxUndefinedDT;
#define VKFBX_DATA_TYPE(global, name, type) extern FbxDataType global;
#include "core/fbxdatatypelist.inc"
#undef VKFBX_DATA_TYPE

}  // namespace vkfbx
