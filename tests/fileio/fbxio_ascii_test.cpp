// ASCII encoding of the field stream: value texts and separators, quoting and escapes, line
// wrapping at its limits, arrays, blocks, comments and the file header.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "fbxiotesting.h"
#include "fbxreader.h"
#include "fileio/fbxasciinumber.h"
#include "fileio/fbxasciiencoding.h"
#include "fileio/fbxlibraryinfo.h"

namespace vkfbx {
namespace {

using testing::ScratchFolder;
using testing::StreamSetup;
using testing::WriteThroughStream;

// Runs pBody against a fresh ASCII stream and returns the text of the finished file. No header is
// written unless the body does so, which lets the tests compare whole files. pFbx7 matters even
// for plain values: with it off, the wrapping tests below expect a line limit of 120 instead of
// 256.
std::string Ascii(const std::function<void(FbxIO&)>& pBody, bool pFbx7 = true) {
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mBinary = false;
    setup.mFbx7Support = pFbx7;
    return WriteThroughStream(scratch.File("a.fbx"), setup, pBody);
}

std::string Repeat(const std::string& pText, int pTimes) {
    std::string result;
    for (int i = 0; i < pTimes; ++i) {
        result += pText;
    }
    return result;
}

// One table row: the calls to make and the exact text they must leave. The label is printed on
// failure, as the rows share one loop.
struct TextCase {
    const char* mLabel;
    std::function<void(FbxIO&)> mWrite;
    std::string mText;
};

TEST(FbxIOAscii, EachValueTypeHasItsText) {
    const std::string raw = {'\x01', '\x02', '\x03', '\xff'};
    // Single floats have a fixed six decimals, while doubles keep 15 significant digits without
    // trailing zeros: 123456789.123456789 becomes 123456789.123457, nine digits before the point
    // and six after it. Time values are rescaled on the way out, so 141120000 becomes 46186158000
    // and -70560000, minus half of it, becomes -23093079000. Quotes and line ends inside a string
    // turn into entities, so a string value stays on one line.
    const std::vector<TextCase> cases = {
        {"int", [](FbxIO& io) { io.FieldWriteI(-7); }, "V: -7\n"},
        {"unsigned int", [](FbxIO& io) { io.FieldWriteUI(4294967295u); }, "V: 4294967295\n"},
        {"long long", [](FbxIO& io) { io.FieldWriteLL(-1234567890123LL); }, "V: -1234567890123\n"},
        {"unsigned long long", [](FbxIO& io) { io.FieldWriteULL(18446744073709551615ULL); },
         "V: 18446744073709551615\n"},
        {"short", [](FbxIO& io) { io.FieldWriteShort(-300); }, "V: -300\n"},
        {"unsigned short", [](FbxIO& io) { io.FieldWriteUShort(65535); }, "V: 65535\n"},
        {"byte", [](FbxIO& io) { io.FieldWriteByte(-5); }, "V: -5\n"},
        {"unsigned byte", [](FbxIO& io) { io.FieldWriteUByte(200); }, "V: 200\n"},
        {"bool", [](FbxIO& io) { io.FieldWriteB(true); }, "V: 1\n"},
        {"char", [](FbxIO& io) { io.FieldWriteCH('T'); }, "V: T\n"},
        {"float", [](FbxIO& io) { io.FieldWriteF(1.5f); }, "V: 1.500000\n"},
        {"small float", [](FbxIO& io) { io.FieldWriteF(-0.25f); }, "V: -0.250000\n"},
        {"double", [](FbxIO& io) { io.FieldWriteD(0.1); }, "V: 0.1\n"},
        {"double with 15 digits", [](FbxIO& io) { io.FieldWriteD(123456789.123456789); },
         "V: 123456789.123457\n"},
        {"large double", [](FbxIO& io) { io.FieldWriteD(1e300); }, "V: 1e+300\n"},
        {"integral double", [](FbxIO& io) { io.FieldWriteD(100.0); }, "V: 100\n"},
        {"object name keeps its order", [](FbxIO& io) { io.FieldWriteS("Model::Cube"); },
         "V: \"Model::Cube\"\n"},
        {"escapes", [](FbxIO& io) { io.FieldWriteS("a\"b\nc\rd"); }, "V: \"a&quot;b&lf;c&cr;d\"\n"},
        {"format directives stay literal", [](FbxIO& io) { io.FieldWriteS("100%s %d"); },
         "V: \"100%s %d\"\n"},
        {"empty string", [](FbxIO& io) { io.FieldWriteC(""); }, "V: \"\"\n"},
        {"raw as Base64", [&](FbxIO& io) { io.FieldWriteR(raw.data(), raw.size()); },
         "V: \"AQID/w==\"\n"},
        {"time in file ticks", [](FbxIO& io) { io.FieldWriteT(141120000); }, "V: 46186158000\n"},
        {"negative time", [](FbxIO& io) { io.FieldWriteT(-70560000); }, "V: -23093079000\n"},
        {"mixed separators",
         [](FbxIO& io) {
             // The separator depends on the value that follows it. A string is preceded by a comma
             // and a blank, numbers and characters by a bare comma, so the order of these calls
             // covers both changes of kind.
             io.FieldWriteI(1);
             io.FieldWriteS("a");
             io.FieldWriteI(2);
             io.FieldWriteD(0.5);
             io.FieldWriteS("b");
             io.FieldWriteCH('Y');
         },
         "V: 1, \"a\",2,0.5, \"b\",Y\n"},
        {"raw after another value",
         [](FbxIO& io) {
             // Raw data behind another value moves to a new line that starts with one blank. The
             // three bytes "abc" fill one Base64 group and so need no "=" padding, unlike the four
             // bytes in the case above, whose last byte stands alone in its group.
             io.FieldWriteI(1);
             io.FieldWriteR("abc", 3);
         },
         "V: 1,\n \"YWJj\"\n"},
    };
    for (const TextCase& testCase : cases) {
        // Every case gets its own file with a single record "V", so a failure in one cannot shift
        // the text of the next.
        EXPECT_EQ(Ascii([&](FbxIO& io) {
                      io.FieldWriteBegin("V");
                      testCase.mWrite(io);
                      io.FieldWriteEnd();
                  }),
                  testCase.mText)
            << testCase.mLabel;
    }
}

TEST(FbxIOAscii, RecordNamesAreQuotedWhenTheyWouldEndEarly) {
    // Blanks, tabs, line ends and the characters : @ ; , would end or split a bare name, so they
    // force quotes. A name that already has both quotes is left as it is, and one with just the
    // opening quote gets the closing one. With just a closing quote it gets a full pair around it,
    // which leaves two quotes at the end.
    const std::pair<const char*, const char*> cases[] = {
        {"Plain", "Plain"},           {"With space", "\"With space\""},
        {"a:b", "\"a:b\""},           {"a@b", "\"a@b\""},
        {"a;b", "\"a;b\""},           {"a,b", "\"a,b\""},
        {"a\tb", "\"a\tb\""},         {"a\nb", "\"a\nb\""},
        {"\"Quoted\"", "\"Quoted\""}, {"\"Open", "\"Open\""},
        {"Close\"", "\"Close\"\""},
    };
    for (const auto& [name, written] : cases) {
        EXPECT_EQ(FbxAsciiRecordName(name), written) << name;
    }
    // The helper alone proves little if the stream bypasses it, so one name also goes through a
    // real record.
    EXPECT_EQ(Ascii([](FbxIO& io) { io.FieldWriteI("Two words", 1); }), "\"Two words\": 1\n");
}

TEST(FbxIOAscii, BlocksAreIndentedWithTabs) {
    const std::string text = Ascii([](FbxIO& io) {
        io.FieldWriteBegin("A");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("B", 1);
        io.FieldWriteBegin("C");
        io.FieldWriteBlockBegin();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        // In ASCII the object's type is not a value beside its name but becomes a "Type" child,
        // the first line of the object's block. The object calls open and close that block
        // themselves, so "Version" lands inside it without a FieldWriteBlockBegin here.
        io.FieldWriteObjectBegin("Model", "Model::Cube", "Mesh");
        io.FieldWriteI("Version", 232);
        io.FieldWriteObjectEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    // A block behind a record without values shows two blanks before the brace: one belongs to "A:
    // ", the other to " {". Behind a value, as in the Model line, just the second one is left.
    EXPECT_EQ(text,
              "A:  {\n"
              "\tB: 1\n"
              "\tC:  {\n"
              "\t}\n"
              "\tModel: \"Model::Cube\" {\n"
              "\t\tType: \"Mesh\"\n"
              "\t\tVersion: 232\n"
              "\t}\n"
              "}\n");
}

TEST(FbxIOAscii, ScalarValuesWrapAtTheLineLimit) {
    const std::string ten = "1234567890";
    const auto tenValues = [](FbxIO& io, int pCount) {
        for (int i = 0; i < pCount; ++i) {
            io.FieldWriteI(1234567890);
        }
    };
    // Depth 0: the counter starts at 4. A 17-digit first value and nine ",1234567890" bring
    // it to exactly 120, which still fits; the next value wraps.
    EXPECT_EQ(Ascii(
                  [&](FbxIO& io) {
                      io.FieldWriteBegin("V");
                      io.FieldWriteLL(12345678901234567LL);
                      tenValues(io, 9);
                      io.FieldWriteI(7);
                      io.FieldWriteI(8);
                      io.FieldWriteEnd();
                  },
                  false),
              "V: 12345678901234567" + Repeat("," + ten, 9) + "\n    ,7,8\n");
    // One character more and the ninth value wraps.
    EXPECT_EQ(Ascii(
                  [&](FbxIO& io) {
                      // 4 + 18 + 8 * 11 = 110 after eight short values; the ninth would make 121,
                      // past the limit of 120, so it moves down as a whole together with its
                      // comma.
                      io.FieldWriteBegin("V");
                      io.FieldWriteLL(123456789012345678LL);
                      tenValues(io, 9);
                      io.FieldWriteEnd();
                  },
                  false),
              "V: 123456789012345678" + Repeat("," + ten, 8) + "\n    ," + ten + "\n");

    // Depth 1 with FBX 7 support: the counter starts at 5, the limit is 256, and strings
    // count their unescaped length, quotes and separator.
    std::string first(199, 'x');
    // Puts ten quotes at positions 0, 10, ... 90. Each is written as the six characters "&quot;",
    // so the escaped text is 50 characters longer than the 199 counted ones. Were the escaped
    // length counted, the line would reach 5 + 251 = 256 with the first string and the next one
    // would wrap at once.
    for (int i = 0; i < 10; ++i) {
        first[static_cast<std::size_t>(i) * 10] = '"';
    }
    const std::string escapedFirst = [&] {
        std::string text;
        FbxAppendEscaped(text, first);
        return text;
    }();
    // Writes the long string followed by pStrings short ones, one block deep. The long string
    // counts 199 + 2 quotes = 201, and each short one 1 + 2 quotes + 2 for ", " = 5.
    const auto block = [&](int pStrings) {
        return Ascii([&](FbxIO& io) {
            io.FieldWriteBegin("B");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("V");
            io.FieldWriteS(first);
            for (int i = 0; i < pStrings; ++i) {
                io.FieldWriteS("x");
            }
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
    };
    // 5 + 201 + 10 * 5 = 256 sits exactly on the limit and still fits; the eleventh short string
    // would make 261. The continuation line starts with 5 blanks, the same number the counter
    // starts from.
    EXPECT_EQ(block(10), "B:  {\n\tV: \"" + escapedFirst + "\"" + Repeat(", \"x\"", 10) + "\n}\n");
    EXPECT_EQ(block(11), "B:  {\n\tV: \"" + escapedFirst + "\"" + Repeat(", \"x\"", 10) +
                             "\n     , \"x\"\n}\n");
}

TEST(FbxIOAscii, WrappedLinesAreIndentedByTheSquareOfTheDepth) {
    const std::string text = Ascii(
        [](FbxIO& io) {
            io.FieldWriteBegin("A");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("B");
            io.FieldWriteBlockBegin();
            io.FieldWriteBegin("V");
            // Twelve values are enough to show both lines: the first ten fill the line and the
            // other two go onto the continuation. The indent is 4 plus the square of the depth, so
            // 4, 5 and 8 blanks for depths 0, 1 and 2, and it consists of blanks although the
            // blocks around it use tabs.
            for (int i = 0; i < 12; ++i) {
                io.FieldWriteI(1234567890);
            }
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        },
        false);
    // Depth 2: the counter starts at 8; 8 + 10 + 9 * 11 = 117 fits, the tenth value wraps
    // onto a line of 8 blanks.
    EXPECT_EQ(text, "A:  {\n\tB:  {\n\t\tV: 1234567890" + Repeat(",1234567890", 9) +
                        "\n        ,1234567890,1234567890\n\t}\n}\n");
}

TEST(FbxIOAscii, ArrayLayout) {
    const double doubles[3] = {1.0, 2.5, -3.0};
    // 1/3 as a float needs all of 0.33333334 to read back as the same float. Array floats are
    // written in such a shortest form, unlike a single float value with its fixed six decimals.
    const float floats[3] = {0.1f, 1.0f / 3.0f, 16777216.0f};
    const int ints[4] = {1, -2, 3, 4};
    const bool bools[3] = {true, false, true};
    const std::int8_t bytes[2] = {-1, 2};
    // The number after "*" counts single entries, not elements: 2 elements of 2 components give
    // "*4". The stride is in bytes, so 2 * sizeof(int) takes ints[0] and ints[2], which is "1,3".
    // A count of 0 accepts a null pointer and still writes the block with an empty "a: " line.
    // Note the blank behind each closing brace.
    const std::vector<TextCase> cases = {
        {"doubles", [&](FbxIO& io) { io.FieldWriteArrayD("A", 3, doubles); },
         "A: *3 {\n\ta: 1,2.5,-3\n} \n"},
        {"floats, shortest text", [&](FbxIO& io) { io.FieldWriteArrayF("A", 3, floats); },
         "A: *3 {\n\ta: 0.1,0.33333334,1.6777216e+07\n} \n"},
        {"components", [&](FbxIO& io) { io.FieldWriteArrayI("A", 2, ints, 2); },
         "A: *4 {\n\ta: 1,-2,3,4\n} \n"},
        {"stride", [&](FbxIO& io) { io.FieldWriteArrayI("A", 2, ints, 1, 2 * sizeof(int)); },
         "A: *2 {\n\ta: 1,3\n} \n"},
        {"booleans", [&](FbxIO& io) { io.FieldWriteArrayB("A", 3, bools); },
         "A: *3 {\n\ta: 1,0,1\n} \n"},
        {"signed bytes",
         [&](FbxIO& io) {
             io.FieldWriteBegin("A");
             io.FieldWriteArraySBytes(2, bytes);
             io.FieldWriteEnd();
         },
         "A: *2 {\n\ta: -1,2\n} \n"},
        {"empty", [&](FbxIO& io) { io.FieldWriteArrayD("A", 0, nullptr); }, "A: *0 {\n\ta: \n} \n"},
        {"after another value",
         [&](FbxIO& io) {
             // An array may follow other values of the same record. Its "*2" is then separated by
             // a bare comma, as a number would be.
             io.FieldWriteBegin("A");
             io.FieldWriteI(5);
             io.FieldWriteArrayD(2, doubles);
             io.FieldWriteEnd();
         },
         "A: 5,*2 {\n\ta: 1,2.5\n} \n"},
        {"inside a block",
         [&](FbxIO& io) {
             io.FieldWriteBegin("G");
             io.FieldWriteBlockBegin();
             io.FieldWriteArrayD("A", 3, doubles);
             io.FieldWriteBlockEnd();
             io.FieldWriteEnd();
         },
         "G:  {\n\tA: *3 {\n\t\ta: 1,2.5,-3\n\t} \n}\n"},
    };
    for (const TextCase& testCase : cases) {
        EXPECT_EQ(Ascii(testCase.mWrite), testCase.mText) << testCase.mLabel;
    }
}

TEST(FbxIOAscii, ArrayLinesBreakAfterWholeValuesPast2048Characters) {
    // The count starts at 4 (the record line) + 7 ("*2000 {") + 3 ("a: ") = 14; each "0,"
    // adds 2, so 1017 values reach exactly 2048 and the 1018th passes it.
    const std::vector<int> zeros(3000, 0);
    EXPECT_EQ(Ascii([&](FbxIO& io) { io.FieldWriteArrayI("A", 2000, zeros.data()); }),
              "A: *2000 {\n\ta: " + Repeat("0,", 1018) + "\n" + Repeat("0,", 981) + "0\n} \n");
    // With three components per value, the break waits for the end of a whole value: 14 +
    // 340 * 6 = 2054 is the first count past the limit; continuation lines count from 0, so
    // the next break follows 342 values (2052).
    EXPECT_EQ(Ascii([&](FbxIO& io) { io.FieldWriteArrayI("A", 1000, zeros.data(), 3); }),
              "A: *3000 {\n\ta: " + Repeat("0,0,0,", 340) + "\n" + Repeat("0,0,0,", 342) + "\n" +
                  Repeat("0,0,0,", 317) + "0,0,0\n} \n");
    // A break that falls on the last value leaves no empty line.
    EXPECT_EQ(Ascii([&](FbxIO& io) { io.FieldWriteArrayI("A", 1018, zeros.data()); }),
              "A: *1018 {\n\ta: " + Repeat("0,", 1017) + "0\n} \n");
    // One value more than the case before: the break after 1018 values is now a real one and the
    // last value stands alone on its line.
    EXPECT_EQ(Ascii([&](FbxIO& io) { io.FieldWriteArrayI("A", 1019, zeros.data()); }),
              "A: *1019 {\n\ta: " + Repeat("0,", 1018) + "\n0\n} \n");
}

// The text an array "A" of pCount elements of pComponents values gets by the line rule above,
// from the texts of its values.
std::string ExpectedArrayText(const std::vector<std::string>& pTexts, int pComponents) {
    // Whole elements only; the number of texts is expected to be a multiple of pComponents.
    const std::size_t count = pTexts.size() / static_cast<std::size_t>(pComponents);
    const std::string opener = "*" + std::to_string(pTexts.size()) + " {";
    std::string text = "A: " + opener + "\n\ta: ";
    // The first line counts from the record's start: 4 for the record line, then the opener, then
    // 3 for "a: ". With "*2000 {" this gives 4 + 7 + 3 = 14.
    std::size_t counted = 4 + opener.size() + 3;
    for (std::size_t i = 0; i < count; ++i) {
        std::string element;
        for (int component = 0; component < pComponents; ++component) {
            element +=
                (component > 0 ? "," : "") + pTexts[i * static_cast<std::size_t>(pComponents) +
                                                    static_cast<std::size_t>(component)];
        }
        // The comma belongs to the element before it, so it is counted there and stays at the end
        // of a broken line. The last element has none.
        if (i + 1 < count) {
            element += ',';
        }
        text += element;
        counted += element.size();
        // Tested after the append, so a line may run past 2048 by up to one element, and a count
        // of exactly 2048 does not break yet.
        if (counted > 2048) {
            text += '\n';
            counted = 0;
        }
    }
    // When the break fell on the last element, the line end is already there; a second one would
    // leave an empty line before the brace.
    if (text.back() != '\n') {
        text += '\n';
    }
    return text + "} \n";
}

// Arrays of megabytes of text are formatted in blocks; the lines and values come out as the
// rule says whatever block boundary they cross.
TEST(FbxIOAscii, LargeArraysKeepTheirLinesAcrossTextBlocks) {
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::vector<double> doubles;
    std::vector<std::string> doubleTexts;
    std::vector<std::int32_t> ints;
    std::vector<std::string> intTexts;
    for (int i = 0; i < 600000; ++i) {
        // Widened floats, zeros and doubles of every length.
        const auto single = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Every seventh value is zero. Random bits can also form an infinity or NaN, which are
        // replaced here by a scaled integer, so that just finite numbers reach the array. The
        // scaling by 2^0 down to 2^-39 varies the length of the texts.
        const double value =
            i % 7 == 0 ? 0.0
            : i % 3 == 0 || !std::isfinite(single)
                ? std::ldexp(static_cast<double>(random()), -static_cast<int>(i % 40))
                : static_cast<double>(single);
        doubles.push_back(value);
        // The expected digits come from the library's own formatter. What is compared is therefore
        // the order of the values, the commas and the line breaks, not the correctness of the
        // digits.
        doubleTexts.emplace_back(FbxFormatDouble(value).View());
        // The growing right shift produces numbers from full 32-bit size down to 0 or -1, so block
        // boundaries meet texts of many lengths.
        ints.push_back(static_cast<std::int32_t>(random()) >> (i % 32));
        intTexts.push_back(std::to_string(ints.back()));
    }
    EXPECT_EQ(Ascii([&](FbxIO& io) { io.FieldWriteArrayD("A", 200000, doubles.data(), 3); }),
              ExpectedArrayText(doubleTexts, 3));
    EXPECT_EQ(Ascii([&](FbxIO& io) { io.FieldWriteArrayI("A", 600000, ints.data()); }),
              ExpectedArrayText(intTexts, 1));
}

TEST(FbxIOAscii, ArrayBehindALongLineStartsOnItsOwnLine) {
    // The text ahead of the array counts towards the array's first line. With 2100 characters the
    // limit of 2048 is passed before any entry is written, so the break comes directly behind "a:
    // " and not after the first value.
    const std::string longText(2100, 'x');
    const int one = 5;
    EXPECT_EQ(Ascii([&](FbxIO& io) {
                  io.FieldWriteBegin("A");
                  io.FieldWriteS(longText);
                  io.FieldWriteArrayI(1, &one);
                  io.FieldWriteEnd();
              }),
              "A: \"" + longText + "\",*1 {\n\ta: \n5\n} \n");
}

TEST(FbxIOAscii, Comments) {
    // An empty comment gives a line without a semicolon, just the indent of its depth. Text with
    // line ends, "\n" or "\r\n", becomes one comment line per part, as the remainder would
    // otherwise stand in the file as a record. Percent signs pass through literally.
    EXPECT_EQ(Ascii([](FbxIO& io) {
                  io.WriteComments("");
                  io.WriteComments(" Object definitions");
                  io.WriteComments("100% done, %s %d %n");
                  io.WriteComments("first line\nsecond line\r\nthird");
                  io.FieldWriteBegin("B");
                  io.FieldWriteBlockBegin();
                  io.WriteComments("Model::Hips, Model::RootNode");
                  io.WriteComments("");
                  io.FieldWriteBlockEnd();
                  io.FieldWriteEnd();
              }),
              "\n"
              "; Object definitions\n"
              ";100% done, %s %d %n\n"
              ";first line\n;second line\n;third\n"
              "B:  {\n"
              "\t;Model::Hips, Model::RootNode\n"
              "\t\n"
              "}\n");
}

TEST(FbxIOAscii, BinaryFilesCarryNoComments) {
    ScratchFolder scratch;
    const std::string bytes =
        WriteThroughStream(scratch.File("c.fbx"), StreamSetup{},
                           [](FbxIO& io) { io.WriteComments(" Object definitions"); });
    EXPECT_TRUE(bytes.empty());
    // Empty bytes alone could also mean that no file was made, so its existence is checked
    // separately.
    EXPECT_TRUE(std::filesystem::exists(scratch.File("c.fbx")));
}

TEST(FbxIOAscii, CommentWithoutFileFails) {
    // The stream reports its errors into this object, so it is declared first and outlives the
    // stream.
    FbxStatus status;
    FbxIO io(FbxIO::eBinary32, status);
    // With an open binary file a comment is silently dropped, but without any file the call is an
    // error even in binary mode.
    io.WriteComments("x");
    EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
}

TEST(FbxIOAscii, HeaderText) {
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mBinary = false;
    setup.mVersion = 7400;
    const std::string text = WriteThroughStream(scratch.File("h.fbx"), setup, [](FbxIO& io) {
        // An ASSERT inside the lambda leaves just the lambda, not the test; the comparison below
        // still runs.
        ASSERT_TRUE(io.ProjectWriteHeader(nullptr));
        // The refused call must also leave no trace: the expected text ends with the header's
        // closing brace.
        EXPECT_FALSE(io.ProjectCreateExtensionSection());
    });
    EXPECT_EQ(text,
              "; FBX 7.4.0 project file\n"
              "; ----------------------------------------------------\n"
              "\n"
              "FBXHeaderExtension:  {\n"
              "\tFBXHeaderVersion: 1003\n"
              "\tFBXVersion: 7400\n"
              "\tCreationTimeStamp:  {\n"
              "\t\tVersion: 1000\n"
              "\t\tYear: 1970\n"
              "\t\tMonth: 1\n"
              "\t\tDay: 1\n"
              "\t\tHour: 10\n"
              "\t\tMinute: 0\n"
              "\t\tSecond: 0\n"
              "\t\tMillisecond: 0\n"
              "\t}\n"
              "\tCreator: \"" +
                  FbxCreatorText() +
                  "\"\n"
                  "}\n");
}

TEST(FbxIOAscii, HeaderReadsBackForEveryVersion) {
    for (int version : {6100, 7100, 7200, 7300, 7400, 7500, 7700}) {
        ScratchFolder scratch;
        StreamSetup setup;
        setup.mBinary = false;
        setup.mVersion = version;
        const std::string text = WriteThroughStream(scratch.File("h.fbx"), setup, [](FbxIO& io) {
            io.ProjectWriteHeader(nullptr);
            io.FieldWriteS("Body", "x");
        });
        reader::File file;
        std::string error;
        // Stops here on a parse error, as the lookups below dereference what Find returns.
        ASSERT_TRUE(reader::Parse(text, file, error)) << error;
        EXPECT_EQ(file.mEncoding, reader::EEncoding::eAscii);
        EXPECT_EQ(file.mVersion, static_cast<std::uint32_t>(version));
        std::vector<std::string> names;
        for (const reader::Record& record : file.Records()) {
            names.push_back(record.mName);
        }
        // No binary identification records and no footer in ASCII.
        EXPECT_EQ(names, (std::vector<std::string>{"FBXHeaderExtension", "Body"})) << version;
        const reader::Record& header = *file.Find("FBXHeaderExtension");
        // The binary header has an EncryptionType record at this place, the ASCII one does not.
        // OtherFlags appears in both encodings from 7700 on.
        EXPECT_EQ(header.Find("EncryptionType"), nullptr);
        EXPECT_EQ(header.Find("OtherFlags") != nullptr, version >= 7700);
    }
}

TEST(FbxIOAscii, WrappedValuesAndArraysReadBack) {
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mBinary = false;
    std::vector<double> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<double>(i) / 7.0;
    }
    const std::string text = WriteThroughStream(scratch.File("w.fbx"), setup, [&](FbxIO& io) {
        io.ProjectWriteHeader(nullptr);
        io.FieldWriteBegin("P");
        // 100 pairs of string and number are far more than one line holds, so the record is spread
        // over many continuation lines and must still read back as one record of 200 values. The
        // quotes inside the name have to survive the escaping as well.
        for (int i = 0; i < 100; ++i) {
            io.FieldWriteS("Name::With \"quotes\"");
            io.FieldWriteD(i / 3.0);
        }
        io.FieldWriteEnd();
        io.FieldWriteArrayD("Vertices", 5000, values.data());
    });
    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::Parse(text, file, error)) << error;
    const reader::Record& p = *file.Find("P");
    ASSERT_EQ(p.mValues.size(), 200u);
    EXPECT_EQ(p.mValues[0].mBytes, "Name::With \"quotes\"");
    // ASCII numbers keep their text: the last value is 99 / 3.0, written as "33".
    EXPECT_EQ(p.mValues[199].mBytes, "33");
    const reader::Value& vertices = file.Find("Vertices")->mValues[0];
    ASSERT_EQ(vertices.mReals.size(), 5000u);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Compared with a tolerance because decimal text may round. The largest value is 4999 / 7,
        // about 714.14; at 15 significant digits that leaves 12 decimals, an error of at most
        // 5e-13.
        EXPECT_NEAR(vertices.mReals[i], values[i], 1e-12);
    }
}

}  // namespace
}  // namespace vkfbx
