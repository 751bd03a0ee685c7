// The object definitions of an FBX 7 file: one entry per FBX type name ("Model",
// "NodeAttribute", "Pose", ...) with the number of records written under it and the class whose
// defaults become the type's property template. The "Definitions" section is written from it,
// and every property block of "Objects" asks it whether its type has a template.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/fbxclassid.h"

namespace vkfbx {

struct KTypeDefinitionInfo {
    FbxClassId mClassId;          // Class of the first object added under the name.
    std::string mName;            // FBX type name, e.g. "Model".
    bool mIsRuntimePlug = false;  // The class was registered at run time by a plug-in.
    int mCount = 0;               // Objects added under the name.
    bool mGeneric = true;         // No writer step knows the class: written as a generic record.
    bool mTemplate = true;        // "PropertyTemplate" is written and defaults are skipped.
    // Further classes met under the name when a camera or light is among them: each gets a
    // template of its own after mClassId's, in the order their first objects came.
    std::vector<FbxClassId> mExtraTemplates;
};

class KTypeDefinition {
public:
    // Counts one object of class pClassId under its FBX type name (asking the parents when
    // the class has none of its own). The first object of a name creates the entry at the end
    // of the list with both flags set; later ones only count.
    void AddObject(const FbxClassId& pClassId);
    void Add(std::string_view pTypeName, const FbxClassId& pClassId);

    // Clears the generic flag of entries whose class a writer step knows, and the template
    // flag of the entries of document infos, global settings and documents, whose records
    // always carry every property.
    void SetObjectWriteSupport();

    // True when the class derives from none of the classes that the FBX 7 writer has a step
    // for; objects of such classes are written as generic records at the end of "Objects".
    static bool IsGenericClass(const FbxClassId& pClassId);

    int GetDefinitionCount() const { return static_cast<int>(mEntries.size()); }
    const KTypeDefinitionInfo& GetDefinition(int pIndex) const {
        return mEntries[static_cast<std::size_t>(pIndex)];
    }
    // The entry of a type name; null when no object was added under it.
    const KTypeDefinitionInfo* FindDefinition(std::string_view pTypeName) const;
    // Objects added under all names.
    int GetObjectCount() const { return mObjectCount; }

    void Clear();

private:
    std::vector<KTypeDefinitionInfo> mEntries;
    std::map<std::string, std::size_t, std::less<>> mIndex;
    int mObjectCount = 0;
};

}  // namespace vkfbx
