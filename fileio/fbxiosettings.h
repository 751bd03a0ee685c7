// The export option tree: an object whose properties form groups and options addressed by
// paths such as "Export|AdvOptGrp|Fbx|Compress_Arrays". The export context sets options in it
// and the writers read their switches from it.
#pragma once

#include <span>
#include <string>

#include "core/fbxobject.h"
#include "core/fbxtime.h"
#include "fileio/fbxfileversion.h"

namespace vkfbx {

class FbxIOSettings : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxIOSettings, FbxObject);

public:
    // The name of the root: a path "IOSRoot" names the root property, and "IOSRoot|" in front
    // of a path is dropped before the lookup.
    static constexpr const char* kRootName = "IOSRoot";
    static constexpr const char* kSeparator = "|";

    // The group or option at pPath (case-sensitive, "|" between components); an invalid
    // property when a component is missing.
    FbxProperty GetProperty(const char* pPath) const;

    // The option's value converted to the requested type, or pDefault when pPath names no
    // option.
    bool GetBoolProp(const char* pPath, bool pDefault) const;
    int GetIntProp(const char* pPath, int pDefault) const;
    double GetDoubleProp(const char* pPath, double pDefault) const;
    FbxTime GetTimeProp(const char* pPath, FbxTime pDefault) const;
    std::string GetStringProp(const char* pPath, const std::string& pDefault) const;
    int GetEnumProp(const char* pPath, int pDefault) const;

    // Sets the option with the equality-checking set (a value equal to the default stays
    // inherited); nothing happens when pPath names no option.
    void SetBoolProp(const char* pPath, bool pValue);
    void SetIntProp(const char* pPath, int pValue);
    void SetDoubleProp(const char* pPath, double pValue);
    void SetTimeProp(const char* pPath, FbxTime pValue);
    void SetStringProp(const char* pPath, const std::string& pValue);
    void SetEnumProp(const char* pPath, int pValue);

    // A child group (a "KString" property) of pParent, found when it exists already. pSavable
    // false flags it not savable. pVisible and pEnabled are for user interfaces and unused.
    FbxProperty AddPropertyGroup(const FbxProperty& pParent, const char* pName,
                                 const FbxDataType& pDataType, const char* pLabel,
                                 bool pVisible = true, bool pSavable = true, bool pEnabled = true);
    // A child option of pParent with the default *pValue (of pValueType) when pValue is not
    // null; an option that exists already is returned as it is.
    FbxProperty AddProperty(const FbxProperty& pParent, const char* pName,
                            const FbxDataType& pDataType, const char* pLabel, const void* pValue,
                            EFbxType pValueType, bool pVisible = true, bool pSavable = true,
                            bool pEnabled = true);

    // Adds the group "Export|AdvOptGrp|Fbx" of the FBX writers unless it exists, and appends
    // pVersions to its version lists (each only when not present yet).
    void AddFbxWriterOptions(std::span<const FbxWritableVersion> pVersions);

protected:
    FbxIOSettings(FbxManager& pManager, const char* pName);
    void Construct(const FbxObject* pFrom) override;
    void ConstructProperties(bool pForceSet) override;

private:
    // Whether ConstructProperties runs for the first instance of the class: only then are
    // default values and enum strings stored (later instances inherit them).
    bool mSetDefaults = false;
};

}  // namespace vkfbx
