// The stored value of one property: a value of one EFbxType, kept inline when small.
#pragma once

#include <cstdint>

#include "core/fbxpropertytypes.h"

namespace vkfbx {

// Scalars, vectors of up to four doubles, times and dates live in the record itself, so a
// page of property values is one contiguous block; matrices, strings, blobs and distances
// live on the heap.
class FbxPropertyValue {
public:
    // A value of type eFbxUndefined, which holds nothing.
    FbxPropertyValue() = default;
    // The zero value of `type`: 0, false, (0, 0, 0), "", the zero date.
    explicit FbxPropertyValue(EFbxType type);
    FbxPropertyValue(const FbxPropertyValue& other);
    FbxPropertyValue(FbxPropertyValue&& other) noexcept;
    FbxPropertyValue& operator=(const FbxPropertyValue& other);
    FbxPropertyValue& operator=(FbxPropertyValue&& other) noexcept;
    ~FbxPropertyValue() { Release(); }

    EFbxType GetType() const { return mType; }
    // The value as an object of FbxTypeOf's C++ type for GetType(); null for eFbxUndefined.
    const void* Data() const {
        if (mType == eFbxUndefined) {
            return nullptr;
        }
        return IsInline(mType) ? static_cast<const void*>(mInline) : mHeap;
    }
    void* Data() { return const_cast<void*>(static_cast<const FbxPropertyValue*>(this)->Data()); }

    // Converted reads and writes (FbxTypeCopy); false when the pair does not convert.
    bool Get(void* dst, EFbxType dstType) const;
    bool Set(const void* src, EFbxType srcType);

    // Whether values of the type live in the record itself.
    static bool IsInline(EFbxType type) {
        switch (type) {
            case eFbxDouble4x4:
            case eFbxString:
            case eFbxBlob:
            case eFbxDistance:
            case eFbxUndefined:
                return false;
            default:
                return true;
        }
    }

private:
    void Allocate(EFbxType type);
    void CopyFrom(const FbxPropertyValue& other);
    void TakeFrom(FbxPropertyValue& other) noexcept;
    void Release();

    static constexpr int kInlineSize = 32;

    EFbxType mType = eFbxUndefined;
    union {
        alignas(8) unsigned char mInline[kInlineSize] = {};
        void* mHeap;
    };
};

}  // namespace vkfbx
