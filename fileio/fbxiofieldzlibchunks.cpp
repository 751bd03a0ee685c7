#include "fileio/fbxiofieldzlibchunks.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "fileio/fbxchainedfile.h"
#include "fileio/fbxiofieldisal.h"
#include "fileio/fbxiothreadpool.h"

namespace vkfbx {

namespace {

// Input is read and output made in pieces of this size, the same way on every thread: zlib's
// stored blocks (level 0) depend on the room given for output, and the pieces keep what a
// chunk needs in memory small.
constexpr std::size_t kPieceBytes = 64 * 1024;

// What became of a chunk; its bytes, when a worker compressed it, wait in a slot.
struct ChunkOutput {
    uLong mAdler = 0;
    std::size_t mLength = 0;  // uncompressed bytes of the chunk
    bool mDone = false;
    bool mOk = false;
    bool mOutOfMemory = false;  // why it failed, when it did
};

// The two header bytes zlib itself writes for a stream at pLevel with a 32 KiB window, so a
// chunked stream starts exactly as a plain one does.
void ZlibHeader(int pLevel, std::uint8_t pOut[2]) {
    const unsigned levelFlags = pLevel < 2 ? 0u : pLevel < 6 ? 1u : pLevel == 6 ? 2u : 3u;
    unsigned header = (0x78u << 8) | (levelFlags << 6);
    // Rounds up to a multiple of 31, the check a zlib reader makes on the header. Level 6 gives
    // 0x7880, which leaves remainder 3, so 28 is added and the bytes are 78 9C.
    header += 31 - header % 31;
    pOut[0] = static_cast<std::uint8_t>(header >> 8);
    pOut[1] = static_cast<std::uint8_t>(header & 0xff);
}

// Where chunk pIndex of pSource lies, and the dictionary before it: the last 32 KiB of the
// chunks before, so that every chunk compresses as it would inside one stream.
struct ChunkRange {
    std::uint64_t mStart;
    std::size_t mLength;
    std::size_t mDictionary;
    bool mLast;  // the array's final chunk, which ends the stream
};

ChunkRange RangeOfChunk(const FbxIOFieldZlibChunks::Source& pSource, std::uint64_t pIndex) {
    constexpr std::size_t kChunk = FbxIOFieldZlibChunks::kChunkBytes;
    const std::uint64_t total = pSource.PackedBytes();
    const std::uint64_t start = pIndex * kChunk;
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, total - start));
    const auto dictionary = static_cast<std::size_t>(
        std::min<std::uint64_t>(start, FbxIOFieldZlibChunks::kDictionaryBytes));
    return {start, length, dictionary, start + length == total};
}

// pLength bytes of the packed array from pOffset: in place for a packed source, else
// gathered into pBuffer.
const std::uint8_t* SourceBytes(const FbxIOFieldZlibChunks::Source& pSource, std::uint64_t pOffset,
                                std::size_t pLength, std::uint8_t* pBuffer) {
    if (pSource.IsPacked()) {
        return pSource.mBytes + pOffset;
    }
    pSource.Gather(pOffset, pLength, pBuffer);
    return pBuffer;
}

// Compresses chunk pIndex of pSource, handing each piece of output to pSink (which returns
// false to stop); pOutput receives the chunk's length, its Adler-32 and whether it succeeded.
// pScratch holds a piece of gathered input and a piece of output.
template <class Sink>
void CompressZlibChunk(const FbxIOFieldZlibChunks::Source& pSource, std::uint64_t pIndex,
                       int pLevel, std::vector<std::uint8_t>& pScratch, ChunkOutput& pOutput,
                       Sink&& pSink) {
    static_assert(FbxIOFieldZlibChunks::kDictionaryBytes <= kPieceBytes);
    const auto [start, length, dictionary, last] = RangeOfChunk(pSource, pIndex);
    pOutput.mLength = length;
    pOutput.mOk = false;

    pScratch.resize(2 * kPieceBytes);
    std::uint8_t* const inputPiece = pScratch.data();
    std::uint8_t* const outputPiece = pScratch.data() + kPieceBytes;
    z_stream stream{};
    if (deflateInit2(&stream, pLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return;
    }
    // Ends the stream however the chunk ends: gathering a generated array's values may throw.
    struct StreamEnd {
        z_stream& mStream;
        ~StreamEnd() { deflateEnd(&mStream); }
    } streamEnd{stream};
    bool ok = dictionary == 0 ||
              deflateSetDictionary(&stream,
                                   SourceBytes(pSource, start - dictionary, dictionary, inputPiece),
                                   static_cast<uInt>(dictionary)) == Z_OK;
    uLong adler = adler32(0L, Z_NULL, 0);
    for (std::size_t done = 0; ok && done < length;) {
        const std::size_t piece = std::min(kPieceBytes, length - done);
        const std::uint8_t* input = SourceBytes(pSource, start + done, piece, inputPiece);
        adler = adler32(adler, input, static_cast<uInt>(piece));
        done += piece;
        const int flush = done < length ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = static_cast<uInt>(piece);
        for (;;) {
            stream.next_out = outputPiece;
            stream.avail_out = static_cast<uInt>(kPieceBytes);
            const int result = deflate(&stream, flush);
            if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END) {
                ok = false;
                break;
            }
            const std::size_t produced = kPieceBytes - stream.avail_out;
            if (produced > 0 && !pSink(outputPiece, produced)) {
                ok = false;
                break;
            }
            // deflate stops early only when the output piece is full; the stream's end is
            // reported once everything is out.
            if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_out != 0) {
                break;
            }
        }
    }
    pOutput.mAdler = adler;
    pOutput.mOk = ok;
}

// CompressZlibChunk with ISA-L: the chunk and its dictionary are handed over whole, in place
// for a packed source, else gathered together into pScratch. With pInto the output is made
// there (pSink is not called); else in ISA-L's own buffer, handed to pSink.
template <class Sink>
void CompressIsalChunk(const FbxIOFieldZlibChunks::Source& pSource, std::uint64_t pIndex,
                       FbxIOFieldZlibChunks::Scratch& pScratch, ChunkOutput& pOutput,
                       FbxIOFieldZlibChunks::Bytes* pInto, Sink&& pSink) {
    const auto [start, length, dictionary, last] = RangeOfChunk(pSource, pIndex);
    pOutput.mLength = length;
    pOutput.mOk = false;
    if (!pScratch.mIsal) {
        pScratch.mIsal = std::make_unique<FbxIOFieldIsal>();
    }
    const std::uint8_t* window = nullptr;
    if (pSource.IsPacked()) {
        window = pSource.mBytes + (start - dictionary);
    } else {
        if (pScratch.mBytes.size() < dictionary + length) {
            pScratch.mBytes.resize(FbxIOFieldZlibChunks::kDictionaryBytes +
                                   FbxIOFieldZlibChunks::kChunkBytes);
        }
        pSource.Gather(start - dictionary, dictionary + length, pScratch.mBytes.data());
        window = pScratch.mBytes.data();
    }
    if (pInto != nullptr) {
        pInto->mSize = 0;
        pInto->Reserve(FbxIOFieldIsal::OutputBytes());
        std::size_t produced = 0;
        if (!pScratch.mIsal->CompressChunkInto(window, dictionary, window + dictionary, length,
                                               last, pInto->mData.get(), &produced)) {
            return;
        }
        pInto->mSize = produced;
    } else {
        const std::uint8_t* output = nullptr;
        std::size_t produced = 0;
        if (!pScratch.mIsal->CompressChunk(window, dictionary, window + dictionary, length, last,
                                           &output, &produced) ||
            !pSink(output, produced)) {
            return;
        }
    }
    pOutput.mAdler = FbxIOFieldIsal::Adler32(1, window + dictionary, length);
    pOutput.mOk = true;
}

// Compresses chunk pIndex, its output handed to pSink or, with pInto, kept there.
template <class Sink>
void CompressChunk(const FbxIOFieldZlibChunks::Source& pSource, std::uint64_t pIndex, int pLevel,
                   EFbxIOFieldCompressor pEncoder, FbxIOFieldZlibChunks::Scratch& pScratch,
                   ChunkOutput& pOutput, FbxIOFieldZlibChunks::Bytes* pInto, Sink&& pSink) {
    if (pEncoder == eIsalCompressor) {
        CompressIsalChunk(pSource, pIndex, pScratch, pOutput, pInto, pSink);
    } else if (pInto != nullptr) {
        pInto->mSize = 0;
        CompressZlibChunk(pSource, pIndex, pLevel, pScratch.mBytes, pOutput,
                          [pInto](const std::uint8_t* pBytes, std::size_t pLength) {
                              pInto->Append(pBytes, pLength);
                              return true;
                          });
    } else {
        CompressZlibChunk(pSource, pIndex, pLevel, pScratch.mBytes, pOutput, pSink);
    }
}

// Runs CompressChunk for every chunk and hands each finished chunk, in order, to pConsume.
// On the calling thread alone the output goes straight to pWrite; with pThreads workers each
// chunk's output waits in a slot until its turn, and at most two chunks per worker are ahead
// of the one being written. While the chunk to write next is not ready, the calling thread
// compresses a later one itself rather than wait.
class ChunkPipeline {
public:
    ChunkPipeline(const FbxIOFieldZlibChunks::Source& pSource, int pLevel,
                  EFbxIOFieldCompressor pEncoder, std::uint64_t pCount)
        : mSource(pSource), mLevel(pLevel), mEncoder(pEncoder), mOutputs(pCount) {}

    template <class Write, class Consume>
    bool Run(int pThreads, FbxIOFieldZlibChunks::Scratch& pScratch, Write&& pWrite,
             Consume&& pConsume) {
        // A thread beyond the chunks would have nothing to do.
        pThreads = static_cast<int>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(std::max(pThreads, 1)), mOutputs.size()));
        if (pThreads <= 1) {
            return RunOnCallingThread(pScratch, pWrite, pConsume);
        }
        mWindow = static_cast<std::uint64_t>(pThreads) * 2;
        int started = 0;
        try {
            std::vector<std::unique_ptr<FbxIOFieldZlibChunks::Scratch>>& workers =
                pScratch.mWorkers;
            if (workers.size() < static_cast<std::size_t>(pThreads)) {
                workers.resize(static_cast<std::size_t>(pThreads));
            }
            if (pScratch.mSlots.size() < mWindow) {
                pScratch.mSlots.resize(static_cast<std::size_t>(mWindow));
            }
            mSlots = pScratch.mSlots.data();
            started = pScratch.Pool().Start(
                pThreads, [this, &workers](int pIndex) { Work(workers[pIndex]); });
        } catch (...) {
            started = 0;
        }
        if (started == 0) {
            return RunOnCallingThread(pScratch, pWrite, pConsume);
        }
        // However the loop ends (what the sink throws included), the workers stop and are
        // joined before the pipeline they read goes away.
        struct Finish {
            ChunkPipeline& mPipeline;
            FbxIOThreadPool& mPool;
            ~Finish() {
                {
                    std::lock_guard lock(mPipeline.mMutex);
                    mPipeline.mStop = true;
                }
                mPipeline.mSlotFree.notify_all();
                mPool.Join();
            }
        } finish{*this, pScratch.Pool()};
        bool ok = true;
        for (std::uint64_t index = 0; index < mOutputs.size(); ++index) {
            ChunkOutput& output = mOutputs[index];
            WaitFor(index, pScratch);
            const FbxIOFieldZlibChunks::Bytes& bytes = Slot(index);
            ok = output.mOk && pWrite(bytes.mData.get(), bytes.mSize) && pConsume(output);
            std::lock_guard lock(mMutex);
            mConsumed = index + 1;
            if (!ok) {
                mStop = true;
                mSlotFree.notify_all();
                break;
            }
            mSlotFree.notify_one();
        }
        return ok;
    }

    // Whether the run failed because memory ran out.
    bool OutOfMemory() const { return mOutOfMemory.load(); }

private:
    template <class Write, class Consume>
    bool RunOnCallingThread(FbxIOFieldZlibChunks::Scratch& pScratch, Write& pWrite,
                            Consume& pConsume) {
        for (ChunkOutput& output : mOutputs) {
            Compress(static_cast<std::uint64_t>(&output - mOutputs.data()), pScratch, output,
                     nullptr, pWrite);
            if (!output.mOk || !pConsume(output)) {
                return false;
            }
        }
        return true;
    }

    FbxIOFieldZlibChunks::Bytes& Slot(std::uint64_t pIndex) {
        return mSlots[static_cast<std::size_t>(pIndex % mWindow)];
    }

    // Waits until chunk pIndex is compressed, compressing the next chunk nobody took (within
    // the slots) on the calling thread meanwhile.
    void WaitFor(std::uint64_t pIndex, FbxIOFieldZlibChunks::Scratch& pScratch) {
        std::unique_lock lock(mMutex);
        while (!mOutputs[pIndex].mDone) {
            if (mNext < mOutputs.size() && mNext < mConsumed + mWindow) {
                const std::uint64_t taken = mNext++;
                lock.unlock();
                CompressIntoSlot(taken, pScratch);
                lock.lock();
                mOutputs[taken].mDone = true;
                continue;
            }
            mChunkDone.wait(lock);
        }
    }

    // CompressChunk, with what it throws kept in pOutput as the reason of its failure, so that
    // a failure on a worker thread fails the array on the consuming thread, not the process.
    template <class Sink>
    void Compress(std::uint64_t pIndex, FbxIOFieldZlibChunks::Scratch& pScratch,
                  ChunkOutput& pOutput, FbxIOFieldZlibChunks::Bytes* pInto, Sink&& pSink) {
        try {
            CompressChunk(mSource, pIndex, mLevel, mEncoder, pScratch, pOutput, pInto, pSink);
        } catch (const std::bad_alloc&) {
            pOutput.mOk = false;
            pOutput.mOutOfMemory = true;
        } catch (...) {
            pOutput.mOk = false;
        }
        if (pOutput.mOutOfMemory) {
            mOutOfMemory = true;
        }
    }

    void CompressIntoSlot(std::uint64_t pIndex, FbxIOFieldZlibChunks::Scratch& pScratch) {
        Compress(pIndex, pScratch, mOutputs[pIndex], &Slot(pIndex),
                 [](const std::uint8_t*, std::size_t) { return false; });
    }

    // pScratch is the worker's own, kept from one array to the next.
    void Work(std::unique_ptr<FbxIOFieldZlibChunks::Scratch>& pScratch) {
        for (;;) {
            std::uint64_t index = 0;
            {
                std::unique_lock lock(mMutex);
                mSlotFree.wait(lock, [&] {
                    return mStop || mNext >= mOutputs.size() || mNext < mConsumed + mWindow;
                });
                if (mStop || mNext >= mOutputs.size()) {
                    return;
                }
                index = mNext++;
            }
            ChunkOutput& output = mOutputs[index];
            if (!pScratch) {
                try {
                    pScratch = std::make_unique<FbxIOFieldZlibChunks::Scratch>();
                } catch (const std::bad_alloc&) {
                    output.mOk = false;
                    output.mOutOfMemory = true;
                    mOutOfMemory = true;
                }
            }
            if (pScratch) {
                CompressIntoSlot(index, *pScratch);
            }
            std::lock_guard lock(mMutex);
            output.mDone = true;
            if (index == mConsumed) {
                mChunkDone.notify_one();
            }
        }
    }

    const FbxIOFieldZlibChunks::Source& mSource;
    const int mLevel;
    const EFbxIOFieldCompressor mEncoder;
    std::vector<ChunkOutput> mOutputs;
    FbxIOFieldZlibChunks::Bytes* mSlots = nullptr;  // mWindow of them, chunk i in i % mWindow
    std::mutex mMutex;
    // Separate waits, so that each change wakes only a thread it concerns.
    std::condition_variable mSlotFree;   // workers: a slot became free, or the run stops
    std::condition_variable mChunkDone;  // the calling thread: the chunk it writes next is done
    std::uint64_t mNext = 0;             // next chunk to be taken
    std::uint64_t mConsumed = 0;         // chunks handed to the consumer
    std::uint64_t mWindow = 0;           // chunks that may be ahead of the consumer
    bool mStop = false;
    std::atomic<bool> mOutOfMemory{false};
};

}  // namespace

void FbxIOFieldZlibChunks::Bytes::Reserve(std::size_t pRoom) {
    if (pRoom <= mRoom) {
        return;
    }
    const std::size_t room = std::max(pRoom, 2 * mRoom);
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[room]);
    if (mSize > 0) {
        std::memcpy(data.get(), mData.get(), mSize);
    }
    mData = std::move(data);
    mRoom = room;
}

void FbxIOFieldZlibChunks::Bytes::Append(const std::uint8_t* pBytes, std::size_t pLength) {
    Reserve(mSize + pLength);
    std::memcpy(mData.get() + mSize, pBytes, pLength);
    mSize += pLength;
}

FbxIOFieldZlibChunks::Scratch::Scratch() = default;

FbxIOFieldZlibChunks::Scratch::~Scratch() {
    // The threads first: nothing else here is theirs once they are stopped.
    mPool.reset();
}

void FbxIOFieldZlibChunks::Scratch::Release() {
    mPool.reset();
    mBytes = std::vector<std::uint8_t>();
    mIsal.reset();
    mWorkers.clear();
    mSlots.clear();
}

FbxIOThreadPool& FbxIOFieldZlibChunks::Scratch::Pool() {
    if (!mPool) {
        mPool = std::make_unique<FbxIOThreadPool>();
    }
    return *mPool;
}

// Offsets are in bytes and may fall inside a value, for a producer too: with 12-byte values, chunk
// 1 asks from byte 1015808 on, 8 bytes into a value.
void FbxIOFieldZlibChunks::Source::Gather(std::uint64_t pOffset, std::size_t pLength,
                                          std::uint8_t* pOut) const {
    if (mProduce) {
        mProduce(pOffset, pLength, pOut);
        return;
    }
    // Needs a nonzero mValueBytes. With 12-byte values at stride 16, offset 20 is value 1, byte 8:
    // the first piece is 4 bytes from address offset 24, the next starts at 32.
    std::uint64_t value = pOffset / mValueBytes;
    std::size_t within = static_cast<std::size_t>(pOffset % mValueBytes);
    while (pLength > 0) {
        const std::size_t piece = std::min(pLength, mValueBytes - within);
        std::memcpy(pOut, mBytes + value * mStride + within, piece);
        pOut += piece;
        pLength -= piece;
        ++value;
        within = 0;
    }
}

int FbxIOFieldZlibChunks::ResolveThreadCount(int pRequested) {
    if (pRequested == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        // hardware_concurrency returns 0 when the number is unknown. The cap of 1024 applies to
        // this automatic choice, not to an explicit request.
        return cores == 0 ? 1 : static_cast<int>(std::min(cores, 1024u));
    }
    return std::max(pRequested, 1);
}

FbxIOFieldZlibChunks::EResult FbxIOFieldZlibChunks::Write(
    const Source& pSource, int pLevel, int pThreads, EFbxIOFieldCompressor pEncoder,
    Scratch& pScratch, FbxChainedFile& pOutput, std::uint64_t& pCompressedSize) {
    pCompressedSize = 0;
    const std::uint64_t total = pSource.PackedBytes();
    const std::uint64_t count = (total + kChunkBytes - 1) / kChunkBytes;
    std::uint8_t header[2];
    // ISA-L compresses at its fastest level, which the header says as zlib's level 1 would.
    ZlibHeader(pEncoder == eIsalCompressor ? 1 : pLevel, header);
    if (!pOutput.Write(header, sizeof header)) {
        return eOutputFailed;
    }
    pCompressedSize += sizeof header;

    uLong adler = adler32(0L, Z_NULL, 0);
    bool outputFailed = false;
    ChunkPipeline pipeline(pSource, pLevel, pEncoder, count);
    const bool ok = pipeline.Run(
        pThreads, pScratch,
        [&](const std::uint8_t* pBytes, std::size_t pSize) {
            if (pSize > 0 && !pOutput.Write(pBytes, pSize)) {
                outputFailed = true;
                return false;
            }
            pCompressedSize += pSize;
            return true;
        },
        [&](const ChunkOutput& pChunk) {
            adler = adler32_combine(adler, pChunk.mAdler, static_cast<z_off_t>(pChunk.mLength));
            return true;
        });
    if (!ok) {
        return outputFailed             ? eOutputFailed
               : pipeline.OutOfMemory() ? eOutOfMemory
                                        : eCompressorFailed;
    }
    const std::uint8_t trailer[4] = {
        static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
        static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
    if (!pOutput.Write(trailer, sizeof trailer)) {
        return eOutputFailed;
    }
    pCompressedSize += sizeof trailer;
    return eOk;
}

}  // namespace vkfbx
