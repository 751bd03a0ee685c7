// The wall of the C interface: exported functions run their work through Guarded, so no
// exception leaves the library and a failure gives the function's documented value. A
// function that works on one kind of handle wraps Guarded once more (WithMesh in
// vkfbxmesh.cpp) so that the handle check sits in one place as well. This header holds the
// only catch-all blocks of api/.
#pragma once

#include <new>
#include <type_traits>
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

// Runs pBody and gives its value. When it throws, pUndo takes back what the body had made
// half (an object the host was never given, entries added to a set) and the call gives
// pFailure; an undo that throws in turn is given up, since nothing may pass the wall.
template <class TResult, class TBody, class TUndo>
TResult Guarded(TResult pFailure, TBody&& pBody, TUndo&& pUndo) noexcept {
    try {
        return std::forward<TBody>(pBody)();
    } catch (...) {
        Guarded(std::forward<TUndo>(pUndo));
        return pFailure;
    }
}

// The undo of a call that creates an object: destroys what pObject points to once the
// body has made it (the pointer is read when the undo runs).
template <class TObject>
auto Destroying(TObject*& pObject) {
    return [&pObject] {
        if (pObject != nullptr) {
            pObject->Destroy();
        }
    };
}

// Runs pBody; when it throws, pUndo takes back what the body had made half.
template <class TBody, class TUndo>
void GuardedWithUndo(TBody&& pBody, TUndo&& pUndo) noexcept {
    try {
        std::forward<TBody>(pBody)();
    } catch (...) {
        Guarded(std::forward<TUndo>(pUndo));
    }
}

// Why a guarded body failed, for calls that tell the host in words.
enum class EWallFailure { eOutOfMemory, eOther };

// Runs pBody and gives its value; when it throws, the value of pOnFailure(why) (the result
// type's zero value if that throws as well).
template <class TBody, class TOnFailure, class TResult = std::invoke_result_t<TBody>>
TResult GuardedOr(TBody&& pBody, TOnFailure&& pOnFailure) noexcept {
    try {
        return std::forward<TBody>(pBody)();
    } catch (const std::bad_alloc&) {
        return Guarded(TResult(), [&] { return pOnFailure(EWallFailure::eOutOfMemory); });
    } catch (...) {
        return Guarded(TResult(), [&] { return pOnFailure(EWallFailure::eOther); });
    }
}

}  // namespace vkfbx
