/*
 * Builds one zlib stream from chunks that are deflated independently, possibly on several threads.
 * Write puts out the header, lets ChunkPipeline run CompressChunk for each chunk, appends the
 * results in index order while combining their checksums, and ends with the trailer. Workers take
 * chunk indices under a mutex and compress outside it; the calling thread alone writes to the
 * file. A window limits how far workers may run ahead of the writing, which bounds the memory in
 * use.
 */
#include "fileio/fbxiofieldzlibchunks.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "fileio/fbxchainedfile.h"

namespace vkfbx {

namespace {

// The result slot of one chunk. A single thread fills it, and in a threaded run the consumer reads
// it only after seeing mDone under the pipeline's mutex. mOk starts false, so an early return
// counts as failure.
struct ChunkOutput {
    std::vector<std::uint8_t> mBytes;
    uLong mAdler = 0;
    std::size_t mLength = 0;  // uncompressed bytes of the chunk
    bool mDone = false;
    bool mOk = false;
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

// Compresses chunk pIndex of pSource into pOutput; pScratch holds gathered bytes of an
// interleaved source.
void CompressChunk(const FbxIOFieldZlibChunks::Source& pSource, std::uint64_t pIndex, int pLevel,
                   std::vector<std::uint8_t>& pScratch, ChunkOutput& pOutput) {
    constexpr std::size_t kChunk = FbxIOFieldZlibChunks::kChunkBytes;
    const std::uint64_t total = pSource.PackedBytes();
    // In an array of 2.5 MiB, chunk 2 starts at 2 MiB, has a length of 512 KiB and a dictionary of
    // 32 KiB, and is the last. Chunk 0 has no bytes before it and so no dictionary.
    const std::uint64_t start = pIndex * kChunk;
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, total - start));
    const std::size_t dictionary = static_cast<std::size_t>(
        std::min<std::uint64_t>(start, FbxIOFieldZlibChunks::kDictionaryBytes));
    const bool last = start + length == total;

    const std::uint8_t* input = nullptr;
    if (pSource.IsPacked()) {
        // In both branches input points at the dictionary, and the chunk's own bytes follow right
        // behind it.
        input = pSource.mBytes + (start - dictionary);
    } else {
        pScratch.resize(dictionary + length);
        pSource.Gather(start - dictionary, dictionary + length, pScratch.data());
        input = pScratch.data();
    }
    pOutput.mLength = length;
    // The checksum skips the dictionary, whose bytes already count in the chunk before.
    pOutput.mAdler = adler32(adler32(0L, Z_NULL, 0), input + dictionary, static_cast<uInt>(length));

    z_stream stream{};
    // Negative window bits select raw deflate without header and trailer, since Write adds these
    // once for the whole stream.
    if (deflateInit2(&stream, pLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return;
    }
    // Matches may now reach back into the previous chunk. A reader needs no extra data for that,
    // because it has just decoded those bytes.
    bool ok = dictionary == 0 ||
              deflateSetDictionary(&stream, input, static_cast<uInt>(dictionary)) == Z_OK;
    // Room for the whole chunk at once, with a margin for the sync flush's empty block.
    pOutput.mBytes.resize(deflateBound(&stream, static_cast<uLong>(length)) + 16);
    stream.next_in = const_cast<Bytef*>(input + dictionary);
    stream.avail_in = static_cast<uInt>(length);
    std::size_t produced = 0;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    while (ok) {
        stream.next_out = pOutput.mBytes.data() + produced;
        stream.avail_out = static_cast<uInt>(pOutput.mBytes.size() - produced);
        const int result = deflate(&stream, flush);
        produced = pOutput.mBytes.size() - stream.avail_out;
        // A flush is complete only if output room is left once the input is used up; a full buffer
        // may mean that more is pending. The last chunk has the clear sign Z_STREAM_END instead.
        if (last ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out != 0)) {
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            ok = false;
            break;
        }
        // Growing may move the buffer, which is why next_out is computed afresh from produced in
        // each round.
        pOutput.mBytes.resize(pOutput.mBytes.size() * 2);
    }
    deflateEnd(&stream);
    pOutput.mBytes.resize(produced);
    pOutput.mOk = ok;
}

// Runs CompressChunk for every chunk and hands each finished chunk, in order, to pConsume.
// With pThreads workers, at most a few chunks per worker are held in memory at a time.
class ChunkPipeline {
public:
    // Keeps a reference to pSource, which must outlive the pipeline. The slots are all created
    // here and the vector is never resized, so threads can hold references to its elements.
    ChunkPipeline(const FbxIOFieldZlibChunks::Source& pSource, int pLevel, std::uint64_t pCount)
        : mSource(pSource), mLevel(pLevel), mOutputs(pCount) {}

    template <class Consume>
    bool Run(int pThreads, Consume&& pConsume) {
        if (pThreads <= 1) {
            return RunOnCallingThread(pConsume);
        }
        // With 4 threads the window is 8: while chunk 0 is not yet consumed, workers may take
        // chunks 0 to 7 and then wait.
        mWindow = static_cast<std::uint64_t>(pThreads) * 2;
        std::vector<std::thread> workers;
        try {
            for (int i = 0; i < pThreads; ++i) {
                workers.emplace_back([this] { Work(); });
            }
        } catch (...) {
            // Fewer threads than asked for still give the same bytes.
        }
        if (workers.empty()) {
            return RunOnCallingThread(pConsume);
        }
        bool ok = true;
        for (std::uint64_t index = 0; index < mOutputs.size(); ++index) {
            ChunkOutput& output = mOutputs[index];
            {
                std::unique_lock lock(mMutex);
                mChanged.wait(lock, [&] { return output.mDone; });
            }
            // Runs without the lock, so workers go on compressing during the file write. A failed
            // chunk is never passed to pConsume.
            ok = output.mOk && pConsume(output);
            output.mBytes = std::vector<std::uint8_t>();
            std::lock_guard lock(mMutex);
            // Moves the window on by one chunk, and the notification below wakes a worker that
            // waits for it.
            mConsumed = index + 1;
            if (!ok) {
                mStop = true;
            }
            mChanged.notify_all();
            if (!ok) {
                break;
            }
        }
        {
            std::lock_guard lock(mMutex);
            mStop = true;
            mChanged.notify_all();
        }
        // Workers use the members of this object, so they must have ended before Run returns.
        for (std::thread& worker : workers) {
            worker.join();
        }
        return ok;
    }

private:
    template <class Consume>
    bool RunOnCallingThread(Consume& pConsume) {
        std::vector<std::uint8_t> scratch;
        for (ChunkOutput& output : mOutputs) {
            // The chunk index is the slot's distance from the start of the vector.
            CompressChunk(mSource, static_cast<std::uint64_t>(&output - mOutputs.data()), mLevel,
                          scratch, output);
            const bool ok = output.mOk && pConsume(output);
            output.mBytes = std::vector<std::uint8_t>();
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    void Work() {
        std::vector<std::uint8_t> scratch;
        for (;;) {
            std::uint64_t index = 0;
            {
                std::unique_lock lock(mMutex);
                // A worker sleeps only while chunks remain but lie beyond the window; a stop or
                // the end of the chunks wakes it to return.
                mChanged.wait(lock, [&] {
                    return mStop || mNext >= mOutputs.size() || mNext < mConsumed + mWindow;
                });
                if (mStop || mNext >= mOutputs.size()) {
                    return;
                }
                // Taken under the lock, so no two workers get the same chunk.
                index = mNext++;
            }
            ChunkOutput& output = mOutputs[index];
            try {
                CompressChunk(mSource, index, mLevel, scratch, output);
            } catch (...) {
                output.mOk = false;  // out of memory: reported by the consuming thread
            }
            std::lock_guard lock(mMutex);
            // Set after a failure as well, otherwise the consumer would wait for this chunk
            // forever.
            output.mDone = true;
            // Consumer and workers wait on the same condition variable, so waking just one thread
            // could pick the wrong one.
            mChanged.notify_all();
        }
    }

    const FbxIOFieldZlibChunks::Source& mSource;
    const int mLevel;
    std::vector<ChunkOutput> mOutputs;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::uint64_t mNext = 0;      // next chunk a worker takes
    std::uint64_t mConsumed = 0;  // chunks handed to the consumer
    std::uint64_t mWindow = 0;    // chunks that may be ahead of the consumer
    // Workers look at this only before taking a chunk; one already begun is compressed to its end.
    bool mStop = false;
};

}  // namespace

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

FbxIOFieldZlibChunks::EResult FbxIOFieldZlibChunks::Write(const Source& pSource, int pLevel,
                                                          int pThreads, FbxChainedFile& pOutput,
                                                          std::uint64_t& pCompressedSize) {
    pCompressedSize = 0;
    const std::uint64_t total = pSource.PackedBytes();
    // Rounds up, so that a partial chunk at the end is counted: 2.5 MiB gives 3.
    const std::uint64_t count = (total + kChunkBytes - 1) / kChunkBytes;
    std::uint8_t header[2];
    ZlibHeader(pLevel, header);
    if (!pOutput.Write(header, sizeof header)) {
        return eOutputFailed;
    }
    pCompressedSize += sizeof header;

    uLong adler = adler32(0L, Z_NULL, 0);
    bool outputFailed = false;
    ChunkPipeline pipeline(pSource, pLevel, count);
    // The lambda runs on the calling thread in either mode, so the size and the checksum need no
    // lock. On failure, the bytes written so far stay in the file and in pCompressedSize.
    const bool ok = pipeline.Run(pThreads, [&](const ChunkOutput& pChunk) {
        if (!pOutput.Write(pChunk.mBytes.data(), pChunk.mBytes.size())) {
            outputFailed = true;
            return false;
        }
        pCompressedSize += pChunk.mBytes.size();
        // Combining depends on the order and on the uncompressed length of the right-hand part, so
        // chunks have to arrive in sequence.
        adler = adler32_combine(adler, pChunk.mAdler, static_cast<z_off_t>(pChunk.mLength));
        return true;
    });
    if (!ok) {
        return outputFailed ? eOutputFailed : eCompressorFailed;
    }
    // The format stores the checksum with its most significant byte first, whatever the byte order
    // of the machine.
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
