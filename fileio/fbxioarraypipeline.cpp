/*
 * Runs a pool of threads that turn jobs holding array bytes into compressed streams. Submit queues
 * a job and wakes one worker; Run takes jobs from the front of the queue, encodes each into the
 * worker's own in-memory sink and publishes the result, which IsDone polls and Wait blocks on. The
 * mutex guards the queue, the stop flag and each job's result, but not the worker list, so Submit
 * and Stop must not overlap. Jobs may finish out of order, and the caller restores the order by
 * waiting on them in turn.
 */
#include "fileio/fbxioarraypipeline.h"

#include <new>

#include "fileio/fbxchainedfile.h"
#include "fileio/fbxiofieldlibdeflate.h"
#include "fileio/fbxiofieldzlib.h"
#include "fileio/fbxiofieldzlibchunks.h"

namespace vkfbx {

// Held by unique_ptr in the pool, because the running thread keeps a reference that must survive
// growth of the list.
struct FbxIOArrayPipeline::Worker {
    FbxIOFieldZlib mZlib;
    FbxIOFieldLibdeflate mLibdeflate;
    FbxIOFieldZlibChunks::Scratch mScratch;
    FbxChainedFile mSink;
    std::vector<std::uint8_t> mProduced;  // the values of produced jobs, kept for the next
    std::thread mThread;

    Worker() { mSink.KeepInMemory(); }
};

FbxIOArrayPipeline::FbxIOArrayPipeline() = default;

FbxIOArrayPipeline::~FbxIOArrayPipeline() {
    Stop();
}

bool FbxIOArrayPipeline::Submit(const std::shared_ptr<Job>& pJob, int pThreads) {
    // An earlier Stop leaves the flag set, and new workers would return at once if it were not
    // cleared here.
    if (mWorkers.empty()) {
        std::lock_guard lock(mMutex);
        mStop = false;
    }
    while (mWorkers.size() < static_cast<std::size_t>(pThreads)) {
        try {
            auto worker = std::make_unique<Worker>();
            worker->mThread = std::thread([this, each = worker.get()] { Run(*each); });
            mWorkers.push_back(std::move(worker));
        } catch (...) {
            // Fewer threads than asked for do the same work.
            break;
        }
    }
    if (mWorkers.empty()) {
        return false;
    }
    {
        std::lock_guard lock(mMutex);
        mQueue.push_back(pJob);
    }
    mWork.notify_one();
    return true;
}

bool FbxIOArrayPipeline::IsDone(const Job& pJob) {
    std::lock_guard lock(mMutex);
    return pJob.mResult != eRunning;
}

FbxIOArrayPipeline::EResult FbxIOArrayPipeline::Wait(const Job& pJob) {
    std::unique_lock lock(mMutex);
    // All jobs share this condition, so a wake-up may concern another job and the result is tested
    // again.
    mDone.wait(lock, [&] { return pJob.mResult != eRunning; });
    return pJob.mResult;
}

void FbxIOArrayPipeline::Stop() {
    {
        std::lock_guard lock(mMutex);
        mStop = true;
        // Dropped jobs stay at eRunning, so nobody may Wait on them afterwards.
        mQueue.clear();
    }
    mWork.notify_all();
    // Joined without the lock, since a worker in the middle of a job needs it to publish its
    // result.
    for (const std::unique_ptr<Worker>& worker : mWorkers) {
        worker->mThread.join();
    }
    mWorkers.clear();
}

void FbxIOArrayPipeline::Run(Worker& pWorker) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mMutex);
            mWork.wait(lock, [&] { return mStop || !mQueue.empty(); });
            if (mStop) {
                return;
            }
            job = std::move(mQueue.front());
            mQueue.pop_front();
        }
        EResult result = eCompressorFailed;
        try {
            // The same calls as the stream makes on its own thread for an array in memory.
            const std::size_t valueBytes = job->mValueBytes;
            const std::uint8_t* input = job->mInput.get();
            if (input == nullptr && job->mProduce) {
                // The buffer only grows: after a job of 4000 bytes, one of 1000 uses just its
                // start, so the length comes from the job.
                if (pWorker.mProduced.size() < job->mInputBytes) {
                    pWorker.mProduced.resize(job->mInputBytes);
                }
                job->mProduce(0, job->mInputBytes, pWorker.mProduced.data());
                input = pWorker.mProduced.data();
            }
            // The values are packed: 24000 bytes of 8-byte values make 3000 entries.
            const FbxIOFieldZlibChunks::Source source{input, job->mInputBytes / valueBytes,
                                                      valueBytes, valueBytes};
            FbxChainedFile& sink = pWorker.mSink;
            sink.Clear();
            std::uint64_t size = 0;
            bool ok = false;
            if (job->mEncoder == eLibdeflateCompressor) {
                ok = pWorker.mLibdeflate.Write(source, job->mLevel, sink, size) ==
                     FbxIOFieldLibdeflate::eOk;
            } else if (job->mEncoder == eIsalCompressor) {
                ok = FbxIOFieldZlibChunks::Write(source, job->mLevel, 1, eIsalCompressor,
                                                 pWorker.mScratch, sink,
                                                 size) == FbxIOFieldZlibChunks::eOk;
            } else {
                ok = pWorker.mZlib.Begin(job->mLevel, sink) == FbxIOFieldZlib::eOk;
                const bool compressed =
                    ok &&
                    pWorker.mZlib.Compress(source.mBytes, job->mInputBytes) == FbxIOFieldZlib::eOk;
                // Finish runs even after a failed step, but the job succeeds only if both did.
                ok = pWorker.mZlib.Finish() == FbxIOFieldZlib::eOk && compressed;
            }
            if (ok) {
                // Copied out because the next job clears the sink.
                job->mOutput.assign(sink.Data(), sink.Data() + sink.Tell());
                result = eOk;
            }
        } catch (const std::bad_alloc&) {
            result = eOutOfMemory;
        } catch (...) {
            result = eCompressorFailed;
        }
        // The input is not needed any more: give its memory back now (and whatever the
        // producer holds).
        job->mInput.reset();
        job->mProduce = nullptr;
        {
            // Set last, under the lock, so that a waiter who sees it also sees the complete
            // output.
            std::lock_guard lock(mMutex);
            job->mResult = result;
        }
        mDone.notify_all();
    }
}

}  // namespace vkfbx
