// An interval of time, from a start to a stop.
#pragma once

#include "core/fbxtime.h"

namespace vkfbx {

class FbxTimeSpan {
public:
    constexpr FbxTimeSpan() = default;
    constexpr FbxTimeSpan(FbxTime start, FbxTime stop) : mStart(start), mStop(stop) {}

    constexpr void Set(FbxTime start, FbxTime stop) {
        mStart = start;
        mStop = stop;
    }
    constexpr FbxTime GetStart() const { return mStart; }
    constexpr FbxTime GetStop() const { return mStop; }
    // Stop minus start; negative for a reversed span.
    constexpr FbxTime GetDuration() const { return mStop - mStart; }

    // Widens this span to cover `other` as well: the earlier start, the later stop.
    constexpr void UnionAssignment(const FbxTimeSpan& other) {
        if (other.mStart < mStart) {
            mStart = other.mStart;
        }
        if (other.mStop > mStop) {
            mStop = other.mStop;
        }
    }

    constexpr bool operator==(const FbxTimeSpan& other) const = default;

private:
    FbxTime mStart;
    FbxTime mStop;
};

}  // namespace vkfbx
