// Threads that the field stream keeps from one parallel run to the next within a file: every
// large array (a chunked compressed array, the text of an ASCII array) is a run of its own,
// and starting its threads anew would cost each array the threads' start-up and fresh stacks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vkfbx {

class FbxIOThreadPool {
public:
    FbxIOThreadPool() = default;
    // Stops and joins the threads (after the run in progress, if any, was joined).
    ~FbxIOThreadPool();
    FbxIOThreadPool(const FbxIOThreadPool&) = delete;
    FbxIOThreadPool& operator=(const FbxIOThreadPool&) = delete;

    // Runs pTask(0) to pTask(n - 1) at once, each on a thread of its own, starting threads as
    // needed and keeping them for later runs; n is pCount or, when not that many threads
    // could be started, fewer. Returns n (0: pTask is not called). What pTask throws is
    // dropped, so tasks keep their failures themselves. Every Start is followed by Join
    // before the next Start.
    int Start(int pCount, std::function<void(int)> pTask);
    // Waits until every task of the last Start has returned.
    void Join();
    // Joins the threads; the next Start starts new ones.
    void Stop();

private:
    void Loop(int pIndex, std::uint64_t pSeen);

    std::mutex mMutex;
    std::condition_variable mWake;  // a run started, or the threads are to stop
    std::condition_variable mIdle;  // the run's last task returned
    std::vector<std::thread> mThreads;
    std::function<void(int)> mTask;
    std::uint64_t mGeneration = 0;  // runs started so far
    int mCount = 0;                 // tasks of the current run
    int mRunning = 0;               // of them, not returned yet
    bool mStop = false;
};

}  // namespace vkfbx
