// The wall of the C interface: exported functions run their work through Guarded, so no
// exception leaves the library and a failure gives the function's documented value. A
// function that works on one kind of handle wraps Guarded once more (WithMesh in
// vkfbxmesh.cpp) so that the handle check sits in one place as well.
#pragma once

#include <utility>

namespace vkfbx {

// Runs pBody; an exception ends it and leaves the call quietly.
template <class TBody>
void Guarded(TBody&& pBody) noexcept {
    try {
        std::forward<TBody>(pBody)();
    } catch (...) {
    }
}

// Runs pBody and gives its value; pFailure when it throws.
template <class TResult, class TBody>
TResult Guarded(TResult pFailure, TBody&& pBody) noexcept {
    try {
        return std::forward<TBody>(pBody)();
    } catch (...) {
        return pFailure;
    }
}

}  // namespace vkfbx
