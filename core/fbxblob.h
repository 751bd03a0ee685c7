// A block of bytes, the value of blob properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vkfbx {

struct FbxBlob {
    std::vector<std::uint8_t> mData;  // the bytes, in order

    FbxBlob() = default;
    FbxBlob(const void* data, std::size_t size)
        : mData(static_cast<const std::uint8_t*>(data),
                static_cast<const std::uint8_t*>(data) + size) {}

    std::size_t Size() const { return mData.size(); }
    const std::uint8_t* Access() const { return mData.data(); }

    bool operator==(const FbxBlob& other) const = default;
};

}  // namespace vkfbx
