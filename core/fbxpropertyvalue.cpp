/*
 * Owns one typed value in a record that is either 32 bytes of inline data or a pointer to a heap
 * object, with mType telling which. Construction fixes the type, Get and Set convert through
 * FbxTypeCopy when the caller's type differs, and assignment replaces both type and value. The
 * type switches must agree with IsInline on which types use the heap, or a pointer would be read
 * as data or leaked.
 */
#include "core/fbxpropertyvalue.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "core/fbxtypeconversion.h"

namespace vkfbx {

static_assert(sizeof(FbxDouble4) <= 32 && sizeof(FbxDateTime) <= 32 && sizeof(FbxTime) <= 32,
              "every inline type fits the record");

// Overwrites the record without freeing it, so it may run only on one that owns no heap object.
void FbxPropertyValue::Allocate(EFbxType type) {
    mType = type;
    switch (type) {
        case eFbxDouble4x4:
            mHeap = new FbxDouble4x4();
            break;
        case eFbxString:
            mHeap = new std::string();
            break;
        case eFbxBlob:
            mHeap = new FbxBlob();
            break;
        case eFbxDistance:
            mHeap = new FbxDistance();
            break;
        default:
            // Every inline type's zero value is all-zero bytes (a null reference, time 0,
            // the invalid zero date, false, +0.0).
            std::memset(mInline, 0, sizeof mInline);
            break;
    }
}

FbxPropertyValue::FbxPropertyValue(EFbxType type) {
    Allocate(FbxTypeIsValid(type) ? type : eFbxUndefined);
}

void FbxPropertyValue::CopyFrom(const FbxPropertyValue& other) {
    mType = other.mType;
    switch (mType) {
        case eFbxDouble4x4:
            mHeap = new FbxDouble4x4(*static_cast<const FbxDouble4x4*>(other.mHeap));
            break;
        case eFbxString:
            mHeap = new std::string(*static_cast<const std::string*>(other.mHeap));
            break;
        case eFbxBlob:
            mHeap = new FbxBlob(*static_cast<const FbxBlob*>(other.mHeap));
            break;
        case eFbxDistance:
            mHeap = new FbxDistance(*static_cast<const FbxDistance*>(other.mHeap));
            break;
        default:
            // All 32 bytes are copied whatever the type, so no size lookup is needed.
            std::memcpy(mInline, other.mInline, sizeof mInline);
            break;
    }
}

FbxPropertyValue::FbxPropertyValue(const FbxPropertyValue& other) {
    CopyFrom(other);
}

void FbxPropertyValue::TakeFrom(FbxPropertyValue& other) noexcept {
    // The bytes carry either the inline value or the heap pointer; either way the owner
    // changes, and `other` is left holding nothing.
    mType = other.mType;
    std::memcpy(mInline, other.mInline, sizeof mInline);
    // Without this both records would delete the same heap object.
    other.mType = eFbxUndefined;
}

FbxPropertyValue::FbxPropertyValue(FbxPropertyValue&& other) noexcept {
    TakeFrom(other);
}

FbxPropertyValue& FbxPropertyValue::operator=(const FbxPropertyValue& other) {
    if (this != &other) {
        // The copy is made before the old value is released, so if an allocation throws, this
        // value is unchanged.
        FbxPropertyValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FbxPropertyValue& FbxPropertyValue::operator=(FbxPropertyValue&& other) noexcept {
    // A self-move would release the value and then take from the emptied record.
    if (this != &other) {
        Release();
        TakeFrom(other);
    }
    return *this;
}

void FbxPropertyValue::Release() {
    switch (mType) {
        case eFbxDouble4x4:
            delete static_cast<FbxDouble4x4*>(mHeap);
            break;
        case eFbxString:
            delete static_cast<std::string*>(mHeap);
            break;
        case eFbxBlob:
            delete static_cast<FbxBlob*>(mHeap);
            break;
        case eFbxDistance:
            delete static_cast<FbxDistance*>(mHeap);
            break;
        default:
            break;
    }
    mType = eFbxUndefined;
}

bool FbxPropertyValue::Get(void* dst, EFbxType dstType) const {
    // Copies just the type's own size, such as 24 bytes for eFbxDouble3, since dst need not have
    // room for all 32.
    if (dstType == mType && IsInline(mType) && dst) {
        // The common read: same type, no conversion.
        std::memcpy(dst, mInline, static_cast<std::size_t>(FbxTypeSizeOf(mType)));
        return true;
    }
    return FbxTypeCopy(dst, dstType, Data(), mType);
}

// The stored type stays as it is: src is converted to mType, not the other way round.
bool FbxPropertyValue::Set(const void* src, EFbxType srcType) {
    if (srcType == mType && IsInline(mType) && src) {
        std::memcpy(mInline, src, static_cast<std::size_t>(FbxTypeSizeOf(mType)));
        return true;
    }
    return FbxTypeCopy(Data(), mType, src, srcType);
}

}  // namespace vkfbx
