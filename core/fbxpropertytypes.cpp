/*
 * Classifies storage types by enum value alone: how many numbers or flags a value holds, and
 * whether the value is a known type.
 */
#include "core/fbxpropertytypes.h"

namespace vkfbx {

int FbxTypeComponentCount(EFbxType type) {
    switch (type) {
        case eFbxChar:
        case eFbxUChar:
        case eFbxShort:
        case eFbxUShort:
        case eFbxUInt:
        case eFbxLongLong:
        case eFbxULongLong:
        case eFbxHalfFloat:
        case eFbxBool:
        case eFbxInt:
        case eFbxFloat:
        case eFbxDouble:
        case eFbxEnum:
        case eFbxEnumM:
            return 1;
        case eFbxDouble2:
            return 2;
        case eFbxDouble3:
            return 3;
        case eFbxDouble4:
            return 4;
        case eFbxDouble4x4:
            return 16;
        default:
            return 0;
    }
}

bool FbxTypeIsValid(EFbxType type) {
    // eFbxEnumM is -17 and lies outside the run 0 to 23, so it needs its own test.
    return type == eFbxEnumM || (type >= eFbxUndefined && type <= eFbxDateTime);
}

}  // namespace vkfbx
