// Conversion and comparison of property values across storage types.
//
// A value is addressed by a pointer to an object of the C++ type of its EFbxType
// (FbxTypeOf): a std::string for eFbxString, an FbxDouble3 for eFbxDouble3, and so on.
#pragma once

#include "core/fbxpropertytypes.h"

namespace vkfbx {

// Writes the value `src` of type `srcType` into `dst` of type `dstType`. False, with `dst`
// unchanged, when the pair has no conversion:
// - integers, booleans, enums, half floats, floats and doubles convert to one another:
//   integers by value (modulo the target width), floating values truncated toward zero and
//   clamped to the target's range (NaN gives 0; doubles from 2^63 up reach the upper half
//   of eFbxULongLong), booleans as value != 0 one way and 0 or 1 the other;
// - a scalar fills every component of eFbxDouble2 or eFbxDouble3, becomes its decimal text
//   in eFbxString ("true"/"false" for booleans) and its raw bytes in eFbxBlob;
// - eFbxDouble2/3/4 give their first component to eFbxDouble and convert to one another
//   component by component, leaving components the source lacks as they were; eFbxDouble4x4
//   gives its first element to eFbxDouble; all four also give text and raw bytes;
// - eFbxTime gives its seconds to eFbxDouble and its time string to eFbxString;
// - eFbxString is parsed into the scalar types;
// - eFbxDateTime gives its text form to eFbxString;
// - every type except eFbxUndefined copies to itself.
bool FbxTypeCopy(void* dst, EFbxType dstType, const void* src, EFbxType srcType);

// Exact equality of two values of one type, component by component.
bool FbxTypeEqual(const void* a, const void* b, EFbxType type);

}  // namespace vkfbx
