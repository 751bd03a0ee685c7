// The link end of one property: its ordered source and destination lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/fbxconnectionlist.h"
#include "core/fbxcriteria.h"
#include "core/fbxpropertyhandle.h"

namespace vkfbx {

class FbxObject;
class FbxPropertyPage;

// Created on the owning object's own page the first time its property takes part in a link
// (a class root page never has one, so links always belong to an instance). A link from S
// to D is an entry in D's source list and one in S's destination list. These are the bare
// lists; FbxProperty adds the notifications and the document rules on top.
class FbxConnectionPoint {
public:
    FbxConnectionPoint(FbxPropertyPage* page, int id) : mPage(page), mId(id) {}
    ~FbxConnectionPoint();
    FbxConnectionPoint(const FbxConnectionPoint&) = delete;
    FbxConnectionPoint& operator=(const FbxConnectionPoint&) = delete;

    FbxPropertyPage* GetPage() const { return mPage; }
    int GetId() const { return mId; }
    FbxPropertyHandle GetHandle() const { return FbxPropertyHandle(mPage, mId); }
    // The root property stands for the object itself.
    bool IsRoot() const { return mId == 0; }
    // No source, no destination, no hidden destination.
    bool HasNoLinks() const { return mSrc.mList.Empty() && mDst.mList.Empty() && !mHiddenDsts; }
    FbxObject* GetObject() const;

    int GetSrcCount() const { return mSrc.mList.Count(); }
    FbxConnectionPoint* GetSrc(int index) const;
    std::uint32_t GetSrcType(int index) const;
    int GetSrcCount(const FbxCriteria& criteria) const { return mSrc.Count(criteria); }
    FbxConnectionPoint* GetSrc(const FbxCriteria& criteria, int index) const {
        return mSrc.Get(criteria, index);
    }
    bool IsConnectedSrc(const FbxConnectionPoint* point) const {
        return mSrc.mList.Contains(point);
    }

    int GetDstCount() const { return mDst.mList.Count(); }
    FbxConnectionPoint* GetDst(int index) const;
    int GetDstCount(const FbxCriteria& criteria) const { return mDst.Count(criteria); }
    FbxConnectionPoint* GetDst(const FbxCriteria& criteria, int index) const {
        return mDst.Get(criteria, index);
    }
    bool IsConnectedDst(const FbxConnectionPoint* point) const {
        return mDst.mList.Contains(point);
    }
    // Changes whenever the destination list changes: what was read from the list stays
    // right while this stays the same.
    std::uint64_t GetDstVersion() const { return mDst.mVersion; }

    // Links `src` as a source of `dst`, before the entries at `srcIndex` of dst's source list
    // and `dstIndex` of src's destination list (-1: at the end). A unidirectional type
    // leaves src's destination list alone.
    static void Link(FbxConnectionPoint* dst, FbxConnectionPoint* src, std::uint32_t type,
                     int srcIndex = -1, int dstIndex = -1);
    // Removes the first link from `src` to `dst`; false when there is none.
    static bool Unlink(FbxConnectionPoint* dst, FbxConnectionPoint* src);
    // Removes every link of this point from both ends, without asking anyone: used when
    // the owning object or property goes away, so that no peer keeps a stale entry.
    void UnlinkAll();
    // UnlinkAll for a teardown of many objects: peers on pages marked for the teardown
    // (FbxPropertyPage::MarkTornDown) are left as they are (they drop their own lists), the
    // others are told.
    void ForgetLinksForTeardown();

private:
    struct View;

    // One list and its filtered views. Short lists answer a criterion by scanning; from
    // kViewThreshold entries on, each criterion that has been asked for gets a view that
    // holds the matching entries in list order and is kept up to date.
    struct Side {
        Side();
        ~Side();
        Side(const Side&) = delete;
        Side& operator=(const Side&) = delete;

        int Count(const FbxCriteria& criteria) const;
        FbxConnectionPoint* Get(const FbxCriteria& criteria, int index) const;
        void Insert(int index, FbxConnectionPoint* point, std::uint32_t type);
        bool Remove(const FbxConnectionPoint* point);
        void Clear();

        const View* FindOrBuildView(const FbxCriteria& criteria) const;

        FbxConnectionList mList;
        // Only long lists get views, so a side without any keeps a null pointer.
        mutable std::unique_ptr<std::vector<std::unique_ptr<View>>> mViews;
        std::uint64_t mVersion = 0;  // advanced by every change of mList
    };

    static constexpr int kViewThreshold = 16;

    // Removes the first entry of `dst` from the destination list, or from the hidden
    // destinations when the link is unidirectional.
    void RemoveDst(const FbxConnectionPoint* dst);

    FbxPropertyPage* mPage;
    int mId;
    Side mSrc;
    Side mDst;
    // Destinations of unidirectional links from this point: invisible to queries, kept only
    // so that removing this point can clear it out of their source lists. Null while there
    // is none, as on nearly every point.
    std::unique_ptr<std::vector<FbxConnectionPoint*>> mHiddenDsts;
};

}  // namespace vkfbx
