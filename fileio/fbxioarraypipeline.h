// Compression of separate arrays at the same time: the field stream hands each compressed
// array it writes (its packed values, owned by the job) to a pool of threads and keeps
// writing the records that follow; it then takes the compressed streams back strictly in the
// order it submitted them. Each worker keeps its own encoders, and an array is compressed the
// same way on any worker as on the calling thread, so the bytes do not depend on the threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fileio/fbxiofieldcompressor.h"

namespace vkfbx {

class FbxIOArrayPipeline {
public:
    enum EResult { eRunning, eOk, eCompressorFailed, eOutOfMemory };

    // One array: its packed bytes in, its zlib stream out.
    struct Job {
        // Not zero-filled: every byte is copied in before the job is submitted.
        std::unique_ptr<std::uint8_t[]> mInput;
        // When set (and mInput not), the worker asks it for the mInputBytes packed bytes of the
        // array, into a buffer of its own: the values are made on the worker, never copied on
        // the submitting thread.
        std::function<void(std::uint64_t pOffset, std::size_t pLength, std::uint8_t* pOut)>
            mProduce;
        std::size_t mInputBytes = 0;
        std::size_t mValueBytes = 1;
        int mLevel = 1;
        EFbxIOFieldCompressor mEncoder = eZlibCompressor;
        std::vector<std::uint8_t> mOutput;
        EResult mResult = eRunning;  // guarded by the pipeline's mutex
    };

    FbxIOArrayPipeline();
    // Stops the workers; jobs not started are dropped.
    ~FbxIOArrayPipeline();
    FbxIOArrayPipeline(const FbxIOArrayPipeline&) = delete;
    FbxIOArrayPipeline& operator=(const FbxIOArrayPipeline&) = delete;

    // Queues pJob for the workers, starting up to pThreads of them on first use. False when no
    // thread could be started (the caller then compresses on its own thread).
    bool Submit(const std::shared_ptr<Job>& pJob, int pThreads);
    // Whether pJob is finished, and waiting until it is.
    bool IsDone(const Job& pJob);
    EResult Wait(const Job& pJob);
    // Stops and joins the workers; jobs not started are dropped.
    void Stop();

private:
    struct Worker;
    void Run(Worker& pWorker);

    std::mutex mMutex;
    std::condition_variable mWork;  // a job was queued, or the workers are to stop
    std::condition_variable mDone;  // a job finished
    std::deque<std::shared_ptr<Job>> mQueue;
    bool mStop = false;
    std::vector<std::unique_ptr<Worker>> mWorkers;
};

}  // namespace vkfbx
