// The kinds of link between connection points.
#pragma once

#include <cstdint>

namespace vkfbx {

struct FbxConnection {
    // A bit set. Every connect completes it: without eSystem or eUser it gains eUser, and
    // without eReference, eContains or eData it gains eReference, so a link requested with
    // eNone is stored as eUser | eReference.
    enum EType : std::uint32_t {
        eNone = 0,
        eSystem = 1u << 0,          // made by the system
        eUser = 1u << 1,            // made on request of a user of the model
        eReference = 1u << 2,       // plain reference
        eContains = 1u << 3,        // containment
        eData = 1u << 4,            // data flow
        eUnidirectional = 1u << 7,  // only the destination's source list shows the link
    };

    static constexpr EType Complete(EType type) {
        std::uint32_t bits = type;
        if (!(bits & (eSystem | eUser))) {
            bits |= eUser;
        }
        if (!(bits & (eReference | eContains | eData))) {
            bits |= eReference;
        }
        return static_cast<EType>(bits);
    }
};

constexpr FbxConnection::EType operator|(FbxConnection::EType a, FbxConnection::EType b) {
    return static_cast<FbxConnection::EType>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}

}  // namespace vkfbx
