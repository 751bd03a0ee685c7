// The address of one property: a page and a property id on it.
#pragma once

#include <cstdint>

namespace vkfbx {

class FbxPropertyPage;

// Id 0 is the page's root, which stands for the object itself. A handle without page is
// invalid. A handle does not keep its page alive; it is meaningful while the page's object
// (or, for a class root page, some instance of the class) lives.
//
// Every built-in property of every object is a handle (a node has some seventy), so a
// handle is one word: the page's address (user-space addresses of x86-64 take 47 bits, and
// pages are 8-byte aligned, so 44 bits carry it) above the id plus one in the low bits.
// Pages never hand out ids above kMaxId.
class FbxPropertyHandle {
public:
    static constexpr int kIdBits = 20;
    static constexpr int kMaxId = (1 << kIdBits) - 2;

    constexpr FbxPropertyHandle() = default;
    FbxPropertyHandle(FbxPropertyPage* page, int id)
        : mBits((static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(page)) >> kAlignBits)
                    << kIdBits |
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id + 1)) & kIdMask)) {}

    constexpr bool Valid() const { return (mBits >> kIdBits) != 0; }
    FbxPropertyPage* GetPage() const {
        return reinterpret_cast<FbxPropertyPage*>(
            static_cast<std::uintptr_t>((mBits >> kIdBits) << kAlignBits));
    }
    constexpr int GetId() const { return static_cast<int>(mBits & kIdMask) - 1; }

    constexpr bool operator==(const FbxPropertyHandle& other) const = default;

private:
    static constexpr int kAlignBits = 3;
    static constexpr std::uint64_t kIdMask = (std::uint64_t{1} << kIdBits) - 1;

    std::uint64_t mBits = 0;  // null page, id -1
};

}  // namespace vkfbx
