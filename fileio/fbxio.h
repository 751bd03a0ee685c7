// The field stream: the record encoder every FBX writer goes through. A writer opens a file,
// begins named records, appends typed values, opens and closes nested blocks and closes the
// file; the same calls produce the binary or the ASCII encoding, chosen at creation.
//
// Failures go into the shared FbxStatus. Once it holds an error the stream writes nothing
// more; ProjectClose then throws the unfinished file away, so the file that was at the path
// before the export stays as it was.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fbxstatus.h"
#include "core/fbxtime.h"
#include "core/fbxtimespan.h"
#include "fileio/fbxchainedfile.h"
#include "fileio/fbxcreationtime.h"
#include "fileio/fbxformatprofile.h"
#include "fileio/fbxioarraypipeline.h"
#include "fileio/fbxioarrayproducer.h"
#include "fileio/fbxiofieldcompressor.h"
#include "fileio/fbxiofieldlibdeflate.h"
#include "fileio/fbxiofieldzlib.h"
#include "fileio/fbxiofieldzlibchunks.h"
#include "fileio/fbxiofileheaderinfo.h"

namespace vkfbx {

class FbxChainedFile;
class FbxWriter;

class FbxIO {
public:
    // Width of the end offset, property count and property-list length of binary records.
    enum EBinaryType {
        eBinary32,  // 4 bytes: file versions 6100 and 7100 to 7400.
        eBinary64,  // 8 bytes: file versions 7500 and later.
    };

    // The layout a file version uses.
    static EBinaryType BinaryTypeForVersion(int pFileVersion);

    // pStatus is shared with the writer and the exporter and must outlive the stream.
    FbxIO(EBinaryType pBinaryType, FbxStatus& pStatus);
    // Closes a file still open (footer included) as ProjectClose does.
    ~FbxIO();
    FbxIO(const FbxIO&) = delete;
    FbxIO& operator=(const FbxIO&) = delete;

    // --- Configuration -------------------------------------------------------------------

    // FBX 7 support allows arrays and sets the ASCII line limit to 256 columns and the ASCII
    // raw-data limit to 2688 bytes; without it arrays are refused, lines wrap at 120 columns
    // and raw data is limited to 762 bytes.
    void Fbx7Support(bool pSupport);
    bool Fbx7Support() const { return mFbx7Support; }
    // Compression of binary arrays (needs FBX 7 support): on by default.
    void CompressArrays(bool pCompress) { mCompressArrays = pCompress; }
    // Arrays of at least this many bytes (and at least 1024) are compressed; 1024 by default.
    void CompressMinimumSize(int pBytes) { mCompressMinimumSize = pBytes; }
    // zlib level 0 to 9; other values compress at level 3. 1 by default.
    void CompressLevel(int pLevel) { mCompressLevel = pLevel; }
    // Threads that compress large arrays (see FbxIOFieldZlibChunks), compress separate smaller
    // arrays (and libdeflate's arrays) at once (see FbxIOArrayPipeline), and format the large
    // arrays of ASCII files: 1, the default, works on the calling thread and starts none; 0
    // uses one per core; negative counts count as 1. The file's bytes are the same for every
    // count.
    void ThreadCount(int pThreads);
    int ThreadCount() const { return mThreadCount; }
    // The encoder of compressed arrays (zlib by default); libdeflate compresses every array
    // as one stream (see FbxIOFieldLibdeflate), on the threads with the others; ISA-L compresses
    // every array in chunks on the threads, at its own level (see FbxIOFieldIsal).
    void Compressor(EFbxIOFieldCompressor pCompressor) { mCompressorKind = pCompressor; }
    EFbxIOFieldCompressor Compressor() const { return mCompressorKind; }
    // Write cache in KiB, used from the next created file; 0 means the default of
    // kDefaultCacheSizeKiB (1 MiB), and sizes above 65536 (64 MiB) are cut to it. CacheSize()
    // is the size the next file's cache gets, CacheBytesInUse() that of the open file (0 with
    // none open).
    static constexpr unsigned kDefaultCacheSizeKiB = FbxChainedFile::kDefaultCacheBytes / 1024;
    void CacheSize(unsigned pKiB) {
        mCacheSizeKiB = pKiB == 0 ? kDefaultCacheSizeKiB : pKiB < 65536u ? pKiB : 65536u;
    }
    unsigned CacheSize() const { return mCacheSizeKiB; }
    std::size_t CacheBytesInUse() const;
    // Set when the writer is not one of the library's own (adds "FlagIOPlugin").
    void IOPluginWriter(bool pPlugin) { mPluginWriter = pPlugin; }

    bool IsBinary() const { return mBinary; }
    bool IsFileOpen() const;
    int GetFileVersionNumber() const { return mLayout->mFileVersion; }
    // How files of that version are laid out.
    const FbxRecordLayout& GetLayout() const { return *mLayout; }
    // The version of section pIndex; -1 when there is no such section.
    int ProjectGetSectionVersion(int pIndex) const;
    EBinaryType GetBinaryType() const { return mBinaryType; }

    // The path of the file being written, with ".fbx" appended when it had another extension.
    const std::string& GetFullPath() const { return mFullPath; }
    const std::string& GetFolder() const { return mFolder; }
    const std::string& GetFileName() const { return mFileName; }

    // --- Creation time -------------------------------------------------------------------
    // One creation time feeds "CreationTime", "CreationTimeStamp", "FileId" and the footer.
    // ProjectCreateEmpty takes it from the local clock unless a time is pinned; it can also be
    // replaced after creation, before the header is written.

    // Every file created from now on uses pTime instead of the clock (nullopt: the clock).
    void PinCreationTime(std::optional<FbxCreationTime> pTime) { mPinnedCreationTime = pTime; }
    const FbxCreationTime& GetCreationTimeRecord() const { return mCreationTime; }
    void SetCreationTime(const FbxCreationTime& pTime) { mCreationTime = pTime; }
    // "YYYY-MM-DD hh:mm:ss:mmm".
    std::string GetCreationTime() const { return mCreationTime.ToString(); }
    // Parses "%d-%d-%d %d:%d:%d:%d"; false and no change on another shape.
    bool SetCreationTime(std::string_view pText);

    // --- File lifecycle ------------------------------------------------------------------

    // Creates the file and writes nothing. A relative path is bound to the working folder; a
    // path whose extension is neither "fbx" nor "tmp" (any case) gets ".fbx" appended. The
    // version is normalised (5800, 6100, 7100 to 7700 in steps of 100 stay; 7000 and 7099
    // become 7100; anything else 7700). pEncrypted is refused: encryption is not supported.
    bool ProjectCreateEmpty(const std::string& pPath, const FbxWriter* pWriter, int pFileVersion,
                            bool pBinary, bool pEncrypted);
    // ProjectCreateEmpty with the header info's version (7700 without info), then
    // ProjectWriteHeader.
    bool ProjectCreate(const std::string& pPath, const FbxWriter* pWriter, bool pBinary,
                       bool pEncrypted, const FbxIOFileHeaderInfo* pHeaderInfo);
    // The five header steps below in order.
    bool ProjectWriteHeader(const FbxIOFileHeaderInfo* pHeaderInfo);
    // Binary magic and version, or the ASCII comment lines; opens the section.
    bool ProjectWrite_BeginFileHeader();
    // Begins "FBXHeaderExtension" and its block.
    bool ProjectWrite_BeginExtendedHeader();
    // The header extension's records (versions, creation time stamp, creator, flags).
    bool ProjectWrite_WriteExtendedHeader(const FbxIOFileHeaderInfo* pHeaderInfo);
    // Closes the block and the record "FBXHeaderExtension".
    bool ProjectWrite_EndExtendedHeader();
    // Records the start of section 0; binary: writes "FileId", "CreationTime", "Creator".
    bool ProjectWrite_EndFileHeader();
    // Binary: the top-level null record and the footer of the open section.
    bool ProjectCloseSection();
    // Binary only, with no section open: starts a further top-level record list (its own
    // "FileId", "CreationTime", "Creator"); false in ASCII or while a section is open.
    bool ProjectCreateExtensionSection(bool pOverwriteLastExtensionSection = false);
    // Closes the open section, then the file. The target is replaced only when the status
    // holds no error and every byte reached the disk; otherwise the new file is discarded and
    // the previous file stays. Returns false on any failure (the status says why).
    bool ProjectClose();

    // --- Records -------------------------------------------------------------------------

    void FieldWriteBegin(std::string_view pName);
    void FieldWriteEnd();
    void FieldWriteBlockBegin();
    void FieldWriteBlockEnd();

    // Values of the open record.
    void FieldWriteCH(char pValue);                          // 'C'
    void FieldWriteByte(std::int8_t pValue);                 // 'Z'
    void FieldWriteUByte(std::uint8_t pValue);               // 'Z'
    void FieldWriteShort(std::int16_t pValue);               // 'Y'
    void FieldWriteUShort(std::uint16_t pValue);             // 'Y'
    void FieldWriteI(std::int32_t pValue);                   // 'I'
    void FieldWriteUI(std::uint32_t pValue);                 // 'I'
    void FieldWriteB(bool pValue);                           // 'I' 0 or 1
    void FieldWriteB(const char*) = delete;                  // A record name needs a value as well.
    void FieldWriteLL(std::int64_t pValue);                  // 'L'
    void FieldWriteULL(std::uint64_t pValue);                // 'L'
    void FieldWriteF(float pValue);                          // 'F'
    void FieldWriteD(double pValue);                         // 'D'
    void FieldWriteC(const char* pValue);                    // 'S'; null writes the empty string
    void FieldWriteS(std::string_view pValue);               // 'S'
    void FieldWriteObjectReference(std::string_view pName);  // 'S'
    void FieldWriteR(const void* pData, std::size_t pSize);  // 'R'
    // A time in internal ticks (141,120,000 per second), stored in file ticks.
    void FieldWriteT(std::int64_t pTicks);
    void FieldWriteT(const FbxTime& pTime) { FieldWriteT(pTime.Get()); }
    // Start and stop times.
    void FieldWriteTS(std::int64_t pStartTicks, std::int64_t pStopTicks);
    void FieldWriteTS(const FbxTimeSpan& pSpan) {
        FieldWriteTS(pSpan.GetStart().Get(), pSpan.GetStop().Get());
    }
    void FieldWriteFn(const float* pValues, int pCount);
    void FieldWriteDn(const double* pValues, int pCount);
    void FieldWrite3D(const double* pValues) { FieldWriteDn(pValues, 3); }
    void FieldWrite4D(const double* pValues) { FieldWriteDn(pValues, 4); }

    // Arrays: pCount values of pComponents scalars each, pStride bytes apart (0: packed).
    void FieldWriteArrayBytes(int pCount, const std::uint8_t* pValues, int pComponents = 1,
                              std::size_t pStride = 0);  // 'c'
    void FieldWriteArraySBytes(int pCount, const std::int8_t* pValues, int pComponents = 1,
                               std::size_t pStride = 0);  // 'c'
    void FieldWriteArrayShort(int pCount, const std::int16_t* pValues, int pComponents = 1,
                              std::size_t pStride = 0);  // 'h'
    void FieldWriteArrayUShort(int pCount, const std::uint16_t* pValues, int pComponents = 1,
                               std::size_t pStride = 0);  // 'h'
    void FieldWriteArrayI(int pCount, const std::int32_t* pValues, int pComponents = 1,
                          std::size_t pStride = 0);  // 'i'
    void FieldWriteArrayUI(int pCount, const std::uint32_t* pValues, int pComponents = 1,
                           std::size_t pStride = 0);  // 'i'
    void FieldWriteArrayLL(int pCount, const std::int64_t* pValues, int pComponents = 1,
                           std::size_t pStride = 0);  // 'l'
    void FieldWriteArrayULL(int pCount, const std::uint64_t* pValues, int pComponents = 1,
                            std::size_t pStride = 0);  // 'l'
    void FieldWriteArrayF(int pCount, const float* pValues, int pComponents = 1,
                          std::size_t pStride = 0);  // 'f'
    void FieldWriteArrayD(int pCount, const double* pValues, int pComponents = 1,
                          std::size_t pStride = 0);  // 'd'
    void FieldWriteArrayB(int pCount, const bool* pValues, int pComponents = 1,
                          std::size_t pStride = 0);  // 'b'
    // Generated arrays: pCount values of pComponents scalars each, asked from pProduce block
    // by block while they are written (see FbxIOArrayProducer); the records are those of the
    // arrays above holding the same values. An empty pProduce counts as a null array.
    void FieldWriteGeneratedArrayI(int pCount, const FbxIOArrayProducer<std::int32_t>& pProduce,
                                   int pComponents = 1);  // 'i'
    void FieldWriteGeneratedArrayD(int pCount, const FbxIOArrayProducer<double>& pProduce,
                                   int pComponents = 1);  // 'd'
    // Generated arrays whose pProduce may still be asked for values after the call returns,
    // from the compressing threads, until the array is written: at the latest when the section
    // is closed (ProjectCloseSection), the stream stops its threads (StopArrayThreads) or the
    // file is closed. The stream keeps its own copy of pProduce; what it reads must stay
    // unchanged until then. With one thread they are written as the generated arrays above.
    void FieldWriteLateArrayLL(int pCount, const FbxIOArrayProducer<std::int64_t>& pProduce);
    void FieldWriteLateArrayF(int pCount, const FbxIOArrayProducer<float>& pProduce);
    // Drops the arrays not written yet and waits for the threads to stop working on them (the
    // file is then incomplete and the stream fails); for a writer that leaves its work early
    // while late arrays may be queued.
    void StopArrayThreads();

    // One-value records: begin pName, write the value, end.
    void FieldWriteCH(std::string_view pName, char pValue);
    void FieldWriteByte(std::string_view pName, std::int8_t pValue);
    void FieldWriteUByte(std::string_view pName, std::uint8_t pValue);
    void FieldWriteShort(std::string_view pName, std::int16_t pValue);
    void FieldWriteUShort(std::string_view pName, std::uint16_t pValue);
    void FieldWriteI(std::string_view pName, std::int32_t pValue);
    void FieldWriteUI(std::string_view pName, std::uint32_t pValue);
    void FieldWriteB(std::string_view pName, bool pValue);
    void FieldWriteLL(std::string_view pName, std::int64_t pValue);
    void FieldWriteULL(std::string_view pName, std::uint64_t pValue);
    void FieldWriteF(std::string_view pName, float pValue);
    void FieldWriteD(std::string_view pName, double pValue);
    void FieldWriteC(std::string_view pName, const char* pValue);
    void FieldWriteS(std::string_view pName, std::string_view pValue);
    void FieldWriteObjectReference(std::string_view pName, std::string_view pObjectName);
    void FieldWriteR(std::string_view pName, const void* pData, std::size_t pSize);
    void FieldWriteT(std::string_view pName, std::int64_t pTicks);
    void FieldWriteT(std::string_view pName, const FbxTime& pTime) {
        FieldWriteT(pName, pTime.Get());
    }
    void FieldWriteTS(std::string_view pName, std::int64_t pStartTicks, std::int64_t pStopTicks);
    void FieldWriteTS(std::string_view pName, const FbxTimeSpan& pSpan) {
        FieldWriteTS(pName, pSpan.GetStart().Get(), pSpan.GetStop().Get());
    }
    void FieldWriteFn(std::string_view pName, const float* pValues, int pCount);
    void FieldWriteDn(std::string_view pName, const double* pValues, int pCount);
    void FieldWrite3D(std::string_view pName, const double* pValues);
    void FieldWrite4D(std::string_view pName, const double* pValues);
    void FieldWriteArrayI(std::string_view pName, int pCount, const std::int32_t* pValues,
                          int pComponents = 1, std::size_t pStride = 0);
    void FieldWriteArrayLL(std::string_view pName, int pCount, const std::int64_t* pValues,
                           int pComponents = 1, std::size_t pStride = 0);
    void FieldWriteArrayF(std::string_view pName, int pCount, const float* pValues,
                          int pComponents = 1, std::size_t pStride = 0);
    void FieldWriteArrayD(std::string_view pName, int pCount, const double* pValues,
                          int pComponents = 1, std::size_t pStride = 0);
    void FieldWriteArrayB(std::string_view pName, int pCount, const bool* pValues,
                          int pComponents = 1, std::size_t pStride = 0);
    void FieldWriteArrayBytes(std::string_view pName, int pCount, const std::uint8_t* pValues,
                              int pComponents = 1, std::size_t pStride = 0);
    void FieldWriteGeneratedArrayI(std::string_view pName, int pCount,
                                   const FbxIOArrayProducer<std::int32_t>& pProduce,
                                   int pComponents = 1);
    void FieldWriteGeneratedArrayD(std::string_view pName, int pCount,
                                   const FbxIOArrayProducer<double>& pProduce, int pComponents = 1);

    // Begins pRecord with the value pObjectName and opens its block; a non-empty pType adds a
    // child record "Type" holding it.
    void FieldWriteObjectBegin(std::string_view pRecord, std::string_view pObjectName,
                               std::string_view pType = {});
    // Closes the block and the record of FieldWriteObjectBegin.
    void FieldWriteObjectEnd();

    // ASCII: a comment line (";" + text) at the current indentation; an empty text writes an
    // empty line. The text is written as it stands; each line break in it starts a new
    // comment line. Binary: nothing.
    void WriteComments(std::string_view pText);

private:
    // A place in the file: absolute (mSegment == kAbsolute), or, while compressed arrays are
    // on the threads, mOffset bytes into segment mSegment of the output queue, whose start
    // is known once every array before it is written.
    static constexpr std::uint64_t kAbsolute = ~std::uint64_t{0};
    struct StreamPos {
        std::uint64_t mSegment = kAbsolute;
        std::uint64_t mOffset = 0;
    };
    struct OpenRecord {
        std::uint64_t mStart = 0;    // File position of the record header.
        StreamPos mPosition;         // The same, possibly in the queue.
        StreamPos mPropertiesStart;  // Where its values begin and end.
        StreamPos mPropertiesEnd;
        bool mAsync = false;                    // Its header waits for arrays on the threads.
        std::uint64_t mPropertyCount = 0;       // Values written so far.
        std::uint64_t mPropertyListLength = 0;  // Their bytes, type codes included.
        std::uint64_t mValueCount = 0;          // Values written (decides ASCII separators).
        bool mBlockOpened = false;              // A block was begun on this record.
        bool mBlockClosed = false;              // That block was closed again.
    };
    struct Section {
        std::uint64_t mStart = 0;  // File position where the section's records begin.
        int mVersion = 0;          // Its version number (the file version).
    };
    enum class EAsciiKind { eNumber, eString };
    // The header of a record ended while arrays before its end were on the threads.
    struct RecordPatch {
        StreamPos mStart;
        StreamPos mPropertiesStart;
        StreamPos mPropertiesEnd;
        StreamPos mEnd;
        std::uint64_t mPropertyCount = 0;
    };
    // Output bytes held back, the headers whose ends lie in them, and the compressed array
    // that follows them (none for the last segment).
    struct QueuedSegment {
        std::vector<std::uint8_t> mBytes;
        std::vector<RecordPatch> mPatches;
        std::shared_ptr<FbxIOArrayPipeline::Job> mJob;
        char mCode = 0;
        std::uint32_t mEntries = 0;
        std::uint32_t mByteLength = 0;
    };

    bool Deferred() const { return !mQueue.empty(); }
    StreamPos CurrentPos() const;
    std::uint64_t Absolute(const StreamPos& pPos) const;
    void ApplyPatch(const RecordPatch& pPatch);
    // Writes the first queued segment, its patches and its array (waiting for it).
    void FlushFront();
    // Writes everything queued; afterwards every position is absolute again.
    void Drain();
    bool CompressesAside(std::uint64_t pBytes) const;
    // pLateProduce, when set, makes the values on the worker instead of pSource.
    void SubmitArray(OpenRecord& pRecord, char pCode, std::uint64_t pEntries,
                     std::uint64_t pByteLength, const FbxIOFieldZlibChunks::Source& pSource,
                     decltype(FbxIOArrayPipeline::Job::mProduce) pLateProduce = {});

    bool CanWrite() const;
    void ResetFileState();
    void Fail(FbxStatus::EStatusCode pCode, const char* pText);
    void FailWrite();
    bool Put(const void* pData, std::size_t pSize);
    bool Put(std::string_view pText) { return Put(pText.data(), pText.size()); }
    // Puts the pCount pieces of pPieces one after the other (which may change them).
    bool PutPieces(iovec* pPieces, int pCount);
    bool PutZeros(std::size_t pCount);
    template <typename T>
    bool PutLittleEndian(T pValue);
    bool PutOffset(std::uint64_t pValue);
    bool PutIndentation(int pDepth);
    OpenRecord* RecordForValue();
    void AddBinaryValue(OpenRecord& pRecord, std::uint64_t pBytes);
    bool PatchRecordHeader(const OpenRecord& pRecord, std::uint64_t pEndOffset);
    // The header fields of pRecord ending at pEndOffset into pOut (24 bytes); their size, or 0
    // (and the stream fails) when they do not fit the record layout.
    std::size_t RecordHeaderFields(const OpenRecord& pRecord, std::uint64_t pEndOffset,
                                   std::uint8_t* pOut);
    bool PutNullRecord();
    std::size_t RecordHeaderSize() const;
    void AsciiValue(OpenRecord& pRecord, std::string_view pText, EAsciiKind pKind,
                    std::size_t pCountedLength);
    template <typename T>
    void WriteScalar(char pCode, T pValue, std::string_view pAsciiText);
    void WriteString(std::string_view pValue);
    // Where the values of an array come from: memory (mValues, mStride bytes from one value
    // to the next) or a producer.
    template <typename T>
    struct ArrayInput {
        const T* mValues = nullptr;
        std::size_t mStride = 0;
        const FbxIOArrayProducer<T>* mProduce = nullptr;
        bool mLate = false;  // mProduce may be used after the call (FieldWriteLateArray*)
    };
    template <typename T>
    void WriteArray(char pCode, int pCount, int pComponents, const ArrayInput<T>& pInput);
    template <typename T>
    void WriteArray(char pCode, int pCount, const T* pValues, int pComponents,
                    std::size_t pStride) {
        WriteArray(pCode, pCount, pComponents, ArrayInput<T>{pValues, pStride});
    }
    bool PutArrayData(const FbxIOFieldZlibChunks::Source& pSource, bool pCompress);
    bool PutChunkedArrayData(const FbxIOFieldZlibChunks::Source& pSource, int pLevel);
    bool PutLibdeflateArrayData(const FbxIOFieldZlibChunks::Source& pSource, int pLevel);
    template <typename T, typename Values>
    void WriteAsciiArray(OpenRecord& pRecord, Values& pValues, std::uint64_t pCount,
                         int pComponents);
    template <typename T, typename Values>
    void PutAsciiArrayLines(Values& pValues, std::uint64_t pCount, int pComponents,
                            std::size_t pCounted);
    template <typename T, typename Values>
    bool PutAsciiArrayLinesOnThreads(const Values& pValues, std::uint64_t pCount, int pComponents,
                                     std::size_t pCounted, int pThreads);
    bool PutSectionHeader();
    bool PutFooter(const Section& pSection);
    std::size_t AsciiLineBase() const;

    FbxStatus& mStatus;
    EBinaryType mBinaryType;

    // Configuration.
    bool mFbx7Support = false;
    bool mCompressArrays = true;
    int mCompressMinimumSize = 1024;
    int mCompressLevel = 1;
    int mThreadCount = 1;
    int mResolvedThreadCount = 1;  // mThreadCount resolved (0: the cores), once per setting
    int mPipelineThreadCount = 1;  // and no more than the cores
    EFbxIOFieldCompressor mCompressorKind = eZlibCompressor;
    unsigned mCacheSizeKiB = kDefaultCacheSizeKiB;
    bool mPluginWriter = false;
    int mTCDefinition;
    std::optional<FbxCreationTime> mPinnedCreationTime;

    // The file.
    std::unique_ptr<FbxChainedFile> mFile;
    const FbxWriter* mWriter = nullptr;
    bool mBinary = true;
    bool mEncrypted = false;
    const FbxRecordLayout* mLayout = &FbxRecordLayoutOf(7700);
    FbxCreationTime mCreationTime;
    std::string mFullPath;
    std::string mFolder;
    std::string mFileName;

    // Sections.
    std::vector<Section> mSections;
    int mCurrentSection = -1;
    bool mSectionOpen = false;

    // Records: every open record, outermost first. The records below mBlockDepth have an open
    // block; one more may be open at the innermost level.
    std::vector<OpenRecord> mRecords;
    int mBlockDepth = 0;

    // ASCII line state.
    std::size_t mColumn = 0;
    std::size_t mLineLimit = 120;

    FbxIOFieldZlib mCompressor;
    FbxIOFieldLibdeflate mLibdeflate;
    FbxIOFieldZlibChunks::Scratch mChunkScratch;
    std::uint64_t mCompressedSize = 0;  // Bytes of the last compressed array's stream.
    std::vector<std::uint8_t> mGather;
    std::vector<char> mAsciiText;  // ASCII array text before it is written
    // ASCII arrays formatted on threads: the text of the segments on their way to the file,
    // and the pieces of one segment's lines.
    struct AsciiSegment;
    std::vector<std::unique_ptr<AsciiSegment>> mAsciiSegments;
    std::vector<iovec> mAsciiPieces;

    // Arrays compressed on the threads while the records after them are written.
    std::unique_ptr<FbxIOArrayPipeline> mPipeline;
    std::deque<QueuedSegment> mQueue;
    std::uint64_t mFrontSegment = 0;            // the index of mQueue.front()
    std::vector<std::uint64_t> mSegmentStarts;  // file positions of the written segments
    std::uint64_t mQueuedBytes = 0;             // bytes held by the queue and its arrays
};

}  // namespace vkfbx
