/*
 * Keeps the process-wide table of named data types and the global handles to the built-in ones.
 * Init registers each built-in type and stores the resulting handle in its global; Release resets
 * those globals and then frees the table. A handle is a bare pointer to a type record, so equality
 * means the same record, and the table holds one record per name to make that work. Types made by
 * Create stay outside the table and belong to the caller. The last two functions map storage types
 * to handles and handles to the names used for IO.
 */
#include "core/fbxdatatypes.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vkfbx {

// What a handle points to. Destroy reads mRegistered to decide whether the record may be deleted.
struct FbxDataTypeInfo {
    std::string mName;
    EFbxType mType = eFbxUndefined;
    bool mRegistered = false;  // owned by the process-wide table
};

// These globals start out as invalid handles and become usable only after FbxDataTypeTable::Init.
FbxDataType FbxUndefinedDT;
#define VKFBX_DATA_TYPE(global, name, type) FbxDataType global;
#include "core/fbxdatatypelist.inc"
#undef VKFBX_DATA_TYPE

namespace {

// Holds the address of the global, not its value, so the array can be a compile-time constant
// although the handles are filled in later.
struct BuiltInDataType {
    FbxDataType* mGlobal;
    const char* mName;
    EFbxType mType;
};

constexpr BuiltInDataType kBuiltInDataTypes[] = {
#define VKFBX_DATA_TYPE(global, name, type) {&global, name, type},
#include "core/fbxdatatypelist.inc"
#undef VKFBX_DATA_TYPE
};

// The registered types in registration order, with a name lookup. Guarded by its own lock
// so that lookups on several threads may run beside a registration.
struct DataTypeTable {
    // Lookups take it shared; Register and Release take it exclusively.
    std::shared_mutex mMutex;
    // Each record is allocated separately, so its address stays fixed while the vector grows.
    // Handles and map entries rely on that.
    std::vector<std::unique_ptr<FbxDataTypeInfo>> mTypes;
    // The keys are views of the records' own mName, so a key is usable only as long as its record
    // lives and its name is unchanged.
    std::unordered_map<std::string_view, FbxDataTypeInfo*> mByName;
};

// The table is constructed on first use, which C++ makes thread-safe, so it does not depend on the
// initialization order of other statics.
DataTypeTable& Table() {
    static DataTypeTable table;
    return table;
}

// Points at the global for the same reason as BuiltInDataType: a copy taken at static
// initialization could hold an invalid handle.
struct IoName {
    const FbxDataType* mType;
    const char* mName;
};

// Order matters: the fallback by storage type takes the first entry of that storage type.
const IoName kIoNames[] = {
    {&FbxCharDT, "Byte"},
    {&FbxUCharDT, "UByte"},
    {&FbxShortDT, "Short"},
    {&FbxUShortDT, "UShort"},
    {&FbxUIntDT, "UInteger"},
    {&FbxLongLongDT, "LongLong"},
    {&FbxULongLongDT, "ULongLong"},
    {&FbxHalfFloatDT, "HalfFloat"},
    {&FbxActionDT, "Action"},
    {&FbxBoolDT, "bool"},
    {&FbxIntDT, "int"},
    {&FbxColor3DT, "ColorRGB"},
    {&FbxColor4DT, "ColorRGBA"},
    {&FbxTimeDT, "KTime"},
    {&FbxTimeCodeDT, "KTimeCode"},
    {&FbxEnumDT, "enum"},
    {&FbxDoubleDT, "double"},
    {&FbxDouble2DT, "Vector2D"},
    {&FbxDouble3DT, "Vector3D"},
    {&FbxDouble4DT, "Vector4D"},
    {&FbxReferencePropertyDT, "ReferenceProperty"},
    {&FbxStringDT, "KString"},
    {&FbxReferenceObjectDT, "object"},
    {&FbxEventDT, "event"},
    {&FbxStringListDT, "stringlist"},
    {&FbxFloatDT, "float"},
    {&FbxCharPtrDT, "charptr"},
    {&FbxBlobDT, "Blob"},
    {&FbxDouble4x4DT, "matrix4x4"},
    {&FbxCompoundDT, "Compound"},
    {&FbxDistanceDT, "Distance"},
    {&FbxPresetsDT, "Presets"},
    {&FbxStatisticsDT, "Statistics"},
    {&FbxUnitsDT, "Units"},
    {&FbxWarningDT, "Warning"},
    {&FbxDateTimeDT, "DateTime"},
    {&FbxWebDT, "Web"},
    {&FbxTextLineDT, "TextLine"},
    {&FbxAliasDT, "Alias"},
    {&FbxVisibilityInheritanceDT, "Visibility Inheritance"},
};

}  // namespace

// Makes a separate record even when the table has a type of that name, so the result compares
// unequal to the registered one. A null or empty name or an invalid storage type gives the invalid
// handle, with nothing to destroy.
FbxDataType FbxDataType::Create(const char* name, EFbxType type) {
    if (!name || !*name || !FbxTypeIsValid(type)) {
        return FbxDataType();
    }
    auto* info = new FbxDataTypeInfo{name, type, false};
    return FbxDataType(info);
}

// Takes over only the storage type of the base; the result keeps no tie to it and may outlive it.
FbxDataType FbxDataType::Create(const char* name, const FbxDataType& base) {
    if (!base.Valid()) {
        return FbxDataType();
    }
    return Create(name, base.GetType());
}

// Other copies of a handle made by Create still point to the deleted record and must not be used
// afterwards. Calling this again on the same handle does nothing, because mInfo is null by then.
void FbxDataType::Destroy() {
    if (mInfo && !mInfo->mRegistered) {
        delete mInfo;
    }
    mInfo = nullptr;
}

EFbxType FbxDataType::GetType() const {
    return mInfo ? mInfo->mType : eFbxUndefined;
}

const char* FbxDataType::GetName() const {
    return mInfo ? mInfo->mName.c_str() : "";
}

// Running this again without a Release finds the names already present and stores the same
// handles. The globals are written without the table's lock, so callers must keep readers out
// meanwhile.
void FbxDataTypeTable::Init() {
    for (const BuiltInDataType& builtIn : kBuiltInDataTypes) {
        *builtIn.mGlobal = Register(builtIn.mName, builtIn.mType);
    }
}

// The globals are reset before the records are freed, so they are not left pointing at deleted
// memory. Any other copy of a registered handle becomes dangling here.
void FbxDataTypeTable::Release() {
    for (const BuiltInDataType& builtIn : kBuiltInDataTypes) {
        *builtIn.mGlobal = FbxDataType();
    }
    DataTypeTable& table = Table();
    std::unique_lock lock(table.mMutex);
    table.mByName.clear();
    table.mTypes.clear();
}

// The first registration of a name wins: registering "A" as eFbxInt after "A" as eFbxDouble
// returns the existing double type, so a caller that cares should check GetType.
FbxDataType FbxDataTypeTable::Register(const char* name, EFbxType type) {
    if (!name || !*name || !FbxTypeIsValid(type)) {
        return FbxDataType();
    }
    DataTypeTable& table = Table();
    // Held across both the lookup and the insertion; otherwise two threads could each miss the
    // name and add a record for it.
    std::unique_lock lock(table.mMutex);
    if (auto found = table.mByName.find(name); found != table.mByName.end()) {
        return FbxDataType(found->second);
    }
    auto info = std::make_unique<FbxDataTypeInfo>(FbxDataTypeInfo{name, type, true});
    FbxDataTypeInfo* raw = info.get();
    table.mTypes.push_back(std::move(info));
    // The key must view raw->mName and not the name argument, whose buffer belongs to the caller
    // and may vanish after the call.
    table.mByName.emplace(raw->mName, raw);
    return FbxDataType(raw);
}

// An empty name needs no test of its own: Register refuses it, so the lookup fails.
FbxDataType FbxDataTypeTable::Find(const char* name) {
    if (!name) {
        return FbxDataType();
    }
    DataTypeTable& table = Table();
    std::shared_lock lock(table.mMutex);
    auto found = table.mByName.find(name);
    return found == table.mByName.end() ? FbxDataType() : FbxDataType(found->second);
}

int FbxDataTypeTable::GetCount() {
    DataTypeTable& table = Table();
    std::shared_lock lock(table.mMutex);
    return static_cast<int>(table.mTypes.size());
}

// Types are only appended, so an index keeps its meaning until Release. An index out of range
// gives the invalid handle.
FbxDataType FbxDataTypeTable::Get(int index) {
    DataTypeTable& table = Table();
    std::shared_lock lock(table.mMutex);
    if (index < 0 || index >= static_cast<int>(table.mTypes.size())) {
        return FbxDataType();
    }
    return FbxDataType(table.mTypes[static_cast<std::size_t>(index)].get());
}

// Several data types can share a storage type, so going from a type to its enum and back may
// return a different type. The handles come from the globals, hence the result is invalid before
// Init and after Release.
FbxDataType FbxGetDataTypeFromEnum(EFbxType type) {
    switch (type) {
        case eFbxChar:
            return FbxCharDT;
        case eFbxUChar:
            return FbxUCharDT;
        case eFbxShort:
            return FbxShortDT;
        case eFbxUShort:
            return FbxUShortDT;
        case eFbxUInt:
            return FbxUIntDT;
        case eFbxLongLong:
            return FbxLongLongDT;
        case eFbxULongLong:
            return FbxULongLongDT;
        case eFbxHalfFloat:
            return FbxHalfFloatDT;
        case eFbxBool:
            return FbxBoolDT;
        case eFbxInt:
            return FbxIntDT;
        case eFbxFloat:
            return FbxFloatDT;
        case eFbxDouble:
            return FbxDoubleDT;
        case eFbxDouble2:
            return FbxDouble2DT;
        case eFbxDouble3:
            return FbxDouble3DT;
        case eFbxDouble4:
            return FbxDouble4DT;
        case eFbxDouble4x4:
            return FbxDouble4x4DT;
        case eFbxEnum:
            return FbxEnumDT;
        case eFbxEnumM:
            return FbxStringListDT;
        case eFbxString:
            return FbxStringDT;
        case eFbxTime:
            return FbxTimeDT;
        case eFbxReference:
            return FbxReferenceDT;
        case eFbxBlob:
            return FbxBlobDT;
        case eFbxDistance:
            return FbxDistanceDT;
        case eFbxDateTime:
            return FbxDateTimeDT;
        case eFbxUndefined:
            break;
    }
    return FbxUndefinedDT;
}

// Two passes are needed so that an exact match late in the list beats an earlier entry that merely
// shares the storage type. A type made by Create is never an exact match and gets its name from
// the second pass.
const char* FbxGetDataTypeNameForIO(const FbxDataType& dataType) {
    if (!dataType.Valid()) {
        return "unknown";
    }
    for (const IoName& entry : kIoNames) {
        if (*entry.mType == dataType) {
            return entry.mName;
        }
    }
    for (const IoName& entry : kIoNames) {
        if (entry.mType->Valid() && entry.mType->GetType() == dataType.GetType()) {
            return entry.mName;
        }
    }
    return "unknown";
}

}  // namespace vkfbx
