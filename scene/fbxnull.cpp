/*
 * Gives a null its size and look properties and writes their defaults again when an object is
 * constructed.
 */
#include "scene/fbxnull.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxNull);

void FbxNull::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    Size.StaticInit(this, sSize, FbxDoubleDT, sDefaultSize, forceSet);
    Look.StaticInit(this, sLook, FbxEnumDT, sDefaultLook, forceSet);
    // Entry order must match ELook: index 0 is "None", index 1 is "Cross".
    if (forceSet) {
        Look.AddEnumValue("None");
        Look.AddEnumValue("Cross");
    }
}

void FbxNull::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    // Equality-checking stores of the class defaults: they stay inherited.
    Size.Set(sDefaultSize);
    Look.Set(sDefaultLook);
}

}  // namespace vkfbx
