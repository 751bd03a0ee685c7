// The "P" records of FBX 7 files: type names, labels, flag letters and the values of every
// storage type, read back from binary files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/fbxdatatypes.h"
#include "core/fbxmanager.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "fbx7testing.h"
#include "fileio/fbxpropertywriter.h"

namespace vkfbx {
namespace {

using Flags = FbxPropertyFlags;
using testing::ManagerFixture;
using testing::ScratchFolder;
using testing::WriteRecordsFile;

// One value after the four names of a "P" record: its binary code and its number or text.
struct Expected {
    // S and R values are compared through mText, the other codes through mNumber.
    char mCode;
    // A double holds integers exactly up to 2 to the power of 53, so the 64-bit values in these
    // tests, up to 2 to the power of 41, compare without rounding.
    double mNumber = 0.0;
    std::string mText;
};

// For the numeric codes, integers included, since the comparison reads them all as doubles.
Expected Num(char pCode, double pNumber) {
    return {pCode, pNumber, {}};
}
Expected Str(std::string pText) {
    return {'S', 0.0, std::move(pText)};
}

// One property and the record it must produce. The tests that build their property themselves pass
// null for mDataType and mSetUp, because ExpectValues reads neither.
struct PropertyCase {
    const char* mLabel;
    const FbxDataType* mDataType;
    // Gives the new property its value, entries or flags. Null leaves the property as created,
    // which tests what an unset value writes.
    std::function<void(FbxProperty&)> mSetUp;
    const char* mTypeName;
    const char* mTypeLabel;
    const char* mFlags;
    // Only the values after the name, type name, type label and flag letters, so an empty list
    // means a record of exactly four strings.
    std::vector<Expected> mValues;
};

// Adds to the manager a scratch folder and a way to write a single property. WriteOne reuses one
// file name, so each call replaces the file of the call before; the record it returns no longer
// depends on that file.
class FbxPropertyWriterTest : public ManagerFixture {
protected:
    // Writes pProperty alone as a top-level "P" record of a binary 7500 file and reads it back.
    reader::Record WriteOne(const FbxProperty& pProperty) {
        const reader::File file =
            WriteRecordsFile(mScratch.File("p.fbx"), true, 7500,
                             [&](FbxIO& io) { FbxPropertyWriter(io).WriteProperty(pProperty); });
        const auto records = testing::BodyRecords(file);
        EXPECT_EQ(records.size(), 1u);
        // Returns a copy, because the records point into file, which ends with this function. An
        // empty record stands in for a missing one, so callers must check mValues before indexing
        // it.
        return records.empty() ? reader::Record() : *records.front();
    }

    FbxObject* NewObject() { return FbxObject::Create(mManager, "holder"); }

    ScratchFolder mScratch;
};

// Compares everything but the property's name, value 0, which callers check where it matters. A
// failed ASSERT returns from this helper only, so the calling test goes on and must not take the
// number of values for granted.
void ExpectValues(const reader::Record& pRecord, const PropertyCase& pCase) {
    ASSERT_EQ(pRecord.mName, "P") << pCase.mLabel;
    // Must hold before the loop: the record is indexed by the positions of the expected list,
    // offset by the four leading strings.
    ASSERT_EQ(pRecord.mValues.size(), 4 + pCase.mValues.size()) << pCase.mLabel;
    EXPECT_EQ(pRecord.mValues[1].mBytes, pCase.mTypeName) << pCase.mLabel;
    EXPECT_EQ(pRecord.mValues[2].mBytes, pCase.mTypeLabel) << pCase.mLabel;
    EXPECT_EQ(pRecord.mValues[3].mBytes, pCase.mFlags) << pCase.mLabel;
    for (std::size_t i = 0; i < pCase.mValues.size(); ++i) {
        const reader::Value& value = pRecord.mValues[4 + i];
        const Expected& expected = pCase.mValues[i];
        EXPECT_EQ(value.mType, expected.mCode) << pCase.mLabel << " value " << i;
        // Text and raw bytes are compared as strings, so zero bytes count too. The numeric codes
        // meet in mReal, so an integer record is compared with a double here.
        if (expected.mCode == 'S' || expected.mCode == 'R') {
            EXPECT_EQ(value.mBytes, expected.mText) << pCase.mLabel << " value " << i;
        } else {
            EXPECT_EQ(value.mReal, expected.mNumber) << pCase.mLabel << " value " << i;
        }
    }
}

// ASCII files store raw values in Base64.
std::string DecodeBase64(const std::string& pText) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : pText) {
        // Characters outside the alphabet, such as the "=" padding, are skipped instead of ending
        // the loop.
        const std::size_t index = kAlphabet.find(c);
        if (index == std::string::npos) {
            continue;
        }
        // Each character adds 6 bits at the low end. Bits already used are never cleared; they
        // move up and out of the unsigned value, and the mask below keeps them out of the result.
        bits = (bits << 6) | static_cast<unsigned>(index);
        count += 6;
        // Takes out a byte as soon as 8 bits are waiting. After two characters there are 12 bits:
        // one byte goes out and 4 bits stay; four characters give exactly three bytes. Bits left
        // at the end are padding and are dropped.
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

// The lambda captures the value by copy, since the case table calls it long after SetTo has
// returned. T decides which type Set receives: a bare -300 would arrive as an int, so the short
// case names its type.
template <class T>
std::function<void(FbxProperty&)> SetTo(T pValue) {
    return [pValue](FbxProperty& pProperty) { pProperty.Set(pValue, false); };
}

TEST_F(FbxPropertyWriterTest, EveryStorageTypeWritesItsValues) {
    FbxDouble4x4 matrix;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Gives each cell its own number, row 2 column 3 being 23, so the expected list proves
            // that the matrix is written row by row.
            matrix[row][column] = row * 10 + column;
        }
    }
    const std::vector<PropertyCase> cases = {
        {"char", &FbxCharDT, SetTo<signed char>(-5), "Byte", "", "", {Num('Z', -5)}},
        {"unsigned char", &FbxUCharDT, SetTo<unsigned char>(100), "UByte", "", "", {Num('Z', 100)}},
        {"short", &FbxShortDT, SetTo<short>(-300), "Short", "", "", {Num('Y', -300)}},
        {"unsigned short",
         &FbxUShortDT,
         SetTo<unsigned short>(30000),
         "UShort",
         "",
         "",
         {Num('Y', 30000)}},
        {"unsigned int", &FbxUIntDT, SetTo<unsigned int>(7), "UInteger", "", "", {Num('I', 7)}},
        {"int", &FbxIntDT, SetTo<int>(-3), "int", "Integer", "", {Num('I', -3)}},
        {"long long",
         &FbxLongLongDT,
         SetTo<long long>(-(1LL << 40)),
         "LongLong",
         "",
         "",
         {Num('L', -std::ldexp(1.0, 40))}},
        {"unsigned long long",
         &FbxULongLongDT,
         SetTo<unsigned long long>(1ULL << 41),
         "ULongLong",
         "",
         "",
         {Num('L', std::ldexp(1.0, 41))}},
        {"half float",
         &FbxHalfFloatDT,
         SetTo<FbxHalfFloat>(FbxHalfFloat(1.5f)),
         "HalfFloat",
         "",
         "",
         {Num('F', 1.5)}},
        {"bool", &FbxBoolDT, SetTo<bool>(true), "bool", "", "", {Num('I', 1)}},
        {"float", &FbxFloatDT, SetTo<float>(0.25f), "float", "", "", {Num('F', 0.25)}},
        {"double", &FbxDoubleDT, SetTo<double>(2.5), "double", "Number", "", {Num('D', 2.5)}},
        {"two doubles",
         &FbxDouble2DT,
         SetTo(FbxDouble2(1, 2)),
         "Vector2D",
         "Vector2",
         "",
         {Num('D', 1), Num('D', 2)}},
        {"three doubles",
         &FbxDouble3DT,
         SetTo(FbxDouble3(1, 2, 3)),
         "Vector3D",
         "Vector",
         "",
         {Num('D', 1), Num('D', 2), Num('D', 3)}},
        {"colour",
         &FbxColor3DT,
         SetTo(FbxDouble3(0.5, 0.25, 1)),
         "ColorRGB",
         "Color",
         "",
         {Num('D', 0.5), Num('D', 0.25), Num('D', 1)}},
        {"four doubles",
         &FbxDouble4DT,
         SetTo(FbxDouble4(1, 2, 3, 4)),
         "Vector4D",
         "Vector4",
         "",
         {Num('D', 1), Num('D', 2), Num('D', 3), Num('D', 4)}},
        {"matrix",
         &FbxDouble4x4DT,
         SetTo(matrix),
         "matrix4x4",
         "Matrix",
         "",
         {Num('D', 0), Num('D', 1), Num('D', 2), Num('D', 3), Num('D', 10), Num('D', 11),
          Num('D', 12), Num('D', 13), Num('D', 20), Num('D', 21), Num('D', 22), Num('D', 23),
          Num('D', 30), Num('D', 31), Num('D', 32), Num('D', 33)}},
        {"built-in enum",
         &FbxEnumDT,
         [](FbxProperty& pProperty) {
             // A built-in enum writes only the index, here 1 for "On"; its entries do not reach
             // the file.
             pProperty.AddEnumValue("Off");
             pProperty.AddEnumValue("On");
             pProperty.Set(1, false);
         },
         "enum",
         "",
         "",
         {Num('I', 1)}},
        {"user enum",
         &FbxEnumDT,
         [](FbxProperty& pProperty) {
             // The user-defined flag is what adds the entries: they follow the index as one string
             // joined by "~", and the flag itself shows as the letter U.
             pProperty.ModifyFlag(Flags::eUserDefined, true);
             pProperty.AddEnumValue("Low");
             pProperty.AddEnumValue("Mid");
             pProperty.AddEnumValue("High");
             pProperty.Set(2, false);
         },
         "enum",
         "",
         "U",
         {Num('I', 2), Str("Low~Mid~High")}},
        {"user string list",
         &FbxStringListDT,
         [](FbxProperty& pProperty) {
             // No index is set, so the record carries 0 before the joined entries.
             pProperty.ModifyFlag(Flags::eUserDefined, true);
             pProperty.AddEnumValue("a");
             pProperty.AddEnumValue("b");
         },
         "stringlist",
         "",
         "U",
         {Num('I', 0), Str("a~b")}},
        {"string",
         &FbxStringDT,
         SetTo(std::string("x \"y\" z")),
         "KString",
         "",
         "",
         {Str("x \"y\" z")}},
        {"url", &FbxUrlDT, SetTo(std::string("/a/b.fbx")), "KString", "Url", "", {Str("/a/b.fbx")}},
        {"time",
         &FbxTimeDT,
         SetTo(FbxTime(141120000)),
         "KTime",
         "Time",
         "",
         {Num('L', 46186158000.0)}},
        {"object reference", &FbxReferenceObjectDT, nullptr, "object", "", "", {}},
        {"compound", &FbxCompoundDT, nullptr, "Compound", "", "", {}},
        {"distance",
         &FbxDistanceDT,
         SetTo(FbxDistance{2.5f, "cm"}),
         "Distance",
         "",
         "",
         {Num('F', 2.5), Str("cm")}},
        {"date and time",
         &FbxDateTimeDT,
         SetTo(FbxDateTime(17, 5, 2024, 12, 30, 5, 7)),
         "DateTime",
         "",
         "",
         {Str("17/05/2024 12:30:05.007")}},
        {"unset date and time", &FbxDateTimeDT, nullptr, "DateTime", "", "", {Str("")}},
    };
    FbxObject* holder = NewObject();
    for (const PropertyCase& testCase : cases) {
        // The case's label doubles as the property's name, which the end of the loop compares with
        // the record's first value.
        FbxProperty property = FbxProperty::Create(holder, *testCase.mDataType, testCase.mLabel);
        ASSERT_TRUE(property.IsValid()) << testCase.mLabel;
        // Calling an empty std::function throws, so the cases without a setup step must skip the
        // call.
        if (testCase.mSetUp) {
            testCase.mSetUp(property);
        }
        const reader::Record record = WriteOne(property);
        ExpectValues(record, testCase);
        // Needed because a failed ASSERT inside ExpectValues does not end this test, and the
        // record may be empty.
        if (!record.mValues.empty()) {
            EXPECT_EQ(record.mValues[0].mBytes, testCase.mLabel);
        }
    }
}

// The P record itself holds only the blob's size; the bytes go into a nested BinaryData record as
// one raw value.
TEST_F(FbxPropertyWriterTest, BlobBytesFollowInABinaryDataBlock) {
    FbxObject* holder = NewObject();
    FbxProperty blob = FbxProperty::Create(holder, FbxBlobDT, "Payload");
    // The length is given because the first byte is zero, where a plain C string would end. The
    // literal is split after \xff because the letters "abc" are hex digits and would otherwise be
    // read as part of the escape.
    const std::string bytes(
        "\x00\x01\xff"
        "abc",
        6);
    blob.Set(FbxBlob(bytes.data(), bytes.size()), false);
    const reader::Record record = WriteOne(blob);
    // The four leading strings and the size, 6.
    ASSERT_EQ(record.mValues.size(), 5u);
    EXPECT_EQ(record.mValues[1].mBytes, "Blob");
    EXPECT_EQ(record.mValues[4].mType, 'I');
    EXPECT_EQ(record.mValues[4].mInt, 6);
    const reader::Record* data = record.Find("BinaryData");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->mValues.size(), 1u);
    EXPECT_EQ(data->mValues[0].mType, 'R');
    EXPECT_EQ(data->mValues[0].mBytes, bytes);
}

TEST_F(FbxPropertyWriterTest, AsciiSplitsLargeBlobsIntoRawChunks) {
    FbxObject* holder = NewObject();
    FbxProperty blob = FbxProperty::Create(holder, FbxBlobDT, "Payload");
    // Two full chunks and five bytes more, so the data must come out as three values with a short
    // last one.
    std::string bytes(FbxPropertyWriter::kAsciiRawChunk * 2 + 5, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Since 7 is odd, 256 bytes in a row take each value once, so the text covers zero bytes
        // and bytes above 127 too.
        bytes[i] = static_cast<char>(i * 7);
    }
    blob.Set(FbxBlob(bytes.data(), bytes.size()), false);
    const reader::File file =
        WriteRecordsFile(mScratch.File("blob.fbx"), false, 7500,
                         [&](FbxIO& io) { FbxPropertyWriter(io).WriteProperty(blob); });
    const auto records = testing::BodyRecords(file);
    ASSERT_EQ(records.size(), 1u);
    const reader::Record* data = records.front()->Find("BinaryData");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->mValues.size(), 3u);
    std::string joined;
    for (const reader::Value& chunk : data->mValues) {
        // Each chunk is a complete Base64 text with its own padding, so the chunks are decoded one
        // by one and only their bytes are joined.
        joined += DecodeBase64(chunk.mBytes);
    }
    // Base64 turns 3 bytes into 4 characters, so 300 bytes would give 400. The equality holds only
    // while kAsciiRawChunk is a multiple of 3; any other size would add padding and make the text
    // longer.
    EXPECT_EQ(data->mValues[0].mBytes.size(), FbxPropertyWriter::kAsciiRawChunk / 3 * 4);
    // Compares inside EXPECT_TRUE so that a failure prints the short message and not the whole
    // blob.
    EXPECT_TRUE(joined == bytes) << "the chunks do not join to the blob";
}

// The letters come in a fixed order: A, U, H, L, M. A "+" follows A for an animated property, but
// the animated bit without the animatable one writes nothing. L and M stand alone when all members
// are locked or muted; otherwise one hex digit follows, with member 0 as 1, member 1 as 2, member
// 2 as 4 and member 3 as 8. Members 1 and 3 give 2 + 8 = 10, written as "La".
TEST(FbxPropertyWriterFlags, LettersFollowTheFlagBits) {
    struct FlagCase {
        unsigned mFlags;
        const char* mLetters;
    };
    const FlagCase cases[] = {
        {0, ""},
        {Flags::eStatic, ""},
        {Flags::eAnimatable, "A"},
        {Flags::eAnimatable | Flags::eAnimated, "A+"},
        {Flags::eAnimated, ""},
        {Flags::eUserDefined, "U"},
        {Flags::eHidden, "H"},
        {Flags::eNotSavable | Flags::eImported, ""},
        {Flags::eLockedAll, "L"},
        {Flags::eLockedMember0 | Flags::eLockedMember1, "L3"},
        {Flags::eLockedMember1 | Flags::eLockedMember3, "La"},
        {Flags::eLockedMember0 | Flags::eLockedMember1 | Flags::eLockedMember2, "L7"},
        {Flags::eLockedMember1 | Flags::eLockedMember2 | Flags::eLockedMember3, "Le"},
        {Flags::eMutedAll, "M"},
        {Flags::eMutedMember3, "M8"},
        {Flags::eMutedMember0 | Flags::eMutedMember3, "M9"},
        {Flags::eAnimatable | Flags::eAnimated | Flags::eUserDefined | Flags::eHidden |
             Flags::eLockedMember0 | Flags::eMutedAll,
         "A+UHL1M"},
    };
    for (const FlagCase& testCase : cases) {
        // Combining enumerators with | yields an integer, which has to be cast back to the flag
        // type.
        EXPECT_EQ(FbxPropertyWriter::FlagLetters(static_cast<Flags::EFlags>(testCase.mFlags)),
                  testCase.mLetters)
            << testCase.mFlags;
    }
}

// The animatable flag changes the two type strings: the data type's own name moves into the type
// name and the label becomes empty. The values are written as for any other property of that
// storage.
TEST_F(FbxPropertyWriterTest, AnimatablePropertiesAreTypedByTheirDataTypeName) {
    FbxObject* holder = NewObject();
    FbxProperty translation = FbxProperty::Create(holder, FbxLocalTranslationDT, "Lcl Translation");
    translation.ModifyFlag(Flags::eAnimatable, true);
    translation.Set(FbxDouble3(1, 2, 3), false);
    ExpectValues(WriteOne(translation), {"translation",
                                         nullptr,
                                         nullptr,
                                         "Lcl Translation",
                                         "",
                                         "A",
                                         {Num('D', 1), Num('D', 2), Num('D', 3)}});

    FbxProperty visibility = FbxProperty::Create(holder, FbxVisibilityDT, "Visibility");
    visibility.ModifyFlag(Flags::eAnimatable, true);
    visibility.Set(1.0, false);
    ExpectValues(WriteOne(visibility),
                 {"visibility", nullptr, nullptr, "Visibility", "", "A", {Num('D', 1)}});

    // Not animatable, the same data type takes the IO name of its storage type.
    FbxProperty pivot = FbxProperty::Create(holder, FbxLocalTranslationDT, "Pivot");
    // Without the flag the data type's name appears as the label instead. No value was set, so the
    // record holds three zeros.
    ExpectValues(WriteOne(pivot), {"pivot",
                                   nullptr,
                                   nullptr,
                                   "ColorRGB",
                                   "Lcl Translation",
                                   "",
                                   {Num('D', 0), Num('D', 0), Num('D', 0)}});
}

// A number that is both animatable and user-defined is written as three values: the value, the
// lower limit and the upper limit. A limit that is missing or infinite is replaced by the value
// itself, so the record keeps its length.
TEST_F(FbxPropertyWriterTest, AnimatableUserNumbersCarryTheirLimits) {
    FbxObject* holder = NewObject();
    // Sets both flags at once, since either of them alone does not bring the limits into the
    // record.
    const auto userProperty = [&](const FbxDataType& pType, const char* pName) {
        FbxProperty property = FbxProperty::Create(holder, pType, pName);
        property.ModifyFlag(static_cast<Flags::EFlags>(Flags::eAnimatable | Flags::eUserDefined),
                            true);
        return property;
    };

    FbxProperty bounded = userProperty(FbxDoubleDT, "Bounded");
    bounded.Set(2.5, false);
    bounded.SetMinLimit(-1.0);
    bounded.SetMaxLimit(5.0);
    // The type name is "Number", the data type's own name, where the plain double in the table
    // above has "double" with "Number" as its label.
    ExpectValues(WriteOne(bounded), {"bounded",
                                     nullptr,
                                     nullptr,
                                     "Number",
                                     "",
                                     "AU",
                                     {Num('D', 2.5), Num('D', -1), Num('D', 5)}});

    // Without finite limits both take the value.
    FbxProperty free = userProperty(FbxDoubleDT, "Free");
    free.Set(4.0, false);
    ExpectValues(
        WriteOne(free),
        {"free", nullptr, nullptr, "Number", "", "AU", {Num('D', 4), Num('D', 4), Num('D', 4)}});
    FbxProperty infinite = userProperty(FbxDoubleDT, "Infinite");
    infinite.Set(3.0, false);
    infinite.SetMinLimit(-std::numeric_limits<double>::infinity());
    infinite.SetMaxLimit(std::numeric_limits<double>::infinity());
    ExpectValues(WriteOne(infinite), {"infinite",
                                      nullptr,
                                      nullptr,
                                      "Number",
                                      "",
                                      "AU",
                                      {Num('D', 3), Num('D', 3), Num('D', 3)}});

    // Limits in the value's own type, saturated where the type ends.
    FbxProperty integer = userProperty(FbxIntDT, "Count");
    integer.Set(7, false);
    integer.SetMinLimit(0.0);
    // Far beyond the range of an int, so the limit is written as 2147483647, the largest 32-bit
    // value, while the lower limit 0 fits and is written as it is.
    integer.SetMaxLimit(1e30);
    ExpectValues(WriteOne(integer), {"int",
                                     nullptr,
                                     nullptr,
                                     "Integer",
                                     "",
                                     "AU",
                                     {Num('I', 7), Num('I', 0), Num('I', 2147483647.0)}});

    // Half floats are written as floats, their limits as doubles.
    FbxProperty half = userProperty(FbxHalfFloatDT, "Half");
    half.Set(FbxHalfFloat(0.5f), false);
    // Only the upper limit is set. The lower one falls back to the value, so the record reads 0.5,
    // 0.5, 2, the first as F and the two limits as D.
    half.SetMaxLimit(2.0);
    ExpectValues(WriteOne(half), {"half",
                                  nullptr,
                                  nullptr,
                                  "HalfFloat",
                                  "",
                                  "AU",
                                  {Num('F', 0.5), Num('D', 0.5), Num('D', 2)}});

    // Booleans, floats and vectors carry no limits; neither do properties that are only
    // user-defined.
    FbxProperty flag = userProperty(FbxBoolDT, "Flag");
    // The flags match those of the numbers above, yet only the value follows them, here the unset
    // bool as 0.
    ExpectValues(WriteOne(flag), {"bool", nullptr, nullptr, "Bool", "", "AU", {Num('I', 0)}});
    FbxProperty plain = FbxProperty::Create(holder, FbxDoubleDT, "Plain");
    // Leaving out the animatable flag removes the limits and also brings back the pair "double"
    // and "Number".
    plain.ModifyFlag(Flags::eUserDefined, true);
    ExpectValues(WriteOne(plain),
                 {"plain", nullptr, nullptr, "double", "Number", "U", {Num('D', 0)}});
}

TEST_F(FbxPropertyWriterTest, CompoundChildrenAreNamedByTheirHierarchy) {
    FbxObject* holder = NewObject();
    FbxProperty group = FbxProperty::Create(holder, FbxCompoundDT, "Group");
    FbxProperty child = FbxProperty::Create(group, FbxDoubleDT, "Size");
    child.Set(3.0, false);
    // Only the child is written, without its group, yet its name must still carry the parent's,
    // joined by "|". The path therefore comes from the property itself and not from records
    // written earlier.
    const reader::Record record = WriteOne(child);
    ASSERT_FALSE(record.mValues.empty());
    EXPECT_EQ(record.mValues[0].mBytes, "Group|Size");
}

// Tries both ways of writing: a single property given directly, and all properties of an object.
// The not savable property must be left out by both.
TEST_F(FbxPropertyWriterTest, NotSavablePropertiesAreNotWritten) {
    FbxObject* holder = NewObject();
    FbxProperty hidden = FbxProperty::Create(holder, FbxDoubleDT, "Internal");
    hidden.ModifyFlag(Flags::eNotSavable, true);
    FbxProperty kept = FbxProperty::Create(holder, FbxDoubleDT, "Kept");
    const reader::File file = WriteRecordsFile(mScratch.File("ns.fbx"), true, 7400, [&](FbxIO& io) {
        FbxPropertyWriter writer(io);
        // Neither this call nor the next, which passes an invalid property, may leave a record. If
        // one did, the file would hold more than the single Holder record expected below.
        writer.WriteProperty(hidden);
        writer.WriteProperty(FbxProperty());
        // The object's properties go inside a record's block, so the record and its block are
        // opened first and closed in reverse order.
        io.FieldWriteBegin("Holder");
        io.FieldWriteBlockBegin();
        writer.WriteObjectProperties(*holder, false);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    const auto records = testing::BodyRecords(file);
    ASSERT_EQ(records.size(), 1u);
    // The holder owns both properties, so the list also shows that skipping the first does not
    // stop the walk before the second.
    EXPECT_EQ(testing::PNames(*records.front()), std::vector<std::string>{"Kept"});
    (void)kept;
}

}  // namespace
}  // namespace vkfbx
