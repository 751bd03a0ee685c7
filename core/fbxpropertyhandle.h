// The address of one property: a page and a property id on it.
#pragma once

namespace vkfbx {

class FbxPropertyPage;

// Id 0 is the page's root, which stands for the object itself. A handle without page is
// invalid. A handle does not keep its page alive; it is meaningful while the page's object
// (or, for a class root page, some instance of the class) lives.
class FbxPropertyHandle {
public:
    constexpr FbxPropertyHandle() = default;
    constexpr FbxPropertyHandle(FbxPropertyPage* page, int id) : mPage(page), mId(id) {}

    constexpr bool Valid() const { return mPage != nullptr; }
    constexpr FbxPropertyPage* GetPage() const { return mPage; }
    constexpr int GetId() const { return mId; }

    constexpr bool operator==(const FbxPropertyHandle& other) const = default;

private:
    FbxPropertyPage* mPage = nullptr;
    int mId = -1;
};

}  // namespace vkfbx
