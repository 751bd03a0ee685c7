// Drives the field stream's binary and ASCII encoders with random sequences of records, values,
// arrays, blocks, comments and sections, well-formed or not, and keeps a model of what the
// stream must do: which call has to fail, and which records and values a completed file
// holds. After closing, a file that had to be written is read back with the project's record
// reader and compared with the model value by value; a stream that had to fail must leave
// the previous file as it was and no temporary file behind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fbxreader.h"
#include "fileio/fbxio.h"
#include "fileio/fbxtimecode.h"
#include "fuzzscratch.h"

using namespace vkfbx;

namespace {

// --- The model ---------------------------------------------------------------------------

struct ModelValue {
    // Selects which of the fields below carry the value; CompareValue reads the others for no
    // kind. A default ModelValue is an eInteger with code 0, and serves as the stand-by argument
    // when a call must be refused.
    enum EKind { eInteger, eCharacter, eFloat, eDouble, eString, eRaw, eArray } mKind = eInteger;
    // Compared with the reader's type in binary files only. For an array it is the element code,
    // such as 'd' or 'h', not a separate code for arrays.
    char mCode = 0;              // Binary type code.
    std::int64_t mInteger = 0;   // eInteger.
    double mReal = 0.0;          // eFloat, eDouble.
    std::string mBytes;          // eString (as given), eRaw.
    char mElementKind = 'i';     // eArray: 'i' integer, 'f' float, 'd' double.
    std::vector<double> mReals;  // eArray elements.
    // Filled only for element kind 'i', and then index for index with mReals, so both must grow
    // together.
    std::vector<std::int64_t> mInts;
    // Turned off by one ASCII unsigned 64-bit element above the signed range; the whole array is
    // then compared through mReals alone.
    bool mIntsKnown = true;  // eArray: every element reads back as an integer.
};

// One record as it should be read back. Children sit in the record by value, so a pointer to a
// child holds only while its parent's mChildren does not grow.
struct ModelRecord {
    std::string mName;  // As the reader reports it (quotes of a quoted name removed).
    std::vector<ModelValue> mValues;
    std::vector<ModelRecord> mChildren;
    // Set when the block opens and never cleared, so after the block closes the record takes
    // neither more values nor a second block. It also tells an empty block from no block.
    bool mHasBlock = false;
};

// The expected state of the stream. While mError is false, mOpen.size() equals mBlockDepth when no
// record is open at the current level, and mBlockDepth + 1 when one is. Begin, End, BlockBegin and
// BlockEnd each test this before they change it.
struct Model {
    bool mBinary = true;
    bool mFbx7 = false;
    int mFileVersion = 0;  // The normalised file version of the header.
    // Once set it stays set: the driver goes on calling the stream but leaves the model's records
    // alone, which checks that a failed stream does not recover.
    bool mError = false;   // The stream must be failing from now on.
    // Starts with one empty section, the main one; ExtensionSection appends the others.
    std::vector<std::vector<ModelRecord>> mSections{1};
    // The open records: the path of indices from the current section's top level.
    std::vector<ModelRecord*> mOpen;
    // Blocks open now. The first mBlockDepth entries of mOpen own those blocks; an entry beyond
    // them is a record whose block is not open.
    int mBlockDepth = 0;
    bool mSectionOpen = true;

    // The list the next record goes into. With two blocks open it is the children of mOpen[1], the
    // owner of the innermost block. Needs mOpen.size() to be at least mBlockDepth.
    std::vector<ModelRecord>& Level() {
        return mBlockDepth == 0 ? mSections.back() : mOpen[mBlockDepth - 1]->mChildren;
    }
    // True when the current level has an open record that has not had a block yet. After BlockEnd
    // the sizes match again, for example one open record at depth 0, and mHasBlock is what makes
    // the answer false.
    bool RecordOpenForValues() const {
        return !mError && mOpen.size() == static_cast<std::size_t>(mBlockDepth) + 1 &&
               !mOpen.back()->mHasBlock;
    }
};

// Drops the first and last character when the name starts with a quote, without looking at the
// last one; a lone quote gives an empty name. Name() adds quotes in pairs, so that is enough here.
std::string ReaderName(const std::string& pName) {
    if (!pName.empty() && pName.front() == '"') {
        return pName.size() >= 2 ? pName.substr(1, pName.size() - 2) : std::string();
    }
    return pName;
}

// Works out independently which version the stream should settle on. For example 7000 and 7099
// give 7100, 7300 stays, and 0, -1, 99999 or an in-between number such as 7150 fall through to
// 7700.
int NormalisedVersion(int pVersion) {
    if (pVersion == 5800 || pVersion == 6100) {
        return pVersion;
    }
    if (pVersion >= 7100 && pVersion <= 7700 && pVersion % 100 == 0) {
        return pVersion;
    }
    if (pVersion == 7000 || pVersion == 7099) {
        return 7100;
    }
    return 7700;
}

// A separate encoder, so that ASCII raw values are not checked against the stream's own code.
// Three bytes become four characters: "Man" gives "TWFu". Empty input gives an empty string.
std::string Base64(const std::string& pBytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // The cast to unsigned matters where char is signed: a byte 0xFF would otherwise widen to -1
    // and set the bits of its neighbours in v.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(pBytes[k]); };
    for (; i + 3 <= pBytes.size(); i += 3) {
        const std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left over: its 8 bits fill one character and the top of a second, so "M" gives
    // "TQ==".
    if (pBytes.size() - i == 1) {
        const std::uint32_t v = byte(i) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (pBytes.size() - i == 2) {
        // Two bytes left over: 16 bits need three characters, the last padded with zero bits, so
        // "Ma" gives "TWE=".
        const std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Binary strings "Class::Name" are stored as "Name", 0x00, 0x01, "Class".
std::string StoredString(const std::string& pText, bool pBinary) {
    // The first "::" decides the split, so later ones stay in the name part: "A::B::C" is stored
    // as "B::C", 0x00, 0x01, "A". ASCII keeps the text as given.
    const std::size_t swap = pText.find("::");
    if (!pBinary || swap == std::string::npos) {
        return pText;
    }
    // The length 2 is needed because a string built from a plain C string would end at the zero
    // byte and lose the separator.
    return pText.substr(swap + 2) + std::string("\0\1", 2) + pText.substr(0, swap);
}

bool SameReal(double pActual, double pExpected, double pRelative, double pAbsolute) {
    // NaN is unequal to itself, so it needs its own test; the sign and payload bits of the NaN are
    // not compared.
    if (std::isnan(pExpected)) {
        return std::isnan(pActual);
    }
    // Infinity minus infinity is NaN, which would fail the tolerance test below, so infinities are
    // compared directly.
    if (std::isinf(pExpected)) {
        return pActual == pExpected;
    }
    // If only the actual value is NaN, the comparison is false and the check fails as it should.
    return std::fabs(pActual - pExpected) <= std::max(pAbsolute, pRelative * std::fabs(pExpected));
}

// The bytes a binary integer of this code stores: 1 for 'Z', 2 for 'Y', 4 for 'I', 8 for 'L'.
bool SameBinaryInteger(std::int64_t pActual, std::int64_t pExpected, char pCode) {
    const int bytes = pCode == 'Z' ? 1 : pCode == 'Y' ? 2 : pCode == 'I' ? 4 : 8;
    // Keeps the stored bytes only: 40000 written as 'Y' reads back as -25536, and both leave
    // 0x9C40 under the mask. Eight bytes are handled apart because shifting a 64-bit value by 64
    // is undefined.
    const std::uint64_t mask =
        bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
    return (static_cast<std::uint64_t>(pActual) & mask) ==
           (static_cast<std::uint64_t>(pExpected) & mask);
}

// --- Comparing the file with the model ----------------------------------------------------

void CompareValue(const reader::Value& pActual, const ModelValue& pExpected, bool pBinary,
                  const std::string& pWhere) {
    const std::string where = pWhere + " value";
    if (pBinary) {
        // In binary this settles the type for the kinds below, which is why several of them test
        // the type again for ASCII only.
        VKFBX_FUZZ_CHECK(pActual.mType == pExpected.mCode, where);
    }
    switch (pExpected.mKind) {
        case ModelValue::eInteger:
            VKFBX_FUZZ_CHECK(pBinary || pActual.mType == 'N', where);
            if (pBinary) {
                // A binary integer does not say whether it is signed: the reader gives it back
                // signed, so 248 written as an unsigned byte reads as -8. Its bytes must match.
                VKFBX_FUZZ_CHECK(
                    SameBinaryInteger(pActual.mInt, pExpected.mInteger, pExpected.mCode), where);
            } else {
                // ASCII has no stored width, so the full value must match, sign included: an
                // unsigned byte 248 must read as 248.
                VKFBX_FUZZ_CHECK(pActual.mInt == pExpected.mInteger, where);
            }
            break;
        case ModelValue::eCharacter:
            // Binary: a 'C' value; ASCII: the character as a bare word.
            VKFBX_FUZZ_CHECK(
                pBinary
                    ? pActual.mInt == pExpected.mInteger
                    : pActual.mType == 'W' &&
                          pActual.mBytes == std::string(1, static_cast<char>(pExpected.mInteger)),
                where);
            break;
        case ModelValue::eFloat:
            // ASCII floats carry 6 decimals.
            VKFBX_FUZZ_CHECK(pBinary || pActual.mType == 'N', where);
            // Six decimals round by up to 5e-7, so 0.0000004 may read back as 0 and still pass.
            // From about 5.1 upwards the relative bound is the larger one and takes over. Binary
            // stores the float itself and must match exactly.
            VKFBX_FUZZ_CHECK(SameReal(pActual.mReal, pExpected.mReal, pBinary ? 0.0 : 1e-7,
                                      pBinary ? 0.0 : 5.1e-7),
                             where);
            break;
        case ModelValue::eDouble:
            VKFBX_FUZZ_CHECK(pBinary || pActual.mType == 'N', where);
            // The tiny absolute bound is for values near the bottom of the range: for the smallest
            // subnormal the relative bound rounds to zero, and reading back 0 would otherwise
            // fail.
            VKFBX_FUZZ_CHECK(SameReal(pActual.mReal, pExpected.mReal, pBinary ? 0.0 : 1e-14,
                                      pBinary ? 0.0 : 1e-307),
                             where);
            break;
        case ModelValue::eString:
            VKFBX_FUZZ_CHECK(pActual.mType == 'S', where);
            VKFBX_FUZZ_CHECK(pActual.mBytes == StoredString(pExpected.mBytes, pBinary), where);
            break;
        case ModelValue::eRaw:
            VKFBX_FUZZ_CHECK(pActual.mType == (pBinary ? 'R' : 'S'), where);
            // ASCII carries raw bytes as a quoted string of Base64 text, hence type 'S' and the
            // encoded form.
            VKFBX_FUZZ_CHECK(
                pActual.mBytes == (pBinary ? pExpected.mBytes : Base64(pExpected.mBytes)), where);
            break;
        case ModelValue::eArray: {
            VKFBX_FUZZ_CHECK(pActual.IsArray(), where);
            // The count covers single elements, not entries: 10 entries of 3 components must give
            // 30.
            VKFBX_FUZZ_CHECK(pActual.mArrayCount == pExpected.mReals.size(), where);
            // Must come before the loop, which indexes the actual values by the expected size.
            VKFBX_FUZZ_CHECK(pActual.mReals.size() == pExpected.mReals.size(), where);
            for (std::size_t i = 0; i < pExpected.mReals.size(); ++i) {
                const double expected = pExpected.mReals[i];
                switch (pExpected.mElementKind) {
                    case 'i':
                        // The integers are compared as well as the doubles because a double cannot
                        // tell neighbouring integers apart above 2^53.
                        if (pExpected.mIntsKnown) {
                            VKFBX_FUZZ_CHECK(pActual.mInts.size() == pExpected.mInts.size(), where);
                            VKFBX_FUZZ_CHECK(pActual.mInts[i] == pExpected.mInts[i], where);
                        }
                        VKFBX_FUZZ_CHECK(pActual.mReals[i] == expected, where);
                        break;
                    case 'f':
                        // Floats print in their shortest form, which reads back exactly.
                        VKFBX_FUZZ_CHECK(
                            SameReal(static_cast<float>(pActual.mReals[i]), expected, 0.0, 0.0),
                            where);
                        break;
                    default:
                        VKFBX_FUZZ_CHECK(SameReal(pActual.mReals[i], expected,
                                                  pBinary ? 0.0 : 1e-14, pBinary ? 0.0 : 1e-307),
                                         where);
                }
            }
            break;
        }
    }
}

// Compares one level in order and then goes down into the children. pSkip leaves out leading
// header records that the model does not hold; nested levels have none and pass 0.
void CompareRecords(const std::vector<reader::Record>& pActual, std::size_t pSkip,
                    const std::vector<ModelRecord>& pExpected, bool pBinary,
                    const std::string& pWhere) {
    // An exact count catches extra records as well as lost ones, and makes the indexing below
    // valid.
    VKFBX_FUZZ_CHECK(pActual.size() == pSkip + pExpected.size(), pWhere + " record count");
    for (std::size_t i = 0; i < pExpected.size(); ++i) {
        const reader::Record& actual = pActual[pSkip + i];
        const ModelRecord& expected = pExpected[i];
        // Grows into a path such as "section 0/Outer/Inner", so a failed check names the record it
        // is about.
        const std::string where = pWhere + "/" + expected.mName;
        VKFBX_FUZZ_CHECK(actual.mName == expected.mName, where + " name");
        VKFBX_FUZZ_CHECK(actual.mValues.size() == expected.mValues.size(), where + " value count");
        for (std::size_t v = 0; v < expected.mValues.size(); ++v) {
            CompareValue(actual.mValues[v], expected.mValues[v], pBinary, where);
        }
        // The children alone would not show a lost empty block, since both cases have no children.
        VKFBX_FUZZ_CHECK(actual.mHasBlock == expected.mHasBlock, where + " block");
        CompareRecords(actual.mChildren, 0, expected.mChildren, pBinary, where);
    }
}

// --- Driving the stream -------------------------------------------------------------------

class Driver {
public:
    // Holds references only, so the input, the stream and the model must outlive the driver.
    Driver(FuzzedDataProvider& pInput, FbxIO& pIO, Model& pModel)
        : mIn(pInput), mIO(pIO), mModel(pModel) {}

    // Makes one random stream call. Begin, End and Array are each reached by two of the 17
    // numbers, so records open, close and hold arrays more often than the other calls come up.
    void Step() {
        switch (mIn.ConsumeIntegralInRange<int>(0, 16)) {
            case 0:
                Begin();
                break;
            case 1:
                End();
                break;
            case 2:
                BlockBegin();
                break;
            case 3:
                BlockEnd();
                break;
            case 4:
                Integer();
                break;
            case 5:
                Float();
                break;
            case 6:
                Double();
                break;
            case 7:
                String();
                break;
            case 8:
                Raw();
                break;
            case 9:
                Array();
                break;
            case 10:
                Comment();
                break;
            case 11:
                Time();
                break;
            case 12:
                OneValueRecord();
                break;
            case 13:
                ExtensionSection();
                break;
            case 14:
                Array();
                break;
            case 15:
                Begin();
                break;
            default:
                End();
                break;
        }
    }

private:
    // Record names come from the writers, never from the host: plain words, sometimes with
    // the characters that make ASCII quote a name, sometimes quoted already.
    std::string Name() {
        static const char kCharacters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_|@:;, \t\xc3\xa9";
        std::string name;
        const std::size_t length = mIn.ConsumeIntegralInRange<std::size_t>(1, 24);
        for (std::size_t i = 0; i < length; ++i) {
            // sizeof counts the terminating zero, so the last usable index is sizeof - 2. Bytes
            // are picked one by one, so half of the two-byte character at the end may stand alone.
            name += kCharacters[mIn.ConsumeIntegralInRange<std::size_t>(0, sizeof kCharacters - 2)];
        }
        // Takes the name past the 255 bytes that Begin and OneValueRecord allow in binary; in
        // ASCII the same name must be accepted.
        if (mIn.ConsumeIntegralInRange<int>(0, 63) == 0) {
            name.append(300, 'n');  // Too long for a binary record.
        }
        // The quotes go on last, around the finished name. The character table holds no quote, so
        // a name starts with one only when it was wrapped here.
        if (mIn.ConsumeIntegralInRange<int>(0, 15) == 0) {
            name = '"' + name + '"';
        }
        return name;
    }

    // Values are any bytes the host could send: control characters, quotes, "::", bytes
    // above 127, zero bytes, very long texts.
    std::string Text() {
        std::string text = mIn.ConsumeRandomLengthString(64);
        switch (mIn.ConsumeIntegralInRange<int>(0, 15)) {
            case 0:
                text += "::";
                text += mIn.ConsumeRandomLengthString(8);
                break;
            case 1:
                // Long runs of one character that needs care in quoted ASCII text, up to 70000 of
                // them.
                text.append(mIn.ConsumeIntegralInRange<std::size_t>(0, 70000), '"');
                break;
            case 2:
                text += std::string("\0\1\n\r\"&quot;&lf;", 14);
                break;
            default:
                break;
        }
        return text;
    }

    double Real() {
        static const double kSpecial[] = {0.0,
                                          -0.0,
                                          1.0,
                                          -1.5,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::lowest(),
                                          std::numeric_limits<double>::denorm_min(),
                                          std::numeric_limits<double>::min(),
                                          1e300,
                                          123456789.123456789};
        // Half the draws take a special value, because random bits would rarely hit zeros,
        // infinities or the limits exactly.
        if (mIn.ConsumeBool()) {
            return kSpecial[mIn.ConsumeIntegralInRange<std::size_t>(0, std::size(kSpecial) - 1)];
        }
        const std::uint64_t bits = mIn.ConsumeIntegral<std::uint64_t>();
        double value;
        // Copies the bits instead of converting the number, so subnormals and NaNs with odd
        // payloads turn up too.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Shows the pattern of the calls below: the stream is called first, even after a failure, and
    // the model then applies its own rule to predict the result. Step's caller compares the two.
    void Begin() {
        const std::string name = Name();
        mIO.FieldWriteBegin(name);
        if (mModel.mError) {
            return;
        }
        // A record cannot start while another is open at the same level; it needs that one's End
        // or BlockBegin first. The length limit applies to the name without its quotes.
        if (mModel.mOpen.size() != static_cast<std::size_t>(mModel.mBlockDepth) ||
            (mModel.mBinary && ReaderName(name).size() > 255)) {
            mModel.mError = true;
            return;
        }
        std::vector<ModelRecord>& level = mModel.Level();
        level.push_back(ModelRecord{ReaderName(name), {}, {}, false});
        // The pointer stays valid while the record is open, because a sibling can be added to the
        // same vector only after End has removed it from mOpen.
        mModel.mOpen.push_back(&level.back());
    }

    void End() {
        mIO.FieldWriteEnd();
        if (mModel.mError) {
            return;
        }
        // Equal sizes mean that no record is open at this level: either nothing is open or the
        // innermost block must be closed first. A record may end with values, with a closed block
        // or with nothing in it.
        if (mModel.mOpen.size() != static_cast<std::size_t>(mModel.mBlockDepth) + 1) {
            mModel.mError = true;
            return;
        }
        mModel.mOpen.pop_back();
    }

    void BlockBegin() {
        mIO.FieldWriteBlockBegin();
        if (mModel.mError) {
            return;
        }
        // Refuses a block without an open record, a second block on the same record, and a block
        // that would be number 201 in depth.
        if (!mModel.RecordOpenForValues() || mModel.mBlockDepth >= 200) {
            mModel.mError = true;
            return;
        }
        // From here on values go to child records; the record itself takes no more.
        mModel.mOpen.back()->mHasBlock = true;
        // The children vector must not move while the records in it are open; a record's
        // children are only appended to while it is the innermost open block.
        ++mModel.mBlockDepth;
    }

    void BlockEnd() {
        mIO.FieldWriteBlockEnd();
        if (mModel.mError) {
            return;
        }
        // A size of mBlockDepth + 1 would mean a child record is still open inside the block, and
        // that must be ended first.
        if (mModel.mBlockDepth == 0 ||
            mModel.mOpen.size() != static_cast<std::size_t>(mModel.mBlockDepth)) {
            mModel.mError = true;
            return;
        }
        // The owner stays in mOpen, so the sizes say again that a record is open. With mHasBlock
        // set, the call that can follow on it is End.
        --mModel.mBlockDepth;
    }

    // Adds pValue to the open record, or records that the stream had to refuse it.
    void Expect(const ModelValue& pValue) {
        if (mModel.mError) {
            return;
        }
        // A value outside a record is not just dropped: it puts the whole stream into failure.
        if (!mModel.RecordOpenForValues()) {
            mModel.mError = true;
            return;
        }
        mModel.mOpen.back()->mValues.push_back(pValue);
    }

    // Picks one of the scalar writers and notes the code and value it must leave in the file. The
    // model keeps the value as the C++ type holds it; CompareValue deals with the loss of
    // signedness in binary.
    void Integer() {
        ModelValue value;
        value.mKind = ModelValue::eInteger;
        switch (mIn.ConsumeIntegralInRange<int>(0, 9)) {
            case 0: {
                const auto v = mIn.ConsumeIntegral<std::int8_t>();
                mIO.FieldWriteByte(v);
                value.mCode = 'Z';
                value.mInteger = v;
                break;
            }
            case 1: {
                const auto v = mIn.ConsumeIntegral<std::uint8_t>();
                mIO.FieldWriteUByte(v);
                value.mCode = 'Z';
                value.mInteger = v;
                break;
            }
            case 2: {
                const auto v = mIn.ConsumeIntegral<std::int16_t>();
                mIO.FieldWriteShort(v);
                value.mCode = 'Y';
                value.mInteger = v;
                break;
            }
            case 3: {
                const auto v = mIn.ConsumeIntegral<std::uint16_t>();
                mIO.FieldWriteUShort(v);
                value.mCode = 'Y';
                value.mInteger = v;
                break;
            }
            case 4: {
                const auto v = mIn.ConsumeIntegral<std::int32_t>();
                mIO.FieldWriteI(v);
                value.mCode = 'I';
                value.mInteger = v;
                break;
            }
            case 5: {
                const auto v = mIn.ConsumeIntegral<std::uint32_t>();
                mIO.FieldWriteUI(v);
                value.mCode = 'I';
                // Kept positive, so 4294967295 must appear as such in ASCII; in binary the
                // reader's -1 matches it in the low four bytes.
                value.mInteger = static_cast<std::int64_t>(v);
                break;
            }
            case 6: {
                const bool v = mIn.ConsumeBool();
                mIO.FieldWriteB(v);
                // A bool has no code of its own here: it is stored as a four-byte integer, 0 or 1.
                value.mCode = 'I';
                value.mInteger = v ? 1 : 0;
                break;
            }
            case 7: {
                const auto v = mIn.ConsumeIntegral<std::int64_t>();
                mIO.FieldWriteLL(v);
                value.mCode = 'L';
                value.mInteger = v;
                break;
            }
            case 8: {
                // Unsigned 64-bit values above the signed range read back as their bit
                // pattern in binary; ASCII prints them unsigned, which the reader cannot
                // hold, so they stay in range here.
                const auto v = mIn.ConsumeIntegralInRange<std::uint64_t>(
                    0, std::numeric_limits<std::int64_t>::max());
                mIO.FieldWriteULL(v);
                value.mCode = 'L';
                value.mInteger = static_cast<std::int64_t>(v);
                break;
            }
            default: {
                // Characters are written as they stand in ASCII: the writers use letters.
                const char v = static_cast<char>('A' + mIn.ConsumeIntegralInRange<int>(0, 25));
                mIO.FieldWriteCH(v);
                value.mKind = ModelValue::eCharacter;
                value.mCode = 'C';
                value.mInteger = v;
                break;
            }
        }
        Expect(value);
    }

    void Float() {
        const double real = Real();
        const float v = static_cast<float>(real);
        mIO.FieldWriteF(v);
        ModelValue value;
        value.mKind = ModelValue::eFloat;
        value.mCode = 'F';
        // Takes the value after rounding to float, not the double it came from:
        // 123456789.123456789 becomes 123456792, and that is what the file must hold.
        value.mReal = v;
        Expect(value);
    }

    void Double() {
        const double v = Real();
        ModelValue value;
        value.mKind = ModelValue::eDouble;
        value.mCode = 'D';
        value.mReal = v;
        // One time in four a single call writes three values into the same record. The model adds
        // them one by one; if the stream must refuse them, the first Expect sets the error and the
        // other two do nothing.
        if (mIn.ConsumeIntegralInRange<int>(0, 3) == 0) {
            const double values[3] = {v, Real(), Real()};
            mIO.FieldWrite3D(values);
            for (const double each : values) {
                value.mReal = each;
                Expect(value);
            }
            return;
        }
        mIO.FieldWriteD(v);
        Expect(value);
    }

    void String() {
        const std::string text = Text();
        ModelValue value;
        value.mKind = ModelValue::eString;
        value.mCode = 'S';
        value.mBytes = text;
        switch (mIn.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                mIO.FieldWriteS(text);
                break;
            case 1:
                // Expected to read back just like a plain string, including the swap at "::" in
                // binary.
                mIO.FieldWriteObjectReference(text);
                break;
            case 2:
                // A C string ends at its first zero byte; null is the empty string.
                if (mIn.ConsumeBool()) {
                    mIO.FieldWriteC(nullptr);
                    value.mBytes.clear();
                } else {
                    mIO.FieldWriteC(text.c_str());
                    value.mBytes = std::string(text.c_str());
                }
                break;
            default:
                // An empty view with a null data pointer, which must be written as an empty string
                // and not refused.
                mIO.FieldWriteS(std::string_view());
                value.mBytes.clear();
                break;
        }
        Expect(value);
    }

    void Raw() {
        // The largest raw value allowed. Binary takes up to the largest signed 32-bit size; in
        // ASCII the limit depends on the Fbx7 setting.
        const std::size_t limit = mModel.mBinary ? 2147483647u : (mModel.mFbx7 ? 2688u : 762u);
        std::string bytes = mIn.ConsumeRandomLengthString(128);
        if (!mModel.mBinary && mIn.ConsumeIntegralInRange<int>(0, 7) == 0) {
            // Aims at the edge of the ASCII limit: with 762 the sizes are 761, 762 and 763, of
            // which only the last must be refused. Random input alone stops at 128 bytes.
            bytes.resize(limit + mIn.ConsumeIntegralInRange<std::size_t>(0, 2) - 1, 'r');
        }
        // A null pointer is refused whatever the size, even zero.
        const bool null = mIn.ConsumeIntegralInRange<int>(0, 15) == 0;
        mIO.FieldWriteR(null ? nullptr : bytes.data(), bytes.size());
        if (null || bytes.size() > limit) {
            // The value itself is at fault here, so the error is set although the record could
            // take one. If no record takes values, Expect sets the error for that reason.
            if (!mModel.mError && mModel.RecordOpenForValues()) {
                mModel.mError = true;
            }
            Expect(ModelValue{});  // Refused either way.
            return;
        }
        ModelValue value;
        value.mKind = ModelValue::eRaw;
        value.mCode = 'R';
        value.mBytes = bytes;
        Expect(value);
    }

    template <typename T>
    void TypedArray(char pCode, char pElementKind) {
        // An entry is a group of components. The steps are: choose a shape, lay the values out in
        // a buffer, call the writer for T, then predict a refusal or the elements read back. pCode
        // is the element code in a binary file, pElementKind the way CompareValue compares.
        int count = mIn.ConsumeIntegralInRange<int>(0, 300);
        const int components = mIn.ConsumeIntegralInRange<int>(-1, 4);
        const std::size_t extra = mIn.ConsumeIntegralInRange<std::size_t>(0, 2) * sizeof(T);
        const int variant = mIn.ConsumeIntegralInRange<int>(0, 19);
        bool null = false;
        if (variant == 0) {
            // Drawn as a positive number and then negated, so the result stays within int; the
            // lowest int itself is not produced.
            count = -mIn.ConsumeIntegralInRange<int>(1, std::numeric_limits<int>::max());
        } else if (variant == 1) {
            null = true;
        } else if (variant == 2) {
            // More entries than a file may hold: refused before the values are read.
            count = std::numeric_limits<int>::max();
            null = true;
        } else if (variant == 3) {
            count = mIn.ConsumeIntegralInRange<int>(1000, 40000);  // Compressed in binary.
        }
        // A component count of 0 or -1 must be refused, but the buffer is still laid out as for
        // one component so that the pointer handed over has real data behind it.
        const int packed = components > 0 ? components : 1;
        // Zero stands for entries packed without gaps. Otherwise one or two spare elements follow
        // each entry: three 16-bit components with one spare give a stride of 8 bytes, 6 of them
        // values.
        const std::size_t stride = extra == 0 ? 0 : packed * sizeof(T) + extra;
        const std::size_t valueBytes = packed * sizeof(T);
        const std::size_t step = stride == 0 ? valueBytes : stride;
        const std::size_t bufferCount = count > 0 && !null ? static_cast<std::size_t>(count) : 0;
        // The extra element keeps the buffer from being empty, so a count of 0 still passes a
        // non-null pointer. Gaps between entries stay zero and would show up if the stride were
        // ignored.
        std::vector<std::uint8_t> buffer(bufferCount * step + sizeof(T));
        std::vector<T> packedValues;
        for (std::size_t i = 0; i < bufferCount; ++i) {
            for (int c = 0; c < packed; ++c) {
                T element;
                if constexpr (std::is_same_v<T, double>) {
                    element = Real();
                } else if constexpr (std::is_same_v<T, float>) {
                    element = static_cast<float>(Real());
                } else if constexpr (std::is_same_v<T, bool>) {
                    element = mIn.ConsumeBool();
                } else {
                    element = mIn.ConsumeIntegral<T>();
                }
                // Values go into plain bytes at entry offset plus component offset. A byte buffer
                // is needed because a stride leaves gaps, and because std::vector<bool> has no
                // array of bool to point at.
                std::memcpy(buffer.data() + i * step + static_cast<std::size_t>(c) * sizeof(T),
                            &element, sizeof(T));
                // The same elements without the gaps, in the order the file must hold them.
                packedValues.push_back(element);
            }
        }
        const T* values = null ? nullptr : reinterpret_cast<const T*>(buffer.data());
        // The writers have a name per element type, so the branch is chosen at compile time;
        // otherwise the pointer would not fit the other calls.
        if constexpr (std::is_same_v<T, double>) {
            mIO.FieldWriteArrayD(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, float>) {
            mIO.FieldWriteArrayF(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, bool>) {
            mIO.FieldWriteArrayB(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            mIO.FieldWriteArrayBytes(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, std::int8_t>) {
            mIO.FieldWriteArraySBytes(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
            mIO.FieldWriteArrayShort(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            mIO.FieldWriteArrayUShort(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            mIO.FieldWriteArrayI(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            mIO.FieldWriteArrayUI(count, values, components, stride);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            mIO.FieldWriteArrayLL(count, values, components, stride);
        } else {
            mIO.FieldWriteArrayULL(count, values, components, stride);
        }
        // Null is refused only when there is something to read: a count of 0 with a null pointer
        // must still give an empty array. Arrays need the Fbx7 setting in both encodings.
        const bool refused = count < 0 || (count > 0 && null) || !mModel.mFbx7 || components < 1;
        if (refused) {
            // As in Raw, a bad argument fails the stream even where the record would have taken a
            // value.
            if (!mModel.mError && mModel.RecordOpenForValues()) {
                mModel.mError = true;
            }
            Expect(ModelValue{});
            return;
        }
        ModelValue value;
        value.mKind = ModelValue::eArray;
        value.mCode = pCode;
        value.mElementKind = pElementKind;
        for (const T element : packedValues) {
            // Real arrays leave mInts empty. Widening a float to double is exact, so nothing is
            // lost for the comparison.
            if (pElementKind != 'i') {
                value.mReals.push_back(static_cast<double>(element));
                continue;
            }
            std::int64_t integer = 0;
            // Unlike single integers, array elements are converted here to what the reader
            // returns: a signed byte -8 becomes 248, an unsigned 16-bit 40000 becomes -25536, and
            // an unsigned 32-bit 4294967295 becomes -1.
            if (mModel.mBinary) {
                // The file's element type decides: 'c' and 'b' unsigned bytes, 'h' 16, 'i'
                // 32 and 'l' 64 signed bits.
                if constexpr (std::is_same_v<T, bool>) {
                    integer = element ? 1 : 0;
                } else if constexpr (sizeof(T) == 1) {
                    integer = static_cast<std::uint8_t>(element);
                } else if constexpr (sizeof(T) == 2) {
                    integer = static_cast<std::int16_t>(element);
                } else if constexpr (sizeof(T) == 4) {
                    integer = static_cast<std::int32_t>(element);
                } else {
                    integer = static_cast<std::int64_t>(element);
                }
            } else {
                // ASCII prints each element as its own type.
                if constexpr (std::is_same_v<T, std::uint64_t>) {
                    if (element >
                        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                        // The reader's integer cannot hold this element. A 0 is pushed to keep
                        // mInts in step with mReals, and the real value is what gets compared.
                        value.mIntsKnown = false;
                        value.mInts.push_back(0);
                        value.mReals.push_back(static_cast<double>(element));
                        continue;
                    }
                }
                // The sign survives in text: here -8 stays -8, where the binary branch expects
                // 248.
                integer = static_cast<std::int64_t>(element);
            }
            value.mInts.push_back(integer);
            value.mReals.push_back(static_cast<double>(integer));
        }
        Expect(value);
    }

    // Pairs each C++ element type with its code in the file. Signed and unsigned types of one size
    // share a code, so the file does not tell them apart; bool has its own code although it is one
    // byte wide.
    void Array() {
        switch (mIn.ConsumeIntegralInRange<int>(0, 10)) {
            case 0:
                TypedArray<double>('d', 'd');
                break;
            case 1:
                TypedArray<float>('f', 'f');
                break;
            case 2:
                TypedArray<std::int32_t>('i', 'i');
                break;
            case 3:
                TypedArray<std::uint32_t>('i', 'i');
                break;
            case 4:
                TypedArray<std::int64_t>('l', 'i');
                break;
            case 5:
                TypedArray<std::uint64_t>('l', 'i');
                break;
            case 6:
                TypedArray<bool>('b', 'i');
                break;
            case 7:
                TypedArray<std::uint8_t>('c', 'i');
                break;
            case 8:
                TypedArray<std::int8_t>('c', 'i');
                break;
            case 9:
                TypedArray<std::int16_t>('h', 'i');
                break;
            default:
                TypedArray<std::uint16_t>('h', 'i');
                break;
        }
    }

    // Has no counterpart in the model: a comment, whatever its text and wherever it falls, must
    // neither change the status nor show up as a record or value when the file is read back.
    void Comment() { mIO.WriteComments(Text()); }

    void Time() {
        // The ends of the 64-bit range are included because the tick conversion has to cope with
        // them, the lowest value having no positive counterpart.
        static const std::int64_t kTimes[] = {0,
                                              1,
                                              -1,
                                              141120000,
                                              std::numeric_limits<std::int64_t>::max(),
                                              std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::min() + 1};
        const std::int64_t ticks =
            mIn.ConsumeBool()
                ? kTimes[mIn.ConsumeIntegralInRange<std::size_t>(0, std::size(kTimes) - 1)]
                : mIn.ConsumeIntegral<std::int64_t>();
        mIO.FieldWriteT(ticks);
        ModelValue value;
        value.mKind = ModelValue::eInteger;
        value.mCode = 'L';
        // Version 7600 files keep the in-memory tick rate; all others store file ticks.
        value.mInteger = mModel.mFileVersion == 7600 ? ticks : FbxTCToLegacy(ticks);
        // From here on a time is an ordinary 64-bit integer; neither encoding marks it as a time.
        Expect(value);
    }

    // One call that begins a record, writes its value and ends it. It obeys the same conditions as
    // Begin, but since nothing is left open the record goes straight into the level and never
    // enters mOpen.
    void OneValueRecord() {
        const std::string name = Name();
        const std::int32_t v = mIn.ConsumeIntegral<std::int32_t>();
        mIO.FieldWriteI(name, v);
        if (mModel.mError) {
            return;
        }
        if (mModel.mOpen.size() != static_cast<std::size_t>(mModel.mBlockDepth) ||
            (mModel.mBinary && ReaderName(name).size() > 255)) {
            mModel.mError = true;
            return;
        }
        ModelValue value;
        value.mKind = ModelValue::eInteger;
        value.mCode = 'I';
        value.mInteger = v;
        mModel.Level().push_back(ModelRecord{ReaderName(name), {value}, {}, false});
    }

    // Closes the current section and tries to open another. Later records then belong to the new
    // section, as Level() takes the last one at depth 0.
    void ExtensionSection() {
        const bool closed = mIO.ProjectCloseSection();
        // A section with an open record or block cannot be closed, and the attempt fails the
        // stream for good.
        if (!mModel.mError && mModel.mSectionOpen &&
            (!mModel.mOpen.empty() || mModel.mBlockDepth != 0)) {
            mModel.mError = true;
        }
        // The return value must agree with the status: false on the call that fails and on later
        // ones.
        VKFBX_FUZZ_CHECK(closed == !mModel.mError, "close section result");
        if (mModel.mError) {
            return;
        }
        mModel.mSectionOpen = false;
        const bool opened = mIO.ProjectCreateExtensionSection(false);
        VKFBX_FUZZ_CHECK(opened == mModel.mBinary, "extension sections exist in binary only");
        if (opened) {
            // Growing the list of sections cannot leave a stale pointer in mOpen, because the test
            // above has made sure that no record is open.
            mModel.mSections.emplace_back();
            mModel.mSectionOpen = true;
        } else {
            // Records without an open section are refused? They are not: they go on the top
            // level without a footer, which is not a file; such a run stops here.
            mStop = true;
        }
    }

public:
    // Ends the main loop after the step that set it. The run is not a failure: no record is open
    // then, so ProjectClose must still succeed and the file is compared as usual.
    bool mStop = false;

private:
    FuzzedDataProvider& mIn;
    FbxIO& mIO;
    Model& mModel;
};

}  // namespace

// Draws the settings first and then spends the remaining input on stream calls. Adding, removing
// or moving a draw changes what existing corpus inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    FuzzedDataProvider in(pData, pSize);
    // 5800, which the writers never use, is stored as 3000 in the binary header.
    static const int kVersions[] = {6100, 7000, 7099, 7100, 7200, 7300, 7400,
                                    7500, 7600, 7700, 0,    -1,   99999};
    const int version =
        kVersions[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kVersions) - 1)];
    // The raw version goes to the stream and this one to the checks, so the stream has to arrive
    // at the same number by itself.
    const int fileVersion = NormalisedVersion(version);
    const bool binary = in.ConsumeBool();

    // Declared before the stream that receives it, so it is destroyed after it.
    FbxStatus status;
    FbxIO io(FbxIO::BinaryTypeForVersion(fileVersion), status);
    Model model;
    model.mBinary = binary;
    model.mFileVersion = fileVersion;
    // Drawn apart from the version, so an old version with arrays and a new one without them both
    // occur.
    model.mFbx7 = in.ConsumeBool();
    io.Fbx7Support(model.mFbx7);
    // The compression and cache settings are not kept in the model: whatever they are, the values
    // read back must be the same.
    io.CompressArrays(in.ConsumeBool());
    io.CompressMinimumSize(in.ConsumeIntegral<int>());
    io.CompressLevel(in.ConsumeIntegralInRange<int>(-2, 11));
    // Caches beyond the 64 MiB cap are rare: each costs its allocation on every run.
    io.CacheSize(in.ConsumeIntegralInRange<int>(0, 63) == 0
                     ? in.ConsumeIntegralInRange<unsigned>(0, 70000)
                     : in.ConsumeIntegralInRange<unsigned>(0, 64));
    // The fields go far outside a real date and time. Creating the file and writing its header
    // must succeed all the same. The time is set before the header that uses it is written.
    FbxCreationTime time;
    time.mYear = in.ConsumeIntegral<int>();
    time.mMonth = in.ConsumeIntegral<int>();
    time.mDay = in.ConsumeIntegralInRange<int>(-40, 40);
    time.mHour = in.ConsumeIntegralInRange<int>(-30, 30);
    time.mMillisecond = in.ConsumeIntegral<int>();
    io.PinCreationTime(time);

    const std::string path = vkfbx::fuzz::ScratchFolder() + "/stream.fbx";
    // Has to be read before the stream is created, to know what must still be there if it fails.
    // It is empty when there is no file yet; otherwise it is what an earlier run left at this
    // path.
    const std::optional<std::string> previous = vkfbx::fuzz::ReadWholeFile(path);

    VKFBX_FUZZ_CHECK(io.ProjectCreateEmpty(path, nullptr, version, binary, false),
                     status.GetErrorString());
    VKFBX_FUZZ_CHECK(io.GetFileVersionNumber() == fileVersion, "version normalisation");
    // Must come before the first step, because the final comparison expects the header records
    // ahead of the model's.
    VKFBX_FUZZ_CHECK(io.ProjectWriteHeader(nullptr), status.GetErrorString());

    Driver driver(in, io, model);
    int steps = 0;
    // Stops at the end of the input, after 400 steps or when the driver asks. Stopping midway may
    // leave records open, and that is wanted: such a stream must fail on closing.
    while (in.remaining_bytes() > 0 && steps++ < 400 && !driver.mStop) {
        driver.Step();
        // Checked after each step, so an error that comes late is caught as well as one that
        // should not be there, and the message gives the step, counted from 1.
        VKFBX_FUZZ_CHECK(status.Error() == model.mError, std::string("status after step ") +
                                                             std::to_string(steps) + ": " +
                                                             status.GetErrorString());
    }
    // An unfinished record is no error until the file is closed, so it is tracked apart from
    // mError.
    const bool complete = model.mOpen.empty() && model.mBlockDepth == 0;
    const bool closed = io.ProjectClose();
    const bool mustSucceed = !model.mError && complete;
    VKFBX_FUZZ_CHECK(closed == mustSucceed, std::string("close: ") + status.GetErrorString());
    VKFBX_FUZZ_CHECK(closed || status.GetErrorString()[0] != '\0', "a failure says why");
    // Applies after success and after failure alike.
    VKFBX_FUZZ_CHECK(vkfbx::fuzz::LeftoverTemporaryFile(vkfbx::fuzz::ScratchFolder()).empty(),
                     "temporary file left behind");

    const std::optional<std::string> written = vkfbx::fuzz::ReadWholeFile(path);
    if (!closed) {
        // Compares the optionals, so if there was no file before, there must be none now.
        VKFBX_FUZZ_CHECK(written == previous, "a failed stream changed the previous file");
        return 0;
    }
    VKFBX_FUZZ_CHECK(written.has_value(), "no file after a successful close");
    vkfbx::fuzz::FileUnderCheck() = *written;
    reader::File file;
    std::string error;
    VKFBX_FUZZ_CHECK(reader::Parse(*written, file, error), "reader: " + error);
    VKFBX_FUZZ_CHECK(
        file.mEncoding == (binary ? reader::EEncoding::eBinary : reader::EEncoding::eAscii),
        "encoding");
    // The file must carry the settled version, not the requested one: a request for 7000 has to
    // read back as 7100.
    VKFBX_FUZZ_CHECK(file.mVersion == static_cast<std::uint32_t>(fileVersion), "version");
    VKFBX_FUZZ_CHECK(file.mSections.size() == model.mSections.size(), "section count");
    for (std::size_t s = 0; s < model.mSections.size(); ++s) {
        const std::vector<reader::Record>& records = file.mSections[s].mRecords;
        // The header records come first: the extension header (binary: and the file id,
        // creation time and creator) in the first section, the latter three in the others.
        const std::size_t skip = s == 0 ? (binary ? 4 : 1) : 3;
        // Guards the access to records[0] below. Of the header records only the first has its name
        // checked; the others are just skipped by number.
        VKFBX_FUZZ_CHECK(records.size() >= skip, "header records");
        if (s == 0) {
            VKFBX_FUZZ_CHECK(records[0].mName == "FBXHeaderExtension", "header first");
        }
        // Each section is compared from its first record after the header, and its number starts
        // the path used in the messages.
        CompareRecords(records, skip, model.mSections[s], binary, "section " + std::to_string(s));
    }
    return 0;
}
