// Binary encoding of the field stream: value bytes, record bookkeeping, arrays, header and
// footer per file version, extension sections, and the failures of the record machine.
#include <gtest/gtest.h>
#include <zlib.h>

#include <ostream>
#include <set>

#include "fbxiotesting.h"
#include "fbxreader.h"
#include "fileio/fbxfileid.h"
#include "fileio/fbxlibraryinfo.h"

namespace vkfbx {
namespace {

using testing::LittleEndian;
using testing::ReadLittleEndian;
using testing::ScratchFolder;
using testing::StreamSetup;
using testing::WriteThroughStream;

// A complete 32-bit record without block: header, name, property bytes.
std::string Record32(std::uint32_t pStart, const std::string& pName, const std::string& pProperties,
                     std::uint32_t pCount) {
    // The end offset is absolute, counted from the start of the file, not from the record. The 13
    // bytes are three 32-bit words plus one byte for the name length. A record "V" at 0 with one
    // int is 13 + 1 + 5 = 19 bytes long, so its end is 19.
    const auto end = static_cast<std::uint32_t>(pStart + 13 + pName.size() + pProperties.size());
    return LittleEndian(end) + LittleEndian(pCount) +
           LittleEndian(static_cast<std::uint32_t>(pProperties.size())) +
           std::string(1, static_cast<char>(pName.size())) + pName + pProperties;
}

// Unpacks zlib data whose unpacked size is known beforehand. Data that unpacks to more than pSize
// makes uncompress fail, and less shows in the length check, so pSize is verified in both
// directions.
std::string Inflate(const std::string& pCompressed, std::size_t pSize) {
    std::string out(pSize, '\0');
    uLongf length = static_cast<uLongf>(pSize);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                         reinterpret_cast<const Bytef*>(pCompressed.data()),
                         static_cast<uLong>(pCompressed.size())),
              Z_OK);
    EXPECT_EQ(length, pSize);
    return out;
}

// Compresses with zlib directly to get a reference to compare the stream's output with. The buffer
// takes the worst-case size first and is cut to the real length afterwards; without the cut the
// comparison would include trailing zeros.
std::string Compress2(const std::string& pRaw, int pLevel) {
    uLongf length = compressBound(static_cast<uLong>(pRaw.size()));
    std::string out(length, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                        reinterpret_cast<const Bytef*>(pRaw.data()),
                        static_cast<uLong>(pRaw.size()), pLevel),
              Z_OK);
    out.resize(length);
    return out;
}

// Copies the elements as they lie in memory. This matches the file's little-endian data only on a
// little-endian machine, and it does not work for std::vector<bool>, which has no data().
template <typename T>
std::string RawBytes(const std::vector<T>& pValues) {
    return std::string(reinterpret_cast<const char*>(pValues.data()), pValues.size() * sizeof(T));
}

struct ValueCase {
    const char* mLabel;
    std::function<void(FbxIO&)> mWrite;
    std::string mProperty;  // Type code and payload.
};

TEST(FbxIOBinary, EachValueTypeHasItsCodeAndPayload) {
    const std::string raw = {'\x01', '\x02', '\x03'};
    // Signed and unsigned types of one width share a code, and a bool is widened to a 32-bit int.
    // An object name is stored with its parts swapped, "Model::Cube" as "Cube", the bytes 00 01,
    // then "Model", which makes 4 + 2 + 5 = 11 bytes. Those strings need an explicit length
    // because of the zero byte. The literal before "A" is split, since "\x01A" would be read as
    // one hex escape. An infinite time is written unscaled.
    const std::vector<ValueCase> cases = {
        {"char", [](FbxIO& io) { io.FieldWriteCH('x'); }, "Cx"},
        {"byte", [](FbxIO& io) { io.FieldWriteByte(-2); }, "Z\xFE"},
        {"unsigned byte", [](FbxIO& io) { io.FieldWriteUByte(200); }, "Z\xC8"},
        {"short", [](FbxIO& io) { io.FieldWriteShort(-2); }, "Y" + LittleEndian<std::int16_t>(-2)},
        {"unsigned short", [](FbxIO& io) { io.FieldWriteUShort(65535); },
         "Y" + LittleEndian<std::uint16_t>(65535)},
        {"int", [](FbxIO& io) { io.FieldWriteI(-7); }, "I" + LittleEndian<std::int32_t>(-7)},
        {"unsigned int", [](FbxIO& io) { io.FieldWriteUI(4294967295u); },
         "I" + LittleEndian<std::uint32_t>(4294967295u)},
        {"bool", [](FbxIO& io) { io.FieldWriteB(true); }, "I" + LittleEndian<std::int32_t>(1)},
        {"long long", [](FbxIO& io) { io.FieldWriteLL(-1234567890123LL); },
         "L" + LittleEndian<std::int64_t>(-1234567890123LL)},
        {"unsigned long long", [](FbxIO& io) { io.FieldWriteULL(18446744073709551615ULL); },
         "L" + LittleEndian<std::uint64_t>(18446744073709551615ULL)},
        {"float", [](FbxIO& io) { io.FieldWriteF(1.5f); }, "F" + LittleEndian(1.5f)},
        {"double", [](FbxIO& io) { io.FieldWriteD(0.1); }, "D" + LittleEndian(0.1)},
        {"string", [](FbxIO& io) { io.FieldWriteS("abc"); }, "S" + LittleEndian(3u) + "abc"},
        {"empty string", [](FbxIO& io) { io.FieldWriteS(""); }, "S" + LittleEndian(0u)},
        {"null C string", [](FbxIO& io) { io.FieldWriteC(nullptr); }, "S" + LittleEndian(0u)},
        {"object name", [](FbxIO& io) { io.FieldWriteObjectReference("Model::Cube"); },
         "S" + LittleEndian(11u) + std::string("Cube\x00\x01Model", 11)},
        {"name swap at the first ::", [](FbxIO& io) { io.FieldWriteC("A::B::C"); },
         "S" + LittleEndian(7u) +
             std::string("B::C\x00\x01"
                         "A",
                         7)},
        {"raw", [&](FbxIO& io) { io.FieldWriteR(raw.data(), raw.size()); },
         "R" + LittleEndian(3u) + raw},
        {"time", [](FbxIO& io) { io.FieldWriteT(141120000); },
         "L" + LittleEndian<std::int64_t>(46186158000)},
        {"infinite time", [](FbxIO& io) { io.FieldWriteT(INT64_MAX); },
         "L" + LittleEndian<std::int64_t>(INT64_MAX)},
    };
    ScratchFolder scratch;
    for (const ValueCase& testCase : cases) {
        const std::string bytes =
            WriteThroughStream(scratch.File("value.fbx"), StreamSetup{}, [&](FbxIO& io) {
                io.FieldWriteBegin("V");
                testCase.mWrite(io);
                io.FieldWriteEnd();
            });
        // No file header is written, so the record starts at offset 0 and the whole file can be
        // compared with it.
        EXPECT_EQ(bytes, Record32(0, "V", testCase.mProperty, 1)) << testCase.mLabel;
    }
}

TEST(FbxIOBinary, OneValueRecordFormsMatchTheLongForm) {
    ScratchFolder scratch;
    const double vector[4] = {1, 2, 3, 4};
    // Three ways to write the same records: begin, value and end as separate calls, the one-call
    // forms, and the one-call form that takes a time span object. All three must give the same
    // bytes.
    const auto longForm = WriteThroughStream(scratch.File("a.fbx"), StreamSetup{}, [&](FbxIO& io) {
        io.FieldWriteBegin("I");
        io.FieldWriteI(5);
        io.FieldWriteEnd();
        io.FieldWriteBegin("TS");
        io.FieldWriteTS(0, 141120000);
        io.FieldWriteEnd();
        io.FieldWriteBegin("V4");
        io.FieldWrite4D(vector);
        io.FieldWriteEnd();
    });
    const auto shortForm = WriteThroughStream(scratch.File("b.fbx"), StreamSetup{}, [&](FbxIO& io) {
        io.FieldWriteI("I", 5);
        io.FieldWriteTS("TS", 0, 141120000);
        io.FieldWrite4D("V4", vector);
    });
    const auto timeObjects =
        WriteThroughStream(scratch.File("c.fbx"), StreamSetup{}, [&](FbxIO& io) {
            io.FieldWriteI("I", 5);
            io.FieldWriteTS("TS", FbxTimeSpan(FbxTime(0), FbxTime(141120000)));
            io.FieldWrite4D("V4", vector);
        });
    EXPECT_EQ(longForm, shortForm);
    EXPECT_EQ(longForm, timeObjects);
    // Three failed exports would be equal too, all empty, so the content is checked as well.
    EXPECT_FALSE(longForm.empty());
}

TEST(FbxIOBinary, RecordWithoutBlockEndsWhereTheNextBegins) {
    ScratchFolder scratch;
    const std::string bytes =
        WriteThroughStream(scratch.File("r.fbx"), StreamSetup{}, [](FbxIO& io) {
            io.FieldWriteBegin("Three");
            io.FieldWriteI(1);
            io.FieldWriteI(2);
            io.FieldWriteI(3);
            io.FieldWriteEnd();
            io.FieldWriteI("Next", 4);
        });
    const std::string first = Record32(
        0, "Three", "I" + LittleEndian(1) + "I" + LittleEndian(2) + "I" + LittleEndian(3), 3);
    // 13 header bytes, 5 for the name and three ints of 5 bytes each make 33. The first record's
    // end offset is therefore 33, which is also where "Next" starts; no null record stands between
    // them, because no block was opened.
    ASSERT_EQ(first.size(), 13u + 5 + 15);
    EXPECT_EQ(ReadLittleEndian<std::uint32_t>(first, 4), 3u);   // property count
    EXPECT_EQ(ReadLittleEndian<std::uint32_t>(first, 8), 15u);  // property-list length
    EXPECT_EQ(bytes, first + Record32(static_cast<std::uint32_t>(first.size()), "Next",
                                      "I" + LittleEndian(4), 1));
}

TEST(FbxIOBinary, BlocksEndWithANullRecordOfTheLayoutsSize) {
    // The header is three words and a name length byte: 3 * 4 + 1 = 13 for 32-bit records and 3 *
    // 8 + 1 = 25 for 64-bit ones. A null record is a header of zeros and has the same size.
    const struct {
        FbxIO::EBinaryType mLayout;
        int mVersion;
        std::size_t mHeaderSize;
    } layouts[] = {{FbxIO::eBinary32, 7400, 13}, {FbxIO::eBinary64, 7500, 25}};
    ScratchFolder scratch;
    for (const auto& layout : layouts) {
        StreamSetup setup;
        setup.mLayout = layout.mLayout;
        setup.mVersion = layout.mVersion;
        const std::string empty = WriteThroughStream(scratch.File("e.fbx"), setup, [](FbxIO& io) {
            io.FieldWriteBegin("E");
            io.FieldWriteBlockBegin();
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
        const std::size_t h = layout.mHeaderSize;
        // Even an empty block is closed by a null record: header, one name byte, then the null
        // record.
        ASSERT_EQ(empty.size(), h + 1 + h);
        EXPECT_EQ(empty.substr(h + 1), std::string(h, '\0'));

        const std::string nested = WriteThroughStream(scratch.File("n.fbx"), setup, [](FbxIO& io) {
            io.FieldWriteBegin("P");
            io.FieldWriteBlockBegin();
            io.FieldWriteI("A", 1);
            io.FieldWriteI("B", 2);
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            io.FieldWriteI("Q", 3);
        });
        // Reads an end offset in the width of the layout under test. It is the first word of a
        // record, so a record's own start can be passed directly.
        const auto word = [&](std::size_t pOffset) {
            return h == 25 ? ReadLittleEndian<std::uint64_t>(nested, pOffset)
                           : ReadLittleEndian<std::uint32_t>(nested, pOffset);
        };
        // "P" has a one-letter name and no values, so its first child starts right behind h + 1
        // bytes. Each child takes h + 1 + 5 bytes, the 5 being the type code and a 32-bit int.
        // With h = 13 the offsets are 14, 33, 52 for the null record and 65 for "Q"; with h = 25
        // they are 26, 57, 88 and 113.
        const std::size_t childA = h + 1;
        const std::size_t childB = childA + h + 1 + 5;
        const std::size_t nullRecord = childB + h + 1 + 5;
        const std::size_t next = nullRecord + h;
        EXPECT_EQ(word(0), next);  // The parent ends after its null record.
        EXPECT_EQ(word(childA), childB);
        EXPECT_EQ(word(childB), nullRecord);  // The last child ends at the null record.
        EXPECT_EQ(nested.substr(nullRecord, h), std::string(h, '\0'));
        // h / 3 rounds down to the word size, 4 or 8, so three words lead to offset 12 or 24, the
        // byte with the name length.
        EXPECT_EQ(nested[next + 3 * (h / 3)], 1);  // "Q" follows with its name length.
    }
}

TEST(FbxIOBinary, QuotedRecordNameIsStoredWithoutQuotes) {
    ScratchFolder scratch;
    // The quotes are ASCII syntax and not part of the name. Binary names carry their length, so
    // quotes around the whole name are dropped before the length is taken.
    const std::string bytes = WriteThroughStream(scratch.File("q.fbx"), StreamSetup{},
                                                 [](FbxIO& io) { io.FieldWriteI("\"Name\"", 1); });
    EXPECT_EQ(bytes, Record32(0, "Name", "I" + LittleEndian(1), 1));
}

TEST(FbxIOBinary, ArraysOf127DoublesAreRawAnd128AreCompressed) {
    ScratchFolder scratch;
    // The two counts sit on either side of 1024 bytes: 127 * 8 = 1016 stays raw and 128 * 8 = 1024
    // is already compressed.
    for (int count : {127, 128}) {
        std::vector<double> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            values[static_cast<std::size_t>(i)] = i * 0.25;
        }
        const std::string bytes =
            WriteThroughStream(scratch.File("a.fbx"), StreamSetup{},
                               [&](FbxIO& io) { io.FieldWriteArrayD("A", count, values.data()); });
        // The property follows the 13-byte header and the one-letter name. It consists of a type
        // code and three 32-bit words (element count, encoding, stored length), together 13 bytes,
        // and then the data.
        const std::size_t property = 13 + 1;
        // Guards the fixed offsets read below; a failed write would leave an empty string here.
        ASSERT_GT(bytes.size(), property + 13);
        EXPECT_EQ(bytes[property], 'd');
        EXPECT_EQ(ReadLittleEndian<std::uint32_t>(bytes, property + 1),
                  static_cast<std::uint32_t>(count));
        const auto encoding = ReadLittleEndian<std::uint32_t>(bytes, property + 5);
        const auto stored = ReadLittleEndian<std::uint32_t>(bytes, property + 9);
        const std::string data = bytes.substr(property + 13);
        ASSERT_EQ(data.size(), stored);
        // The property-list length in the record header has to use the stored size, which is known
        // only after compression, not the size of the values in memory.
        EXPECT_EQ(ReadLittleEndian<std::uint32_t>(bytes, 8), 13 + stored);  // list length
        if (count == 127) {
            EXPECT_EQ(encoding, 0u);
            EXPECT_EQ(stored, 1016u);
            EXPECT_EQ(data, RawBytes(values));
        } else {
            EXPECT_EQ(encoding, 1u);
            EXPECT_LT(stored, 1024u);
            EXPECT_EQ(Inflate(data, 1024), RawBytes(values));
        }
    }
}

TEST(FbxIOBinary, CompressionFollowsTheSettings) {
    const std::vector<double> values(512, 3.0);  // 4096 bytes
    // The minimum is compared with the raw size in bytes, here 512 * 8 = 4096, and a size equal to
    // it is compressed. Level 0 still counts as compressed: encoding 1 with a zlib stream around
    // stored data. Levels outside 0 to 9 are replaced by 3, including -1, which zlib itself would
    // take as its default level.
    const struct {
        const char* mLabel;
        bool mCompress;
        int mMinimum;
        int mLevel;
        int mUsedLevel;  // -1: stored raw
    } cases[] = {
        {"defaults", true, 1024, 1, 1},
        {"switched off", false, 1024, 1, -1},
        {"minimum above the size", true, 4097, 1, -1},
        {"minimum equal to the size", true, 4096, 1, 1},
        {"minimum below 1024 still needs 1024", true, 0, 1, 1},
        {"level 9", true, 1024, 9, 9},
        {"level 0", true, 1024, 0, 0},
        {"level out of range uses 3", true, 1024, 12, 3},
        {"negative level uses 3", true, 1024, -1, 3},
    };
    ScratchFolder scratch;
    for (const auto& testCase : cases) {
        // The stream is set up by hand here because the compression settings are the subject. They
        // are made before the array is written, and the file is read back once ProjectClose has
        // completed it.
        FbxStatus status;
        std::string bytes;
        {
            FbxIO io(FbxIO::eBinary32, status);
            io.Fbx7Support(true);
            io.CompressArrays(testCase.mCompress);
            io.CompressMinimumSize(testCase.mMinimum);
            io.CompressLevel(testCase.mLevel);
            ASSERT_TRUE(io.ProjectCreateEmpty(scratch.File("c.fbx"), nullptr, 7400, true, false));
            io.FieldWriteArrayD("A", 512, values.data());
            ASSERT_TRUE(io.ProjectClose()) << status.GetErrorString();
            bytes = testing::ReadBytes(scratch.File("c.fbx"));
        }
        const std::size_t property = 14;
        const auto encoding = ReadLittleEndian<std::uint32_t>(bytes, property + 5);
        const std::string data = bytes.substr(property + 13);
        if (testCase.mUsedLevel < 0) {
            EXPECT_EQ(encoding, 0u) << testCase.mLabel;
            EXPECT_EQ(data, RawBytes(values)) << testCase.mLabel;
        } else {
            EXPECT_EQ(encoding, 1u) << testCase.mLabel;
            // Compared byte for byte with one compress2 call, so a wrong level shows up even where
            // the data would still unpack correctly.
            EXPECT_EQ(data, Compress2(RawBytes(values), testCase.mUsedLevel)) << testCase.mLabel;
        }
    }
}

TEST(FbxIOBinary, ZeroLengthArrayIsItsCodeAndTwelveZeroBytes) {
    ScratchFolder scratch;
    // The twelve zeros are the count, the encoding and the stored length. The null pointer is
    // accepted because nothing is read for a count of 0; with a count of 4 it is an error, as the
    // misuse cases further down show.
    const std::string bytes =
        WriteThroughStream(scratch.File("z.fbx"), StreamSetup{},
                           [](FbxIO& io) { io.FieldWriteArrayD("A", 0, nullptr); });
    EXPECT_EQ(bytes, Record32(0, "A", "d" + std::string(12, '\0'), 1));
}

TEST(FbxIOBinary, EveryArrayTypeHasItsCodeAndElementSize) {
    const std::vector<std::uint8_t> bytes8 = {1, 2, 250};
    const std::vector<std::int8_t> signed8 = {-1, 2, -3};
    const std::vector<std::int16_t> shorts = {-1, 2, 300};
    const std::vector<std::uint16_t> ushorts = {1, 2, 65000};
    const std::vector<std::int32_t> ints = {-1, 2, 70000};
    const std::vector<std::uint32_t> uints = {1, 2, 4000000000u};
    const std::vector<std::int64_t> longs = {-1, 2, 1LL << 40};
    const std::vector<std::uint64_t> ulongs = {1, 2, 1ULL << 63};
    const std::vector<float> floats = {0.5f, -1.0f, 3.25f};
    const std::vector<double> doubles = {0.5, -1.0, 3.25};
    // A plain array, since RawBytes cannot take a std::vector<bool>.
    const bool bools[3] = {true, false, true};
    // In arrays a bool has its own code 'b' and takes one byte, unlike a single bool value, which
    // becomes a 32-bit 'I'. Signed and unsigned types share their codes here too.
    const struct {
        char mCode;
        std::function<void(FbxIO&)> mWrite;
        std::string mData;
    } cases[] = {
        {'c', [&](FbxIO& io) { io.FieldWriteArrayBytes(3, bytes8.data()); }, RawBytes(bytes8)},
        {'c', [&](FbxIO& io) { io.FieldWriteArraySBytes(3, signed8.data()); }, RawBytes(signed8)},
        {'h', [&](FbxIO& io) { io.FieldWriteArrayShort(3, shorts.data()); }, RawBytes(shorts)},
        {'h', [&](FbxIO& io) { io.FieldWriteArrayUShort(3, ushorts.data()); }, RawBytes(ushorts)},
        {'i', [&](FbxIO& io) { io.FieldWriteArrayI(3, ints.data()); }, RawBytes(ints)},
        {'i', [&](FbxIO& io) { io.FieldWriteArrayUI(3, uints.data()); }, RawBytes(uints)},
        {'l', [&](FbxIO& io) { io.FieldWriteArrayLL(3, longs.data()); }, RawBytes(longs)},
        {'l', [&](FbxIO& io) { io.FieldWriteArrayULL(3, ulongs.data()); }, RawBytes(ulongs)},
        {'f', [&](FbxIO& io) { io.FieldWriteArrayF(3, floats.data()); }, RawBytes(floats)},
        {'d', [&](FbxIO& io) { io.FieldWriteArrayD(3, doubles.data()); }, RawBytes(doubles)},
        {'b', [&](FbxIO& io) { io.FieldWriteArrayB(3, bools); }, std::string("\x01\x00\x01", 3)},
    };
    ScratchFolder scratch;
    for (const auto& testCase : cases) {
        const std::string bytes =
            WriteThroughStream(scratch.File("t.fbx"), StreamSetup{}, [&](FbxIO& io) {
                io.FieldWriteBegin("A");
                testCase.mWrite(io);
                io.FieldWriteEnd();
            });
        // Three elements of at most 8 bytes make 24 bytes, far below the compression minimum, so
        // the encoding is 0 and the stored length is the plain size.
        const std::string expected =
            std::string(1, testCase.mCode) + LittleEndian(3u) + LittleEndian(0u) +
            LittleEndian(static_cast<std::uint32_t>(testCase.mData.size())) + testCase.mData;
        EXPECT_EQ(bytes, Record32(0, "A", expected, 1)) << testCase.mCode;
    }
}

TEST(FbxIOBinary, InterleavedValuesAreGatheredIntoPackedElements) {
    // The tag separates one position from the next, so the positions are 16 bytes apart while only
    // 12 of them belong in the file. Its value -1 occurs in no position and would stand out in the
    // output.
    struct Vertex {
        float mPosition[3];
        std::int32_t mTag;
    };
    // Enough values to cross several gather runs, so the result is compressed as well.
    std::vector<Vertex> vertices(20000);
    std::vector<float> packed;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            // The largest value is 59999, which a float holds exactly, so each component is
            // distinct and a swapped or skipped one is noticed.
            vertices[i].mPosition[c] = static_cast<float>(i * 3 + static_cast<std::size_t>(c));
            packed.push_back(vertices[i].mPosition[c]);
        }
        vertices[i].mTag = -1;
    }
    ScratchFolder scratch;
    // 3 vertices give 36 bytes and stay raw; 20000 give 240000 bytes and are compressed. Both ways
    // have to gather the same packed data.
    for (int count : {3, 20000}) {
        const std::string bytes =
            WriteThroughStream(scratch.File("g.fbx"), StreamSetup{}, [&](FbxIO& io) {
                // The pointer goes to the first position and the stride is the size of the whole
                // struct. The count is in vertices, so the file's entry count is three times as
                // large.
                io.FieldWriteArrayF("P", count, vertices[0].mPosition, 3, sizeof(Vertex));
            });
        const std::size_t property = 14;
        EXPECT_EQ(ReadLittleEndian<std::uint32_t>(bytes, property + 1),
                  static_cast<std::uint32_t>(count * 3));
        const std::string expected =
            RawBytes(packed).substr(0, static_cast<std::size_t>(count) * 12);
        const std::string data = bytes.substr(property + 13);
        // The encoding word tells how to read the data back, so the comparison does not depend on
        // where the compression limit lies.
        if (ReadLittleEndian<std::uint32_t>(bytes, property + 5) == 1) {
            EXPECT_EQ(Inflate(data, expected.size()), expected);
        } else {
            EXPECT_EQ(data, expected);
        }
    }
}

// --- Header and footer per file version ----------------------------------------------------

struct VersionCase {
    // mLayout is given to the stream, while mLarge is what the reader must find in the file on its
    // own.
    int mVersion;
    FbxIO::EBinaryType mLayout;
    bool mLarge;
};

// Prints the fields; without it the test list shows the struct's raw bytes, padding included,
// which differ between builds.
void PrintTo(const VersionCase& pCase, std::ostream* pOut) {
    *pOut << pCase.mVersion << (pCase.mLayout == FbxIO::eBinary64 ? ", eBinary64" : ", eBinary32")
          << (pCase.mLarge ? ", large layout" : ", small layout");
}

// Carries no state of its own; it exists to give the parameter its type.
class FbxIOBinaryVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(FbxIOBinaryVersion, HeaderAndFooterReadBack) {
    const VersionCase& version = GetParam();
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mVersion = version.mVersion;
    setup.mLayout = version.mLayout;
    const std::string bytes = WriteThroughStream(scratch.File("h.fbx"), setup, [](FbxIO& io) {
        // Writes the file header and the identification records in one call. The "Body" record
        // behind them shows that ordinary records can follow directly. A failing ASSERT leaves
        // only the lambda.
        ASSERT_TRUE(io.ProjectWriteHeader(nullptr));
        io.FieldWriteI("Body", 42);
    });

    // File header: magic, 00 1A 00, version.
    ASSERT_GE(bytes.size(), 27u);
    // The length is given because the text contains zero bytes. 20 characters and 3 bytes put the
    // version at offset 23, and with its 4 bytes the header is 27 bytes long.
    EXPECT_EQ(bytes.substr(0, 23), std::string("Kaydara FBX Binary  \x00\x1A\x00", 23));
    EXPECT_EQ(ReadLittleEndian<std::uint32_t>(bytes, 23),
              static_cast<std::uint32_t>(version.mVersion));

    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::Parse(bytes, file, error)) << error;
    EXPECT_EQ(file.mLargeLayout, version.mLarge);
    // The loops and lookups below use the first section, so the test stops if there is not exactly
    // one.
    ASSERT_EQ(file.mSections.size(), 1u);
    std::vector<std::string> names;
    for (const reader::Record& record : file.Records()) {
        names.push_back(record.mName);
    }
    // The order matters as well as the names. FileId, CreationTime and the top-level Creator are
    // binary records; the ASCII header has none of them beside FBXHeaderExtension.
    EXPECT_EQ(names, (std::vector<std::string>{"FBXHeaderExtension", "FileId", "CreationTime",
                                               "Creator", "Body"}));

    const reader::Record& header = *file.Find("FBXHeaderExtension");
    std::vector<std::string> headerNames;
    for (const reader::Record& record : header.mChildren) {
        headerNames.push_back(record.mName);
    }
    // Listed in the order they are written. OtherFlags comes last and, in an ordinary export, from
    // 7700 on, the version at which FBXHeaderVersion also goes from 1003 to 1004.
    std::vector<std::string> expectedHeader = {"FBXHeaderVersion", "FBXVersion", "EncryptionType",
                                               "CreationTimeStamp", "Creator"};
    if (version.mVersion >= 7700) {
        expectedHeader.push_back("OtherFlags");
        EXPECT_EQ(header.Find("OtherFlags")->Find("TCDefinition")->mValues[0].mInt, 127);
    }
    EXPECT_EQ(headerNames, expectedHeader);
    EXPECT_EQ(header.Find("FBXHeaderVersion")->mValues[0].mInt,
              version.mVersion >= 7700 ? 1004 : 1003);
    EXPECT_EQ(header.Find("EncryptionType")->mValues[0].mInt, 0);
    const reader::Record& stamp = *header.Find("CreationTimeStamp");
    // The time parts are those of the fixed creation time used for these files. Each part is a
    // 32-bit int record of its own, while the top-level CreationTime holds the same moment as one
    // text.
    const std::pair<const char*, int> stampFields[] = {
        {"Version", 1000}, {"Year", 1970}, {"Month", 1},  {"Day", 1},
        {"Hour", 10},      {"Minute", 0},  {"Second", 0}, {"Millisecond", 0}};
    ASSERT_EQ(stamp.mChildren.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(stamp.mChildren[i].mName, stampFields[i].first);
        EXPECT_EQ(stamp.mChildren[i].mValues[0].mType, 'I');
        EXPECT_EQ(stamp.mChildren[i].mValues[0].mInt, stampFields[i].second);
    }
    // The two Creator records differ: the one inside the header extension has the plain text, the
    // top-level one the text with the build.
    EXPECT_EQ(header.Find("Creator")->mValues[0].mBytes, FbxCreatorText());
    EXPECT_EQ(file.Find("Creator")->mValues[0].mBytes, FbxCreatorTextWithBuild());
    EXPECT_EQ(file.Find("CreationTime")->mValues[0].mBytes, "1970-01-01 10:00:00:000");
    // The id follows from the creation time, so these bytes hold for 1970-01-01 10:00:00:000 only
    // and have to be replaced if that fixed time changes. The same goes for the footer code below.
    const std::string fileId =
        std::string("\x28\xB3\x2A\xEB\xB6\x24\xCC\xC2\xBF\xC8\xB0\x2A\xA9\x2B\xFC\xF1", 16);
    EXPECT_EQ(file.Find("FileId")->mValues[0].mBytes, fileId);

    // Top-level null record, then the footer: code, padding to 16, offset, version, 120
    // reserved bytes, magic.
    const reader::Section& section = file.mSections[0];
    // A null record closes the list of top-level records, just as one closes a block, and it has
    // the header size of the layout.
    const std::size_t nullSize = version.mLarge ? 25 : 13;
    EXPECT_EQ(bytes.substr(section.mNullRecordOffset, nullSize), std::string(nullSize, '\0'));
    const std::size_t footer = section.mNullRecordOffset + nullSize;
    EXPECT_EQ(section.mFooter.mOffset, footer);
    // Padding brings the end of the 16-byte code to the next multiple of 16 and is never 0. With
    // the footer at 100, (100 + 16) % 16 = 4 gives 12 and ends at 128; with the footer at 112 the
    // code already ends on a multiple, and a full 16 bytes are added.
    const std::size_t padding = 16 - (footer + 16) % 16;
    const std::string expectedFooter =
        std::string("\xFA\xBC\xAB\x09\xD0\xC8\xD4\x66\xB1\x76\xFB\x83\x1C\xF7\x26\x7E", 16) +
        std::string(padding, '\0') + LittleEndian(0u) +
        LittleEndian(static_cast<std::uint32_t>(version.mVersion)) + std::string(120, '\0') +
        std::string("\xf8\x5a\x8c\x6a\xde\xf5\xd9\x7e\xec\xe9\x0c\xe3\x75\x8f\x29\x0b", 16);
    EXPECT_EQ(bytes.substr(footer), expectedFooter);
    // Behind the padding come 4 + 4 + 120 + 16 = 144 bytes, nine times 16, so the file's end keeps
    // the alignment.
    EXPECT_EQ(bytes.size() % 16, 0u);
}

// Each version is paired with the layout it needs, 64-bit from 7500 on. The stream gets the pair
// as it stands here; that the library picks the same layout by itself is checked in the next test.
INSTANTIATE_TEST_SUITE_P(Versions, FbxIOBinaryVersion,
                         ::testing::Values(VersionCase{6100, FbxIO::eBinary32, false},
                                           VersionCase{7100, FbxIO::eBinary32, false},
                                           VersionCase{7200, FbxIO::eBinary32, false},
                                           VersionCase{7300, FbxIO::eBinary32, false},
                                           VersionCase{7400, FbxIO::eBinary32, false},
                                           VersionCase{7500, FbxIO::eBinary64, true},
                                           VersionCase{7700, FbxIO::eBinary64, true}),
                         [](const ::testing::TestParamInfo<VersionCase>& pInfo) {
                             // Names each instance after its version, such as "7400". The names
                             // must be unique within the suite, so a version can be listed once
                             // only.
                             return std::to_string(pInfo.param.mVersion);
                         });

TEST(FbxIOBinary, LayoutFollowsTheVersion) {
    EXPECT_EQ(FbxIO::BinaryTypeForVersion(6100), FbxIO::eBinary32);
    EXPECT_EQ(FbxIO::BinaryTypeForVersion(7400), FbxIO::eBinary32);
    // 7400 and 7500 are the two sides of the switch to 64-bit records.
    EXPECT_EQ(FbxIO::BinaryTypeForVersion(7500), FbxIO::eBinary64);
    EXPECT_EQ(FbxIO::BinaryTypeForVersion(7700), FbxIO::eBinary64);
}

TEST(FbxIOBinary, VersionsAreNormalised) {
    // Known versions are kept, 7000 and 7099 are raised to 7100, and numbers without a match
    // become 7700, whether they are too high, negative or between two versions, such as 7150.
    const std::pair<int, int> cases[] = {{5800, 5800}, {6100, 6100}, {7100, 7100}, {7600, 7600},
                                         {7000, 7100}, {7099, 7100}, {7150, 7700}, {6000, 7700},
                                         {9000, 7700}, {-1, 7700}};
    ScratchFolder scratch;
    for (const auto& [given, kept] : cases) {
        FbxStatus status;
        FbxIO io(FbxIO::eBinary32, status);
        // The version is settled when the file is created, so it can be asked for without writing
        // a record.
        ASSERT_TRUE(io.ProjectCreateEmpty(scratch.File("v.fbx"), nullptr, given, true, false));
        EXPECT_EQ(io.GetFileVersionNumber(), kept) << given;
        io.ProjectClose();
    }
}

TEST(FbxIOBinary, VersionBelow6000IsStoredAs3000) {
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mVersion = 5800;
    // Writes only the magic and the version, not the records behind them. The number at offset 23
    // is the layout's binary header version, which is 3000 for 5800; the other layouts store their
    // own file version there.
    const std::string bytes = WriteThroughStream(
        scratch.File("old.fbx"), setup, [](FbxIO& io) { io.ProjectWrite_BeginFileHeader(); });
    EXPECT_EQ(ReadLittleEndian<std::uint32_t>(bytes, 23), 3000u);
}

TEST(FbxIOBinary, PinnedCreationTimeGivesIdenticalFiles) {
    // Creation time, FileId and footer code would otherwise change with the clock. The two files
    // have different names, so equal bytes also show that the path does not get into the file.
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mVersion = 7500;
    setup.mLayout = FbxIO::eBinary64;
    const auto body = [](FbxIO& io) {
        io.ProjectWriteHeader(nullptr);
        io.FieldWriteS("Name", "Model::Cube");
    };
    const std::string first = WriteThroughStream(scratch.File("1.fbx"), setup, body);
    const std::string second = WriteThroughStream(scratch.File("2.fbx"), setup, body);
    EXPECT_EQ(first, second);
}

// The write cache an open file uses is the size the stream reports, for the default and for
// sizes asked for; a cache far smaller than the records, whose headers are then patched in
// the file rather than in the cache, gives the same bytes.
TEST(FbxIOBinary, TheCacheInUseIsTheReportedSizeAndLeavesTheBytesAlone) {
    ScratchFolder scratch;
    // 40000 doubles are 320000 bytes, far more than the small caches of 1 and 8 KiB hold. The
    // values repeat after 977 entries, so the compressed array has something to gain.
    std::vector<double> values(40000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<double>(i % 977) * 0.25;
    }
    const auto body = [&](FbxIO& io) {
        io.ProjectWriteHeader(nullptr);
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        io.FieldWriteObjectBegin("Geometry", "Geometry::Grid", "Mesh");
        io.FieldWriteArrayD("Vertices", static_cast<int>(values.size()), values.data());
        // Switched between the two arrays, so that one file holds a compressed and a raw one.
        // Every round makes a new stream, so the setting does not carry over to the next.
        io.CompressArrays(false);
        io.FieldWriteArrayD("Raw", static_cast<int>(values.size()), values.data());
        io.FieldWriteObjectEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    };
    struct CacheCase {
        unsigned mAskedKiB;
        unsigned mUsedKiB;
    };
    // 0 selects the default size, and requests beyond 65536 KiB are cut to that limit.
    const CacheCase cases[] = {
        {0, FbxIO::kDefaultCacheSizeKiB}, {1, 1}, {8, 8}, {4096, 4096}, {70000, 65536}};
    EXPECT_EQ(FbxIO::kDefaultCacheSizeKiB, 1024u);
    std::string reference;
    for (const CacheCase& each : cases) {
        SCOPED_TRACE(each.mAskedKiB);
        const std::string path = scratch.File("cache" + std::to_string(each.mAskedKiB) + ".fbx");
        FbxStatus status;
        {
            FbxIO io(FbxIO::eBinary32, status);
            EXPECT_EQ(io.CacheSize(), FbxIO::kDefaultCacheSizeKiB);
            io.PinCreationTime(testing::PinnedTime());
            io.Fbx7Support(true);
            io.CacheSize(each.mAskedKiB);
            EXPECT_EQ(io.CacheSize(), each.mUsedKiB);
            // The memory belongs to the open file: none is in use before the file is created, and
            // none is left after the close. The size must be set before creation to count for this
            // file.
            EXPECT_EQ(io.CacheBytesInUse(), 0u);
            ASSERT_TRUE(io.ProjectCreateEmpty(path, nullptr, 7400, true, false));
            EXPECT_EQ(io.CacheBytesInUse(), std::size_t{each.mUsedKiB} * 1024);
            body(io);
            EXPECT_TRUE(io.ProjectClose()) << status.GetErrorString();
            EXPECT_EQ(io.CacheBytesInUse(), 0u);
        }
        const std::string bytes = testing::ReadBytes(path);
        // The raw array alone takes 320000 bytes, so a truncated file cannot pass here.
        EXPECT_GT(bytes.size(), values.size() * sizeof(double));
        // The first round, with the default cache, provides the bytes that the later rounds are
        // measured against.
        if (reference.empty()) {
            reference = bytes;
        }
        EXPECT_EQ(bytes, reference);
    }
}

TEST(FbxIOBinary, CreationTimeSetAfterCreationFeedsEveryRecord) {
    ScratchFolder scratch;
    FbxStatus status;
    {
        FbxIO io(FbxIO::eBinary32, status);
        ASSERT_TRUE(io.ProjectCreateEmpty(scratch.File("t.fbx"), nullptr, 7400, true, false));
        // The time is changed after the file was created but before the header is written. From
        // that point on it is part of the file: CreationTime, the CreationTimeStamp parts, FileId
        // and the footer code all have to agree on it.
        ASSERT_TRUE(io.SetCreationTime("2024-3-7 8:9:5:42"));
        // A text that cannot be parsed is refused and leaves the time set before it in place, as
        // the next line shows.
        EXPECT_FALSE(io.SetCreationTime("not a time"));
        // The input had no leading zeros; the output is filled to fixed widths, so the
        // milliseconds 42 become 042.
        EXPECT_EQ(io.GetCreationTime(), "2024-03-07 08:09:05:042");
        io.ProjectWriteHeader(nullptr);
        ASSERT_TRUE(io.ProjectClose()) << status.GetErrorString();
    }
    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(scratch.File("t.fbx"), file, error)) << error;
    EXPECT_EQ(file.Find("CreationTime")->mValues[0].mBytes, "2024-03-07 08:09:05:042");
    const reader::Record& stamp = *file.Find("FBXHeaderExtension")->Find("CreationTimeStamp");
    EXPECT_EQ(stamp.Find("Year")->mValues[0].mInt, 2024);
    EXPECT_EQ(stamp.Find("Millisecond")->mValues[0].mInt, 42);
    // The reader recomputes FileId and the footer code from CreationTime.
}

TEST(FbxIOBinary, UnpinnedCreationTimeComesFromTheClock) {
    ScratchFolder scratch;
    FbxStatus status;
    FbxIO io(FbxIO::eBinary32, status);
    ASSERT_TRUE(io.ProjectCreateEmpty(scratch.File("now.fbx"), nullptr, 7400, true, false));
    // Taken after the file was created, so that the upper bound holds even if the year changes
    // between the two moments.
    const FbxCreationTime now = FbxCreationTime::Now();
    EXPECT_GE(io.GetCreationTimeRecord().mYear, 2024);
    EXPECT_LE(io.GetCreationTimeRecord().mYear, now.mYear);
    io.ProjectClose();
}

TEST(FbxIOBinary, HeaderInfoAddsTheCameraResolution) {
    ScratchFolder scratch;
    // The version comes from this struct and not from a call argument, unlike with
    // ProjectCreateEmpty.
    FbxIOFileHeaderInfo info;
    info.mFileVersion = 6100;
    info.mDefaultRenderResolution.mIsOK = true;
    info.mDefaultRenderResolution.mCameraName = "Producer Perspective";
    info.mDefaultRenderResolution.mResolutionMode = "Fixed Resolution";
    info.mDefaultRenderResolution.mResolutionW = 640;
    info.mDefaultRenderResolution.mResolutionH = 480;
    FbxStatus status;
    {
        FbxIO io(FbxIO::eBinary32, status);
        io.PinCreationTime(testing::PinnedTime());
        // ProjectCreate writes the header itself, so no ProjectWriteHeader call follows and the
        // file can be closed at once.
        ASSERT_TRUE(io.ProjectCreate(scratch.File("r.fbx"), nullptr, true, false, &info));
        EXPECT_EQ(io.GetFileVersionNumber(), 6100);
        ASSERT_TRUE(io.ProjectClose()) << status.GetErrorString();
    }
    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(scratch.File("r.fbx"), file, error)) << error;
    EXPECT_EQ(file.mVersion, 6100u);
    const reader::Record* resolution =
        file.Find("FBXHeaderExtension")->Find("CurrentCameraResolution");
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->Find("CameraName")->mValues[0].mBytes, "Producer Perspective");
    // Width and height are stored as doubles, code 'D', so they are read through mReal.
    EXPECT_EQ(resolution->Find("CameraResolutionW")->mValues[0].mReal, 640.0);
    EXPECT_EQ(resolution->Find("CameraResolutionH")->mValues[0].mType, 'D');
}

TEST(FbxIOBinary, PluginWriterGetsOtherFlags) {
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mVersion = 7400;
    const std::string bytes = WriteThroughStream(scratch.File("p.fbx"), setup, [](FbxIO& io) {
        // Has to be set before the header is written, since the header holds the flag. It brings
        // OtherFlags into a 7400 file, where an ordinary export has none, but without the
        // TCDefinition entry that belongs to 7700.
        io.IOPluginWriter(true);
        io.ProjectWriteHeader(nullptr);
    });
    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::Parse(bytes, file, error)) << error;
    const reader::Record* flags = file.Find("FBXHeaderExtension")->Find("OtherFlags");
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->Find("TCDefinition"), nullptr);
    EXPECT_EQ(flags->Find("FlagIOPlugin")->mValues[0].mInt, 1);
}

TEST(FbxIOBinary, ExtensionSectionHasItsOwnHeaderAndFooter) {
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mVersion = 6100;
    const std::string bytes = WriteThroughStream(scratch.File("x.fbx"), setup, [](FbxIO& io) {
        io.ProjectWriteHeader(nullptr);
        EXPECT_FALSE(io.ProjectCreateExtensionSection());  // A section is still open.
        io.FieldWriteI("Main", 1);
        // Closing the main section writes its footer. Only then can a further section start,
        // behind that footer in the same file. The extension is left open here and gets its own
        // footer when the file is closed.
        ASSERT_TRUE(io.ProjectCloseSection());
        ASSERT_TRUE(io.ProjectCreateExtensionSection());
        EXPECT_EQ(io.ProjectGetSectionVersion(1), 6100);
        io.FieldWriteBegin("Summary");
        io.FieldWriteBlockBegin();
        io.FieldWriteI("Version", 101);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::Parse(bytes, file, error)) << error;
    ASSERT_EQ(file.mSections.size(), 2u);
    std::vector<std::string> names;
    for (const reader::Record& record : file.mSections[1].mRecords) {
        names.push_back(record.mName);
    }
    // The identification records are repeated in the extension, but FBXHeaderExtension is not.
    EXPECT_EQ(names, (std::vector<std::string>{"FileId", "CreationTime", "Creator", "Summary"}));
    const reader::Section& extension = file.mSections[1];
    // The second section begins directly behind the first footer: 16 bytes of code, the padding, 8
    // for offset and version, 120 reserved bytes and 16 of magic.
    EXPECT_EQ(extension.mStart, file.mSections[0].mFooter.mOffset + 16 +
                                    file.mSections[0].mFooter.mPadding + 8 + 120 + 16);
    // The extension's footer stores how far the offset field itself lies from the section's start,
    // that is, up to the end of the padding. In the main section this field is 0.
    EXPECT_EQ(extension.mFooter.mSectionOffset,
              extension.mFooter.mOffset + 16 + extension.mFooter.mPadding - extension.mStart);
    EXPECT_EQ(file.mSections[0].mFooter.mSectionOffset, 0u);
}

TEST(FbxIOBinary, FooterPaddingTakesEveryLengthFromOneToSixteen) {
    ScratchFolder scratch;
    std::set<std::uint32_t> paddings;
    // Each further character moves the footer by one byte, so 16 lengths in a row meet each
    // remainder of 16 once. Comparing with the full set shows that a padding of 16 occurs and one
    // of 0 does not.
    for (int length = 0; length < 16; ++length) {
        const std::string bytes =
            WriteThroughStream(scratch.File("f.fbx"), StreamSetup{}, [&](FbxIO& io) {
                io.ProjectWriteHeader(nullptr);
                io.FieldWriteS("Fill", std::string(static_cast<std::size_t>(length), 'x'));
            });
        reader::File file;
        std::string error;
        ASSERT_TRUE(reader::Parse(bytes, file, error)) << error;
        paddings.insert(file.mSections[0].mFooter.mPadding);
    }
    std::set<std::uint32_t> all;
    for (std::uint32_t i = 1; i <= 16; ++i) {
        all.insert(i);
    }
    EXPECT_EQ(paddings, all);
}

// --- Failures of the record machine --------------------------------------------------------

struct FailureCase {
    const char* mLabel;
    std::function<void(FbxIO&)> mWrite;
    FbxStatus::EStatusCode mCode;
    const char* mText;
};

TEST(FbxIOBinary, MisuseAndBadArraysFailWithTheirTexts) {
    // Static, so that the lambdas can use the array without capturing it.
    static const double kValues[4] = {1, 2, 3, 4};
    const std::vector<FailureCase> cases = {
        {"value before any record", [](FbxIO& io) { io.FieldWriteI(1); },
         FbxStatus::eInvalidParameter, "Write field error : Field not opened"},
        {"record begun while another is open",
         [](FbxIO& io) {
             // "A" has no block yet, so "B" cannot be its child. A record has to be ended or get a
             // block before the next one begins.
             io.FieldWriteBegin("A");
             io.FieldWriteBegin("B");
         },
         FbxStatus::eFailure, "Begin Field error: last field not closed"},
        {"value after the block",
         [](FbxIO& io) {
             // The values of a record come before its block. Once the block is closed, only the
             // end of the record may follow.
             io.FieldWriteBegin("A");
             io.FieldWriteBlockBegin();
             io.FieldWriteBlockEnd();
             io.FieldWriteI(1);
         },
         FbxStatus::eInvalidParameter, "Write field error : Field not opened"},
        {"block end without block", [](FbxIO& io) { io.FieldWriteBlockEnd(); },
         FbxStatus::eInvalidParameter, "Write field error : Field not opened"},
        {"null raw data", [](FbxIO& io) { io.FieldWriteR("R", nullptr, 4); },
         FbxStatus::eInvalidParameter, "Write field error : NULL value"},
        {"negative array count", [](FbxIO& io) { io.FieldWriteArrayD("A", -1, kValues); },
         FbxStatus::eInvalidParameter, "Write Array Count : negative count"},
        {"null array", [](FbxIO& io) { io.FieldWriteArrayD("A", 4, nullptr); },
         FbxStatus::eInvalidParameter, "Write Field Error : NULL pointer received"},
        {"no components", [](FbxIO& io) { io.FieldWriteArrayD("A", 4, kValues, 0); },
         FbxStatus::eInvalidParameter, "Write Array Error : Size must be at least one"},
        {"more than 2^30 entries",
         [](FbxIO& io) {
             // (2^29 + 1) * 2 is 2^30 + 2 entries. The array behind the pointer is only 32 bytes
             // long, so the count must be rejected before any data is read. The same holds for the
             // next case, where 2^29 doubles stay below the entry limit but need 2^32 bytes, one
             // more than a 32-bit length can express.
             io.FieldWriteArrayI("A", (1 << 29) + 1, reinterpret_cast<const int*>(kValues), 2);
         },
         FbxStatus::eInvalidParameter,
         "Write Array Error : Attempt to write too many entries in the array"},
        {"byte length beyond 32 bits",
         [](FbxIO& io) { io.FieldWriteArrayD("A", 1 << 29, kValues); },
         FbxStatus::eInvalidParameter,
         "Write Array Error : Attempt to write too many entries in the array"},
        {"nested too deeply",
         [](FbxIO& io) {
             // The blocks are left open on purpose. The status must still name the nesting and not
             // the unclosed records, because the first error is kept.
             for (int i = 0; i < 201; ++i) {
                 io.FieldWriteBegin("N");
                 io.FieldWriteBlockBegin();
             }
         },
         FbxStatus::eFailure, "Write field error : too many nested blocks"},
        {"name longer than its length byte",
         [](FbxIO& io) { io.FieldWriteI(std::string(256, 'n'), 1); }, FbxStatus::eInvalidParameter,
         "Write field error : record name too long"},
    };
    ScratchFolder scratch;
    for (const FailureCase& testCase : cases) {
        FbxStatus status;
        const std::string bytes = WriteThroughStream(
            scratch.File("f.fbx"), StreamSetup{},
            [&](FbxIO& io) {
                // A good record before and after the misuse: the first shows that earlier output
                // does not save the file, the second that a later valid call does not clear the
                // error.
                io.FieldWriteI("Before", 1);
                testCase.mWrite(io);
                io.FieldWriteI("After", 2);
            },
            status);
        EXPECT_EQ(status.GetCode(), testCase.mCode) << testCase.mLabel;
        EXPECT_STREQ(status.GetErrorString(), testCase.mText) << testCase.mLabel;
        // A failed export leaves no file behind, not even a truncated one.
        EXPECT_TRUE(bytes.empty()) << testCase.mLabel;
        // Looks at the folder and not only at the target path, so a leftover temporary file would
        // be noticed as well.
        EXPECT_TRUE(scratch.Entries().empty()) << testCase.mLabel;
    }
}

TEST(FbxIOBinary, RecordLeftOpenFailsTheClose) {
    // The check belongs to the bookkeeping of open records and not to an encoding, so both are
    // tried.
    for (bool binary : {true, false}) {
        ScratchFolder scratch;
        StreamSetup setup;
        setup.mBinary = binary;
        FbxStatus status;
        const std::string bytes = WriteThroughStream(
            scratch.File("o.fbx"), setup,
            [](FbxIO& io) {
                // Everything up to here is valid, and the error comes up only at the close. The
                // complete header does not save the file: it is discarded like after any other
                // failure.
                io.ProjectWriteHeader(nullptr);
                io.FieldWriteBegin("Objects");
                io.FieldWriteBlockBegin();
            },
            status);
        EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);
        EXPECT_STREQ(status.GetErrorString(), "Close error: last field not closed");
        EXPECT_TRUE(bytes.empty());
        EXPECT_TRUE(scratch.Entries().empty());
    }
}

TEST(FbxIOBinary, ArraysNeedFbx7Support) {
    ScratchFolder scratch;
    StreamSetup setup;
    // Version 6100 with FBX 7 support off, the combination a writer of old files uses. The array
    // is refused with an error, not written in some other form.
    setup.mFbx7Support = false;
    setup.mVersion = 6100;
    FbxStatus status;
    const double values[2] = {1, 2};
    WriteThroughStream(
        scratch.File("a.fbx"), setup, [&](FbxIO& io) { io.FieldWriteArrayD("A", 2, values); },
        status);
    EXPECT_EQ(status.GetCode(), FbxStatus::eInvalidParameter);
    EXPECT_STREQ(status.GetErrorString(),
                 "Write field error : Arrays are not supported in FBX files versions prior to 7.0");
}

TEST(FbxIOBinary, FirstErrorIsKept) {
    ScratchFolder scratch;
    FbxStatus status;
    WriteThroughStream(
        scratch.File("e.fbx"), StreamSetup{},
        [](FbxIO& io) {
            // Two different mistakes in a row. The value outside a record fails first, and the
            // nested begin, which has a message of its own, must not replace that text. The first
            // message points to the cause, later ones are often just its consequences.
            io.FieldWriteI(1);
            io.FieldWriteBegin("A");
            io.FieldWriteBegin("B");
        },
        status);
    EXPECT_STREQ(status.GetErrorString(), "Write field error : Field not opened");
}

TEST(FbxIOBinary, HeaderNeedsAnOpenFile) {
    FbxStatus status;
    FbxIO io(FbxIO::eBinary32, status);
    EXPECT_FALSE(io.ProjectWrite_BeginFileHeader());
    EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);
    // The message ends in a blank, and the comparison includes it.
    EXPECT_STREQ(status.GetErrorString(), "Unable to create file ");
}

TEST(FbxIOBinary, EncryptionIsRefused) {
    ScratchFolder scratch;
    FbxStatus status;
    FbxIO io(FbxIO::eBinary32, status);
    // The last argument asks for encryption. The call fails before anything is created, so the
    // folder stays empty and there is nothing to clean up.
    EXPECT_FALSE(io.ProjectCreateEmpty(scratch.File("e.fbx"), nullptr, 7400, true, true));
    EXPECT_EQ(status.GetCode(), FbxStatus::eFailure);
    EXPECT_TRUE(scratch.Entries().empty());
}

TEST(FbxIOBinary, RawDataLimitDependsOnTheEncoding) {
    const std::string data(3000, 'r');
    // Binary accepts all 3000 bytes, even without FBX 7 support, while ASCII has a limit that
    // depends on that support. Base64 turns 3 bytes into 4 characters, so 2688 bytes become 3584
    // and 762 become 1016. Each limit is tested with its last accepted size and with one byte
    // more.
    const struct {
        bool mBinary;
        bool mFbx7;
        std::size_t mSize;
        bool mAccepted;
    } cases[] = {{true, false, 3000, true},
                 {false, true, 2688, true},
                 {false, true, 2689, false},
                 {false, false, 762, true},
                 {false, false, 763, false}};
    ScratchFolder scratch;
    for (const auto& testCase : cases) {
        StreamSetup setup;
        setup.mBinary = testCase.mBinary;
        setup.mFbx7Support = testCase.mFbx7;
        FbxStatus status;
        WriteThroughStream(
            scratch.File("r.fbx"), setup,
            [&](FbxIO& io) { io.FieldWriteR("R", data.data(), testCase.mSize); }, status);
        // The size alone decides here: the data is the same buffer each time, cut to mSize.
        EXPECT_EQ(status.Error(), !testCase.mAccepted) << testCase.mSize;
        if (!testCase.mAccepted) {
            EXPECT_STREQ(status.GetErrorString(), "Raw data size too large for current file mode");
        }
    }
}

}  // namespace
}  // namespace vkfbx
