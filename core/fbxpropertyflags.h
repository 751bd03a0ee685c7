// The flag bits of a property and the ways a page item can be inherited.
#pragma once

#include <cstdint>

namespace vkfbx {

struct FbxPropertyFlags {
    // A bit set kept per property; a page inherits each bit it does not set itself.
    enum EFlags : std::uint32_t {
        eNone = 0,
        eStatic = 1u << 0,       // built-in property of its class
        eAnimatable = 1u << 1,   // may carry animation curves
        eAnimated = 1u << 2,     // a curve node is connected
        eImported = 1u << 3,     // created by a reader
        eUserDefined = 1u << 4,  // user property
        eHidden = 1u << 5,       // hidden from user interfaces
        eNotSavable = 1u << 6,   // writers skip the property, its value and its connections
        eLockedMember0 = 1u << 7,
        eLockedMember1 = 1u << 8,
        eLockedMember2 = 1u << 9,
        eLockedMember3 = 1u << 10,
        eLockedAll = eLockedMember0 | eLockedMember1 | eLockedMember2 | eLockedMember3,
        eMutedMember0 = 1u << 11,
        eMutedMember1 = 1u << 12,
        eMutedMember2 = 1u << 13,
        eMutedMember3 = 1u << 14,
        eMutedAll = eMutedMember0 | eMutedMember1 | eMutedMember2 | eMutedMember3,
        eAllFlags = (1u << 15) - 1,
    };

    enum EInheritType {
        eOverride = 0,  // the page holds its own item
        eInherit = 1,   // the item comes from the page this page is an instance of
        eDeleted = 2,
    };
};

constexpr FbxPropertyFlags::EFlags operator|(FbxPropertyFlags::EFlags a,
                                             FbxPropertyFlags::EFlags b) {
    return static_cast<FbxPropertyFlags::EFlags>(static_cast<std::uint32_t>(a) |
                                                 static_cast<std::uint32_t>(b));
}

constexpr FbxPropertyFlags::EFlags operator&(FbxPropertyFlags::EFlags a,
                                             FbxPropertyFlags::EFlags b) {
    return static_cast<FbxPropertyFlags::EFlags>(static_cast<std::uint32_t>(a) &
                                                 static_cast<std::uint32_t>(b));
}

}  // namespace vkfbx
