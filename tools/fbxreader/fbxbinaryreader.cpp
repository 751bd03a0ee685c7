// Binary record files: header, nested record lists closed by null records, typed property
// lists, raw and zlib arrays, and the footer after each section.
#include <zlib.h>

#include <cstring>
#include <limits>

#include "fbxreader.h"

namespace vkfbx::reader::detail {

namespace {

// Parses a complete binary FBX file held in memory into a File. Run checks the header, fixes the
// width of the record words and then reads sections, each a record list followed by a footer,
// until the bytes are used up. ParseList calls itself for nested records and hands their
// properties to ParseValue and ParseArray, which move a shared offset forward; offsets count from
// the start of the file. A failure stores its text in mError and returns false. With a warnings
// list, Run, Irregular and ListBroken turn many failures into warnings and keep what was read.
constexpr char kMagic[] = "Kaydara FBX Binary  ";
// Counts the characters without the terminating null; the bytes that follow them are tested
// separately in Run.
constexpr std::size_t kMagicSize = 20;
// 20 bytes of magic, 3 fixed bytes and the 4-byte version at offset 23.
constexpr std::size_t kHeaderSize = 27;
// Bounds the recursion of ParseList, so that a deeply nested file cannot exhaust the stack.
constexpr int kMaxDepth = 256;
constexpr std::uint8_t kFooterMagic[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                           0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};

// The scrambling that derives "FileId" and the footer code from "CreationTime", written
// again here from its definition so that a writer fault cannot hide behind shared code.
using Bytes16 = std::array<std::uint8_t, 16>;
// The starting block for both the file id and the footer code; CheckIdentification works on a
// copy.
constexpr Bytes16 kIdentifier = {0x58, 0xAB, 0xA9, 0xF0, 0x6C, 0xA2, 0xD8, 0x3F,
                                 0x4D, 0x47, 0x49, 0xA3, 0xB4, 0xB2, 0xE7, 0x3D};
constexpr Bytes16 kFooterKey = {0xE2, 0x4F, 0x7B, 0x5F, 0xCD, 0xE4, 0xC8, 0x6D,
                                0xDB, 0xD8, 0xFB, 0xD7, 0x40, 0x58, 0xC6, 0x78};

// Each result byte is mixed into the next, so a change in one byte affects all later ones. With a
// first data byte of 1 and key byte of 2 the result is 1 ^ 64 ^ 2 = 67, and 67 then takes the
// place of 64 for the second byte. pKey must point to at least 16 bytes.
void Chain(Bytes16& pData, const std::uint8_t* pKey) {
    unsigned previous = 64;
    for (int i = 0; i < 16; ++i) {
        pData[i] = static_cast<std::uint8_t>(pData[i] ^ previous ^ pKey[i]);
        previous = pData[i];
    }
}

// "YYYY-MM-DD hh:mm:ss:mmm" to second, month, hour, day, centisecond, year, minute.
bool TimeDigits(const std::string& pTime, std::string& pDigits) {
    // The exact length makes the fixed positions below valid for substr.
    if (pTime.size() != 23) {
        return false;
    }
    const auto part = [&](std::size_t pAt, std::size_t pLength) {
        return pTime.substr(pAt, pLength);
    };
    // The parts add up to 16 characters, exactly the key length Chain reads. Only the first two of
    // the three millisecond digits are used: 456 contributes 45.
    pDigits = part(17, 2) + part(5, 2) + part(11, 2) + part(8, 2) + part(20, 2) + part(0, 4) +
              part(14, 2);
    for (char c : pDigits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Serves a single parse. It holds a view of the bytes and references to the caller's File and
// error text, so these must outlive it.
class BinaryParser {
public:
    // With pWarnings, an irregularity that leaves the rest readable is noted there and the
    // parse goes on (a list that cannot be read further ends where it broke); without, the
    // first one fails the parse.
    BinaryParser(std::string_view pBytes, File& pFile, std::string& pError,
                 std::vector<std::string>* pWarnings)
        : mBytes(pBytes), mFile(pFile), mError(pError), mWarnings(pWarnings) {}

    bool Run();

private:
    // Always returns false, so that a caller can report and leave in one return statement.
    bool Fail(std::uint64_t pOffset, const std::string& pText) {
        mError = "offset " + std::to_string(pOffset) + ": " + pText;
        return false;
    }
    // An irregularity after which reading can go on: a warning when warnings are taken,
    // else the failure.
    bool Irregular(std::uint64_t pOffset, const std::string& pText) {
        // True means go on. Callers therefore write "if (odd && !Irregular(...)) return false",
        // which stops only when no warnings are taken.
        if (mWarnings == nullptr) {
            return Fail(pOffset, pText);
        }
        mWarnings->push_back("offset " + std::to_string(pOffset) + ": " + pText);
        return true;
    }
    // A list that cannot be read past pOffset: with warnings, it ends there (pEnd at the
    // list's limit, so that its record ends where it says); else the failure, already set.
    bool ListBroken(std::uint64_t pLimit, std::uint64_t& pEnd) {
        // Takes its text from mError, so Fail must have been called just before.
        if (mWarnings == nullptr) {
            return false;
        }
        mWarnings->push_back(mError + " (the rest of the list is skipped)");
        pEnd = pLimit;
        return true;
    }
    bool Have(std::uint64_t pOffset, std::uint64_t pSize) const {
        // Compares with the bytes left instead of adding the two values, because a sum of large
        // 64-bit numbers from the file could wrap. With 100 bytes, offset 90 and size 20, the test
        // is 20 <= 10 and fails.
        return pOffset <= mBytes.size() && pSize <= mBytes.size() - pOffset;
    }
    // Copies with memcpy because values in the file are not aligned. It does not check bounds, so
    // callers must do that first, and it takes the bytes in the host's order.
    template <typename T>
    T Read(std::uint64_t pOffset) const {
        T value;
        std::memcpy(&value, mBytes.data() + pOffset, sizeof value);
        return value;
    }
    // Depends on mLargeLayout, which Run sets before the first list is read.
    std::uint64_t ReadWord(std::uint64_t pOffset) const {
        return mFile.mLargeLayout ? Read<std::uint64_t>(pOffset) : Read<std::uint32_t>(pOffset);
    }

    // Reads records from pStart up to a null record or pLimit. pEnd is set only when the result is
    // true, and is then the offset just past the list.
    bool ParseList(std::uint64_t pStart, std::uint64_t pLimit, int pDepth,
                   std::vector<Record>& pRecords, std::uint64_t& pEnd);
    // On success pOffset moves past the value; on failure it stays at the type code, which is the
    // offset the error reports.
    bool ParseValue(std::uint64_t& pOffset, std::uint64_t pEnd, Value& pValue);
    bool ParseArray(std::uint64_t& pOffset, std::uint64_t pEnd, char pType, Value& pValue);
    bool ParseFooter(std::uint64_t pOffset, Section& pSection, std::uint64_t& pEnd);
    bool CheckIdentification(const Section& pSection);

    std::string_view mBytes;
    File& mFile;
    std::string& mError;
    std::vector<std::string>* mWarnings;
    // Width in bytes of each of the three words that open a record, 4 or 8; a record header is
    // thus 13 or 25 bytes long.
    std::size_t mHeaderWord = 4;
};

bool BinaryParser::Run() {
    // The size test comes first, since it covers the comparison and the fixed reads of the header
    // below.
    if (!Have(0, kHeaderSize) || std::memcmp(mBytes.data(), kMagic, kMagicSize) != 0) {
        return Fail(0, "not a binary FBX file (magic missing)");
    }
    if (mBytes[20] != 0x00 || mBytes[21] != 0x1A || mBytes[22] != 0x00) {
        return Fail(20, "bytes after the magic are not 00 1A 00");
    }
    mFile.mEncoding = EEncoding::eBinary;
    mFile.mVersion = Read<std::uint32_t>(23);
    // From version 7500 on, the record words are 64 bits wide. This must be settled before
    // ParseList runs, or the first header would be split at the wrong places.
    mFile.mLargeLayout = mFile.mVersion >= 7500;
    mHeaderWord = mFile.mLargeLayout ? 8 : 4;
    // Drops sections left in a File that the caller has used before.
    mFile.mSections.clear();

    std::uint64_t offset = kHeaderSize;
    while (true) {
        Section section;
        section.mStart = offset;
        std::uint64_t listEnd = 0;
        // The top-level list has no stored end, so the end of the file serves as its limit.
        if (!ParseList(offset, mBytes.size(), 0, section.mRecords, listEnd)) {
            return false;
        }
        // When warnings are taken, ListBroken turns unreadable bytes into an empty list, so an
        // empty list after the first section marks trailing data. An empty first section still
        // goes on to the footer check.
        if (mWarnings != nullptr && section.mRecords.empty() && !mFile.mSections.empty()) {
            // What follows the first section is no record list: the file ends there.
            mWarnings->push_back("offset " + std::to_string(offset) +
                                 ": bytes after the footer are no record list");
            break;
        }
        // For a list closed by a null record, listEnd lies just past that record, so stepping back
        // one header size gives its start.
        section.mNullRecordOffset = listEnd - (3 * mHeaderWord + 1);
        std::uint64_t footerEnd = 0;
        if (!ParseFooter(listEnd, section, footerEnd)) {
            // Without a readable footer the start of a next section is unknown, so the records are
            // kept and the loop ends.
            if (mWarnings == nullptr) {
                return false;
            }
            mWarnings->push_back(mError);
            mFile.mSections.push_back(std::move(section));
            break;
        }
        const bool first = mFile.mSections.empty();
        if (first && section.mFooter.mSectionOffset != 0 &&
            !Irregular(section.mFooter.mOffset, "first footer has a non-zero section offset")) {
            return false;
        }
        if (!first) {
            // The field holds its own distance from the start of its section. With a section
            // starting at 1008 and a footer at 1500, the code ends at 1516, 4 bytes of padding
            // follow and the field sits at 1520, so it must hold 512.
            const std::uint64_t fieldPosition =
                section.mFooter.mOffset + 16 + section.mFooter.mPadding;
            if (section.mFooter.mSectionOffset != fieldPosition - section.mStart &&
                !Irregular(fieldPosition, "extension footer's section offset is " +
                                              std::to_string(section.mFooter.mSectionOffset) +
                                              ", expected " +
                                              std::to_string(fieldPosition - section.mStart))) {
                return false;
            }
        }
        // The footer's end is known by now, so a mismatch here does not prevent reading a further
        // section.
        if (!CheckIdentification(section)) {
            if (mWarnings == nullptr) {
                return false;
            }
            mWarnings->push_back(mError);
        }
        mFile.mSections.push_back(std::move(section));
        offset = footerEnd;
        // ParseFooter has checked that its end lies within the file, so offset cannot pass the
        // size. Any bytes left are tried as another section.
        if (offset == mBytes.size()) {
            break;
        }
    }

    // Runs after the loop because Find needs the collected sections. A file without either record
    // passes.
    if (const Record* header = mFile.Find("FBXHeaderExtension")) {
        if (const Record* version = header->Find("FBXVersion")) {
            if (version->mValues.size() != 1 || version->mValues[0].mType != 'I' ||
                version->mValues[0].mInt != static_cast<std::int64_t>(mFile.mVersion)) {
                return Irregular(version->mOffset, "FBXVersion does not match the file header");
            }
        }
    }
    return true;
}

bool BinaryParser::ParseList(std::uint64_t pStart, std::uint64_t pLimit, int pDepth,
                             std::vector<Record>& pRecords, std::uint64_t& pEnd) {
    // Fail is called for its text only; ListBroken then decides whether the list ends here or the
    // parse does.
    if (pDepth > kMaxDepth) {
        Fail(pStart, "records nested too deeply");
        return ListBroken(pLimit, pEnd);
    }
    const std::uint64_t headerSize = 3 * mHeaderWord + 1;
    std::uint64_t offset = pStart;
    while (true) {
        // The header must fit both the file and the enclosing list. If a nested list without a
        // null record fills its parent exactly, offset equals pLimit here; pEnd then matches the
        // parent's end offset and no second warning follows.
        if (!Have(offset, headerSize) || offset + headerSize > pLimit) {
            // Some writers end nested lists (or the file) without the null record.
            if (mWarnings != nullptr && offset <= pLimit) {
                mWarnings->push_back("offset " + std::to_string(offset) +
                                     ": record list ends without a null record");
                pEnd = offset;
                return true;
            }
            return Fail(offset, "record list ends without a null record");
        }
        const std::uint64_t endOffset = ReadWord(offset);
        const std::uint64_t propertyCount = ReadWord(offset + mHeaderWord);
        const std::uint64_t propertyLength = ReadWord(offset + 2 * mHeaderWord);
        const std::uint8_t nameLength = Read<std::uint8_t>(offset + 3 * mHeaderWord);
        // A zero end offset alone marks the null record; the other fields are checked only to
        // report oddities.
        if (endOffset == 0) {
            if ((propertyCount != 0 || propertyLength != 0 || nameLength != 0) &&
                !Irregular(offset, "null record with non-zero fields")) {
                return false;
            }
            pEnd = offset + headerSize;
            return true;
        }
        Record record;
        record.mOffset = offset;
        record.mEndOffset = endOffset;
        // An end at or before the record's start would keep the loop from advancing, and one past
        // the limit would run into the data of an outer record.
        if (endOffset > pLimit || endOffset <= offset) {
            Fail(offset, "end offset " + std::to_string(endOffset) +
                             " lies outside the enclosing list (limit " + std::to_string(pLimit) +
                             ")");
            return ListBroken(pLimit, pEnd);
        }
        std::uint64_t cursor = offset + headerSize;
        if (!Have(cursor, nameLength) || cursor + nameLength > endOffset) {
            Fail(offset, "record name runs past the record's end");
            return ListBroken(pLimit, pEnd);
        }
        record.mName.assign(mBytes.data() + cursor, nameLength);
        cursor += nameLength;
        // This sum may wrap for a huge 64-bit length. The test below compares the length with the
        // bytes left, so propertyEnd is used only once it is known to lie within the record.
        const std::uint64_t propertyEnd = cursor + propertyLength;
        if (propertyLength > endOffset - cursor) {
            Fail(offset,
                 "property list of \"" + record.mName + "\" runs past the record's end offset");
            return ListBroken(pLimit, pEnd);
        }
        // The count is not used to reserve memory. Each value takes at least one byte, so a count
        // that is too large fails in ParseValue at propertyEnd.
        for (std::uint64_t i = 0; i < propertyCount; ++i) {
            Value value;
            if (!ParseValue(cursor, propertyEnd, value)) {
                // The record has not been added yet, so it is dropped along with the siblings
                // after it; those before it stay.
                return ListBroken(pLimit, pEnd);
            }
            record.mValues.push_back(std::move(value));
        }
        if (cursor != propertyEnd &&
            !Irregular(cursor, "property list of \"" + record.mName + "\" has " +
                                   std::to_string(propertyEnd - cursor) +
                                   " bytes more than its values")) {
            return false;
        }
        // Any bytes between the properties and the end offset form a nested list. A lone null
        // record there gives a block without children, which mHasBlock tells apart from no block
        // at all.
        if (endOffset != propertyEnd) {
            record.mHasBlock = true;
            std::uint64_t childrenEnd = 0;
            // The record's end offset becomes the limit of its children, so nested records cannot
            // reach past their parent.
            if (!ParseList(propertyEnd, endOffset, pDepth + 1, record.mChildren, childrenEnd)) {
                return false;
            }
            if (childrenEnd != endOffset &&
                !Irregular(offset, "end offset of \"" + record.mName + "\" is " +
                                       std::to_string(endOffset) + " but its children end at " +
                                       std::to_string(childrenEnd))) {
                return false;
            }
        }
        pRecords.push_back(std::move(record));
        // Goes on from the stored end offset, not from where the children ended, so damage inside
        // one record does not shift its siblings.
        offset = endOffset;
    }
}

bool BinaryParser::ParseValue(std::uint64_t& pOffset, std::uint64_t pEnd, Value& pValue) {
    if (pOffset >= pEnd) {
        return Fail(pOffset, "property list ends before its property count");
    }
    const char type = mBytes[pOffset];
    pValue.mType = type;
    const std::uint64_t payload = pOffset + 1;
    // The test above ensures that payload is at most pEnd, so the subtraction cannot wrap. Cases
    // that need more than is left break out of the switch to the shared failure at the end.
    const auto need = [&](std::uint64_t pSize) { return pSize <= pEnd - payload; };
    switch (type) {
        case 'C':
        case 'Z':
            if (!need(1))
                break;
            // C is read as unsigned and Z as signed: the byte 0xFF gives 255 for C and -1 for Z.
            pValue.mInt = type == 'C' ? Read<std::uint8_t>(payload) : Read<std::int8_t>(payload);
            // Integer types also fill mReal, so that a reader of numbers need not look at the
            // type. F and D set mReal only.
            pValue.mReal = static_cast<double>(pValue.mInt);
            pOffset = payload + 1;
            return true;
        case 'Y':
            if (!need(2))
                break;
            pValue.mInt = Read<std::int16_t>(payload);
            pValue.mReal = static_cast<double>(pValue.mInt);
            pOffset = payload + 2;
            return true;
        case 'I':
            if (!need(4))
                break;
            pValue.mInt = Read<std::int32_t>(payload);
            pValue.mReal = static_cast<double>(pValue.mInt);
            pOffset = payload + 4;
            return true;
        case 'F':
            if (!need(4))
                break;
            pValue.mReal = Read<float>(payload);
            pOffset = payload + 4;
            return true;
        case 'L':
            if (!need(8))
                break;
            pValue.mInt = Read<std::int64_t>(payload);
            pValue.mReal = static_cast<double>(pValue.mInt);
            pOffset = payload + 8;
            return true;
        case 'D':
            if (!need(8))
                break;
            pValue.mReal = Read<double>(payload);
            pOffset = payload + 8;
            return true;
        case 'S':
        case 'R': {
            if (!need(4))
                break;
            const std::uint32_t length = Read<std::uint32_t>(payload);
            // The length is widened before 4 is added; in 32 bits 0xFFFFFFFF + 4 would wrap to 3
            // and pass the test.
            if (!need(4 + std::uint64_t{length}))
                break;
            // Copied by length, so zero bytes inside the value are kept.
            pValue.mBytes.assign(mBytes.data() + payload + 4, length);
            pOffset = payload + 4 + length;
            return true;
        }
        case 'c':
        case 'b':
        case 'h':
        case 'i':
        case 'f':
        case 'l':
        case 'd':
            return ParseArray(pOffset, pEnd, type, pValue);
        default:
            // Masking each half with 15 keeps the index within the digits even where char is
            // signed and the code is negative.
            return Fail(pOffset, std::string("unknown property type code 0x") +
                                     "0123456789abcdef"[(type >> 4) & 15] +
                                     "0123456789abcdef"[type & 15]);
    }
    return Fail(pOffset, std::string("value of type '") + type + "' runs past the property list");
}

bool BinaryParser::ParseArray(std::uint64_t& pOffset, std::uint64_t pEnd, char pType,
                              Value& pValue) {
    const std::uint64_t header = pOffset + 1;
    // The array header is three 32-bit words: element count, encoding and stored length in bytes.
    if (12 > pEnd - header) {
        return Fail(pOffset, "array header runs past the property list");
    }
    const std::uint32_t count = Read<std::uint32_t>(header);
    const std::uint32_t encoding = Read<std::uint32_t>(header + 4);
    const std::uint32_t length = Read<std::uint32_t>(header + 8);
    const std::uint64_t data = header + 12;
    if (length > pEnd - data) {
        return Fail(pOffset, "array data runs past the property list");
    }
    std::size_t elementSize = 1;
    switch (pType) {
        case 'h':
            elementSize = 2;
            break;
        case 'i':
        case 'f':
            elementSize = 4;
            break;
        case 'l':
        case 'd':
            elementSize = 8;
            break;
        // The types c and b keep the element size of 1.
        default:
            break;
    }
    // Worked out in 64 bits, where even the largest 32-bit count times 8 fits.
    const std::uint64_t expected = std::uint64_t{count} * elementSize;
    std::string decoded;
    if (encoding == 0) {
        if (length != expected) {
            return Fail(pOffset, "raw array of " + std::to_string(count) + " elements stores " +
                                     std::to_string(length) + " bytes, expected " +
                                     std::to_string(expected));
        }
        decoded.assign(mBytes.data() + data, length);
    } else if (encoding == 1) {
        decoded.resize(static_cast<std::size_t>(expected));
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) {
            return Fail(pOffset, "zlib cannot be initialised");
        }
        // The cast only satisfies the type of next_in; inflate reads its input and does not write
        // to it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mBytes.data() + data));
        stream.avail_in = length;
        // One byte of room more than expected reveals a stream that inflates to too much.
        std::string spare(1, '\0');
        stream.next_out = reinterpret_cast<Bytef*>(decoded.data());
        stream.avail_out = static_cast<uInt>(decoded.size());
        int result = inflate(&stream, Z_FINISH);
        // The output is full but the end of the stream has not been seen. If 8 bytes are expected
        // and the stream holds 9, the second call puts the ninth in spare and the size test below
        // reports 9; a longer stream does not end and fails as incomplete.
        if (result == Z_BUF_ERROR && stream.avail_out == 0) {
            stream.next_out = reinterpret_cast<Bytef*>(spare.data());
            stream.avail_out = 1;
            result = inflate(&stream, Z_FINISH);
        }
        const std::uint64_t produced = stream.total_out;
        const std::uint64_t consumed = stream.total_in;
        inflateEnd(&stream);
        if (result != Z_STREAM_END) {
            return Fail(pOffset, "zlib array does not decompress (" +
                                     std::string(stream.msg ? stream.msg : "incomplete stream") +
                                     ")");
        }
        if (produced != expected) {
            return Fail(pOffset, "zlib array inflates to " + std::to_string(produced) +
                                     " bytes, expected " + std::to_string(expected));
        }
        // The stream must use up the stored bytes exactly, so padding after it counts as an error.
        if (consumed != length) {
            return Fail(pOffset, "zlib array stores " + std::to_string(length) +
                                     " bytes but its stream ends after " +
                                     std::to_string(consumed));
        }
    } else {
        return Fail(pOffset, "unknown array encoding " + std::to_string(encoding));
    }

    pValue.mArrayCount = count;
    pValue.mArrayEncoding = encoding;
    pValue.mArrayStoredLength = length;
    // mReals receives an entry for each element type, while mInts is filled for the integer types
    // only.
    pValue.mReals.reserve(count);
    const char* bytes = decoded.data();
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* element = bytes + std::size_t{i} * elementSize;
        std::int64_t integer = 0;
        double real = 0.0;
        switch (pType) {
            case 'c':
                integer = static_cast<std::uint8_t>(*element);
                break;
            case 'b':
                integer = static_cast<std::uint8_t>(*element);
                break;
            case 'h': {
                // Copied through a local because the element's address in the byte buffer is not
                // assumed to be aligned for its type.
                std::int16_t v;
                std::memcpy(&v, element, 2);
                integer = v;
                break;
            }
            case 'i': {
                std::int32_t v;
                std::memcpy(&v, element, 4);
                integer = v;
                break;
            }
            case 'l':
                std::memcpy(&integer, element, 8);
                break;
            case 'f': {
                float v;
                std::memcpy(&v, element, 4);
                real = v;
                break;
            }
            case 'd':
                std::memcpy(&real, element, 8);
                break;
            default:
                break;
        }
        if (pType == 'f' || pType == 'd') {
            pValue.mReals.push_back(real);
        } else {
            pValue.mInts.push_back(integer);
            pValue.mReals.push_back(static_cast<double>(integer));
        }
    }
    // Moves by the stored length, which for a compressed array differs from the size of its
    // elements.
    pOffset = data + length;
    return true;
}

// Expects the 16-byte code, zero padding, section offset, version, 120 zero bytes and the closing
// magic, in that order. Fields read before a failure stay in pSection; pEnd is set only on
// success.
bool BinaryParser::ParseFooter(std::uint64_t pOffset, Section& pSection, std::uint64_t& pEnd) {
    Footer& footer = pSection.mFooter;
    footer.mOffset = pOffset;
    if (!Have(pOffset, 16)) {
        return Fail(pOffset, "footer missing after the top-level null record");
    }
    std::memcpy(footer.mCode.data(), mBytes.data() + pOffset, 16);
    std::uint64_t cursor = pOffset + 16;
    // Gives 1 to 16 bytes, never 0: a cursor of 1516 gets 4, while 1504, already a multiple of 16,
    // gets a full 16.
    footer.mPadding = static_cast<std::uint32_t>(16 - cursor % 16);
    // This one test covers the reads that follow, up to the end of the magic.
    if (!Have(cursor, footer.mPadding + 8 + 120 + 16)) {
        return Fail(cursor, "footer is truncated");
    }
    for (std::uint32_t i = 0; i < footer.mPadding; ++i) {
        if (mBytes[cursor + i] != 0) {
            return Fail(cursor + i, "footer padding is not zero");
        }
    }
    cursor += footer.mPadding;
    footer.mSectionOffset = Read<std::uint32_t>(cursor);
    footer.mVersion = Read<std::uint32_t>(cursor + 4);
    if (footer.mVersion != mFile.mVersion) {
        return Fail(cursor + 4, "footer version " + std::to_string(footer.mVersion) +
                                    " differs from the header's " + std::to_string(mFile.mVersion));
    }
    cursor += 8;
    for (int i = 0; i < 120; ++i) {
        if (mBytes[cursor + i] != 0) {
            return Fail(cursor + i, "footer reserved bytes are not zero");
        }
    }
    cursor += 120;
    if (std::memcmp(mBytes.data() + cursor, kFooterMagic, 16) != 0) {
        return Fail(cursor, "footer magic is wrong");
    }
    pEnd = cursor + 16;
    return true;
}

// Rebuilds the file id and the footer code from the section's own CreationTime and compares both
// with what is stored.
bool BinaryParser::CheckIdentification(const Section& pSection) {
    const Record* creationTime = nullptr;
    const Record* fileId = nullptr;
    // Only the first record of each name counts; the null tests keep later duplicates from
    // replacing it.
    for (const Record& record : pSection.mRecords) {
        if (record.mName == "CreationTime" && creationTime == nullptr)
            creationTime = &record;
        if (record.mName == "FileId" && fileId == nullptr)
            fileId = &record;
    }
    // Without a creation time there is no key to derive from, so the section passes unchecked.
    if (creationTime == nullptr) {
        return true;
    }
    std::string digits;
    if (creationTime->mValues.size() != 1 || creationTime->mValues[0].mType != 'S' ||
        !TimeDigits(creationTime->mValues[0].mBytes, digits)) {
        return Fail(creationTime->mOffset, "CreationTime is not \"YYYY-MM-DD hh:mm:ss:mmm\"");
    }
    // TimeDigits has succeeded, so digits holds exactly 16 characters. Their character codes, not
    // their numeric values, form the key.
    const auto* key = reinterpret_cast<const std::uint8_t*>(digits.data());
    Bytes16 id = kIdentifier;
    Chain(id, key);
    // The stored id is optional. When it is missing, the computed id still feeds the footer code
    // below.
    if (fileId != nullptr) {
        if (fileId->mValues.size() != 1 || fileId->mValues[0].mType != 'R' ||
            fileId->mValues[0].mBytes.size() != 16 ||
            std::memcmp(fileId->mValues[0].mBytes.data(), id.data(), 16) != 0) {
            return Fail(fileId->mOffset, "FileId does not match CreationTime");
        }
    }
    // The code continues from the computed id with two more passes, first the fixed key and then
    // the time. Each pass works on the result of the one before, so their order matters.
    Bytes16 code = id;
    Chain(code, kFooterKey.data());
    Chain(code, key);
    if (code != pSection.mFooter.mCode) {
        return Fail(pSection.mFooter.mOffset, "footer code does not match CreationTime");
    }
    return true;
}

}  // namespace

// A null pWarnings selects the strict parse. When the result is false, pFile may already hold the
// header fields and the sections read before the failure.
bool ParseBinary(std::string_view pBytes, File& pFile, std::string& pError,
                 std::vector<std::string>* pWarnings) {
    return BinaryParser(pBytes, pFile, pError, pWarnings).Run();
}

}  // namespace vkfbx::reader::detail
