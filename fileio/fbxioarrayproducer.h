// The values of an array that a writer computes rather than holds (the polygon corners with
// each polygon's end marked, points moved by a pivot): the field stream asks for them block
// by block while it writes the array, so a generated array never exists whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vkfbx {

// Writes the scalars of the values pFirst to pFirst + pCount - 1 (pCount times the array's
// components) to pOut. The stream may ask for any range, more than once and from several
// compressing threads at the same time, so a producer reads only what stays unchanged while
// the array is written and keeps no state of its own.
template <typename T>
using FbxIOArrayProducer = std::function<void(std::uint64_t pFirst, std::size_t pCount, T* pOut)>;

}  // namespace vkfbx
