/*
 * Builds text pieces for ASCII output with three independent functions that share no state. Two
 * append to the caller's string, so existing content stays, and one returns a new string. Record
 * names are only wrapped in quotes; the escapes are applied by FbxAppendEscaped alone.
 */
#include "fileio/fbxasciiencoding.h"

#include <cstdint>

namespace vkfbx {

void FbxAppendEscaped(std::string& pOut, std::string_view pText) {
    // Start of the text not yet copied. Ordinary characters only advance i, so each run between
    // escapes is appended in one piece, and the append after the loop adds the tail.
    std::size_t start = 0;
    for (std::size_t i = 0; i < pText.size(); ++i) {
        const char* escape = nullptr;
        switch (pText[i]) {
            case '"':
                escape = "&quot;";
                break;
            case '\n':
                escape = "&lf;";
                break;
            case '\r':
                escape = "&cr;";
                break;
            default:
                continue;
        }
        pOut.append(pText.data() + start, i - start);
        pOut += escape;
        start = i + 1;
    }
    pOut.append(pText.data() + start, pText.size() - start);
}

std::string FbxAsciiRecordName(std::string_view pName) {
    const bool beginsWithQuote = !pName.empty() && pName.front() == '"';
    // A name that is a lone quote counts as beginning with one but not ending with one, so it
    // still gets its closing quote.
    const bool endsWithQuote = pName.size() > (beginsWithQuote ? 1u : 0u) && pName.back() == '"';
    if (beginsWithQuote) {
        std::string name(pName);
        if (!endsWithQuote) {
            name += '"';
        }
        return name;
    }
    const bool special = pName.find_first_of("@:;, \t\n\r") != std::string_view::npos;
    if (special || endsWithQuote) {
        std::string name;
        name.reserve(pName.size() + 2);
        name += '"';
        name += pName;
        name += '"';
        return name;
    }
    return std::string(pName);
}

void FbxAppendBase64(std::string& pOut, const void* pData, std::size_t pSize) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = static_cast<const std::uint8_t*>(pData);
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    pOut.reserve(pOut.size() + (pSize + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= pSize; i += 3) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        pOut += kAlphabet[(group >> 18) & 63];
        pOut += kAlphabet[(group >> 12) & 63];
        pOut += kAlphabet[(group >> 6) & 63];
        pOut += kAlphabet[group & 63];
    }
    const std::size_t rest = pSize - i;
    // One or two leftover bytes fill the group from the top, with zero bits below. The single byte
    // 0x4D gives indices 19 and 16, hence "TQ==".
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) {
            group |= std::uint32_t{bytes[i + 1]} << 8;
        }
        pOut += kAlphabet[(group >> 18) & 63];
        pOut += kAlphabet[(group >> 12) & 63];
        pOut += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        pOut += '=';
    }
}

}  // namespace vkfbx
