/*
 * Turns FBX bytes into a tree of records and prints that tree as text. The leading magic bytes
 * choose between the binary and the ASCII parser, and both fill the same File structure, so lookup
 * and dumping work alike for either. Reading from a path loads the whole file into memory and
 * passes it to the matching in-memory parse function. Lookups hand out pointers into the tree,
 * which stay good only while the File lives and its record vectors are not changed.
 */
#include "fbxreader.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vkfbx::reader {

// Lower-case codes are binary arrays and '*' is the ASCII one. DumpValue asks this before its
// switch on the type, so the switch sees scalars only.
bool Value::IsArray() const {
    return mType == '*' || mType == 'c' || mType == 'b' || mType == 'h' || mType == 'i' ||
           mType == 'l' || mType == 'f' || mType == 'd';
}

std::string Value::Text() const {
    // The length 2 is needed because the marker begins with a zero byte: without it the view would
    // be empty and match at position 0. For "Cube" 00 01 "Model" the marker is at 4, so the result
    // is "Model" from position 6, then "::", then "Cube".
    const std::size_t marker = mBytes.find(std::string_view("\x00\x01", 2));
    if (mType != 'S' || marker == std::string::npos) {
        return mBytes;
    }
    return mBytes.substr(marker + 2) + "::" + mBytes.substr(0, marker);
}

const Record* Record::Find(std::string_view pName) const {
    for (const Record& child : mChildren) {
        if (child.mName == pName) {
            return &child;
        }
    }
    return nullptr;
}

// Matches keep their order in mChildren, and no match gives an empty vector.
std::vector<const Record*> Record::FindAll(std::string_view pName) const {
    std::vector<const Record*> found;
    for (const Record& child : mChildren) {
        if (child.mName == pName) {
            found.push_back(&child);
        }
    }
    return found;
}

const Record* File::Find(std::string_view pName) const {
    // front() on an empty vector is undefined, and a File that was never filled has no section.
    // Only the first section is searched.
    if (mSections.empty()) {
        return nullptr;
    }
    for (const Record& record : mSections.front().mRecords) {
        if (record.mName == pName) {
            return &record;
        }
    }
    return nullptr;
}

bool Parse(std::string_view pBytes, File& pFile, std::string& pError) {
    pFile = File();
    constexpr std::string_view kMagic = "Kaydara FBX Binary";
    // substr stops at the end of the input, so bytes shorter than the magic, even none, compare
    // unequal and go to the ASCII parser.
    if (pBytes.substr(0, kMagic.size()) == kMagic) {
        return detail::ParseBinary(pBytes, pFile, pError);
    }
    return detail::ParseAscii(pBytes, pFile, pError);
}

bool ParseLeniently(std::string_view pBytes, File& pFile, std::string& pError,
                    std::vector<std::string>& pWarnings) {
    pFile = File();
    constexpr std::string_view kMagic = "Kaydara FBX Binary";
    if (pBytes.substr(0, kMagic.size()) != kMagic) {
        // The ASCII parser takes no warning list, so ASCII input is read as strictly here as in
        // Parse and pWarnings stays untouched.
        return detail::ParseAscii(pBytes, pFile, pError);
    }
    if (!detail::ParseBinary(pBytes, pFile, pError, &pWarnings)) {
        return false;
    }
    // A binary parse that reports success without a single record in its first section still
    // counts as a failure. The first warning, if there is one, becomes the error text.
    if (pFile.mSections.empty() || pFile.mSections.front().mRecords.empty()) {
        pError = pWarnings.empty() ? "the file holds no records" : pWarnings.front();
        return false;
    }
    return true;
}

namespace {

bool ReadWhole(const std::string& pPath, std::string& pContent, std::string& pError) {
    // Binary mode keeps the platform from translating line ends, which would alter the data and
    // shift every stored offset.
    std::ifstream stream(pPath, std::ios::binary);
    if (!stream) {
        pError = "cannot open " + pPath + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream content;
    // For an empty file this sets the fail bit on content, not on stream, so the function succeeds
    // with an empty string and the parser decides.
    content << stream.rdbuf();
    if (stream.bad()) {
        pError = "cannot read " + pPath;
        return false;
    }
    pContent = content.str();
    return true;
}

}  // namespace

bool ReadFile(const std::string& pPath, File& pFile, std::string& pError) {
    std::string content;
    // The parser runs only after a successful read, so a file that cannot be opened leaves pFile
    // as it was.
    return ReadWhole(pPath, content, pError) && Parse(content, pFile, pError);
}

bool ReadFileLeniently(const std::string& pPath, File& pFile, std::string& pError,
                       std::vector<std::string>& pWarnings) {
    std::string content;
    return ReadWhole(pPath, content, pError) && ParseLeniently(content, pFile, pError, pWarnings);
}

namespace {

std::string Quote(std::string_view pText) {
    std::string text = "\"";
    // The unsigned type keeps bytes from 0x80 up positive; as negative numbers they would index
    // before kHex. A line feed becomes \x0a, so a string cannot break the line its record is
    // printed on.
    for (unsigned char c : pText) {
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 15];
        } else {
            text += static_cast<char>(c);
        }
    }
    text += '"';
    return text;
}

std::string Real(double pValue) {
    char buffer[64];
    // Without a precision argument to_chars writes the shortest text that reads back as the same
    // double, whatever the locale. It adds no terminating zero, hence the end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, pValue);
    return std::string(buffer, result.ptr);
}

std::string Hex(std::string_view pBytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : pBytes) {
        text += kHex[c >> 4];
        text += kHex[c & 15];
    }
    return text;
}

std::string DumpValue(const Value& pValue, const DumpOptions& pOptions) {
    std::string text;
    if (pValue.IsArray()) {
        if (pValue.mType == '*') {
            text = "*" + std::to_string(pValue.mArrayCount);
        } else {
            text = std::string(1, pValue.mType) + "[" + std::to_string(pValue.mArrayCount) + "]" +
                   (pValue.mArrayEncoding == 1
                        ? " zlib " + std::to_string(pValue.mArrayStoredLength) + " bytes"
                        : std::string(" raw"));
        }
        text += " {";
        // mReals sets the number of elements to print, while the count shown before the brace is
        // the stored one. mTexts and mInts, when not empty, are read with the same index and so
        // must be at least as long as mReals.
        const std::size_t count = pValue.mReals.size();
        // With 20 elements and a limit of 16, 16 are printed, then ",... (4 more)". A limit of 0
        // prints all.
        const std::size_t shown =
            pOptions.mMaxArrayElements == 0 ? count : std::min(count, pOptions.mMaxArrayElements);
        for (std::size_t i = 0; i < shown; ++i) {
            text += i == 0 ? "" : ",";
            // The text form comes first because it keeps the spelling of the source; integers come
            // before doubles because a double cannot hold every 64-bit value exactly.
            if (!pValue.mTexts.empty()) {
                text += pValue.mTexts[i];
            } else if (!pValue.mInts.empty()) {
                text += std::to_string(pValue.mInts[i]);
            } else {
                text += Real(pValue.mReals[i]);
            }
        }
        if (shown < count) {
            text += ",... (" + std::to_string(count - shown) + " more)";
        }
        text += "}";
        return text;
    }
    switch (pValue.mType) {
        case 'S':
            return "S " + Quote(pValue.Text());
        case 'R':
            return "R " + std::to_string(pValue.mBytes.size()) + " bytes " + Hex(pValue.mBytes);
        case 'F':
        case 'D':
            return std::string(1, pValue.mType) + " " + Real(pValue.mReal);
        case 'N':
        case 'W':
            // ASCII numbers and bare words are printed as written, without the type letter the
            // other scalars get.
            return pValue.mBytes;
        default:
            return std::string(1, pValue.mType) + " " + std::to_string(pValue.mInt);
    }
}

void DumpRecords(const std::vector<Record>& pRecords, int pDepth, const DumpOptions& pOptions,
                 std::string& pOut) {
    const std::string indent(static_cast<std::size_t>(pDepth) * 2, ' ');
    for (const Record& record : pRecords) {
        pOut += indent;
        pOut += record.mName;
        pOut += ':';
        for (std::size_t i = 0; i < record.mValues.size(); ++i) {
            pOut += i == 0 ? " " : ", ";
            pOut += DumpValue(record.mValues[i], pOptions);
        }
        // The flag decides, not the number of children, so a record with an empty block still
        // shows its braces and differs from one without a block.
        if (record.mHasBlock) {
            pOut += " {\n";
            DumpRecords(record.mChildren, pDepth + 1, pOptions, pOut);
            pOut += indent;
            pOut += "}";
        }
        pOut += '\n';
    }
}

}  // namespace

// The sections are only looped over, so a File without any gives just the summary line.
std::string Dump(const File& pFile, const DumpOptions& pOptions) {
    std::string out;
    out += "; ";
    out += pFile.mEncoding == EEncoding::eBinary ? "binary" : "ascii";
    out += " FBX " + std::to_string(pFile.mVersion);
    if (pFile.mEncoding == EEncoding::eBinary) {
        out += pFile.mLargeLayout ? ", 64-bit records" : ", 32-bit records";
    }
    out += ", " + std::to_string(pFile.mSections.size()) + " section(s)\n";
    for (std::size_t i = 0; i < pFile.mSections.size(); ++i) {
        const Section& section = pFile.mSections[i];
        // The first section follows the summary directly; only later ones get a heading.
        if (i > 0) {
            out += "; section " + std::to_string(i) + " at offset " +
                   std::to_string(section.mStart) + "\n";
        }
        DumpRecords(section.mRecords, 0, pOptions, out);
        if (pFile.mEncoding == EEncoding::eBinary) {
            out += "; footer at offset " + std::to_string(section.mFooter.mOffset) + ": code " +
                   Hex(std::string_view(reinterpret_cast<const char*>(section.mFooter.mCode.data()),
                                        16)) +
                   ", version " + std::to_string(section.mFooter.mVersion) + ", section offset " +
                   std::to_string(section.mFooter.mSectionOffset) + "\n";
        }
    }
    return out;
}

}  // namespace vkfbx::reader
