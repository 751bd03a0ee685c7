/*
 * Gathers the type names that a file's objects use, with a count and a class for each, and decides
 * which types are generic and which have a template. The entries stay in the order their names
 * first came, while a map from name to position finds them again. All objects are to be added
 * before SetObjectWriteSupport runs, because an entry created later would keep its initial flags.
 */
#include "fileio/fbxtypedefinition.h"

#include <algorithm>
#include <array>

#include "core/fbxclasstable.h"
#include "fileio/fbxcameralightfields.h"

namespace vkfbx {
namespace {

using E = EFbxBuiltInClass;

// The classes that have a step of their own in the objects section (or a record of their own
// elsewhere). A class derived from one of them is handled by that step.
constexpr std::array kKnownClasses{
    E::eCollection,      E::eDocumentInfo, E::eGlobalSettings, E::ePose,      E::eNode,
    E::eNodeAttribute,   E::eSkin,         E::eBlendShape,     E::eCluster,   E::eBlendShapeChannel,
    E::eSurfaceMaterial, E::eTexture,      E::eVideo,          E::eAnimCurve, E::eAnimCurveNode,
};

// Records of these classes hold every property, so their type has no template.
constexpr std::array kUntemplatedClasses{E::eDocumentInfo, E::eGlobalSettings, E::eDocument};

template <std::size_t N>
bool DerivesFromAny(const FbxClassId& pClassId, const std::array<E, N>& pClasses) {
    for (const E builtIn : pClasses) {
        const FbxClassId known = FbxGetBuiltInClassId(builtIn);
        if (known.IsValid() && pClassId.Is(known)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void KTypeDefinition::AddObject(const FbxClassId& pClassId) {
    Add(pClassId.GetFbxFileTypeName(true), pClassId);
}

void KTypeDefinition::Add(std::string_view pTypeName, const FbxClassId& pClassId) {
    ++mObjectCount;
    const auto found = mIndex.find(pTypeName);
    if (found != mIndex.end()) {
        KTypeDefinitionInfo& entry = mEntries[found->second];
        ++entry.mCount;
        // Either side being a camera or light is enough. A camera followed by two lights of one
        // class under one name gives a count of 3 and one extra template; two other classes
        // sharing a name only raise the count.
        if ((FbxIsCameraOrLightClass(pClassId) || FbxIsCameraOrLightClass(entry.mClassId)) &&
            pClassId != entry.mClassId &&
            std::find(entry.mExtraTemplates.begin(), entry.mExtraTemplates.end(), pClassId) ==
                entry.mExtraTemplates.end()) {
            entry.mExtraTemplates.push_back(pClassId);
        }
        return;
    }
    KTypeDefinitionInfo entry;
    entry.mClassId = pClassId;
    entry.mName = std::string(pTypeName);
    entry.mCount = 1;
    // The size before push_back is the new entry's position, and the name is copied into the map
    // before the entry is moved from.
    mIndex.emplace(entry.mName, mEntries.size());
    mEntries.push_back(std::move(entry));
}

bool KTypeDefinition::IsGenericClass(const FbxClassId& pClassId) {
    return !DerivesFromAny(pClassId, kKnownClasses);
}

void KTypeDefinition::SetObjectWriteSupport() {
    for (KTypeDefinitionInfo& entry : mEntries) {
        // Both flags are judged by the class of the first object under the name; later classes
        // have no say.
        entry.mGeneric = IsGenericClass(entry.mClassId);
        if (DerivesFromAny(entry.mClassId, kUntemplatedClasses)) {
            entry.mTemplate = false;
        }
    }
}

const KTypeDefinitionInfo* KTypeDefinition::FindDefinition(std::string_view pTypeName) const {
    const auto found = mIndex.find(pTypeName);
    // The pointer leads into the vector, so it holds only until a new name is added or Clear is
    // called.
    return found != mIndex.end() ? &mEntries[found->second] : nullptr;
}

void KTypeDefinition::Clear() {
    mEntries.clear();
    mIndex.clear();
    mObjectCount = 0;
}

}  // namespace vkfbx
