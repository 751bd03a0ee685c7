// ASCII record files: "; FBX x.y.z project file" title, then records "Name: values" with
// optional "{ ... }" blocks, arrays "*N { a: ... }" and ";" comments.
#include <charconv>
#include <cstring>

#include "fbxreader.h"

namespace vkfbx::reader::detail {

namespace {

// Turns the text of an ASCII file into a tree of records in one forward pass with a single token
// of lookahead. Next cuts the text into tokens, ParseRecords reads names until its block or the
// file ends, and ParseValues collects what follows a name, calling ParseRecords again for a nested
// block and ParseArray for an array marker. Run checks the title before the records and the
// version record after them. The methods share the read position, the line counter and the peeked
// token, and an error ends the parse by returning false through all callers.
enum class EToken { eEnd, eKey, eString, eWord, eComma, eOpen, eClose };

// Commas, braces and the end token leave mText empty.
struct Token {
    EToken mKind = EToken::eEnd;
    std::string mText;        // Key name, unescaped string, or word.
    std::uint64_t mLine = 0;  // Line of the token's first character.
};

// Holds a view of the text and references to the results, so all three must outlive it. The
// position only moves forward, so one object serves one Run.
class AsciiParser {
public:
    AsciiParser(std::string_view pText, File& pFile, std::string& pError)
        : mText(pText), mFile(pFile), mError(pError) {}

    bool Run();

private:
    // The result is always false, so a caller can report and leave in one return statement.
    bool Fail(std::uint64_t pLine, const std::string& pText) {
        mError = "line " + std::to_string(pLine) + ": " + pText;
        return false;
    }
    bool Next(Token& pToken);
    bool Peek(Token& pToken);
    bool ParseRecords(std::vector<Record>& pRecords, bool pInBlock, int pDepth);
    bool ParseValues(Record& pRecord, int pDepth);
    bool ParseArray(const Token& pMarker, Value& pValue);
    static bool Unescape(std::string_view pRaw, std::string& pText);
    static void ParseNumber(const std::string& pText, Value& pValue);

    std::string_view mText;
    File& mFile;
    std::string& mError;
    std::size_t mPosition = 0;
    std::uint64_t mLine = 1;
    // While this is set, mPosition and mLine already lie behind the peeked token. Errors about a
    // token should therefore use its own mLine.
    bool mHasPeeked = false;
    Token mPeeked;
};

// Line breaks are blanks like any other: a record ends at the next name, a closing brace, its own
// block or the end of the file, not at the end of its line.
bool IsBlank(char pChar) {
    return pChar == ' ' || pChar == '\t' || pChar == '\r' || pChar == '\n';
}

// Signs, dots and '*' remain word characters, so "-1.5e3" and "*12" each come out as one token.
bool IsWordChar(char pChar) {
    return !IsBlank(pChar) && pChar != ',' && pChar != '{' && pChar != '}' && pChar != '"' &&
           pChar != ';' && pChar != ':';
}

// Replaces the three escapes for a quote, a line feed and a carriage return; any other '&' stays
// as it is. For example, a&quot;b becomes a"b.
bool AsciiParser::Unescape(std::string_view pRaw, std::string& pText) {
    pText.clear();
    for (std::size_t i = 0; i < pRaw.size(); ++i) {
        if (pRaw[i] == '&') {
            if (pRaw.substr(i, 6) == "&quot;") {
                pText += '"';
                // The loop's own increment adds the sixth character of the escape.
                i += 5;
                continue;
            }
            if (pRaw.substr(i, 4) == "&lf;") {
                pText += '\n';
                i += 3;
                continue;
            }
            if (pRaw.substr(i, 4) == "&cr;") {
                pText += '\r';
                i += 3;
                continue;
            }
        }
        // Escaped breaks were appended above and skipped this test, so only a raw break inside the
        // quotes gets here.
        if (pRaw[i] == '\n' || pRaw[i] == '\r') {
            return false;
        }
        pText += pRaw[i];
    }
    return true;
}

bool AsciiParser::Peek(Token& pToken) {
    if (!mHasPeeked) {
        if (!Next(mPeeked)) {
            return false;
        }
        mHasPeeked = true;
    }
    // Copied rather than moved, because the following Next must still deliver the same token.
    pToken = mPeeked;
    return true;
}

// Hands out the peeked token first. Otherwise it skips blanks and comments, then decides by the
// first character; reaching the end of the text is a token, not a failure.
bool AsciiParser::Next(Token& pToken) {
    if (mHasPeeked) {
        pToken = std::move(mPeeked);
        mHasPeeked = false;
        return true;
    }
    while (mPosition < mText.size()) {
        const char c = mText[mPosition];
        if (c == '\n') {
            ++mLine;
            ++mPosition;
        } else if (IsBlank(c)) {
            ++mPosition;
        } else if (c == ';') {
            // Stops in front of the line feed so that the outer loop counts it.
            while (mPosition < mText.size() && mText[mPosition] != '\n') {
                ++mPosition;
            }
        } else {
            break;
        }
    }
    // Callers reuse one Token, so the text of the previous one has to be cleared.
    pToken = Token();
    pToken.mLine = mLine;
    if (mPosition >= mText.size()) {
        pToken.mKind = EToken::eEnd;
        return true;
    }
    const char c = mText[mPosition];
    if (c == ',' || c == '{' || c == '}') {
        pToken.mKind = c == ',' ? EToken::eComma : (c == '{' ? EToken::eOpen : EToken::eClose);
        ++mPosition;
        return true;
    }
    if (c == ':') {
        return Fail(mLine, "':' without a record name");
    }
    bool quoted = false;
    std::string_view raw;
    if (c == '"') {
        // The first quote found ends the string, since a quote inside it is written as an escape.
        // Braces, colons and semicolons in between are plain text.
        const std::size_t close = mText.find('"', mPosition + 1);
        if (close == std::string_view::npos) {
            return Fail(mLine, "string without closing quote");
        }
        raw = mText.substr(mPosition + 1, close - mPosition - 1);
        mPosition = close + 1;
        quoted = true;
    } else {
        // Every character that cannot start a word was handled above, so the loop takes at least
        // one and the parser always advances.
        const std::size_t start = mPosition;
        while (mPosition < mText.size() && IsWordChar(mText[mPosition])) {
            ++mPosition;
        }
        raw = mText.substr(start, mPosition - start);
    }
    // Tested before the quoted case, so quoted text directly followed by a colon is a name and
    // keeps its escapes. The colon must touch the name: a blank before it leaves a bare colon,
    // which is an error on the next call.
    if (mPosition < mText.size() && mText[mPosition] == ':') {
        ++mPosition;
        pToken.mKind = EToken::eKey;
        pToken.mText = raw;
        return true;
    }
    if (quoted) {
        pToken.mKind = EToken::eString;
        if (!Unescape(raw, pToken.mText)) {
            return Fail(mLine, "line break inside a string");
        }
        return true;
    }
    pToken.mKind = EToken::eWord;
    pToken.mText = raw;
    return true;
}

// Tries a 64-bit integer first and accepts it only if the whole text is used. "12" sets both mInt
// and mReal; "1.5" stops at the dot and sets only mReal, as does an integer too large for 64 bits.
// Other text leaves pValue unchanged.
void AsciiParser::ParseNumber(const std::string& pText, Value& pValue) {
    const char* first = pText.data();
    const char* last = first + pText.size();
    std::int64_t integer = 0;
    const auto asInteger = std::from_chars(first, last, integer);
    if (asInteger.ec == std::errc() && asInteger.ptr == last) {
        pValue.mIsInteger = true;
        pValue.mInt = integer;
        pValue.mReal = static_cast<double>(integer);
        return;
    }
    double real = 0.0;
    const auto asReal = std::from_chars(first, last, real);
    if (asReal.ec == std::errc() && asReal.ptr == last) {
        pValue.mReal = real;
    }
}

// The whole text must parse, so "12abc" is not a number, nor is "+1", because from_chars takes no
// plus sign. A value beyond the range of double is refused too.
bool IsNumberText(const std::string& pText) {
    if (pText.empty()) {
        return false;
    }
    double real = 0.0;
    const auto result = std::from_chars(pText.data(), pText.data() + pText.size(), real);
    return result.ec == std::errc() && result.ptr == pText.data() + pText.size();
}

// Expects a marker of '*' and at least one more character, which ParseValues has checked. The
// count is unsigned, so "*-1" is refused.
bool AsciiParser::ParseArray(const Token& pMarker, Value& pValue) {
    std::uint64_t count = 0;
    const std::string& text = pMarker.mText;
    const auto result = std::from_chars(text.data() + 1, text.data() + text.size(), count);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return Fail(pMarker.mLine, "bad array marker \"" + text + "\"");
    }
    Token token;
    if (!Next(token))
        return false;
    if (token.mKind != EToken::eOpen) {
        return Fail(token.mLine, "array marker not followed by '{'");
    }
    if (!Next(token))
        return false;
    if (token.mKind != EToken::eKey || token.mText != "a") {
        return Fail(token.mLine, "array without \"a:\"");
    }
    pValue.mType = '*';
    pValue.mArrayCount = count;
    // True at the start and after a comma. It rejects doubled commas and missing ones alike.
    bool expectElement = true;
    while (true) {
        if (!Next(token))
            return false;
        if (token.mKind == EToken::eClose) {
            // An empty array also arrives here with expectElement set; the test for collected
            // elements tells it from a trailing comma.
            if (expectElement && !pValue.mTexts.empty()) {
                return Fail(token.mLine, "array ends with a comma");
            }
            break;
        }
        if (token.mKind == EToken::eComma) {
            if (expectElement) {
                return Fail(token.mLine, "empty array element");
            }
            expectElement = true;
            continue;
        }
        if (token.mKind != EToken::eWord || !IsNumberText(token.mText)) {
            return Fail(token.mLine, "array element is not a number");
        }
        if (!expectElement) {
            return Fail(token.mLine, "array elements without a comma between them");
        }
        Value element;
        ParseNumber(token.mText, element);
        pValue.mTexts.push_back(token.mText);
        pValue.mReals.push_back(element.mReal);
        if (element.mIsInteger) {
            pValue.mInts.push_back(element.mInt);
        }
        expectElement = false;
    }
    // The announced count is only compared, never used to reserve memory, so a huge number in the
    // marker costs nothing.
    if (pValue.mTexts.size() != count) {
        return Fail(pMarker.mLine, "array announces " + std::to_string(count) +
                                       " elements but holds " +
                                       std::to_string(pValue.mTexts.size()));
    }
    // One element that is no integer empties mInts: "1, 2.5, 3" gives three reals but only two
    // integers. Afterwards mInts is either empty or matches mTexts index by index.
    if (pValue.mInts.size() != pValue.mTexts.size()) {
        pValue.mInts.clear();
    }
    return true;
}

// Peeks before taking a token, because the name or closing brace that ends this record belongs to
// ParseRecords.
bool AsciiParser::ParseValues(Record& pRecord, int pDepth) {
    bool expectValue = true;  // No separator before the first value.
    Token token;
    while (true) {
        if (!Peek(token))
            return false;
        switch (token.mKind) {
            case EToken::eEnd:
            case EToken::eKey:
            case EToken::eClose:
                // A record without any values is allowed; only a comma with nothing after it is an
                // error.
                if (expectValue && !pRecord.mValues.empty()) {
                    return Fail(token.mLine, "record \"" + pRecord.mName + "\" ends with a comma");
                }
                return true;
            case EToken::eOpen:
                // Delivers the token already peeked, so it cannot fail and its result is not
                // checked.
                Next(token);
                pRecord.mHasBlock = true;
                // The nested call consumes the closing brace. A block ends its record, so no
                // values can follow it.
                return ParseRecords(pRecord.mChildren, true, pDepth + 1);
            case EToken::eComma:
                Next(token);
                if (expectValue) {
                    return Fail(token.mLine, "empty value in record \"" + pRecord.mName + "\"");
                }
                expectValue = true;
                break;
            case EToken::eString:
            case EToken::eWord: {
                Next(token);
                if (!expectValue) {
                    return Fail(token.mLine,
                                "values of \"" + pRecord.mName + "\" without a comma between them");
                }
                // Quotes decide before the content does: "12" in quotes stays a string, while a
                // bare 12 is a number. A lone '*' is too short for an array marker and becomes an
                // ordinary word.
                Value value;
                if (token.mKind == EToken::eString) {
                    value.mType = 'S';
                    value.mBytes = token.mText;
                } else if (token.mText.size() > 1 && token.mText[0] == '*') {
                    if (!ParseArray(token, value))
                        return false;
                } else if (IsNumberText(token.mText)) {
                    value.mType = 'N';
                    value.mBytes = token.mText;
                    ParseNumber(token.mText, value);
                } else {
                    value.mType = 'W';
                    value.mBytes = token.mText;
                }
                pRecord.mValues.push_back(std::move(value));
                expectValue = false;
                break;
            }
        }
    }
}

bool AsciiParser::ParseRecords(std::vector<Record>& pRecords, bool pInBlock, int pDepth) {
    // Each nested block adds stack frames for ParseRecords and ParseValues, so depth is bounded.
    // The top level is 0, which lets 256 nested blocks pass and stops the 257th.
    if (pDepth > 256) {
        return Fail(mLine, "records nested too deeply");
    }
    Token token;
    while (true) {
        if (!Next(token))
            return false;
        // The end of the file is valid only at the top level, and a closing brace only inside a
        // block.
        if (token.mKind == EToken::eEnd) {
            if (pInBlock) {
                return Fail(token.mLine, "file ends inside a block");
            }
            return true;
        }
        if (token.mKind == EToken::eClose) {
            if (!pInBlock) {
                return Fail(token.mLine, "'}' without an open block");
            }
            return true;
        }
        if (token.mKind != EToken::eKey) {
            return Fail(token.mLine, "expected a record name, found \"" + token.mText + "\"");
        }
        Record record;
        record.mName = token.mText;
        // For ASCII files this holds a line number; Run uses it to report a wrong version.
        record.mOffset = token.mLine;
        if (!ParseValues(record, pDepth)) {
            return false;
        }
        pRecords.push_back(std::move(record));
    }
}

bool AsciiParser::Run() {
    // The title comment carries the version: "; FBX 7.5.0 project file".
    constexpr std::string_view kTitle = "; FBX ";
    // The title must start at the very first byte, so even a leading blank makes the file fail.
    if (mText.substr(0, kTitle.size()) != kTitle) {
        return Fail(1, "not an FBX file (no binary magic and no \"; FBX\" title)");
    }
    const std::size_t lineEnd = mText.find('\n');
    // Without a line feed, the length is still larger than the text and substr cuts it at the end.
    const std::string_view title = mText.substr(kTitle.size(), lineEnd - kTitle.size());
    unsigned major = 0, minor = 0, revision = 0;
    const char* cursor = title.data();
    const char* end = title.data() + title.size();
    // Reads one number and, if asked, the dot after it, moving cursor past both. The calls below
    // must keep their order, and what is left at cursor is compared with the fixed ending.
    auto read = [&](unsigned& pPart, bool pDot) {
        const auto result = std::from_chars(cursor, end, pPart);
        if (result.ec != std::errc())
            return false;
        cursor = result.ptr;
        if (pDot) {
            if (cursor == end || *cursor != '.')
                return false;
            ++cursor;
        }
        return true;
    };
    if (!read(major, true) || !read(minor, true) || !read(revision, false) ||
        std::string_view(cursor, static_cast<std::size_t>(end - cursor)) != " project file") {
        return Fail(1, "title comment is not \"; FBX x.y.z project file\"");
    }
    mFile.mEncoding = EEncoding::eAscii;
    // Title version 7.5.0 becomes 7 * 1000 + 5 * 100 + 0 = 7500.
    mFile.mVersion = major * 1000 + minor * 100 + revision;
    mFile.mLargeLayout = false;
    mFile.mSections.assign(1, Section());
    // The position is still 0, so the title is read again, now skipped as a comment, and line
    // numbers come out right.
    if (!ParseRecords(mFile.mSections[0].mRecords, false, 0)) {
        return false;
    }
    // Both records are optional, but an FBXVersion that is present must hold exactly one number
    // equal to the title's version, such as 7500 for 7.5.0.
    if (const Record* header = mFile.Find("FBXHeaderExtension")) {
        if (const Record* version = header->Find("FBXVersion")) {
            if (version->mValues.size() != 1 || version->mValues[0].mType != 'N' ||
                version->mValues[0].mInt != static_cast<std::int64_t>(mFile.mVersion)) {
                return Fail(version->mOffset, "FBXVersion does not match the title comment");
            }
        }
    }
    return true;
}

}  // namespace

// When this returns false, pError holds the line and the reason, and pFile may already contain the
// top-level records completed before the error.
bool ParseAscii(std::string_view pBytes, File& pFile, std::string& pError) {
    return AsciiParser(pBytes, pFile, pError).Run();
}

}  // namespace vkfbx::reader::detail
