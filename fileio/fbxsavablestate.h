// What a writer made unsavable for the time of one write, so that it can give it back after
// the write: an object whose savable flag it cleared, a property whose not-savable flag it set.
// Only changes the writer made are remembered, so things the caller had excluded stay so.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vkfbx {

class FbxObject;

class FbxSavableState {
public:
    // Flags pObject's property pName (a hierarchical name) not savable and remembers it, unless
    // the property does not exist or is already flagged so. True when something changed.
    bool ExcludeProperty(FbxObject& pObject, const char* pName);

    // Clears pObject's savable flag and remembers it, unless it is already clear. True when
    // something changed.
    bool ExcludeObject(FbxObject& pObject);

    // Makes every remembered object savable and clears the not-savable flag of every remembered
    // property, then forgets them.
    void Restore();

    bool IsEmpty() const { return mObjects.empty() && mProperties.empty(); }
    std::size_t GetObjectCount() const { return mObjects.size(); }
    std::size_t GetPropertyCount() const { return mProperties.size(); }

private:
    struct ExcludedProperty {
        FbxObject* mObject;
        std::string mName;
    };

    std::vector<FbxObject*> mObjects;
    std::vector<ExcludedProperty> mProperties;
};

}  // namespace vkfbx
