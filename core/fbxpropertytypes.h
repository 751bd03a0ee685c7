// The storage types of property values (EFbxType) and the C++ type that holds each one.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/fbxblob.h"
#include "core/fbxdatetime.h"
#include "core/fbxdistance.h"
#include "core/fbxhalffloat.h"
#include "core/fbxtime.h"
#include "core/fbxvectortemplate.h"

namespace vkfbx {

class FbxObject;

// The values are stored in files and tables and must not change.
enum EFbxType {
    eFbxUndefined = 0,  // no value: compounds and events
    eFbxChar = 1,       // signed 8-bit
    eFbxUChar = 2,      // unsigned 8-bit
    eFbxShort = 3,      // signed 16-bit
    eFbxUShort = 4,     // unsigned 16-bit
    eFbxUInt = 5,       // unsigned 32-bit
    eFbxLongLong = 6,   // signed 64-bit
    eFbxULongLong = 7,  // unsigned 64-bit
    eFbxHalfFloat = 8,  // 16-bit float
    eFbxBool = 9,
    eFbxInt = 10,        // signed 32-bit
    eFbxFloat = 11,      // 32-bit float
    eFbxDouble = 12,     // 64-bit float
    eFbxDouble2 = 13,    // two doubles
    eFbxDouble3 = 14,    // three doubles
    eFbxDouble4 = 15,    // four doubles
    eFbxDouble4x4 = 16,  // 4 by 4 doubles, row by row
    eFbxEnum = 17,       // signed 32-bit index into the property's enum strings
    eFbxEnumM = -17,     // string list: a signed 32-bit index like eFbxEnum
    eFbxString = 18,
    eFbxTime = 19,
    eFbxReference = 20,  // an object reference; its value is its connections
    eFbxBlob = 21,
    eFbxDistance = 22,
    eFbxDateTime = 23,
};

using FbxChar = std::int8_t;
using FbxUChar = std::uint8_t;
using FbxShort = std::int16_t;
using FbxUShort = std::uint16_t;
using FbxUInt = std::uint32_t;
using FbxLongLong = std::int64_t;
using FbxULongLong = std::uint64_t;
using FbxInt64 = std::int64_t;
using FbxUInt64 = std::uint64_t;
using FbxBool = bool;
using FbxInt = std::int32_t;
using FbxFloat = float;
using FbxDouble = double;
using FbxEnum = std::int32_t;
using FbxString = std::string;
using FbxReference = FbxObject*;

// The storage type of a C++ value type: FbxTypeOf<FbxDouble3> is eFbxDouble3. Only the
// types below are property values; anything else does not compile.
template <class T>
struct FbxTypeTraits;

template <EFbxType kValue>
struct FbxTypeTraitsBase {
    static constexpr EFbxType kType = kValue;
};

template <>
struct FbxTypeTraits<char> : FbxTypeTraitsBase<eFbxChar> {};
template <>
struct FbxTypeTraits<signed char> : FbxTypeTraitsBase<eFbxChar> {};
template <>
struct FbxTypeTraits<unsigned char> : FbxTypeTraitsBase<eFbxUChar> {};
template <>
struct FbxTypeTraits<short> : FbxTypeTraitsBase<eFbxShort> {};
template <>
struct FbxTypeTraits<unsigned short> : FbxTypeTraitsBase<eFbxUShort> {};
template <>
struct FbxTypeTraits<unsigned int> : FbxTypeTraitsBase<eFbxUInt> {};
template <>
struct FbxTypeTraits<long> : FbxTypeTraitsBase<eFbxLongLong> {};
template <>
struct FbxTypeTraits<long long> : FbxTypeTraitsBase<eFbxLongLong> {};
template <>
struct FbxTypeTraits<unsigned long> : FbxTypeTraitsBase<eFbxULongLong> {};
template <>
struct FbxTypeTraits<unsigned long long> : FbxTypeTraitsBase<eFbxULongLong> {};
template <>
struct FbxTypeTraits<FbxHalfFloat> : FbxTypeTraitsBase<eFbxHalfFloat> {};
template <>
struct FbxTypeTraits<bool> : FbxTypeTraitsBase<eFbxBool> {};
template <>
struct FbxTypeTraits<int> : FbxTypeTraitsBase<eFbxInt> {};
template <>
struct FbxTypeTraits<float> : FbxTypeTraitsBase<eFbxFloat> {};
template <>
struct FbxTypeTraits<double> : FbxTypeTraitsBase<eFbxDouble> {};
template <>
struct FbxTypeTraits<FbxDouble2> : FbxTypeTraitsBase<eFbxDouble2> {};
template <>
struct FbxTypeTraits<FbxDouble3> : FbxTypeTraitsBase<eFbxDouble3> {};
template <>
struct FbxTypeTraits<FbxDouble4> : FbxTypeTraitsBase<eFbxDouble4> {};
template <>
struct FbxTypeTraits<FbxDouble4x4> : FbxTypeTraitsBase<eFbxDouble4x4> {};
template <>
struct FbxTypeTraits<std::string> : FbxTypeTraitsBase<eFbxString> {};
template <>
struct FbxTypeTraits<FbxTime> : FbxTypeTraitsBase<eFbxTime> {};
template <>
struct FbxTypeTraits<FbxReference> : FbxTypeTraitsBase<eFbxReference> {};
template <>
struct FbxTypeTraits<FbxBlob> : FbxTypeTraitsBase<eFbxBlob> {};
template <>
struct FbxTypeTraits<FbxDistance> : FbxTypeTraitsBase<eFbxDistance> {};
template <>
struct FbxTypeTraits<FbxDateTime> : FbxTypeTraitsBase<eFbxDateTime> {};

template <class T>
inline constexpr EFbxType FbxTypeOf = FbxTypeTraits<std::remove_cv_t<T>>::kType;

// The value templates are copied as bytes by the property storage.
static_assert(sizeof(FbxDouble2) == 2 * sizeof(double) && std::is_trivially_copyable_v<FbxDouble2>);
static_assert(sizeof(FbxDouble3) == 3 * sizeof(double) && std::is_trivially_copyable_v<FbxDouble3>);
static_assert(sizeof(FbxDouble4) == 4 * sizeof(double) && std::is_trivially_copyable_v<FbxDouble4>);
static_assert(sizeof(FbxDouble4x4) == 16 * sizeof(double) &&
              std::is_trivially_copyable_v<FbxDouble4x4>);
static_assert(sizeof(FbxDateTime) == 10 && std::is_trivially_copyable_v<FbxDateTime>);
static_assert(sizeof(FbxTime) == 8 && std::is_trivially_copyable_v<FbxTime>);

// Size in bytes of a value of the type, as the type table gives it (0 for eFbxUndefined).
constexpr int FbxTypeSizeOf(EFbxType type) {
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
// Number of numeric components: 1 for scalars, 2 to 16 for the vectors and the matrix,
// 0 for the others.
int FbxTypeComponentCount(EFbxType type);
// True for the values -17 and 0 to 23.
bool FbxTypeIsValid(EFbxType type);

}  // namespace vkfbx
