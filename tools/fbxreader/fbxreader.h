// A reader of FBX record files (binary 32-bit and 64-bit layouts, and ASCII) for tests and
// tools. It shares no code with the library's writer: it decodes the format from the bytes,
// checks every length, offset, null record, array encoding and footer on the way, and
// reports the first inconsistency with its position.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vkfbx::reader {

enum class EEncoding { eBinary, eAscii };

// One value of a record's property list.
struct Value {
    // Binary: the type code ('C', 'Z', 'Y', 'I', 'L', 'F', 'D', 'S', 'R', or an array code
    // 'c', 'h', 'i', 'l', 'f', 'd', 'b'). ASCII: 'N' number, 'S' quoted string, 'W' bare
    // word (a character value), '*' array.
    char mType = 0;
    std::int64_t mInt = 0;  // Integer scalars (and ASCII numbers written as integers).
    double mReal = 0.0;     // Every numeric scalar, as a double.
    std::string mBytes;     // 'S' and 'R': the stored bytes (ASCII: unescaped); 'N', 'W': the text.
    bool mIsInteger = false;  // ASCII 'N': the text is an integer.

    // Arrays.
    std::uint64_t mArrayCount = 0;         // Element count as stored.
    std::uint32_t mArrayEncoding = 0;      // Binary: 0 raw, 1 zlib.
    std::uint32_t mArrayStoredLength = 0;  // Binary: stored byte length.
    std::vector<std::int64_t> mInts;       // Integer array elements.
    std::vector<double> mReals;            // Every array element as a double.
    std::vector<std::string> mTexts;       // ASCII: every array element's text.

    bool IsArray() const;
    // 'S' text with the binary "Name" 0x00 0x01 "Class" form shown as "Class::Name".
    std::string Text() const;
};

struct Record {
    std::string mName;
    std::vector<Value> mValues;
    std::vector<Record> mChildren;
    bool mHasBlock = false;        // The record has a nested list (braces in ASCII).
    std::uint64_t mOffset = 0;     // Binary: header position; ASCII: line number.
    std::uint64_t mEndOffset = 0;  // Binary: the stored end offset.

    // The first child named pName, or null.
    const Record* Find(std::string_view pName) const;
    // Every child named pName.
    std::vector<const Record*> FindAll(std::string_view pName) const;
};

struct Footer {
    std::array<std::uint8_t, 16> mCode{};  // The footer code.
    std::uint64_t mOffset = 0;             // Position of the footer code.
    std::uint32_t mPadding = 0;            // Zero bytes after the code (1 to 16).
    std::uint32_t mSectionOffset = 0;      // 0, or the distance from the section start.
    std::uint32_t mVersion = 0;            // Version in the footer.
};

struct Section {
    std::uint64_t mStart = 0;             // Binary: position of the section's first record.
    std::vector<Record> mRecords;         // Top-level records.
    std::uint64_t mNullRecordOffset = 0;  // Binary: position of the closing null record.
    Footer mFooter;                       // Binary only.
};

struct File {
    EEncoding mEncoding = EEncoding::eBinary;
    std::uint32_t mVersion = 0;      // From the binary header or the ASCII title comment.
    bool mLargeLayout = false;       // Binary: 8-byte offsets (version 7500 and later).
    std::vector<Section> mSections;  // Binary: one or more; ASCII: exactly one.

    const std::vector<Record>& Records() const { return mSections.front().mRecords; }
    // The first top-level record named pName, or null.
    const Record* Find(std::string_view pName) const;
};

// Parses a whole file (binary or ASCII, told apart by the binary magic). On failure returns
// false and sets pError to a message with the position of the problem.
bool Parse(std::string_view pBytes, File& pFile, std::string& pError);
bool ReadFile(const std::string& pPath, File& pFile, std::string& pError);

// The same for files of any writer: what other writers do differently (a nested list or the
// file without its null record, another footer, identification fields that do not agree, a
// list broken part way) is added to pWarnings with its position, and reading goes on with
// what can be read. Fails only when not a single record can be read.
bool ParseLeniently(std::string_view pBytes, File& pFile, std::string& pError,
                    std::vector<std::string>& pWarnings);
bool ReadFileLeniently(const std::string& pPath, File& pFile, std::string& pError,
                       std::vector<std::string>& pWarnings);

struct DumpOptions {
    std::size_t mMaxArrayElements = 16;  // Array elements printed per array (0: all).
};

// The file as indented text: one line per record with its values, children indented by two
// spaces, and a summary line for the header and every footer.
std::string Dump(const File& pFile, const DumpOptions& pOptions = {});

namespace detail {
// pWarnings null: strict.
bool ParseBinary(std::string_view pBytes, File& pFile, std::string& pError,
                 std::vector<std::string>* pWarnings = nullptr);
bool ParseAscii(std::string_view pBytes, File& pFile, std::string& pError);
}  // namespace detail

}  // namespace vkfbx::reader
