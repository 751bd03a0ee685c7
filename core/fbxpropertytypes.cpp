#include "core/fbxpropertytypes.h"

namespace vkfbx {

int FbxTypeSizeOf(EFbxType type) {
    switch (type) {
        case eFbxChar:
        case eFbxUChar:
        case eFbxBool:
            return 1;
        case eFbxShort:
        case eFbxUShort:
        case eFbxHalfFloat:
            return 2;
        case eFbxUInt:
        case eFbxInt:
        case eFbxFloat:
        case eFbxEnum:
        case eFbxEnumM:
            return 4;
        case eFbxLongLong:
        case eFbxULongLong:
        case eFbxDouble:
        case eFbxTime:
        case eFbxReference:
            return 8;
        case eFbxDouble2:
            return 16;
        case eFbxDouble3:
        case eFbxBlob:
        case eFbxDistance:
            return 24;
        case eFbxDouble4:
            return 32;
        case eFbxDouble4x4:
            return 128;
        case eFbxString:
            return static_cast<int>(sizeof(std::string));
        case eFbxDateTime:
            return 10;
        case eFbxUndefined:
            break;
    }
    return 0;
}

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
    return type == eFbxEnumM || (type >= eFbxUndefined && type <= eFbxDateTime);
}

}  // namespace vkfbx
