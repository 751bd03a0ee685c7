#include "core/fbxconnectionpoint.h"

#include <algorithm>

#include "core/fbxconnection.h"
#include "core/fbxobject.h"
#include "core/fbxpropertypage.h"

namespace vkfbx {

// The criterion is held by value, so a view outlives the query that caused it. Entries are copies
// of those in the side's main list.
struct FbxConnectionPoint::View {
    explicit View(const FbxCriteria& criteria) : mCriteria(criteria) {}
    FbxCriteria mCriteria;
    FbxConnectionList mList;
};

// Defined here rather than in the header because destroying the vector of unique_ptr needs the
// complete View type.
FbxConnectionPoint::Side::Side() = default;
FbxConnectionPoint::Side::~Side() = default;

const FbxConnectionPoint::View* FbxConnectionPoint::Side::FindOrBuildView(
    const FbxCriteria& criteria) const {
    if (mViews) {
        for (const auto& view : *mViews) {
            if (view->mCriteria == criteria) {
                return view.get();
            }
        }
    }
    if (mList.Count() < kViewThreshold) {
        return nullptr;
    }
    auto view = std::make_unique<View>(criteria);
    mList.ForEach([&](const FbxConnectionList::Entry& entry) {
        if (criteria.Matches(*entry.Point())) {
            view->mList.Append(entry.Point(), entry.Type());
        }
        return true;
    });
    if (!mViews) {
        mViews = std::make_unique<std::vector<std::unique_ptr<View>>>();
    }
    mViews->push_back(std::move(view));
    return mViews->back().get();
}

int FbxConnectionPoint::Side::Count(const FbxCriteria& criteria) const {
    if (const View* view = FindOrBuildView(criteria)) {
        return view->mList.Count();
    }
    int count = 0;
    mList.ForEach([&](const FbxConnectionList::Entry& entry) {
        count += criteria.Matches(*entry.Point()) ? 1 : 0;
        return true;
    });
    return count;
}

FbxConnectionPoint* FbxConnectionPoint::Side::Get(const FbxCriteria& criteria, int index) const {
    if (index < 0) {
        return nullptr;
    }
    if (const View* view = FindOrBuildView(criteria)) {
        return index < view->mList.Count() ? view->mList.At(index).Point() : nullptr;
    }
    FbxConnectionPoint* found = nullptr;
    int remaining = index;
    mList.ForEach([&](const FbxConnectionList::Entry& entry) {
        if (criteria.Matches(*entry.Point()) && remaining-- == 0) {
            found = entry.Point();
            return false;
        }
        return true;
    });
    return found;
}

void FbxConnectionPoint::Side::Insert(int index, FbxConnectionPoint* point, std::uint32_t type) {
    ++mVersion;
    const bool atEnd = index < 0 || index >= mList.Count();
    // The position in each view is the number of matching entries before the new one.
    if (mViews) {
        for (const auto& view : *mViews) {
            if (!view->mCriteria.Matches(*point)) {
                continue;
            }
            if (atEnd) {
                view->mList.Append(point, type);
                continue;
            }
            int before = 0;
            for (int i = 0; i < index; ++i) {
                before += view->mCriteria.Matches(*mList.At(i).Point()) ? 1 : 0;
            }
            view->mList.Insert(before, point, type);
        }
    }
    if (atEnd) {
        mList.Append(point, type);
    } else {
        mList.Insert(index, point, type);
    }
}

bool FbxConnectionPoint::Side::Remove(const FbxConnectionPoint* point) {
    if (!mList.Remove(point)) {
        return false;
    }
    ++mVersion;
    // Every view is asked, not only those the point matches now: the match was decided
    // when the entry went in.
    if (mViews) {
        for (const auto& view : *mViews) {
            view->mList.Remove(point);
        }
    }
    return true;
}

void FbxConnectionPoint::Side::Clear() {
    ++mVersion;
    mList.Clear();
    mViews.reset();
}

FbxConnectionPoint::~FbxConnectionPoint() {
    UnlinkAll();
}

FbxObject* FbxConnectionPoint::GetObject() const {
    return mPage ? mPage->GetDataPtr() : nullptr;
}

FbxConnectionPoint* FbxConnectionPoint::GetSrc(int index) const {
    return index >= 0 && index < mSrc.mList.Count() ? mSrc.mList.At(index).Point() : nullptr;
}

std::uint32_t FbxConnectionPoint::GetSrcType(int index) const {
    return index >= 0 && index < mSrc.mList.Count() ? mSrc.mList.At(index).Type() : 0;
}

FbxConnectionPoint* FbxConnectionPoint::GetDst(int index) const {
    return index >= 0 && index < mDst.mList.Count() ? mDst.mList.At(index).Point() : nullptr;
}

void FbxConnectionPoint::Link(FbxConnectionPoint* dst, FbxConnectionPoint* src, std::uint32_t type,
                              int srcIndex, int dstIndex) {
    dst->mSrc.Insert(srcIndex, src, type);
    if (type & FbxConnection::eUnidirectional) {
        if (!src->mHiddenDsts) {
            src->mHiddenDsts = std::make_unique<std::vector<FbxConnectionPoint*>>();
        }
        src->mHiddenDsts->push_back(dst);
    } else {
        src->mDst.Insert(dstIndex, dst, type);
    }
}

void FbxConnectionPoint::RemoveDst(const FbxConnectionPoint* dst) {
    if (mDst.Remove(dst)) {
        return;
    }
    // A unidirectional link has its destination only in the hidden list.
    if (!mHiddenDsts) {
        return;
    }
    auto hidden = std::find(mHiddenDsts->begin(), mHiddenDsts->end(), dst);
    if (hidden != mHiddenDsts->end()) {
        mHiddenDsts->erase(hidden);
    }
}

// The destination's source list decides whether the link exists, because it has an entry for both
// kinds of link. The source's end is touched only after that removal succeeds.
bool FbxConnectionPoint::Unlink(FbxConnectionPoint* dst, FbxConnectionPoint* src) {
    if (!dst || !src || !dst->mSrc.Remove(src)) {
        return false;
    }
    src->RemoveDst(dst);
    return true;
}

void FbxConnectionPoint::UnlinkAll() {
    // A page's points are unlinked again when it goes (and a point once more when it goes
    // itself); a point without links has nothing to tell anyone.
    if (HasNoLinks()) {
        return;
    }
    // Each entry on this side corresponds to exactly one entry on the peer's side.
    mSrc.mList.ForEach([this](const FbxConnectionList::Entry& entry) {
        if (entry.Point() != this) {
            entry.Point()->RemoveDst(this);
        }
        return true;
    });
    mDst.mList.ForEach([this](const FbxConnectionList::Entry& entry) {
        if (entry.Point() != this) {
            entry.Point()->mSrc.Remove(this);
        }
        return true;
    });
    if (mHiddenDsts) {
        for (FbxConnectionPoint* dst : *mHiddenDsts) {
            if (dst != this) {
                dst->mSrc.Remove(this);
            }
        }
    }
    mSrc.Clear();
    mDst.Clear();
    mHiddenDsts.reset();
}

void FbxConnectionPoint::ForgetLinksForTeardown() {
    if (HasNoLinks()) {
        return;
    }
    // The teardown marks the pages of every object it destroys: a root point sits inside its
    // page, so the mark is read from the line the peer's page pointer came from, where its
    // object's flag would cost two more loads per link.
    const auto survives = [this](const FbxConnectionPoint* peer) {
        return peer != this && (peer->mPage == nullptr || !peer->mPage->IsTornDown());
    };
    mSrc.mList.ForEach([&](const FbxConnectionList::Entry& entry) {
        if (survives(entry.Point())) {
            entry.Point()->RemoveDst(this);
        }
        return true;
    });
    mDst.mList.ForEach([&](const FbxConnectionList::Entry& entry) {
        if (survives(entry.Point())) {
            entry.Point()->mSrc.Remove(this);
        }
        return true;
    });
    if (mHiddenDsts) {
        for (FbxConnectionPoint* dst : *mHiddenDsts) {
            if (survives(dst)) {
                dst->mSrc.Remove(this);
            }
        }
    }
    mSrc.Clear();
    mDst.Clear();
    mHiddenDsts.reset();
}

}  // namespace vkfbx
