/*
 * Turns a sequence of field calls into the bytes of an FBX file, binary or ASCII. Each record is
 * begun, given values and perhaps a block of child records, and ended; binary headers are written
 * as zeros and patched once the record's end is known. The calls share one stack of open records
 * and one block depth, and the first failure stored in the status turns later calls into no-ops.
 * Large arrays may be compressed on other threads while the bytes after them wait in a queue.
 * Closing commits the file or, after a failure, discards it.
 */
#include "fileio/fbxio.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include <sys/uio.h>

#include "core/fbxasciitext.h"
#include "fileio/fbxasciiencoding.h"
#include "fileio/fbxasciinumber.h"
#include "fileio/fbxchainedfile.h"
#include "fileio/fbxfileid.h"
#include "fileio/fbxiofieldzlibchunks.h"
#include "fileio/fbxiothreadpool.h"
#include "fileio/fbxlibraryinfo.h"
#include "fileio/fbxpathutils.h"
#include "fileio/fbxtimecode.h"

namespace vkfbx {

static_assert(std::endian::native == std::endian::little,
              "the binary encoding copies values as little-endian bytes");

namespace {

// Written without the string's terminating zero: 20 characters, then the 3 tail bytes and the
// 4-byte version, so the first record of a binary file starts at byte 27.
constexpr char kBinaryMagic[] = "Kaydara FBX Binary  ";
constexpr std::uint8_t kBinaryMagicTail[] = {0x00, 0x1A, 0x00};
constexpr std::uint8_t kFooterMagic[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                           0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};
// 2 to the power 30 scalars. For 8-byte scalars the byte limit below is reached first, at
// 536870911 of them, which is why WriteArray tests both.
constexpr std::uint64_t kMaxArrayEntries = 1073741824;
// Lengths of strings and arrays are stored in 4 bytes in both binary types; the record headers of
// the 32-bit type are held to the same limit.
constexpr std::uint64_t kMaxStoredLength = std::numeric_limits<std::uint32_t>::max();
constexpr int kMaxBlockDepth = 200;
constexpr std::size_t kAsciiArrayLineLength = 2048;
// Smallest size of the text block PutAsciiArrayLines fills before it writes; very wide elements
// make the block larger.
constexpr std::size_t kAsciiTextBytes = 256 * 1024;
constexpr std::size_t kBinaryRawLimit = 2147483647;
constexpr std::size_t kAsciiRawLimitFbx7 = 2688;
constexpr std::size_t kAsciiRawLimit = 762;
// Size of one packed run when values are gathered or generated piece by piece, so an array of any
// length passes through a small buffer.
constexpr std::size_t kGatherBytes = 64 * 1024;
constexpr std::size_t kReservedFooterBytes = 120;
// ASCII arrays of at least this many scalars are formatted on the stream's threads, in
// segments of about kAsciiSegmentValues scalars.
constexpr std::uint64_t kAsciiParallelValues = 256 * 1024;
// Memory the arrays on the threads and the output queued behind them may hold; a larger
// array is compressed where it is written, after everything queued before it.
constexpr std::uint64_t kQueuedBytesLimit = std::uint64_t{64} << 20;
constexpr std::size_t kAsciiSegmentValues = 4 * 1024;

constexpr const char* kFieldNotOpened = "Write field error : Field not opened";
constexpr const char* kTooManyEntries =
    "Write Array Error : Attempt to write too many entries in the array";

// Text of one array value in ASCII: integers as their type, bytes and booleans as numbers.
template <typename T>
char* WriteAsciiValue(T pValue, char* pOut) {
    // Chosen by type at compile time. Nothing here checks the room at pOut: the callers reserve
    // kFbxNumberRoom bytes and one for the comma per scalar.
    if constexpr (std::is_same_v<T, double>) {
        return FbxWriteDouble(pValue, pOut);
    } else if constexpr (std::is_same_v<T, float>) {
        return FbxWriteFloatShortest(pValue, pOut);
    } else if constexpr (std::is_same_v<T, bool>) {
        *pOut = pValue ? '1' : '0';
        return pOut + 1;
    } else {
        return FbxWriteInteger(pValue, pOut);
    }
}

// The components of one array element, each followed by a comma. pOut has
// pComponents * (kFbxNumberRoom + 1) bytes free.
template <typename T>
char* WriteAsciiElement(const std::uint8_t* pElement, int pComponents, char* pOut) {
    for (int component = 0; component < pComponents; ++component) {
        T value;
        // Copied out rather than read through a T pointer, since the caller's stride may place an
        // element at an address that is not aligned for T.
        std::memcpy(&value, pElement + static_cast<std::size_t>(component) * sizeof(T), sizeof(T));
        pOut = WriteAsciiValue(value, pOut);
        *pOut++ = ',';
    }
    return pOut;
}

// A run of an array's values in memory: mCount values, mStride bytes apart.
struct ArrayBlock {
    // First byte of the first value. The block borrows this memory; for generated values it stays
    // good until the buffer behind it is filled again.
    const std::uint8_t* mBytes;
    std::size_t mStride;
    std::uint64_t mCount;
};

// The values of an array in memory, for the ASCII writer: all of them in one block.
struct MemoryValues {
    const std::uint8_t* mBytes;
    std::size_t mStride;
    std::uint64_t mCount;

    // Everything from pFirst to the end comes back at once, so the loop in PutAsciiArrayLines runs
    // a single time for an array in memory.
    ArrayBlock Block(std::uint64_t pFirst) const {
        return {mBytes + pFirst * mStride, mStride, mCount - pFirst};
    }
    // The values pFirst to pFirst + pCount - 1, from any thread.
    template <typename T>
    ArrayBlock Read(std::uint64_t pFirst, std::size_t pCount, std::unique_ptr<T[]>&) const {
        // The scratch buffer stays unused: memory that nobody changes during the call can be read
        // in place by several threads at once.
        return {mBytes + pFirst * mStride, mStride, pCount};
    }
};

// The values of a generated array, for the ASCII writer, which asks for them in order: the
// producer fills one block of them at a time.
template <typename T>
class ProducedValues {
public:
    // A block holds as many whole elements as fit in kGatherBytes, and at least one. Elements of
    // three doubles take 24 bytes, so 65536 / 24 gives 2730 of them. The members are initialised
    // in the order of their declaration, and the later ones are computed from the earlier ones, so
    // that order must stay.
    ProducedValues(const FbxIOArrayProducer<T>& pProduce, int pComponents, std::uint64_t pCount)
        : mProduce(pProduce),
          mComponents(static_cast<std::size_t>(pComponents)),
          mCount(pCount),
          mPerBlock(std::max<std::size_t>(1, kGatherBytes / (mComponents * sizeof(T)))),
          mBlock(std::make_unique<T[]>(mPerBlock * mComponents)) {}

    // Overwrites the block handed out before, so the caller has to be done with that one. The
    // final block is shorter when the count does not divide evenly.
    ArrayBlock Block(std::uint64_t pFirst) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(mPerBlock, mCount - pFirst));
        mProduce(pFirst, count, mBlock.get());
        return {reinterpret_cast<const std::uint8_t*>(mBlock.get()), mComponents * sizeof(T),
                count};
    }
    // The values pFirst to pFirst + pCount - 1, from any thread, produced into pScratch
    // (which holds at least pCount values once it has been given one).
    template <typename U>
    ArrayBlock Read(std::uint64_t pFirst, std::size_t pCount,
                    std::unique_ptr<U[]>& pScratch) const {
        // Leaves mBlock alone and fills the caller's own scratch, so threads do not share a
        // buffer. The producer itself is shared and has to bear being called from several threads
        // at once.
        static_assert(std::is_same_v<U, T>);
        if (!pScratch) {
            // Made once per slot for the largest segment there can be: a segment holds at most
            // kAsciiSegmentValues scalars, or one element when a single element has more than
            // that.
            pScratch = std::make_unique<T[]>(kAsciiSegmentValues + mComponents);
        }
        mProduce(pFirst, pCount, pScratch.get());
        return {reinterpret_cast<const std::uint8_t*>(pScratch.get()), mComponents * sizeof(T),
                pCount};
    }

private:
    // A reference, not a copy: the producer has to outlive this object, which lives within one
    // WriteArray call.
    const FbxIOArrayProducer<T>& mProduce;
    const std::size_t mComponents;
    const std::uint64_t mCount;
    const std::size_t mPerBlock;
    // (Not a vector: vector<bool> holds no array of bools.)
    std::unique_ptr<T[]> mBlock;
};

// The packed bytes pOffset to pOffset + pLength - 1 of a generated array, as the binary
// writer and the compressing threads ask for them: whole values come straight from the
// producer, a value cut by either end of the range through a buffer of one value.
template <typename T>
void ProduceBytes(const FbxIOArrayProducer<T>& pProduce, std::size_t pComponents,
                  std::uint64_t pOffset, std::size_t pLength, std::uint8_t* pOut) {
    // With single doubles, offset 12 and length 22 split as follows: value 1 starts at byte 8, so
    // its last 4 bytes come first, values 2 and 3 give 16 bytes, and the first 2 bytes of value 4
    // finish the range.
    const std::size_t valueBytes = pComponents * sizeof(T);
    std::uint64_t value = pOffset / valueBytes;
    std::size_t within = static_cast<std::size_t>(pOffset % valueBytes);
    // Moves pOut, pLength and value past what it copied and sets within to 0, so the steps after
    // it can assume that they start on a value's first byte.
    const auto copyFromOneValue = [&](std::size_t pBytes) {
        const std::unique_ptr<T[]> buffer = std::make_unique<T[]>(pComponents);
        pProduce(value, 1, buffer.get());
        std::memcpy(pOut, reinterpret_cast<const std::uint8_t*>(buffer.get()) + within, pBytes);
        pOut += pBytes;
        pLength -= pBytes;
        ++value;
        within = 0;
    };
    if (within != 0) {
        // The minimum covers a range that begins and ends inside the same value; pLength is then 0
        // and the steps below do nothing.
        copyFromOneValue(std::min(pLength, valueBytes - within));
    }
    const std::size_t whole = pLength / valueBytes;
    if (whole > 0) {
        // The producer writes through a T pointer, which needs an aligned address. After a cut
        // first value pOut can stand anywhere, so then the values are made in a buffer of their
        // own and copied over.
        if (reinterpret_cast<std::uintptr_t>(pOut) % alignof(T) == 0) {
            pProduce(value, whole, reinterpret_cast<T*>(pOut));
        } else {
            const std::unique_ptr<T[]> buffer = std::make_unique<T[]>(whole * pComponents);
            pProduce(value, whole, buffer.get());
            std::memcpy(pOut, buffer.get(), whole * valueBytes);
        }
        pOut += whole * valueBytes;
        pLength -= whole * valueBytes;
        value += whole;
    }
    if (pLength > 0) {
        copyFromOneValue(pLength);
    }
}

// Runs pWork(index, slot) for the indices 0 to pCount - 1 on pThreads threads of pPool and
// hands every finished index to pConsume(index, slot) on the calling thread, in order;
// pConsume returns false to stop. An index is at most pSlots ahead of the one being consumed,
// and slot (index % pSlots) is its own until it is consumed, so the work's buffers live in
// pSlots slots. While the index to consume next is not done, the calling thread works on the
// next index nobody took rather than wait. What pWork throws fails its index, and the run
// with it; the outcome says whether memory ran out. eNotStarted: no thread could be made,
// nothing was done.
class OrderedWork {
public:
    enum EOutcome { eNotStarted, eFinished, eStopped, eFailed, eOutOfMemory };

    template <class Work, class Consume>
    static EOutcome Run(FbxIOThreadPool& pPool, std::uint64_t pCount, int pThreads,
                        std::size_t pSlots, Work&& pWork, Consume&& pConsume) {
        // Everything the threads share, guarded by mMutex. mNext is the next index to hand out and
        // mConsumed the index the calling thread is waiting for or consuming; mNext stays at most
        // pSlots ahead of mConsumed.
        struct State {
            std::mutex mMutex;
            // Separate waits, so that each change wakes only a thread it concerns: workers
            // wait for a free slot, the calling thread for the index it consumes next.
            std::condition_variable mSlotFree;
            std::condition_variable mIndexDone;
            std::vector<std::uint8_t> mDone;  // 0 running or not taken, 1 done, 2 failed, 3 OOM
            std::uint64_t mNext = 0;
            std::uint64_t mConsumed = 0;
            bool mStop = false;
        } state;
        state.mDone.assign(pSlots, 0);
        // Runs one index; 1 done, 2 failed, 3 out of memory.
        const auto attempt = [&](std::uint64_t pIndex) -> std::uint8_t {
            // Exceptions become codes on the workers and on the calling thread alike, so a failure
            // is met by the consuming loop in index order, after the indices before it were
            // consumed.
            try {
                pWork(pIndex, static_cast<std::size_t>(pIndex % pSlots));
            } catch (const std::bad_alloc&) {
                return 3;
            } catch (...) {
                return 2;
            }
            return 1;
        };
        const auto work = [&](int) {
            for (;;) {
                std::uint64_t index = 0;
                {
                    std::unique_lock lock(state.mMutex);
                    // With 8 slots and index 3 being consumed, indices up to 10 may be taken;
                    // index 11 would share slot 3 with index 3 and has to wait until that slot is
                    // released.
                    state.mSlotFree.wait(lock, [&] {
                        return state.mStop || state.mNext >= pCount ||
                               state.mNext < state.mConsumed + pSlots;
                    });
                    if (state.mStop || state.mNext >= pCount) {
                        return;
                    }
                    index = state.mNext++;
                }
                // Runs without the lock, since this is the long part. The slot belongs to this
                // index alone until it is consumed, so its buffers need no guard.
                const std::uint8_t outcome = attempt(index);
                std::lock_guard lock(state.mMutex);
                state.mDone[index % pSlots] = outcome;
                // The calling thread sleeps for this one index. Others finishing early need no
                // wake-up, because the loop below looks at mDone under the lock before it sleeps.
                if (index == state.mConsumed) {
                    state.mIndexDone.notify_one();
                }
            }
        };
        // Nothing was handed out yet when no thread starts, so the caller is free to do the whole
        // job another way.
        if (pPool.Start(pThreads, work) == 0) {
            return eNotStarted;
        }
        // However the loop ends (what pConsume throws included), the workers stop and are
        // joined before the state they share goes away.
        struct Finish {
            State& mState;
            FbxIOThreadPool& mPool;
            ~Finish() {
                {
                    // mStop is set under the mutex: a worker between testing its condition and
                    // falling asleep would otherwise miss the wake-up, and Join would wait for it
                    // forever.
                    std::lock_guard lock(mState.mMutex);
                    mState.mStop = true;
                }
                mState.mSlotFree.notify_all();
                mPool.Join();
            }
        } finish{state, pPool};
        EOutcome outcome = eFinished;
        for (std::uint64_t index = 0; index < pCount; ++index) {
            const std::size_t slot = static_cast<std::size_t>(index % pSlots);
            std::uint8_t done = 0;
            {
                std::unique_lock lock(state.mMutex);
                while (state.mDone[slot] == 0) {
                    // When nothing can be taken, the index waited for was already taken by a
                    // worker, since mNext has then passed mConsumed. Sleeping is therefore bound
                    // to end with that worker's notification.
                    if (state.mNext < pCount && state.mNext < state.mConsumed + pSlots) {
                        const std::uint64_t taken = state.mNext++;
                        lock.unlock();
                        // The index taken is often a later one than the index waited for, so the
                        // loop tests the wanted slot again afterwards.
                        const std::uint8_t result = attempt(taken);
                        lock.lock();
                        state.mDone[taken % pSlots] = result;
                        continue;
                    }
                    state.mIndexDone.wait(lock);
                }
                done = state.mDone[slot];
            }
            // No lock is held while consuming: the slot cannot be reused before mConsumed moves on
            // below, and the workers carry on with other slots meanwhile.
            if (done != 1) {
                outcome = done == 3 ? eOutOfMemory : eFailed;
            } else if (!pConsume(index, slot)) {
                outcome = eStopped;
            }
            std::lock_guard lock(state.mMutex);
            // The mark has to be cleared in the same locked step that advances mConsumed. If it
            // stayed, the index pSlots further on would look finished before anyone had worked on
            // it.
            state.mDone[slot] = 0;
            state.mConsumed = index + 1;
            if (outcome != eFinished) {
                state.mStop = true;
                state.mSlotFree.notify_all();
                break;
            }
            // One slot became free, so waking one worker is enough.
            state.mSlotFree.notify_one();
        }
        return outcome;
    }
};

}  // namespace

// The text of a run of an array's elements, each with its comma, and where each element ends;
// kept from one array to the next, so that its memory is made and faulted in once per file.
struct FbxIO::AsciiSegment {
    // Raw characters without a terminating zero; mTextRoom is their capacity in bytes, mEnds says
    // how much of it is in use.
    std::unique_ptr<char[]> mText;
    std::size_t mTextRoom = 0;
    // mEnds[i] is the offset just behind the comma of element i, so the offsets rise strictly and
    // can be searched by halving.
    std::vector<std::size_t> mEnds;
};

// Follows the layout row: 7400 gives 32-bit records, 7500 and later rows 64-bit ones. Unlisted
// numbers take the fallback row's answer.
FbxIO::EBinaryType FbxIO::BinaryTypeForVersion(int pFileVersion) {
    return FbxRecordLayoutOf(pFileVersion).m64BitRecords ? eBinary64 : eBinary32;
}

// The time definition is read once, here; FieldWriteT and the "TCDefinition" field both use this
// stored value and so agree within a file.
FbxIO::FbxIO(EBinaryType pBinaryType, FbxStatus& pStatus)
    : mStatus(pStatus), mBinaryType(pBinaryType), mTCDefinition(FbxTCGetDefinition()) {}

// Destroying an open stream closes it in the normal way: a file without an error and with its
// records closed is saved, not thrown away.
FbxIO::~FbxIO() {
    if (IsFileOpen()) {
        ProjectClose();
    }
}

void FbxIO::ThreadCount(int pThreads) {
    // Resolved here rather than for each array: counting the cores reads a system file.
    mThreadCount = pThreads;
    mResolvedThreadCount = FbxIOFieldZlibChunks::ResolveThreadCount(pThreads);
    // The pipeline is held to what ResolveThreadCount(0) gives even when the caller asks for more,
    // while mResolvedThreadCount keeps the number asked for.
    mPipelineThreadCount =
        std::min(mResolvedThreadCount, FbxIOFieldZlibChunks::ResolveThreadCount(0));
}

// Switches array support as well as the column at which ASCII value lists are broken, so it has to
// be set before the first record is written.
void FbxIO::Fbx7Support(bool pSupport) {
    mFbx7Support = pSupport;
    mLineLimit = pSupport ? 256 : 120;
}

std::size_t FbxIO::CacheBytesInUse() const {
    return IsFileOpen() ? mFile->CacheBytes() : 0;
}

// Both halves are needed: no file object exists before the first create, and an object may exist
// whose file is closed.
bool FbxIO::IsFileOpen() const {
    return mFile != nullptr && mFile->IsOpen();
}

// Sections count from 0 in the order they were begun; -1 stands for an index outside that range.
// Closing the file empties the list.
int FbxIO::ProjectGetSectionVersion(int pIndex) const {
    if (pIndex < 0 || static_cast<std::size_t>(pIndex) >= mSections.size()) {
        return -1;
    }
    return mSections[static_cast<std::size_t>(pIndex)].mVersion;
}

// ProjectCreateEmpty sets the creation time anew, so a text given before it has no effect on the
// new file. To be seen in the time stamp it has to be given before the extended header is written.
bool FbxIO::SetCreationTime(std::string_view pText) {
    return FbxCreationTime::Parse(pText, mCreationTime);
}

// --- Low-level output ----------------------------------------------------------------------

bool FbxIO::CanWrite() const {
    return !mStatus.Error() && IsFileOpen();
}

void FbxIO::Fail(FbxStatus::EStatusCode pCode, const char* pText) {
    // The first failure is the one the host needs to see; later ones are consequences.
    if (!mStatus.Error()) {
        mStatus.SetCodeText(pCode, pText);
    }
}

void FbxIO::FailWrite() {
    const std::string text = "Write error: " + mFile->GetErrorText();
    Fail(FbxStatus::eFailure, text.c_str());
}

// The one door for sequential bytes. While arrays are queued, the bytes join the last segment
// instead of the file and the call reports success; an error of the real write then appears later,
// in FlushFront. Code that goes to mFile directly must therefore drain the queue first.
bool FbxIO::Put(const void* pData, std::size_t pSize) {
    if (Deferred()) {
        if (pSize > 0) {
            std::vector<std::uint8_t>& bytes = mQueue.back().mBytes;
            const auto* data = static_cast<const std::uint8_t*>(pData);
            bytes.insert(bytes.end(), data, data + pSize);
            mQueuedBytes += pSize;
        }
        return true;
    }
    if (!mFile->Write(pData, pSize)) {
        FailWrite();
        return false;
    }
    return true;
}

// In the queue the pieces are copied one by one, so the caller may reuse its memory at once.
// Written directly, they go out together, and the descriptions in pPieces may be changed on the
// way and must not be used again.
bool FbxIO::PutPieces(iovec* pPieces, int pCount) {
    if (Deferred()) {
        for (int i = 0; i < pCount; ++i) {
            if (!Put(pPieces[i].iov_base, pPieces[i].iov_len)) {
                return false;
            }
        }
        return true;
    }
    if (!mFile->WriteVector(pPieces, pCount)) {
        FailWrite();
        return false;
    }
    return true;
}

// Writes any count in steps of at most 128 bytes, and nothing for 0.
bool FbxIO::PutZeros(std::size_t pCount) {
    static const std::uint8_t kZeros[128] = {};
    while (pCount > 0) {
        const std::size_t piece = std::min(pCount, sizeof kZeros);
        if (!Put(kZeros, piece)) {
            return false;
        }
        pCount -= piece;
    }
    return true;
}

template <typename T>
bool FbxIO::PutLittleEndian(T pValue) {
    // The value's bytes in memory are already in file order on a little-endian machine, as
    // asserted at the top. The width in the file is the width of T, so a caller casts to the type
    // the format wants.
    return Put(&pValue, sizeof pValue);
}

bool FbxIO::PutOffset(std::uint64_t pValue) {
    return mBinaryType == eBinary64 ? PutLittleEndian<std::uint64_t>(pValue)
                                    : PutLittleEndian(static_cast<std::uint32_t>(pValue));
}

// One tab per level, and a negative depth counts as 0. The table's terminating zero is left out of
// each piece.
bool FbxIO::PutIndentation(int pDepth) {
    static const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    std::size_t remaining = static_cast<std::size_t>(std::max(pDepth, 0));
    while (remaining > 0) {
        const std::size_t piece = std::min(remaining, sizeof kTabs - 1);
        if (!Put(kTabs, piece)) {
            return false;
        }
        remaining -= piece;
    }
    return true;
}

// Three fields of 8 or 4 bytes (end offset, property count, property list length) and one byte for
// the length of the name: 3 * 8 + 1 = 25, 3 * 4 + 1 = 13.
std::size_t FbxIO::RecordHeaderSize() const {
    return mBinaryType == eBinary64 ? 25 : 13;
}

// A header of zeros has the end offset 0, which no real record has; it marks the end of a block's
// records and of a section's.
bool FbxIO::PutNullRecord() {
    return PutZeros(RecordHeaderSize());
}

// Fills pOut with the three fields and returns their size, 24 or 12 bytes; 0 means that the
// failure was already reported. The name length byte is left out, because it was written with the
// name and must survive the patch.
std::size_t FbxIO::RecordHeaderFields(const OpenRecord& pRecord, std::uint64_t pEndOffset,
                                      std::uint8_t* pOut) {
    if (mBinaryType == eBinary64) {
        const std::uint64_t fields[3] = {pEndOffset, pRecord.mPropertyCount,
                                         pRecord.mPropertyListLength};
        std::memcpy(pOut, fields, sizeof fields);
        return sizeof fields;
    }
    // All three fields are tested before any is narrowed to 4 bytes.
    if (pEndOffset > kMaxStoredLength || pRecord.mPropertyCount > kMaxStoredLength ||
        pRecord.mPropertyListLength > kMaxStoredLength) {
        // A truncated offset would send every reader into the wrong bytes.
        Fail(FbxStatus::eFailure,
             "Write error: the file exceeds the 4 GiB limit of its file version");
        return 0;
    }
    const std::uint32_t fields[3] = {static_cast<std::uint32_t>(pEndOffset),
                                     static_cast<std::uint32_t>(pRecord.mPropertyCount),
                                     static_cast<std::uint32_t>(pRecord.mPropertyListLength)};
    std::memcpy(pOut, fields, sizeof fields);
    return sizeof fields;
}

// Writes behind the write position, straight into the file. pRecord.mStart has to be a file
// position and its placeholder bytes already written, so a record whose header still lies in the
// queue cannot come here.
bool FbxIO::PatchRecordHeader(const OpenRecord& pRecord, std::uint64_t pEndOffset) {
    std::uint8_t header[24];
    const std::size_t size = RecordHeaderFields(pRecord, pEndOffset, header);
    if (size == 0) {
        return false;
    }
    if (!mFile->WriteAt(pRecord.mStart, header, size)) {
        FailWrite();
        return false;
    }
    return true;
}

// --- Arrays compressed on the threads ---------------------------------------------------
//
// With several threads, a compressed array that is not itself split into chunks goes to the
// pipeline: its packed values are copied into the job, the stream writes the records after
// it into the queue, and the queue reaches the file strictly in order, each array's stream
// written (its compressed length in its header) once it is ready. A record header whose end
// lies in the queue is patched when the segment holding its end is written: by then the
// position of every byte before it is known. The file's bytes are those of one thread.

FbxIO::StreamPos FbxIO::CurrentPos() const {
    // Segments are numbered from the first one queued, not from the current front: with front
    // number 3 and two segments queued, the last is number 4. A position thus keeps its meaning
    // while segments before it are written and removed.
    if (Deferred()) {
        return {mFrontSegment + mQueue.size() - 1, mQueue.back().mBytes.size()};
    }
    return {kAbsolute, mFile->Tell()};
}

std::uint64_t FbxIO::Absolute(const StreamPos& pPos) const {
    // A queued position can be resolved once FlushFront has noted where its segment starts, which
    // is just before that segment's bytes are written.
    if (pPos.mSegment == kAbsolute) {
        return pPos.mOffset;
    }
    return mSegmentStarts[static_cast<std::size_t>(pPos.mSegment)] + pPos.mOffset;
}

// The length of the property list is the distance between two file positions. It thereby includes
// compressed arrays in between, whose stored size was not known when the record was written.
void FbxIO::ApplyPatch(const RecordPatch& pPatch) {
    OpenRecord record;
    record.mStart = Absolute(pPatch.mStart);
    record.mPropertyCount = pPatch.mPropertyCount;
    record.mPropertyListLength =
        Absolute(pPatch.mPropertiesEnd) - Absolute(pPatch.mPropertiesStart);
    PatchRecordHeader(record, Absolute(pPatch.mEnd));
}

void FbxIO::FlushFront() {
    QueuedSegment& front = mQueue.front();
    // One start is noted per segment written, so their count must equal the number of the front
    // segment. Any difference would make Absolute read the wrong start.
    if (mSegmentStarts.size() != mFrontSegment) {
        Fail(FbxStatus::eFailure, "Error writing compressed array data");
        return;
    }
    // Has to come before the patches: each of them ends in this segment, and Absolute needs the
    // segment's start to place that end.
    mSegmentStarts.push_back(mFile->Tell());
    // Headers that begin in this segment are patched in its bytes before they are written:
    // the many records after the last array (the connections) would otherwise be written past
    // the write cache and cost a system call each.
    for (const RecordPatch& patch : front.mPatches) {
        // A header in an earlier segment, or one written before queueing began, is already in the
        // file and is patched there further down.
        if (patch.mStart.mSegment != mFrontSegment) {
            continue;
        }
        OpenRecord record;
        record.mPropertyCount = patch.mPropertyCount;
        record.mPropertyListLength =
            Absolute(patch.mPropertiesEnd) - Absolute(patch.mPropertiesStart);
        std::uint8_t header[24];
        const std::size_t size = RecordHeaderFields(record, Absolute(patch.mEnd), header);
        if (size == 0) {
            return;
        }
        // A header lies in a single segment, because a new segment is begun by SubmitArray alone
        // and not in the middle of a header. The test keeps the copy inside the buffer should that
        // change.
        if (patch.mStart.mOffset + size > front.mBytes.size()) {
            Fail(FbxStatus::eFailure, "Error writing compressed array data");
            return;
        }
        std::memcpy(front.mBytes.data() + patch.mStart.mOffset, header, size);
    }
    if (!mFile->Write(front.mBytes.data(), front.mBytes.size())) {
        FailWrite();
        return;
    }
    // The remaining patches overwrite bytes in the file: records begun before an array and ended
    // after it, such as the array's own record and the objects around it.
    for (const RecordPatch& patch : front.mPatches) {
        if (patch.mStart.mSegment == mFrontSegment) {
            continue;
        }
        ApplyPatch(patch);
        if (mStatus.Error()) {
            return;
        }
    }
    // Taken off as soon as the bytes are written. The array's own share of the budget is held
    // until its job is done, a few lines below.
    mQueuedBytes -= front.mBytes.size();
    // The last segment has no job yet. For the others the array's bytes follow the segment's
    // bytes, so the write has to wait here until the threads have finished this one.
    if (front.mJob) {
        const FbxIOArrayPipeline::EResult result = mPipeline->Wait(*front.mJob);
        mQueuedBytes -= front.mByteLength;
        if (result == FbxIOArrayPipeline::eOutOfMemory) {
            Fail(FbxStatus::eInsufficientMemory, "Out of memory compressing array data");
            return;
        }
        if (result != FbxIOArrayPipeline::eOk) {
            Fail(FbxStatus::eFailure, "Error writing compressed array data");
            return;
        }
        const std::vector<std::uint8_t>& stream = front.mJob->mOutput;
        // Compression can enlarge data that does not shrink, so the limit WriteArray checked for
        // the input is checked again for the output.
        if (stream.size() > kMaxStoredLength) {
            Fail(FbxStatus::eInvalidParameter, kTooManyEntries);
            return;
        }
        // Number of scalars, encoding 1 for compressed, stored length. The size is known by now,
        // so unlike in WriteArray nothing is corrected afterwards.
        const std::uint32_t header[3] = {front.mEntries, 1u,
                                         static_cast<std::uint32_t>(stream.size())};
        if (!mFile->Write(&front.mCode, 1) || !mFile->Write(header, sizeof header) ||
            !mFile->Write(stream.data(), stream.size())) {
            FailWrite();
            return;
        }
    }
    // Queue and front number move together; a position in the removed segment now resolves through
    // its noted start.
    mQueue.pop_front();
    ++mFrontSegment;
}

// Empties the queue in order, waiting for arrays still being compressed. It has to run before
// anything that asks the file for its position or writes to it past Put, such as the footer or an
// array compressed on the spot. After an error the queued data is dropped instead.
void FbxIO::Drain() {
    if (!Deferred()) {
        return;
    }
    while (Deferred() && !mStatus.Error()) {
        FlushFront();
    }
    if (mStatus.Error()) {
        // The file is thrown away: nothing queued is needed any more.
        if (mPipeline) {
            mPipeline->Stop();
        }
        mQueue.clear();
        mQueuedBytes = 0;
    } else {
        // Every segment is written: the open records' positions become file positions.
        for (OpenRecord& record : mRecords) {
            for (StreamPos* pos :
                 {&record.mPosition, &record.mPropertiesStart, &record.mPropertiesEnd}) {
                // The starts are cleared below, so positions of records still open are resolved
                // while they can be. Left as they were, they would point into segments of the next
                // queue, whose numbers begin at 0 again.
                if (pos->mSegment != kAbsolute &&
                    pos->mSegment < static_cast<std::uint64_t>(mSegmentStarts.size())) {
                    *pos = StreamPos{kAbsolute, Absolute(*pos)};
                }
            }
            record.mStart = record.mPosition.mOffset;
        }
    }
    mFrontSegment = 0;
    mSegmentStarts.clear();
}

// Decides whether an array goes to the threads as a whole. It needs at least two threads and no
// more than 64 MiB of values; a larger array would take up the whole memory budget by itself.
bool FbxIO::CompressesAside(std::uint64_t pBytes) const {
    if (mResolvedThreadCount < 2 || pBytes > kQueuedBytesLimit) {
        return false;
    }
    // An array compressed in chunks already uses every thread.
    return mCompressorKind == eLibdeflateCompressor || !FbxIOFieldZlibChunks::Applies(pBytes);
}

// Hands a compressed array to the pipeline and leaves a place for it in the queue, so that the
// caller can write on at once. Its stored bytes appear in the file when FlushFront reaches that
// place. Allocation failures are reported in the status here and do not leave the method.
void FbxIO::SubmitArray(OpenRecord& pRecord, char pCode, std::uint64_t pEntries,
                        std::uint64_t pByteLength, const FbxIOFieldZlibChunks::Source& pSource,
                        decltype(FbxIOArrayPipeline::Job::mProduce) pLateProduce) {
    std::shared_ptr<FbxIOArrayPipeline::Job> job;
    try {
        job = std::make_shared<FbxIOArrayPipeline::Job>();
        job->mInputBytes = static_cast<std::size_t>(pByteLength);
        if (pLateProduce) {
            // The worker makes the values: nothing of them is copied here.
            job->mProduce = std::move(pLateProduce);
        } else {
            // The job owns its values: the caller's arrays and producers need not outlive the
            // call.
            job->mInput.reset(new std::uint8_t[job->mInputBytes]);
            // Packs the values without their stride while copying, so the worker gets one run of
            // bytes.
            pSource.Gather(0, job->mInputBytes, job->mInput.get());
        }
    } catch (const std::bad_alloc&) {
        Fail(FbxStatus::eInsufficientMemory, "Out of memory compressing array data");
        return;
    }
    job->mValueBytes = pSource.mValueBytes;
    // A level outside 0 to 9 becomes 3, as in PutArrayData, so the threaded and the direct way
    // compress at the same level.
    job->mLevel = mCompressLevel >= 0 && mCompressLevel <= 9 ? mCompressLevel : 3;
    job->mEncoder = mCompressorKind;
    // Within the memory allowed: the oldest arrays are written first.
    while (mQueue.size() > 1 && mQueuedBytes + pByteLength > kQueuedBytesLimit &&
           !mStatus.Error()) {
        // Makes room, waiting for the oldest jobs if need be: with 50 MiB queued and 20 MiB
        // arriving, segments go out until at most 44 MiB remain. The last segment is spared, since
        // it has no job and still takes bytes.
        FlushFront();
    }
    if (mStatus.Error()) {
        return;
    }
    // Made on first use, so files without such arrays start no pipeline. It is kept for later
    // arrays.
    if (!mPipeline) {
        mPipeline = std::make_unique<FbxIOArrayPipeline>();
    }
    if (!mPipeline->Submit(job, std::max(mPipelineThreadCount, 1))) {
        Fail(FbxStatus::eFailure, "Error writing compressed array data");
        return;
    }
    // The first queued array opens segment 0, which stays empty because everything before the
    // array is already in the file. Only the array itself hangs on it.
    if (!Deferred()) {
        mFrontSegment = 0;
        mSegmentStarts.clear();
        mQueue.emplace_back();
    }
    QueuedSegment& tail = mQueue.back();
    // The job closes the last segment: bytes first, then the array. The new segment added below
    // takes what is written after the array. Both belong together, as Put appends to the last
    // segment and would otherwise place later bytes before the array.
    tail.mJob = std::move(job);
    tail.mCode = pCode;
    tail.mEntries = static_cast<std::uint32_t>(pEntries);
    // Fits in 32 bits, since CompressesAside let nothing above 64 MiB through.
    tail.mByteLength = static_cast<std::uint32_t>(pByteLength);
    mQueuedBytes += pByteLength;
    mQueue.emplace_back();
    // Tells FieldWriteEnd to measure this record by positions even if the queue has been emptied
    // by then; the byte count kept in the record lacks the array.
    pRecord.mAsync = true;
    // The value's bytes are counted from the positions when the header is patched.
    AddBinaryValue(pRecord, 0);
    ++pRecord.mValueCount;
    // Arrays already compressed go to the file now.
    while (mQueue.size() > 1 && mPipeline->IsDone(*mQueue.front().mJob) && !mStatus.Error()) {
        FlushFront();
    }
}

// Drops the queued arrays and everything written after them. That leaves the file incomplete, so a
// failure is recorded and closing will discard it. With an empty queue nothing is lost and no
// failure is set.
void FbxIO::StopArrayThreads() {
    if (!Deferred()) {
        return;
    }
    if (mPipeline) {
        mPipeline->Stop();
    }
    mQueue.clear();
    mQueuedBytes = 0;
    mFrontSegment = 0;
    mSegmentStarts.clear();
    Fail(FbxStatus::eFailure, "Error writing compressed array data");
}

std::size_t FbxIO::AsciiLineBase() const {
    const auto depth = static_cast<std::size_t>(mBlockDepth);
    // The column that line lengths are counted from, depth * depth + 4: 4 at the top level, 13 at
    // depth 3. The record's name is not counted, and continuation lines are indented by the same
    // number of spaces.
    return depth * depth + 4;
}

// --- File lifecycle ------------------------------------------------------------------------

void FbxIO::ResetFileState() {
    // Clears what belongs to one file and releases the buffers kept between its arrays. The file
    // object is left alone, so callers commit, discard or drop it themselves.
    mSections.clear();
    mCurrentSection = -1;
    mSectionOpen = false;
    mRecords.clear();
    mBlockDepth = 0;
    mColumn = 0;
    if (mPipeline) {
        // The threads are stopped before the queue is emptied, so none is still working on a job
        // whose results are no longer wanted.
        mPipeline->Stop();
    }
    mQueue.clear();
    mFrontSegment = 0;
    mSegmentStarts.clear();
    mQueuedBytes = 0;
    mLibdeflate.Release();
    mChunkScratch.Release();
    mAsciiSegments.clear();
}

// Opens the file and sets up the state without writing a byte; the header is left to the
// ProjectWrite methods. On failure the status says why and no file is open.
bool FbxIO::ProjectCreateEmpty(const std::string& pPath, const FbxWriter* pWriter, int pFileVersion,
                               bool pBinary, bool pEncrypted) {
    if (IsFileOpen()) {
        // A file still open is finished first, which saves it if nothing went wrong. An error from
        // that remains in the status and makes the new file unwritable too.
        ProjectClose();
    }
    ResetFileState();
    mFile.reset();
    mCreationTime = mPinnedCreationTime ? *mPinnedCreationTime : FbxCreationTime::Now();
    mBinary = pBinary || pEncrypted;
    mEncrypted = pEncrypted;
    mWriter = pWriter;
    // Points into the constant layout table, so it stays valid without being owned.
    mLayout = &FbxRecordLayoutOf(pFileVersion);

    std::string path = pPath;
    if (pEncrypted) {
        Fail(FbxStatus::eFailure,
             ("Unable to create file " + path + ": encrypted files are not supported").c_str());
        return false;
    }
    if (path.empty()) {
        Fail(FbxStatus::eFailure, "Unable to create file : the file name is empty");
        return false;
    }
    // On success the second argument holds the bound path, on which the extension, folder and file
    // name below are based.
    if (FbxPathUtils::IsRelative(path.c_str()) &&
        !FbxPathUtils::BindToCurrentWorkPath(pPath, path)) {
        Fail(FbxStatus::eFailure,
             ("Unable to create file " + path + ": the working folder cannot be read").c_str());
        return false;
    }
    const std::string extension = FbxPathUtils::GetExtensionName(path);
    // "scene.FBX" and "scene.tmp" stay as they are, while "scene.dat" becomes "scene.dat.fbx". The
    // full path is stored after this step, so messages name the file really written.
    if (!FbxEqualsIgnoringCase(extension, "fbx") && !FbxEqualsIgnoringCase(extension, "tmp")) {
        path += ".fbx";
    }
    mFullPath = path;
    mFolder = FbxPathUtils::GetFolderName(path);
    mFileName = FbxPathUtils::GetFileName(path, true);

    mFile = std::make_unique<FbxChainedFile>(std::size_t{mCacheSizeKiB} * 1024);
    if (!mFile->Create(path)) {
        Fail(FbxStatus::eFailure,
             ("Unable to create file " + path + ": " + mFile->GetErrorText()).c_str());
        mFile.reset();
        return false;
    }
    return true;
}

bool FbxIO::ProjectCreate(const std::string& pPath, const FbxWriter* pWriter, bool pBinary,
                          bool pEncrypted, const FbxIOFileHeaderInfo* pHeaderInfo) {
    const int version = pHeaderInfo != nullptr ? pHeaderInfo->mFileVersion : 7700;
    if (!ProjectCreateEmpty(pPath, pWriter, version, pBinary, pEncrypted)) {
        return false;
    }
    return ProjectWriteHeader(pHeaderInfo);
}

bool FbxIO::ProjectWriteHeader(const FbxIOFileHeaderInfo* pHeaderInfo) {
    // The order is the file's order, and each step runs only when the one before it succeeded.
    return ProjectWrite_BeginFileHeader() && ProjectWrite_BeginExtendedHeader() &&
           ProjectWrite_WriteExtendedHeader(pHeaderInfo) && ProjectWrite_EndExtendedHeader() &&
           ProjectWrite_EndFileHeader();
}

bool FbxIO::ProjectWrite_BeginFileHeader() {
    if (!IsFileOpen()) {
        Fail(FbxStatus::eFailure, ("Unable to create file " + mFullPath).c_str());
        return false;
    }
    if (mStatus.Error()) {
        return false;
    }
    // The start 0 is provisional; ProjectWrite_EndFileHeader replaces it once the extended header
    // is written and the real start is known.
    mSections.assign(1, Section{0, mLayout->mFileVersion});
    mCurrentSection = 0;
    mSectionOpen = true;
    if (mBinary) {
        // A Put that fails records the reason and ends the chain, so the chain's own value is not
        // needed: the status is read below.
        Put(kBinaryMagic, sizeof kBinaryMagic - 1) &&
            Put(kBinaryMagicTail, sizeof kBinaryMagicTail) &&
            PutLittleEndian(mLayout->mBinaryHeaderVersion);
    } else {
        WriteComments(mLayout->mAsciiTitle);
        WriteComments(" ----------------------------------------------------");
        WriteComments("");
    }
    return !mStatus.Error();
}

// Leaves the record and its block open for the fields that follow; ProjectWrite_EndExtendedHeader
// closes both.
bool FbxIO::ProjectWrite_BeginExtendedHeader() {
    FieldWriteBegin("FBXHeaderExtension");
    FieldWriteBlockBegin();
    return !mStatus.Error();
}

bool FbxIO::ProjectWrite_WriteExtendedHeader(const FbxIOFileHeaderInfo* pHeaderInfo) {
    FieldWriteI("FBXHeaderVersion", mLayout->mHeaderExtensionVersion);
    FieldWriteI("FBXVersion", mLayout->mFileVersion);
    if (mBinary) {
        FieldWriteI("EncryptionType", mEncrypted ? 1 : 0);
    }
    // The camera block is left out entirely when no resolution was filled in, rather than written
    // with empty values.
    if (pHeaderInfo != nullptr && pHeaderInfo->mDefaultRenderResolution.mIsOK) {
        const FbxDefaultRenderResolution& resolution = pHeaderInfo->mDefaultRenderResolution;
        FieldWriteBegin("CurrentCameraResolution");
        FieldWriteBlockBegin();
        FieldWriteS("CameraName", resolution.mCameraName);
        FieldWriteS("CameraResolutionMode", resolution.mResolutionMode);
        FieldWriteD("CameraResolutionW", resolution.mResolutionW);
        FieldWriteD("CameraResolutionH", resolution.mResolutionH);
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
    // The stamp shows the clamped time, the same one that the digits behind "FileId" are taken
    // from.
    const FbxCreationTime time = mCreationTime.Clamped();
    FieldWriteBegin("CreationTimeStamp");
    FieldWriteBlockBegin();
    FieldWriteI("Version", 1000);
    FieldWriteI("Year", time.mYear);
    FieldWriteI("Month", time.mMonth);
    FieldWriteI("Day", time.mDay);
    FieldWriteI("Hour", time.mHour);
    FieldWriteI("Minute", time.mMinute);
    FieldWriteI("Second", time.mSecond);
    FieldWriteI("Millisecond", time.mMillisecond);
    FieldWriteBlockEnd();
    FieldWriteEnd();
    FieldWriteS("Creator", FbxCreatorText());
    // The block appears when at least one of its two flags has something to say, so a 7.4 file
    // from a writer that is no plug-in has none.
    if (mLayout->mTimeDefinition || mPluginWriter) {
        FieldWriteBegin("OtherFlags");
        FieldWriteBlockBegin();
        if (mLayout->mTimeDefinition) {
            FieldWriteI("TCDefinition", mTCDefinition);
        }
        if (mPluginWriter) {
            FieldWriteI("FlagIOPlugin", 1);
        }
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
    return !mStatus.Error();
}

bool FbxIO::ProjectWrite_EndExtendedHeader() {
    FieldWriteBlockEnd();
    FieldWriteEnd();
    return !mStatus.Error();
}

bool FbxIO::ProjectWrite_EndFileHeader() {
    // The file position is read below, and it counts only bytes that have left the queue.
    Drain();
    if (!CanWrite()) {
        return false;
    }
    // Reached without a section when the caller skipped ProjectWrite_BeginFileHeader; the footer
    // needs one to take its version from.
    if (mSections.empty()) {
        mSections.assign(1, Section{0, mLayout->mFileVersion});
        mCurrentSection = 0;
        mSectionOpen = true;
    }
    mSections[0] = Section{mFile->Tell(), mLayout->mFileVersion};
    if (mBinary) {
        PutSectionHeader();
    }
    return !mStatus.Error();
}

// Three top-level records that begin each section of a binary file. The id and the time come from
// the same creation time as the footer code, so they must not be given different ones.
bool FbxIO::PutSectionHeader() {
    const FbxFileIdBytes fileId = FbxMakeFileId(mCreationTime);
    FieldWriteR("FileId", fileId.data(), fileId.size());
    FieldWriteS("CreationTime", mCreationTime.ToString());
    FieldWriteS("Creator", FbxCreatorTextWithBuild());
    return !mStatus.Error();
}

bool FbxIO::PutFooter(const Section& pSection) {
    Drain();
    if (mStatus.Error()) {
        return false;
    }
    const FbxFileIdBytes code = FbxMakeFooterCode(mCreationTime);
    if (!Put(code.data(), code.size())) {
        return false;
    }
    // Pads to a multiple of 16 and always adds something: at position 1000 the remainder is 8 and
    // 8 zeros follow, at 1008 it is 0 and a full 16 follow.
    const std::uint64_t misalignment = mFile->Tell() % 16;
    if (!PutZeros(static_cast<std::size_t>(16 - misalignment))) {
        return false;
    }
    // Only a later section says where it starts, measured back from this field.
    const std::uint64_t sectionOffset = mCurrentSection == 0 ? 0 : mFile->Tell() - pSection.mStart;
    if (sectionOffset > kMaxStoredLength) {
        Fail(FbxStatus::eFailure,
             "Write error: the file exceeds the 4 GiB limit of its file version");
        return false;
    }
    // Section offset, version, reserved zeros and closing bytes, 144 in all after the padding: 4 +
    // 4 + 120 + 16.
    return PutLittleEndian(static_cast<std::uint32_t>(sectionOffset)) &&
           PutLittleEndian(static_cast<std::uint32_t>(pSection.mVersion)) &&
           PutZeros(kReservedFooterBytes) && Put(kFooterMagic, sizeof kFooterMagic);
}

bool FbxIO::ProjectCloseSection() {
    if (!mSectionOpen) {
        // A second call changes nothing, so ProjectClose may call this whether or not the writer
        // closed the section itself.
        return !mStatus.Error();
    }
    if (mStatus.Error()) {
        // No late array is asked for its values after the section: the threads stop here.
        Drain();
    }
    if (CanWrite()) {
        // An open record still has zeros for a header, which would read as the end of the list, so
        // the file is failed instead of closed around it.
        if (!mRecords.empty() || mBlockDepth != 0) {
            Fail(FbxStatus::eFailure, "Close error: last field not closed");
        } else if (mBinary && PutNullRecord()) {
            PutFooter(mSections[static_cast<std::size_t>(mCurrentSection)]);
        }
    }
    // Reset after a failure as well, so that leftover records do not cause a second report in
    // ProjectClose.
    mSectionOpen = false;
    mCurrentSection = -1;
    mRecords.clear();
    mBlockDepth = 0;
    return !mStatus.Error();
}

bool FbxIO::ProjectCreateExtensionSection(bool /*pOverwriteLastExtensionSection*/) {
    Drain();
    // Further sections exist in binary files only, and the previous one must have been closed,
    // because its footer has to stand before the new section's first record.
    if (!mBinary || !CanWrite() || mSectionOpen) {
        return false;
    }
    mSections.push_back(Section{mFile->Tell(), mLayout->mFileVersion});
    mCurrentSection = static_cast<int>(mSections.size()) - 1;
    mSectionOpen = true;
    return PutSectionHeader();
}

// Ends the file one way or the other: committed when the status is clear, discarded otherwise,
// even if the error came from before this call. Afterwards the stream can be used for another
// file. The result is the state of the status, also when no file was open.
bool FbxIO::ProjectClose() {
    if (!IsFileOpen()) {
        ResetFileState();
        mFile.reset();
        return !mStatus.Error();
    }
    ProjectCloseSection();
    Drain();
    // Catches records begun after the section was closed, which ProjectCloseSection returns too
    // early to see.
    if (!mStatus.Error() && (!mRecords.empty() || mBlockDepth != 0)) {
        Fail(FbxStatus::eFailure, "Close error: last field not closed");
    }
    if (mStatus.Error()) {
        // Whatever went wrong, the unfinished file must not replace the previous one.
        mFile->Discard();
    } else if (!mFile->Commit()) {
        Fail(FbxStatus::eFailure,
             ("Unable to save file " + mFullPath + ": " + mFile->GetErrorText()).c_str());
    }
    ResetFileState();
    mFile.reset();
    return !mStatus.Error();
}

// --- Records -------------------------------------------------------------------------------

void FbxIO::FieldWriteBegin(std::string_view pName) {
    if (mStatus.Error()) {
        return;
    }
    if (!IsFileOpen()) {
        Fail(FbxStatus::eFailure, "File not opened");
        return;
    }
    // The rule the record calls keep: between records the stack is as high as the block depth, and
    // while a record takes values it is one higher. Here the latter means that the previous record
    // was not ended, or that a child is begun without a block.
    if (mRecords.size() != static_cast<std::size_t>(mBlockDepth)) {
        Fail(FbxStatus::eFailure, "Begin Field error: last field not closed");
        return;
    }
    OpenRecord record;
    // Taken before the first byte of the header, since this is the place the patch goes back to.
    record.mPosition = CurrentPos();
    record.mStart = record.mPosition.mOffset;
    record.mAsync = Deferred();
    if (mBinary) {
        std::string_view name = pName;
        if (!name.empty() && name.front() == '"') {
            // A quoted name is stored without its quotes.
            name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string_view();
        }
        // The length of a name is stored in one byte.
        if (name.size() > 255) {
            Fail(FbxStatus::eInvalidParameter, "Write field error : record name too long");
            return;
        }
        const auto length = static_cast<std::uint8_t>(name.size());
        // Placeholder zeros for the three fields, 12 or 24 bytes, then the real name length and
        // the name. FieldWriteEnd fills in the fields; until then the record looks like the end of
        // a list.
        PutZeros(RecordHeaderSize() - 1) && Put(&length, 1) && Put(name);
        record.mPropertiesStart = CurrentPos();
    } else {
        PutIndentation(mBlockDepth) && Put(FbxAsciiRecordName(pName)) && Put(": ");
        mColumn = AsciiLineBase();
    }
    mRecords.push_back(record);
}

// Completes a record. In a binary file its end is now known, so the header can be patched, or the
// patch noted in the queue when positions are not final yet. In ASCII the line is ended.
void FbxIO::FieldWriteEnd() {
    if (mStatus.Error()) {
        return;
    }
    if (mRecords.size() != static_cast<std::size_t>(mBlockDepth) + 1) {
        Fail(FbxStatus::eInvalidParameter, kFieldNotOpened);
        return;
    }
    const OpenRecord record = mRecords.back();
    mRecords.pop_back();
    if (mBinary) {
        // A record begun before the first queued array may end while the queue is in use, and one
        // with a queued array may end after the queue was emptied. Both have to be measured by
        // positions, hence the two conditions.
        if (record.mAsync || Deferred()) {
            const StreamPos end = CurrentPos();
            // The property list ends where the block began, or at the record's end when there is
            // no block.
            const RecordPatch patch{record.mPosition, record.mPropertiesStart,
                                    record.mBlockOpened ? record.mPropertiesEnd : end, end,
                                    record.mPropertyCount};
            if (Deferred()) {
                // Kept with the segment that holds the record's end: when FlushFront writes that
                // one, the starts of all earlier segments are known.
                mQueue.back().mPatches.push_back(patch);
            } else {
                ApplyPatch(patch);
            }
        } else {
            // Nothing was queued for this record, so the count and length added up by
            // AddBinaryValue are complete.
            PatchRecordHeader(record, mFile->Tell());
        }
    } else {
        Put("\n");
    }
}

void FbxIO::FieldWriteBlockBegin() {
    if (mStatus.Error()) {
        return;
    }
    // A record takes at most one block, even after that block has been closed.
    if (mRecords.size() != static_cast<std::size_t>(mBlockDepth) + 1 ||
        mRecords.back().mBlockOpened) {
        Fail(FbxStatus::eInvalidParameter, kFieldNotOpened);
        return;
    }
    if (mBlockDepth >= kMaxBlockDepth) {
        Fail(FbxStatus::eFailure, "Write field error : too many nested blocks");
        return;
    }
    mRecords.back().mBlockOpened = true;
    // Noted now because values and child records lie next to each other in the file; the header
    // counts the values' bytes alone.
    mRecords.back().mPropertiesEnd = CurrentPos();
    ++mBlockDepth;
    if (!mBinary) {
        Put(" {\n");
    }
}

void FbxIO::FieldWriteBlockEnd() {
    if (mStatus.Error()) {
        return;
    }
    if (mBlockDepth == 0) {
        Fail(FbxStatus::eInvalidParameter, kFieldNotOpened);
        return;
    }
    // The child begun last must have been ended. After that the stack is exactly as high as the
    // depth, with the block's own record on top.
    if (mRecords.size() != static_cast<std::size_t>(mBlockDepth)) {
        Fail(FbxStatus::eFailure, "Block end error: last field not closed");
        return;
    }
    if (mBinary) {
        // Written for an empty block as well, which keeps it apart from a record that has no
        // block.
        PutNullRecord();
    }
    --mBlockDepth;
    mRecords.back().mBlockClosed = true;
    if (!mBinary) {
        // The depth was lowered first, so the brace lines up with the record that owns the block.
        PutIndentation(mBlockDepth) && Put("}");
    }
}

// The common gate of the value writers: returns the record that may take a value now, or null
// after recording why not. The pointer leads into the stack of open records, so it must not be
// kept past the next FieldWriteBegin.
FbxIO::OpenRecord* FbxIO::RecordForValue() {
    if (mStatus.Error()) {
        return nullptr;
    }
    // Values belong to the property list, which ends where a block begins.
    if (mRecords.size() != static_cast<std::size_t>(mBlockDepth) + 1 ||
        mRecords.back().mBlockOpened) {
        Fail(FbxStatus::eInvalidParameter, kFieldNotOpened);
        return nullptr;
    }
    return &mRecords.back();
}

// An array counts as one property whatever its length. pBytes includes the type code, so a 4-byte
// integer adds 5.
void FbxIO::AddBinaryValue(OpenRecord& pRecord, std::uint64_t pBytes) {
    ++pRecord.mPropertyCount;
    pRecord.mPropertyListLength += pBytes;
}

// Appends one value to an ASCII record, with its separator, breaking the line when the value would
// pass the limit. pCountedLength may differ from the text's length: strings are counted before
// escaping, so the breaks do not depend on how many characters had to be escaped.
void FbxIO::AsciiValue(OpenRecord& pRecord, std::string_view pText, EAsciiKind pKind,
                       std::size_t pCountedLength) {
    const bool first = pRecord.mValueCount == 0;
    const std::string_view separator = first ? "" : (pKind == EAsciiKind::eString ? ", " : ",");
    const std::size_t length = separator.size() + pCountedLength;
    // The first value stays on the line of its record, however long it is. With the limit 256 and
    // the column at 250, a comma and five digits reach exactly 256 and still fit; a sixth digit
    // moves the value to a new line.
    if (!first && mColumn + length > mLineLimit) {
        // Continuation lines start with the separator, so a reader can tell them from records.
        const std::size_t base = AsciiLineBase();
        if (!Put("\n")) {
            return;
        }
        for (std::size_t written = 0; written < base;) {
            static const char kSpaces[] = "                                ";
            const std::size_t piece = std::min(base - written, sizeof kSpaces - 1);
            if (!Put(kSpaces, piece)) {
                return;
            }
            written += piece;
        }
        mColumn = base;
    }
    mColumn += length;
    Put(separator) && Put(pText);
}

template <typename T>
void FbxIO::WriteScalar(char pCode, T pValue, std::string_view pAsciiText) {
    // The size of T is the size in the file, so the type a caller passes has to match pCode: a
    // double with 'D' takes 1 + 8 bytes. After a failed write the counts no longer matter, since
    // the record is not completed.
    OpenRecord* record = RecordForValue();
    if (record == nullptr) {
        return;
    }
    if (mBinary) {
        Put(&pCode, 1) && PutLittleEndian(pValue);
        AddBinaryValue(*record, 1 + sizeof(T));
    } else {
        AsciiValue(*record, pAsciiText, EAsciiKind::eNumber, pAsciiText.size());
    }
    ++record->mValueCount;
}

// The ASCII text is only formatted for ASCII files, so binary writing pays nothing for it.
#define VKFBX_WRITE_SCALAR(code, value, format)           \
    do {                                                  \
        if (mBinary) {                                    \
            WriteScalar(code, value, std::string_view()); \
        } else {                                          \
            const FbxNumberText text = format;            \
            WriteScalar(code, value, text.View());        \
        }                                                 \
    } while (false)

// Both forms hold the character itself; in ASCII it stands without quotes, unlike a string.
void FbxIO::FieldWriteCH(char pValue) {
    WriteScalar('C', pValue, std::string_view(&pValue, 1));
}
void FbxIO::FieldWriteByte(std::int8_t pValue) {
    VKFBX_WRITE_SCALAR('Z', pValue, FbxFormatInteger(static_cast<int>(pValue)));
}
// Signed and unsigned values share a code, so the file does not say which was meant: 255 is stored
// as the same byte as -1 from the signed overload. The text form does differ.
void FbxIO::FieldWriteUByte(std::uint8_t pValue) {
    VKFBX_WRITE_SCALAR('Z', pValue, FbxFormatInteger(static_cast<unsigned>(pValue)));
}
void FbxIO::FieldWriteShort(std::int16_t pValue) {
    VKFBX_WRITE_SCALAR('Y', pValue, FbxFormatInteger(pValue));
}
void FbxIO::FieldWriteUShort(std::uint16_t pValue) {
    VKFBX_WRITE_SCALAR('Y', pValue, FbxFormatInteger(pValue));
}
void FbxIO::FieldWriteI(std::int32_t pValue) {
    VKFBX_WRITE_SCALAR('I', pValue, FbxFormatInteger(pValue));
}
void FbxIO::FieldWriteUI(std::uint32_t pValue) {
    VKFBX_WRITE_SCALAR('I', pValue, FbxFormatInteger(pValue));
}
// Stored as a 4-byte integer; a boolean code exists here for arrays alone.
void FbxIO::FieldWriteB(bool pValue) {
    FieldWriteI(pValue ? 1 : 0);
}
void FbxIO::FieldWriteLL(std::int64_t pValue) {
    VKFBX_WRITE_SCALAR('L', pValue, FbxFormatInteger(pValue));
}
void FbxIO::FieldWriteULL(std::uint64_t pValue) {
    VKFBX_WRITE_SCALAR('L', pValue, FbxFormatInteger(pValue));
}
void FbxIO::FieldWriteF(float pValue) {
    VKFBX_WRITE_SCALAR('F', pValue, FbxFormatFloat(pValue));
}
void FbxIO::FieldWriteD(double pValue) {
    VKFBX_WRITE_SCALAR('D', pValue, FbxFormatDouble(pValue));
}

#undef VKFBX_WRITE_SCALAR

// A null pointer is written as the empty string rather than refused, unlike the null data given to
// FieldWriteR.
void FbxIO::FieldWriteC(const char* pValue) {
    WriteString(pValue != nullptr ? std::string_view(pValue) : std::string_view());
}
void FbxIO::FieldWriteS(std::string_view pValue) {
    WriteString(pValue);
}
void FbxIO::FieldWriteObjectReference(std::string_view pName) {
    WriteString(pName);
}

void FbxIO::WriteString(std::string_view pValue) {
    OpenRecord* record = RecordForValue();
    if (record == nullptr) {
        return;
    }
    if (mBinary) {
        if (pValue.size() > kMaxStoredLength) {
            Fail(FbxStatus::eInvalidParameter, "Write field error : string too long");
            return;
        }
        const char code = 'S';
        const auto length = static_cast<std::uint32_t>(pValue.size());
        // The first "::" decides, in any string, not just in object names. "Model::Cube" becomes
        // "Cube", the two marker bytes and "Model"; the marker is as long as the colons, so the
        // length of 11 written before it holds either way.
        const std::size_t swap = pValue.find("::");
        if (swap == std::string_view::npos) {
            Put(&code, 1) && PutLittleEndian(length) && Put(pValue);
        } else {
            // "Class::Name" is stored as "Name", 0x00, 0x01, "Class": readers look the
            // name up first and recognise the class by the two marker bytes.
            static const char kMarker[2] = {0x00, 0x01};
            Put(&code, 1) && PutLittleEndian(length) && Put(pValue.substr(swap + 2)) &&
                Put(kMarker, 2) && Put(pValue.substr(0, swap));
        }
        // One byte of type code and four of length, then the characters.
        AddBinaryValue(*record, 5 + std::uint64_t{length});
    } else {
        std::string text;
        text.reserve(pValue.size() + 2);
        text += '"';
        FbxAppendEscaped(text, pValue);
        text += '"';
        // Counted without the growth from escaping; the 2 stands for the quotes.
        AsciiValue(*record, text, EAsciiKind::eString, pValue.size() + 2);
    }
    ++record->mValueCount;
}

void FbxIO::FieldWriteR(const void* pData, std::size_t pSize) {
    OpenRecord* record = RecordForValue();
    if (record == nullptr) {
        return;
    }
    if (pData == nullptr) {
        Fail(FbxStatus::eInvalidParameter, "Write field error : NULL value");
        return;
    }
    // In ASCII the bytes become Base64 text on one line, and the older form allows less of it. Too
    // much data fails the file; it is not split or cut.
    const std::size_t limit =
        mBinary ? kBinaryRawLimit : (mFbx7Support ? kAsciiRawLimitFbx7 : kAsciiRawLimit);
    if (pSize > limit) {
        Fail(FbxStatus::eFailure, "Raw data size too large for current file mode");
        return;
    }
    if (mBinary) {
        const char code = 'R';
        Put(&code, 1) && PutLittleEndian(static_cast<std::uint32_t>(pSize)) && Put(pData, pSize);
        AddBinaryValue(*record, 5 + std::uint64_t{pSize});
    } else {
        // Each further piece starts on a line of its own, after a comma that ends the previous
        // line.
        std::string text = record->mValueCount == 0 ? "\"" : ",\n \"";
        FbxAppendBase64(text, pData, pSize);
        text += '"';
        Put(text);
        mColumn = text.size();
    }
    ++record->mValueCount;
}

void FbxIO::FieldWriteT(std::int64_t pTicks) {
    // Ticks are converted when the legacy definition is in force, unless the layout (7.6) holds
    // times as stored. 7.7 files convert too, and name the definition in their header.
    const bool convert = !mLayout->mTimesAsStored && mTCDefinition == kFbxTCDefinitionLegacy;
    FieldWriteLL(convert ? FbxTCToLegacy(pTicks) : pTicks);
}

// Two separate values in the same record, each converted on its own.
void FbxIO::FieldWriteTS(std::int64_t pStartTicks, std::int64_t pStopTicks) {
    FieldWriteT(pStartTicks);
    FieldWriteT(pStopTicks);
}

// Writes one property per value, unlike the array calls; a count of 0 or less writes none.
void FbxIO::FieldWriteFn(const float* pValues, int pCount) {
    for (int i = 0; i < pCount; ++i) {
        FieldWriteF(pValues[i]);
    }
}

void FbxIO::FieldWriteDn(const double* pValues, int pCount) {
    for (int i = 0; i < pCount; ++i) {
        FieldWriteD(pValues[i]);
    }
}

// --- Arrays --------------------------------------------------------------------------------

template <typename T>
void FbxIO::WriteArray(char pCode, int pCount, int pComponents, const ArrayInput<T>& pInput) {
    // Common path of the array calls, for values in memory and generated ones. After the checks an
    // array goes one of four ways: ASCII text, compression on the threads, compression on the
    // spot, or plain binary. Each leaves exactly one more value on the record.
    OpenRecord* record = RecordForValue();
    if (record == nullptr) {
        return;
    }
    if (pCount < 0) {
        Fail(FbxStatus::eInvalidParameter, "Write Array Count : negative count");
        return;
    }
    // An empty array may come with a null pointer or an empty producer, since neither is touched;
    // with a count above 0 that is an error.
    const bool missing = pInput.mProduce != nullptr ? !*pInput.mProduce : pInput.mValues == nullptr;
    if (pCount > 0 && missing) {
        Fail(FbxStatus::eInvalidParameter, "Write Field Error : NULL pointer received");
        return;
    }
    if (!mFbx7Support) {
        Fail(FbxStatus::eInvalidParameter,
             "Write field error : Arrays are not supported in FBX files versions prior to 7.0");
        return;
    }
    if (pComponents < 1) {
        Fail(FbxStatus::eInvalidParameter, "Write Array Error : Size must be at least one");
        return;
    }
    // 64-bit arithmetic: count times components times element size overflows 32 bits long
    // before the entry limit is reached.
    const std::uint64_t entries =
        static_cast<std::uint64_t>(pCount) * static_cast<std::uint64_t>(pComponents);
    const std::uint64_t byteLength = entries * sizeof(T);
    if (entries > kMaxArrayEntries || byteLength > kMaxStoredLength) {
        Fail(FbxStatus::eInvalidParameter, kTooManyEntries);
        return;
    }
    const auto count = static_cast<std::uint64_t>(pCount);
    const std::size_t valueBytes = static_cast<std::size_t>(pComponents) * sizeof(T);
    // Stride 0 means that the values lie packed; otherwise it is the distance in bytes from one
    // value to the next.
    const std::size_t stride = pInput.mStride == 0 ? valueBytes : pInput.mStride;

    if (!mBinary) {
        if (pInput.mProduce != nullptr) {
            ProducedValues<T> values(*pInput.mProduce, pComponents, count);
            WriteAsciiArray<T>(*record, values, count, pComponents);
        } else {
            MemoryValues values{reinterpret_cast<const std::uint8_t*>(pInput.mValues), stride,
                                count};
            WriteAsciiArray<T>(*record, values, count, pComponents);
        }
        ++record->mValueCount;
        return;
    }

    FbxIOFieldZlibChunks::Source source{reinterpret_cast<const std::uint8_t*>(pInput.mValues),
                                        count, valueBytes, stride};
    if (pInput.mProduce != nullptr) {
        source.mBytes = nullptr;
        source.mStride = valueBytes;
        // Refers to the caller's producer without copying it, which is enough because this source
        // is used up before the call returns.
        source.mProduce = [&produce = *pInput.mProduce, components = std::size_t(pComponents)](
                              std::uint64_t pOffset, std::size_t pLength, std::uint8_t* pOut) {
            ProduceBytes(produce, components, pOffset, pLength, pOut);
        };
    }
    // Short arrays stay plain, and 1024 bytes is the least the minimum can be set to: 200 integers
    // take 800 bytes and are not compressed even with a minimum of 0.
    const bool compress =
        mCompressArrays && mFbx7Support &&
        byteLength >= static_cast<std::uint64_t>(std::max(mCompressMinimumSize, 1024));
    if (compress && CompressesAside(byteLength)) {
        decltype(FbxIOArrayPipeline::Job::mProduce) late;
        if (pInput.mLate) {
            // This one outlives the call, running on a worker later, so it holds its own copy of
            // the producer. What the producer refers to still has to live until the array was
            // written.
            late = [produce = *pInput.mProduce, components = std::size_t(pComponents)](
                       std::uint64_t pOffset, std::size_t pLength, std::uint8_t* pOut) {
                ProduceBytes(produce, components, pOffset, pLength, pOut);
            };
        }
        SubmitArray(*record, pCode, entries, byteLength, source, std::move(late));
        return;
    }
    if (compress) {
        // Compressed here, the array needs its file position: what is queued goes first.
        Drain();
        if (mStatus.Error()) {
            return;
        }
    }
    // Position of the 12 bytes after the type code. It is used for compressed arrays alone, for
    // which the queue was emptied above; for a plain array that goes into the queue the number has
    // no meaning.
    const std::uint64_t headerPosition = mFile->Tell() + 1;
    // Number of scalars (not of elements), encoding 0 or 1, and stored length. For a compressed
    // array the length is provisional and corrected below.
    const std::uint32_t header[3] = {static_cast<std::uint32_t>(entries), compress ? 1u : 0u,
                                     static_cast<std::uint32_t>(byteLength)};
    if (!Put(&pCode, 1) || !Put(header, sizeof header) || !PutArrayData(source, compress)) {
        return;
    }
    std::uint64_t stored = byteLength;
    if (compress) {
        stored = mCompressedSize;
        if (stored > kMaxStoredLength) {
            Fail(FbxStatus::eInvalidParameter, kTooManyEntries);
            return;
        }
        if (stored != byteLength) {
            const auto storedLength = static_cast<std::uint32_t>(stored);
            // The length is the third of the 4-byte fields, hence the 8.
            if (!mFile->WriteAt(headerPosition + 8, &storedLength, sizeof storedLength)) {
                FailWrite();
                return;
            }
        }
    }
    // The type code and the three header fields make 13 bytes: 1 + 3 * 4.
    AddBinaryValue(*record, 13 + stored);
    ++record->mValueCount;
}

bool FbxIO::PutChunkedArrayData(const FbxIOFieldZlibChunks::Source& pSource, int pLevel) {
    FbxIOFieldZlibChunks::EResult result = FbxIOFieldZlibChunks::eCompressorFailed;
    try {
        result = FbxIOFieldZlibChunks::Write(
            pSource, pLevel, FbxIOFieldZlibChunks::ResolveThreadCount(mThreadCount),
            mCompressorKind == eIsalCompressor ? eIsalCompressor : eZlibCompressor, mChunkScratch,
            *mFile, mCompressedSize);
    } catch (const std::bad_alloc&) {
        result = FbxIOFieldZlibChunks::eOutOfMemory;
    }
    if (result == FbxIOFieldZlibChunks::eOutputFailed) {
        FailWrite();
    } else if (result == FbxIOFieldZlibChunks::eOutOfMemory) {
        Fail(FbxStatus::eInsufficientMemory, "Out of memory compressing array data");
    } else if (result != FbxIOFieldZlibChunks::eOk) {
        Fail(FbxStatus::eFailure, "Error writing compressed array data");
    }
    return result == FbxIOFieldZlibChunks::eOk;
}

bool FbxIO::PutLibdeflateArrayData(const FbxIOFieldZlibChunks::Source& pSource, int pLevel) {
    FbxIOFieldLibdeflate::EResult result = FbxIOFieldLibdeflate::eCompressorFailed;
    bool outOfMemory = false;
    try {
        result = mLibdeflate.Write(pSource, pLevel, *mFile, mCompressedSize);
    } catch (const std::bad_alloc&) {
        // The gathered array or the output buffer did not fit.
        outOfMemory = true;
    }
    // Tested first because a failed write has its own reason in the file object. When memory ran
    // out, result still holds its starting value, so that case has to be told apart before the
    // general one.
    if (result == FbxIOFieldLibdeflate::eOutputFailed) {
        FailWrite();
    } else if (outOfMemory) {
        Fail(FbxStatus::eInsufficientMemory, "Out of memory compressing array data");
    } else if (result != FbxIOFieldLibdeflate::eOk) {
        Fail(FbxStatus::eFailure, "Error writing compressed array data");
    }
    return result == FbxIOFieldLibdeflate::eOk;
}

// Writes the values behind an array header, plain or through the compressor chosen. Compressed
// output leaves its size in mCompressedSize and goes directly to the file, while plain bytes go
// through Put and may be queued.
bool FbxIO::PutArrayData(const FbxIOFieldZlibChunks::Source& pSource, bool pCompress) {
    const int level = mCompressLevel >= 0 && mCompressLevel <= 9 ? mCompressLevel : 3;
    if (pCompress && mCompressorKind == eLibdeflateCompressor) {
        return PutLibdeflateArrayData(pSource, level);
    }
    // ISA-L has no streaming of its own here: every array goes through the chunks, a small
    // one as a single chunk.
    if (pCompress && (mCompressorKind == eIsalCompressor ||
                      FbxIOFieldZlibChunks::Applies(pSource.PackedBytes()))) {
        return PutChunkedArrayData(pSource, level);
    }
    if (pCompress) {
        if (mCompressor.Begin(level, *mFile) != FbxIOFieldZlib::eOk) {
            Fail(FbxStatus::eFailure, "Error writing compressed array data");
            return false;
        }
    }
    // Sends one packed run to its destination and records a failure at once, so the loops below
    // just stop when it returns false.
    const auto emit = [&](const void* pData, std::size_t pSize) {
        if (!pCompress) {
            return Put(pData, pSize);
        }
        const FbxIOFieldZlib::EResult result = mCompressor.Compress(pData, pSize);
        if (result == FbxIOFieldZlib::eOutputFailed) {
            FailWrite();
        } else if (result != FbxIOFieldZlib::eOk) {
            Fail(FbxStatus::eFailure, "Error writing compressed array data");
        }
        return result == FbxIOFieldZlib::eOk;
    };

    const std::uint8_t* bytes = pSource.mBytes;
    const std::uint64_t count = pSource.mCount;
    const std::size_t valueBytes = pSource.mValueBytes;
    const std::size_t stride = pSource.mStride;
    bool ok = true;
    // Values without gaps go out in one call, without a copy.
    if (pSource.IsPacked() || count == 0) {
        ok = emit(bytes, static_cast<std::size_t>(count * valueBytes));
    } else if (!pSource.mProduce && valueBytes >= kGatherBytes) {
        for (std::uint64_t i = 0; ok && i < count; ++i) {
            ok = emit(bytes + i * stride, valueBytes);
        }
    } else {
        // Interleaved and generated values are gathered into packed runs before they are
        // written.
        const std::uint64_t perRun = std::max<std::size_t>(1, kGatherBytes / valueBytes);
        mGather.resize(std::max(kGatherBytes, valueBytes));
        for (std::uint64_t first = 0; ok && first < count; first += perRun) {
            const std::uint64_t run = std::min(perRun, count - first);
            if (pSource.mProduce) {
                // The source is asked in packed bytes, not in values, so first and run are
                // multiplied by the value size.
                pSource.mProduce(first * valueBytes, static_cast<std::size_t>(run * valueBytes),
                                 mGather.data());
            } else {
                for (std::uint64_t i = 0; i < run; ++i) {
                    std::memcpy(mGather.data() + i * valueBytes, bytes + (first + i) * stride,
                                valueBytes);
                }
            }
            ok = emit(mGather.data(), static_cast<std::size_t>(run * valueBytes));
        }
    }
    if (pCompress) {
        // The stream begun above is ended even though its output is of no use, so that the
        // compressor can begin the next one. The failure itself is already recorded.
        if (!ok) {
            mCompressor.Finish();
            return false;
        }
        const FbxIOFieldZlib::EResult result = mCompressor.Finish();
        // Read after Finish, which can still write the last compressed bytes.
        mCompressedSize = mCompressor.GetCompressedSize();
        if (result == FbxIOFieldZlib::eOutputFailed) {
            FailWrite();
        } else if (result != FbxIOFieldZlib::eOk) {
            Fail(FbxStatus::eFailure, "Error writing compressed array data");
        }
        return result == FbxIOFieldZlib::eOk;
    }
    return ok;
}

template <typename T, typename Values>
void FbxIO::WriteAsciiArray(OpenRecord& pRecord, Values& pValues, std::uint64_t pCount,
                            int pComponents) {
    // Writes the "*6 {" form, where 6 is the number of scalars (two elements of three), then "a: "
    // and the values on lines of their own. counted follows the length of the first line, opener
    // included, because the line breaks depend on it.
    std::size_t counted = mColumn;
    if (pRecord.mValueCount != 0) {
        if (!Put(",")) {
            return;
        }
        counted += 1;
    }
    std::string opener = "*";
    opener += FbxFormatInteger(pCount * static_cast<std::uint64_t>(pComponents)).View();
    opener += " {";
    counted += opener.size() + 3;
    opener += '\n';
    if (!Put(opener) || !PutIndentation(mBlockDepth + 1) || !Put("a: ")) {
        return;
    }
    bool lineHasContent = true;
    // Also keeps the later subtraction kAsciiArrayLineLength - pCounted from wrapping below zero:
    // past this point counted is at most the line length.
    if (counted > kAsciiArrayLineLength) {
        Put("\n");
        counted = 0;
        lineHasContent = false;
    }
    if (pCount == 0) {
        // With values, the last one brings its own line break; an empty array has to end its line
        // here.
        if (lineHasContent) {
            Put("\n");
        }
    } else {
        PutAsciiArrayLines<T>(pValues, pCount, pComponents, counted);
    }
    PutIndentation(mBlockDepth) && Put("} ");
    mColumn = AsciiLineBase();
}

// The values of an array, comma-separated, on lines that end after the element that takes
// them past kAsciiArrayLineLength characters (the first line has pCounted already). Arrays
// hold millions of numbers: they are formatted straight into one large block, which is
// written when no further line fits, and the room is checked once per line, not per number.
// The values come in blocks (an array in memory in one), the lines run on across them.
template <typename T, typename Values>
void FbxIO::PutAsciiArrayLines(Values& pValues, std::uint64_t pCount, int pComponents,
                               std::size_t pCounted) {
    const int threads = FbxIOFieldZlibChunks::ResolveThreadCount(mThreadCount);
    // Small arrays are not worth the threads. When none could be started the call returns false
    // with nothing written, and the loop below does the work.
    if (threads > 1 && pCount * static_cast<std::uint64_t>(pComponents) >= kAsciiParallelValues &&
        PutAsciiArrayLinesOnThreads<T>(pValues, pCount, pComponents, pCounted, threads)) {
        return;
    }
    const std::size_t elementRoom = static_cast<std::size_t>(pComponents) * (kFbxNumberRoom + 1);
    // A line can fill its length, take one more element that passes it, and then needs a line
    // break. That is the most one line can use.
    const std::size_t lineRoom = kAsciiArrayLineLength + elementRoom + 1;
    mAsciiText.resize(std::max(kAsciiTextBytes, 2 * lineRoom));
    char* const begin = mAsciiText.data();
    // The last place where a whole line still fits. Writing happens at line ends alone, so the
    // block has to be emptied once a new line would begin past this point.
    char* const lastLineStart = begin + mAsciiText.size() - lineRoom;
    char* out = begin;
    // The line is full once out passes lineLimit.
    char* lineLimit = begin + (kAsciiArrayLineLength - pCounted);
    for (std::uint64_t first = 0;;) {
        const ArrayBlock block = pValues.Block(first);
        first += block.mCount;
        const std::size_t stride = block.mStride;
        const std::uint8_t* element = block.mBytes;
        // True for the block that completes the array. Its final element is held back so that it
        // can end with a line break instead of a comma.
        const bool last = first == pCount;
        // The array's last element is written after the loop, without its comma.
        const std::uint8_t* const stop = element + (block.mCount - (last ? 1 : 0)) * stride;
        for (; element != stop; element += stride) {
            out = WriteAsciiElement<T>(element, pComponents, out);
            if (out > lineLimit) {
                *out++ = '\n';
                // Emptied just after a line break, so no line is split between the block's end and
                // its start and lineLimit can be set afresh.
                if (out > lastLineStart) {
                    if (!Put(begin, static_cast<std::size_t>(out - begin))) {
                        return;
                    }
                    out = begin;
                }
                lineLimit = out + kAsciiArrayLineLength;
            }
        }
        if (last) {
            out = WriteAsciiElement<T>(stop, pComponents, out);
            out[-1] = '\n';  // in place of the last comma: the array's last line ends here
            Put(begin, static_cast<std::size_t>(out - begin));
            return;
        }
    }
}

// PutAsciiArrayLines with the elements formatted on pThreads threads, segment by segment,
// each element's end noted; the calling thread then breaks the lines where the one-thread
// writer does (after the element that takes a line past kAsciiArrayLineLength characters)
// and writes the text in order, so the bytes are the same. False, having written nothing,
// when no thread could be started.
template <typename T, typename Values>
bool FbxIO::PutAsciiArrayLinesOnThreads(const Values& pValues, std::uint64_t pCount,
                                        int pComponents, std::size_t pCounted, int pThreads) {
    const auto components = static_cast<std::size_t>(pComponents);
    const std::size_t elementRoom = components * (kFbxNumberRoom + 1);
    // Elements are not split between segments. With three components, 4096 / 3 gives 1365 elements
    // per segment, and 300000 elements make 220 segments, the last one shorter.
    const std::uint64_t perSegment = std::max<std::size_t>(1, kAsciiSegmentValues / components);
    const std::uint64_t segments = (pCount + perSegment - 1) / perSegment;
    const int threads =
        static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(pThreads), segments));
    // Small segments, many of them: the calling thread, which writes every byte, starts
    // writing an array soon after its first values are formatted.
    const std::size_t slots = static_cast<std::size_t>(threads) * 4;
    // A generated array's values, per slot (an array in memory is read in place).
    std::vector<std::unique_ptr<T[]>> values;
    // Everything the consuming side needs is allocated before the first byte is written. Running
    // out of memory here returns true: the failure is recorded, and the one-thread writer must not
    // try again.
    try {
        while (mAsciiSegments.size() < slots) {
            mAsciiSegments.push_back(std::make_unique<AsciiSegment>());
        }
        values.resize(slots);
        // A segment's pieces: every element may end a line, each line is text and a line
        // break, and the text after the last break. Made here, so writing never allocates.
        mAsciiPieces.reserve(2 * static_cast<std::size_t>(perSegment) + 1);
    } catch (const std::bad_alloc&) {
        Fail(FbxStatus::eInsufficientMemory, "Out of memory formatting array data");
        return true;
    }

    // Room left on the line being written, and what it holds.
    std::size_t room = kAsciiArrayLineLength - pCounted;
    std::size_t lineLength = 0;
    const OrderedWork::EOutcome outcome = OrderedWork::Run(
        mChunkScratch.Pool(), segments, threads, slots,
        [&](std::uint64_t pIndex, std::size_t pSlot) {
            AsciiSegment& segment = *mAsciiSegments[pSlot];
            const std::uint64_t first = pIndex * perSegment;
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(perSegment, pCount - first));
            // A slot's memory is kept and grows only when an array needs more. The old block is
            // released first, so that both do not exist at the same time.
            if (segment.mTextRoom < count * elementRoom) {
                segment.mText.reset();
                segment.mText.reset(new char[count * elementRoom]);
                segment.mTextRoom = count * elementRoom;
            }
            segment.mEnds.resize(count);
            const ArrayBlock block = pValues.template Read<T>(first, count, values[pSlot]);
            char* const begin = segment.mText.get();
            char* out = begin;
            const std::uint8_t* element = block.mBytes;
            for (std::size_t i = 0; i < count; ++i, element += block.mStride) {
                out = WriteAsciiElement<T>(element, pComponents, out);
                // The offset includes the comma, as does the pointer the one-thread writer
                // compares; both therefore break after the same element.
                segment.mEnds[i] = static_cast<std::size_t>(out - begin);
            }
        },
        [&](std::uint64_t pIndex, std::size_t pSlot) {
            AsciiSegment& segment = *mAsciiSegments[pSlot];
            const bool last = pIndex + 1 == segments;
            const std::size_t count = segment.mEnds.size();
            char* const text = segment.mText.get();
            const std::size_t* const ends = segment.mEnds.data();
            // The array's last element ends the last line, whatever its length.
            const std::size_t checked = last ? count - 1 : count;
            // The line breaks after the first element whose end takes it past the room left:
            // found by a search over the ends, which only grow, not element by element.
            static const char kNewline = '\n';
            mAsciiPieces.clear();
            std::size_t lineStart = 0;  // where the line being written began in this text
            std::size_t from = 0;       // the first element not looked at yet
            for (;;) {
                // The offset in this text at which the current line is full. lineLength is what
                // earlier segments put on the line, and applies until the first break.
                const std::size_t limit = lineStart + (room - lineLength);
                const std::size_t breakAfter = static_cast<std::size_t>(
                    std::upper_bound(ends + from, ends + checked, limit) - ends);
                if (breakAfter == checked) {
                    break;
                }
                const std::size_t end = ends[breakAfter];
                mAsciiPieces.push_back({text + lineStart, end - lineStart});
                // The cast serves the type of iovec, which has no const form; the character is
                // only read.
                mAsciiPieces.push_back({const_cast<char*>(&kNewline), 1});
                lineStart = end;
                from = breakAfter + 1;
                lineLength = 0;
                room = kAsciiArrayLineLength;
            }
            const std::size_t end = ends[count - 1];
            // What follows the last break stays on an open line, and its length is handed on to
            // the next segment.
            lineLength += end - lineStart;
            if (last) {
                // Changed in the segment's own text before the pieces are written, since they
                // point into it.
                text[end - 1] = '\n';  // in place of the last comma
            }
            if (end > lineStart) {
                mAsciiPieces.push_back({text + lineStart, end - lineStart});
            }
            // A failed write returns false, which stops the run and the workers.
            return PutPieces(mAsciiPieces.data(), static_cast<int>(mAsciiPieces.size()));
        });
    switch (outcome) {
        case OrderedWork::eNotStarted:
            // The one case in which the caller has to format the array itself; all others count as
            // dealt with, failed or not.
            return false;
        case OrderedWork::eOutOfMemory:
            Fail(FbxStatus::eInsufficientMemory, "Out of memory formatting array data");
            break;
        case OrderedWork::eFailed:
            Fail(FbxStatus::eFailure, "Error formatting array data");
            break;
        case OrderedWork::eStopped:  // a write failed: the status says why
        case OrderedWork::eFinished:
            break;
    }
    return true;
}

// Bytes are stored under 'c', signed or not, and the other integer widths share their codes in the
// same way. What the typed calls add is the code that matches the element size; the checks are
// made in WriteArray.
void FbxIO::FieldWriteArrayBytes(int pCount, const std::uint8_t* pValues, int pComponents,
                                 std::size_t pStride) {
    WriteArray('c', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArraySBytes(int pCount, const std::int8_t* pValues, int pComponents,
                                  std::size_t pStride) {
    WriteArray('c', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayShort(int pCount, const std::int16_t* pValues, int pComponents,
                                 std::size_t pStride) {
    WriteArray('h', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayUShort(int pCount, const std::uint16_t* pValues, int pComponents,
                                  std::size_t pStride) {
    WriteArray('h', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayI(int pCount, const std::int32_t* pValues, int pComponents,
                             std::size_t pStride) {
    WriteArray('i', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayUI(int pCount, const std::uint32_t* pValues, int pComponents,
                              std::size_t pStride) {
    WriteArray('i', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayLL(int pCount, const std::int64_t* pValues, int pComponents,
                              std::size_t pStride) {
    WriteArray('l', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayULL(int pCount, const std::uint64_t* pValues, int pComponents,
                               std::size_t pStride) {
    WriteArray('l', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayF(int pCount, const float* pValues, int pComponents,
                             std::size_t pStride) {
    WriteArray('f', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayD(int pCount, const double* pValues, int pComponents,
                             std::size_t pStride) {
    WriteArray('d', pCount, pValues, pComponents, pStride);
}
void FbxIO::FieldWriteArrayB(int pCount, const bool* pValues, int pComponents,
                             std::size_t pStride) {
    WriteArray('b', pCount, pValues, pComponents, pStride);
}
// The producer is needed for the duration of the call: a compressed array that goes to the threads
// has its values gathered first.
void FbxIO::FieldWriteGeneratedArrayI(int pCount, const FbxIOArrayProducer<std::int32_t>& pProduce,
                                      int pComponents) {
    WriteArray('i', pCount, pComponents, ArrayInput<std::int32_t>{nullptr, 0, &pProduce});
}
void FbxIO::FieldWriteGeneratedArrayD(int pCount, const FbxIOArrayProducer<double>& pProduce,
                                      int pComponents) {
    WriteArray('d', pCount, pComponents, ArrayInput<double>{nullptr, 0, &pProduce});
}
// The final true marks the array as late: if it is compressed on the threads, a copy of the
// producer is called there after this method has returned. Otherwise the values are asked for at
// once, so a caller cannot count on either moment.
void FbxIO::FieldWriteLateArrayLL(int pCount, const FbxIOArrayProducer<std::int64_t>& pProduce) {
    WriteArray('l', pCount, 1, ArrayInput<std::int64_t>{nullptr, 0, &pProduce, true});
}
void FbxIO::FieldWriteLateArrayF(int pCount, const FbxIOArrayProducer<float>& pProduce) {
    WriteArray('f', pCount, 1, ArrayInput<float>{nullptr, 0, &pProduce, true});
}

// --- One-value records ---------------------------------------------------------------------

#define VKFBX_ONE_VALUE_RECORD(call) \
    FieldWriteBegin(pName);          \
    call;                            \
    FieldWriteEnd()

// The named forms below write a whole record: begin, value, end. None tests for errors in between,
// because after a failure the remaining steps return without writing.
void FbxIO::FieldWriteCH(std::string_view pName, char pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteCH(pValue));
}
void FbxIO::FieldWriteByte(std::string_view pName, std::int8_t pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteByte(pValue));
}
void FbxIO::FieldWriteUByte(std::string_view pName, std::uint8_t pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteUByte(pValue));
}
void FbxIO::FieldWriteShort(std::string_view pName, std::int16_t pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteShort(pValue));
}
void FbxIO::FieldWriteUShort(std::string_view pName, std::uint16_t pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteUShort(pValue));
}
void FbxIO::FieldWriteI(std::string_view pName, std::int32_t pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteI(pValue));
}
void FbxIO::FieldWriteUI(std::string_view pName, std::uint32_t pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteUI(pValue));
}
void FbxIO::FieldWriteB(std::string_view pName, bool pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteB(pValue));
}
void FbxIO::FieldWriteLL(std::string_view pName, std::int64_t pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteLL(pValue));
}
void FbxIO::FieldWriteULL(std::string_view pName, std::uint64_t pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteULL(pValue));
}
void FbxIO::FieldWriteF(std::string_view pName, float pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteF(pValue));
}
void FbxIO::FieldWriteD(std::string_view pName, double pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteD(pValue));
}
void FbxIO::FieldWriteC(std::string_view pName, const char* pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteC(pValue));
}
void FbxIO::FieldWriteS(std::string_view pName, std::string_view pValue) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteS(pValue));
}
void FbxIO::FieldWriteObjectReference(std::string_view pName, std::string_view pObjectName) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteObjectReference(pObjectName));
}
void FbxIO::FieldWriteR(std::string_view pName, const void* pData, std::size_t pSize) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteR(pData, pSize));
}
void FbxIO::FieldWriteT(std::string_view pName, std::int64_t pTicks) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteT(pTicks));
}
void FbxIO::FieldWriteTS(std::string_view pName, std::int64_t pStartTicks,
                         std::int64_t pStopTicks) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteTS(pStartTicks, pStopTicks));
}
void FbxIO::FieldWriteFn(std::string_view pName, const float* pValues, int pCount) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteFn(pValues, pCount));
}
void FbxIO::FieldWriteDn(std::string_view pName, const double* pValues, int pCount) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteDn(pValues, pCount));
}
// Reads exactly three doubles from pValues, without a check.
void FbxIO::FieldWrite3D(std::string_view pName, const double* pValues) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteDn(pValues, 3));
}
void FbxIO::FieldWrite4D(std::string_view pName, const double* pValues) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteDn(pValues, 4));
}
void FbxIO::FieldWriteArrayI(std::string_view pName, int pCount, const std::int32_t* pValues,
                             int pComponents, std::size_t pStride) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteArrayI(pCount, pValues, pComponents, pStride));
}
void FbxIO::FieldWriteArrayLL(std::string_view pName, int pCount, const std::int64_t* pValues,
                              int pComponents, std::size_t pStride) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteArrayLL(pCount, pValues, pComponents, pStride));
}
void FbxIO::FieldWriteArrayF(std::string_view pName, int pCount, const float* pValues,
                             int pComponents, std::size_t pStride) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteArrayF(pCount, pValues, pComponents, pStride));
}
void FbxIO::FieldWriteArrayD(std::string_view pName, int pCount, const double* pValues,
                             int pComponents, std::size_t pStride) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteArrayD(pCount, pValues, pComponents, pStride));
}
void FbxIO::FieldWriteArrayB(std::string_view pName, int pCount, const bool* pValues,
                             int pComponents, std::size_t pStride) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteArrayB(pCount, pValues, pComponents, pStride));
}
void FbxIO::FieldWriteArrayBytes(std::string_view pName, int pCount, const std::uint8_t* pValues,
                                 int pComponents, std::size_t pStride) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteArrayBytes(pCount, pValues, pComponents, pStride));
}
void FbxIO::FieldWriteGeneratedArrayI(std::string_view pName, int pCount,
                                      const FbxIOArrayProducer<std::int32_t>& pProduce,
                                      int pComponents) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteGeneratedArrayI(pCount, pProduce, pComponents));
}
void FbxIO::FieldWriteGeneratedArrayD(std::string_view pName, int pCount,
                                      const FbxIOArrayProducer<double>& pProduce, int pComponents) {
    VKFBX_ONE_VALUE_RECORD(FieldWriteGeneratedArrayD(pCount, pProduce, pComponents));
}

#undef VKFBX_ONE_VALUE_RECORD

// Begins a record, names the object and opens its block, then returns with both open;
// FieldWriteObjectEnd has to follow after the children. The name is the record's value and so has
// to come before the block. An empty type leaves out the "Type" child.
void FbxIO::FieldWriteObjectBegin(std::string_view pRecord, std::string_view pObjectName,
                                  std::string_view pType) {
    FieldWriteBegin(pRecord);
    FieldWriteObjectReference(pObjectName);
    FieldWriteBlockBegin();
    if (!pType.empty()) {
        FieldWriteS("Type", pType);
    }
}

// The block goes first: FieldWriteEnd expects the stack to be one higher than the depth, which
// holds again once the block is closed.
void FbxIO::FieldWriteObjectEnd() {
    FieldWriteBlockEnd();
    FieldWriteEnd();
}

// --- Comments ------------------------------------------------------------------------------

void FbxIO::WriteComments(std::string_view pText) {
    if (mStatus.Error()) {
        return;
    }
    if (!IsFileOpen()) {
        Fail(FbxStatus::eFailure, "File not opened");
        return;
    }
    // Binary files have no place for comments, so the call is accepted and writes nothing.
    if (mBinary) {
        return;
    }
    if (pText.find_first_of("\r\n") == std::string_view::npos) {
        // Empty text gives an empty line without the comment mark, which the file header uses as a
        // spacer.
        PutIndentation(mBlockDepth) && (pText.empty() || (Put(";") && Put(pText))) && Put("\n");
        return;
    }
    // A line break inside the text would end the comment and leave the rest of the text in
    // the record stream, so every line gets its own comment mark.
    std::size_t start = 0;
    // The end itself counts as a start, so text that closes with a line break gets one more, empty
    // comment: "a" and a line feed give ";a" and ";".
    while (start <= pText.size() && !mStatus.Error()) {
        std::size_t end = pText.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = pText.size();
        }
        PutIndentation(mBlockDepth) && Put(";") && Put(pText.substr(start, end - start)) &&
            Put("\n");
        // A carriage return followed by a line feed is one break; counted as two it would add an
        // empty comment between the lines.
        if (end < pText.size() && pText[end] == '\r' && end + 1 < pText.size() &&
            pText[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
}

}  // namespace vkfbx
