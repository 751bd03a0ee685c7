#include "core/fbxeuler.h"

#include <atomic>

namespace vkfbx {

namespace {

// Read on every XYZ decomposition, so an atomic rather than a lock.
std::atomic<double> mDegenerateThreshold{FbxEuler::kDefaultDegenerateThreshold};

}  // namespace

double FbxEuler::GetDegenerateThreshold() {
    return mDegenerateThreshold.load(std::memory_order_relaxed);
}

void FbxEuler::SetDegenerateThreshold(double threshold) {
    mDegenerateThreshold.store(threshold, std::memory_order_relaxed);
}

}  // namespace vkfbx
