// A digest of a file's record tree as the project's reader decodes it: names, nesting, value
// types and values, arrays element by element after decompression. Offsets, stored lengths
// and the array encoding are left out, so the digest pins what a file says, not how its
// arrays happen to be compressed.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "fbxreader.h"

namespace vkfbx::testing {

class RecordTreeDigest {
public:
    // Strings equal to pPath (the file's own path, which documents record) count as one
    // placeholder, so the digest does not depend on where the file was written.
    explicit RecordTreeDigest(std::string pPath = {}) : mPath(std::move(pPath)) {}

    void Add(const reader::File& pFile) {
        AddInt(static_cast<std::int64_t>(pFile.mVersion));
        for (const reader::Section& section : pFile.mSections) {
            AddText("section");
            for (const reader::Record& record : section.mRecords) {
                Add(record);
            }
        }
    }

    // 16 hex digits.
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mHash));
        return text;
    }

private:
    void Add(const reader::Record& pRecord) {
        AddText(pRecord.mName);
        AddInt(static_cast<std::int64_t>(pRecord.mValues.size()));
        for (const reader::Value& value : pRecord.mValues) {
            Add(value);
        }
        AddInt(pRecord.mHasBlock ? static_cast<std::int64_t>(pRecord.mChildren.size()) : -1);
        for (const reader::Record& child : pRecord.mChildren) {
            Add(child);
        }
    }

    void Add(const reader::Value& pValue) {
        AddByte(static_cast<std::uint8_t>(pValue.mType));
        if (pValue.IsArray()) {
            AddInt(static_cast<std::int64_t>(pValue.mArrayCount));
            for (std::int64_t element : pValue.mInts) {
                AddInt(element);
            }
            for (double element : pValue.mReals) {
                AddInt(std::bit_cast<std::int64_t>(element));
            }
            for (const std::string& element : pValue.mTexts) {
                AddText(element);
            }
            return;
        }
        AddInt(pValue.mInt);
        AddInt(std::bit_cast<std::int64_t>(pValue.mReal));
        AddText(!mPath.empty() && pValue.mBytes == mPath ? std::string_view("<file>")
                                                         : std::string_view(pValue.mBytes));
    }

    void AddText(std::string_view pText) {
        AddInt(static_cast<std::int64_t>(pText.size()));
        for (char c : pText) {
            AddByte(static_cast<std::uint8_t>(c));
        }
    }
    void AddInt(std::int64_t pValue) {
        for (int i = 0; i < 8; ++i) {
            AddByte(static_cast<std::uint8_t>(static_cast<std::uint64_t>(pValue) >> (8 * i)));
        }
    }
    // FNV-1a, 64 bits.
    void AddByte(std::uint8_t pByte) {
        mHash ^= pByte;
        mHash *= 0x100000001b3ull;
    }

    std::string mPath;
    std::uint64_t mHash = 0xcbf29ce484222325ull;
};

}  // namespace vkfbx::testing
