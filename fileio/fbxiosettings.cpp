/*
 * Builds a tree of export options out of properties, then reads and sets single options by path.
 * ConstructProperties lays out the groups and calls AddFbxWriterOptions once per FBX writer, so
 * the versions of both end up in one shared group. Properties are made in AddProperty, where
 * mSetDefaults decides whether one that exists already gets its default again. The typed getters
 * and setters go through GetOption and SetOption, which both find their property with GetProperty,
 * so the same path rules hold for reading and setting.
 */
#include "fileio/fbxiosettings.h"

#include <cstring>

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxIOSettings);

namespace {

constexpr std::size_t kRootNameLength = std::char_traits<char>::length(FbxIOSettings::kRootName);

// One boolean option of the FBX writers' group, in the group's order.
struct BoolOption {
    const char* mName;
    const char* mLabel;
    // AddProperty gets this field's address together with eFbxBool, so it has to stay a bool.
    bool mDefault;
};

// The boolean options that follow the group's four enumerations, in the group's order.
constexpr BoolOption kBoolOptions[] = {
    {"Model", "Model", true},
    {"Texture", "Texture", true},
    {"Material", "Material", true},
    {"Shape", "Shape", true},
    {"Gobo", "Gobo", true},
    {"Audio", "Audio", true},
    {"Animation", "Animation", true},
    {"Character", "Character", true},
    {"Global_Settings", "Global settings", true},
    {"Pivot", "Pivot", true},
    {"Template", "Template", false},
    {"Constraint", "Constraint", true},
    {"EMBEDDED", "Embedded", false},
    {"Password_Enable", "Password Enable", false},
};

// Appends pText to the enum strings of pProperty unless it is there already.
void AddEnumValueOnce(FbxProperty& pProperty, const char* pText) {
    // Both writers' lists go into the same properties, so a text they share must not appear twice.
    for (int i = 0, count = pProperty.GetEnumCount(); i < count; ++i) {
        if (std::strcmp(pProperty.GetEnumValue(i), pText) == 0) {
            return;
        }
    }
    pProperty.AddEnumValue(pText);
}

}  // namespace

FbxIOSettings::FbxIOSettings(FbxManager& pManager, const char* pName)
    : FbxObject(pManager, pName) {}

void FbxIOSettings::Construct(const FbxObject* pFrom) {
    FbxObject::Construct(pFrom);
    // The tree belongs to the manager's services, not to any document.
    SetObjectFlags(eSystem, true);
}

void FbxIOSettings::ConstructProperties(bool pForceSet) {
    FbxObject::ConstructProperties(pForceSet);
    // Set before the first AddPropertyGroup, because AddProperty reads it.
    mSetDefaults = pForceSet;

    // The import branch exists for symmetry; nothing in the library reads it.
    AddPropertyGroup(RootProperty, "Import", FbxStringDT, "Import");
    const FbxProperty exportGroup = AddPropertyGroup(RootProperty, "Export", FbxStringDT, "Export");
    const FbxProperty advanced =
        AddPropertyGroup(exportGroup, "AdvOptGrp", FbxStringDT, "Advanced Options");
    const FbxProperty cache = AddPropertyGroup(advanced, "Cache", FbxStringDT, "Cache");
    // The field stream's default write cache (FbxIO::kDefaultCacheSizeKiB), which is the size
    // an export uses unless this is set.
    const int cacheSize = 1024;
    AddProperty(cache, "CacheSize", FbxIntDT, "Cache Size (KB)", &cacheSize, eFbxInt);

    // The FBX 7 writer's versions first, then the FBX 6 writer's: the writers' registry order.
    AddFbxWriterOptions(FbxFbx7WritableVersions());
    // By now the group exists, so this call can add version texts but skips the on/off options and
    // the rest of the group.
    AddFbxWriterOptions(FbxFbx6WritableVersions());
    // Calls of AddProperty after construction must not put an existing option back to its default.
    mSetDefaults = false;
}

FbxProperty FbxIOSettings::AddPropertyGroup(const FbxProperty& pParent, const char* pName,
                                            const FbxDataType& pDataType, const char* pLabel,
                                            bool pVisible, bool pSavable, bool pEnabled) {
    // The null value makes AddProperty skip its Set, so a new group starts without a value of its
    // own.
    return AddProperty(pParent, pName, pDataType.Valid() ? pDataType : FbxStringDT, pLabel, nullptr,
                       eFbxUndefined, pVisible, pSavable, pEnabled);
}

FbxProperty FbxIOSettings::AddProperty(const FbxProperty& pParent, const char* pName,
                                       const FbxDataType& pDataType, const char* pLabel,
                                       const void* pValue, EFbxType pValueType, bool pVisible,
                                       bool pSavable, bool pEnabled) {
    (void)pVisible;
    (void)pEnabled;
    // An invalid property is handed back instead of an error, so a failure passes down through
    // nested calls: a group that could not be made yields invalid children.
    if (!pParent.IsValid() || pName == nullptr) {
        return FbxProperty();
    }
    bool wasFound = false;
    FbxProperty property = FbxProperty::Create(pParent, pDataType, pName,
                                               pLabel != nullptr ? pLabel : "", true, &wasFound);
    // A new property gets the value and flag below whatever mSetDefaults says; one that was found
    // gets them only while it is true. Without this return, an option changed by the user would
    // fall back to its default when it is added again.
    if (!property.IsValid() || (wasFound && !mSetDefaults)) {
        return property;
    }
    if (pValue != nullptr) {
        property.Set(pValue, pValueType, false);
    }
    if (!pSavable) {
        property.ModifyFlag(FbxPropertyFlags::eNotSavable, true);
    }
    return property;
}

void FbxIOSettings::AddFbxWriterOptions(std::span<const FbxWritableVersion> pVersions) {
    const FbxProperty advanced = GetProperty("Export|AdvOptGrp");
    // Has to be asked before AddPropertyGroup, which creates the group and would make the answer
    // true on the first call too.
    bool groupFound = advanced.Find("Fbx").IsValid();
    FbxProperty group = AddPropertyGroup(advanced, "Fbx", FbxStringDT, "FBX File Format");
    if (!group.IsValid()) {
        return;
    }
    const int zero = 0;
    FbxProperty type = AddProperty(group, "AsciiFbx", FbxEnumDT, "Type", &zero, eFbxEnum);
    FbxProperty versions =
        AddProperty(group, "ExportFileVersion", FbxAliasDT, "Version", &zero, eFbxEnum);
    FbxProperty labels =
        AddProperty(group, "VersionsUIAlias", FbxEnumDT, "Labels", &zero, eFbxEnum, true, false);
    FbxProperty descriptions = AddProperty(group, "VersionsCompDescriptions", FbxEnumDT, "Desc",
                                           &zero, eFbxEnum, true, false);
    if (!mSetDefaults && groupFound) {
        // A later instance inherits the lists of the first.
        return;
    }
    if (!groupFound) {
        // The order sets the indexes: Binary is 0, the default given to the property above, and
        // ASCII is 1.
        type.AddEnumValue("Binary");
        type.AddEnumValue("ASCII");
    }
    // An index is meant to name the same version in all three lists. Repeats are dropped from each
    // list separately, so a text that recurs in one has to recur in the other two as well.
    for (const FbxWritableVersion& version : pVersions) {
        AddEnumValueOnce(versions, version.mVersion);
        AddEnumValueOnce(labels, version.mLabel);
        AddEnumValueOnce(descriptions, version.mDescription);
    }
    if (groupFound) {
        return;
    }
    for (const BoolOption& option : kBoolOptions) {
        AddProperty(group, option.mName, FbxBoolDT, option.mLabel, &option.mDefault, eFbxBool, true,
                    false);
    }
    const std::string empty;
    const bool yes = true;
    const int level = 1;
    const int minimumSize = 1024;
    AddProperty(group, "Password", FbxStringDT, "Password", &empty, eFbxString, true, false);
    AddProperty(group, "COLLAPSE EXTERNALS", FbxBoolDT, "Collapse Externals", &yes, eFbxBool, true,
                false);
    AddProperty(group, "Compress_Arrays", FbxBoolDT, "Compress Arrays", &yes, eFbxBool, true,
                false);
    AddProperty(group, "Compress_Level", FbxIntDT, "Compress Level", &level, eFbxInt, true, false);
    AddProperty(group, "Compress_Minsize", FbxIntDT, "Compress MinSize", &minimumSize, eFbxInt,
                true, false);
    AddProperty(group, "Embedded_Skipped_Properties", FbxStringDT, "Skipped Properties", &empty,
                eFbxString, true, false);
}

// Strips the optional root prefix, then searches from the root. For "IOSRoot|Export" the size 14
// is above 7 and character 7 is the separator, so 8 characters go and "Export" is looked up.
// "IOSRootX" is looked up whole, since its character 7 is no separator.
FbxProperty FbxIOSettings::GetProperty(const char* pPath) const {
    if (pPath == nullptr) {
        return FbxProperty();
    }
    std::string_view path(pPath);
    if (path == kRootName) {
        return RootProperty;
    }
    if (path.size() > kRootNameLength && path.substr(0, kRootNameLength) == kRootName &&
        path[kRootNameLength] == kSeparator[0]) {
        path.remove_prefix(kRootNameLength + 1);
    }
    // Reached by an empty path and by "IOSRoot|", which has nothing left after the prefix.
    if (path.empty()) {
        return FbxProperty();
    }
    const std::string lookup(path);
    return RootProperty.FindHierarchical(lookup.c_str(), true, kSeparator);
}

namespace {

// The option at pPath read as pType; pDefault when there is no such option or its value does
// not convert.
template <typename T>
T GetOption(const FbxIOSettings& pSettings, const char* pPath, EFbxType pType, T pDefault) {
    const FbxProperty property = pSettings.GetProperty(pPath);
    // T and pType have to agree, as bool does with eFbxBool. Get fills a local, so when it fails
    // pDefault is still returned unchanged.
    T value{};
    if (property.IsValid() && property.Get(&value, pType)) {
        return value;
    }
    return pDefault;
}

void SetOption(const FbxIOSettings& pSettings, const char* pPath, const void* pValue,
               EFbxType pType) {
    FbxProperty property = pSettings.GetProperty(pPath);
    // The root and the groups hold no option value.
    if (property.IsValid() && !property.IsRoot()) {
        property.Set(pValue, pType, true);
    }
}

}  // namespace

bool FbxIOSettings::GetBoolProp(const char* pPath, bool pDefault) const {
    return GetOption(*this, pPath, eFbxBool, pDefault);
}

int FbxIOSettings::GetIntProp(const char* pPath, int pDefault) const {
    return GetOption(*this, pPath, eFbxInt, pDefault);
}

double FbxIOSettings::GetDoubleProp(const char* pPath, double pDefault) const {
    return GetOption(*this, pPath, eFbxDouble, pDefault);
}

FbxTime FbxIOSettings::GetTimeProp(const char* pPath, FbxTime pDefault) const {
    return GetOption(*this, pPath, eFbxTime, pDefault);
}

std::string FbxIOSettings::GetStringProp(const char* pPath, const std::string& pDefault) const {
    return GetOption(*this, pPath, eFbxString, pDefault);
}

int FbxIOSettings::GetEnumProp(const char* pPath, int pDefault) const {
    // FbxEnum is named so that the variable Get fills has the type that goes with eFbxEnum; left
    // to deduction, T would follow pDefault and be int.
    return GetOption<FbxEnum>(*this, pPath, eFbxEnum, pDefault);
}

void FbxIOSettings::SetBoolProp(const char* pPath, bool pValue) {
    SetOption(*this, pPath, &pValue, eFbxBool);
}

void FbxIOSettings::SetIntProp(const char* pPath, int pValue) {
    SetOption(*this, pPath, &pValue, eFbxInt);
}

void FbxIOSettings::SetDoubleProp(const char* pPath, double pValue) {
    SetOption(*this, pPath, &pValue, eFbxDouble);
}

void FbxIOSettings::SetTimeProp(const char* pPath, FbxTime pValue) {
    SetOption(*this, pPath, &pValue, eFbxTime);
}

void FbxIOSettings::SetStringProp(const char* pPath, const std::string& pValue) {
    SetOption(*this, pPath, &pValue, eFbxString);
}

void FbxIOSettings::SetEnumProp(const char* pPath, int pValue) {
    // SetOption takes a bare pointer, so the value is first copied into a variable of the type
    // that goes with eFbxEnum.
    const FbxEnum value = pValue;
    SetOption(*this, pPath, &value, eFbxEnum);
}

}  // namespace vkfbx
