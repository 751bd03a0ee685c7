// A length together with the name of its unit, the value of distance properties.
#pragma once

#include <string>

namespace vkfbx {

struct FbxDistance {
    float mValue = 0.0f;  // the length, in mUnit
    std::string mUnit;    // unit name, e.g. "cm"; empty when unknown

    bool operator==(const FbxDistance& other) const = default;
};

}  // namespace vkfbx
