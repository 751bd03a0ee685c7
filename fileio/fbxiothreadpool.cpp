#include "fileio/fbxiothreadpool.h"

#include <algorithm>

namespace vkfbx {

FbxIOThreadPool::~FbxIOThreadPool() {
    Stop();
}

int FbxIOThreadPool::Start(int pCount, std::function<void(int)> pTask) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mMutex);
        generation = mGeneration;
    }
    while (static_cast<int>(mThreads.size()) < pCount) {
        try {
            const int index = static_cast<int>(mThreads.size());
            mThreads.emplace_back([this, index, generation] { Loop(index, generation); });
        } catch (...) {
            // Fewer threads than asked for do the same work.
            break;
        }
    }
    const int count = std::min(pCount, static_cast<int>(mThreads.size()));
    if (count <= 0) {
        return 0;
    }
    {
        std::lock_guard lock(mMutex);
        mTask = std::move(pTask);
        mCount = count;
        mRunning = count;
        ++mGeneration;
    }
    mWake.notify_all();
    return count;
}

void FbxIOThreadPool::Join() {
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [&] { return mRunning == 0; });
    mTask = nullptr;
}

void FbxIOThreadPool::Stop() {
    Join();
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (std::thread& thread : mThreads) {
        thread.join();
    }
    mThreads.clear();
    std::lock_guard lock(mMutex);
    mStop = false;
}

void FbxIOThreadPool::Loop(int pIndex, std::uint64_t pSeen) {
    std::unique_lock lock(mMutex);
    for (;;) {
        // A thread takes part in a run when its index is among the run's tasks; every run
        // waits for each of its tasks, so no thread can miss one.
        mWake.wait(lock, [&] { return mStop || (mGeneration != pSeen && pIndex < mCount); });
        if (mStop) {
            return;
        }
        pSeen = mGeneration;
        const std::function<void(int)>& task = mTask;
        lock.unlock();
        try {
            task(pIndex);
        } catch (...) {
            // Tasks keep their own failures (see Start).
        }
        lock.lock();
        if (--mRunning == 0) {
            mIdle.notify_all();
        }
    }
}

}  // namespace vkfbx
