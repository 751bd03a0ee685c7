// The record reader used by the tests must reject malformed files, or the other tests would
// prove nothing. Each case damages a well-formed file in one place.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "fbxiotesting.h"
#include "fbxreader.h"

namespace vkfbx {
namespace {

using testing::ScratchFolder;
using testing::StreamSetup;

// Writes a small file through a real stream and returns its bytes, so that each test starts from
// well-formed input: a header and one Geometry with three values and two arrays. The layout must
// follow the version, since 7500 uses 64-bit record fields where 7400 uses 32-bit ones.
std::string SampleFile(bool pBinary, int pVersion) {
    ScratchFolder scratch;
    StreamSetup setup;
    setup.mBinary = pBinary;
    setup.mVersion = pVersion;
    setup.mLayout = FbxIO::BinaryTypeForVersion(pVersion);
    std::vector<double> values(300);
    // The values repeat every 17 elements, which compresses well: the stream stores this array as
    // zlib, while the three indices below stay raw. The damage cases need one array of each kind.
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<double>(i % 17);
    }
    const std::int32_t indices[3] = {0, 1, -3};
    // Fields are closed in the reverse order of their opening, and the values of Geometry come
    // before its block, as they belong to the record and not to its children.
    return testing::WriteThroughStream(scratch.File("s.fbx"), setup, [&](FbxIO& io) {
        io.ProjectWriteHeader(nullptr);
        io.FieldWriteBegin("Objects");
        io.FieldWriteBlockBegin();
        io.FieldWriteBegin("Geometry");
        io.FieldWriteLL(12345);
        io.FieldWriteS("Geometry::Cube");
        io.FieldWriteS("Mesh");
        io.FieldWriteBlockBegin();
        io.FieldWriteArrayD("Vertices", 300, values.data());
        io.FieldWriteArrayI("PolygonVertexIndex", 3, indices);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    });
}

// Returns the first match. Needles for binary names start with the length byte, so that
// \x08Geometry finds the record name and not the class text in its second value, which follows a 1
// byte.
std::size_t Find(const std::string& pBytes, const std::string& pNeedle) {
    const std::size_t at = pBytes.find(pNeedle);
    EXPECT_NE(at, std::string::npos) << pNeedle;
    return at;
}

// Overwrites bytes without moving any, so offsets elsewhere stay true. memcpy is used because the
// offset need not be aligned, and the template argument fixes how many bytes change.
template <typename T>
void Poke(std::string& pBytes, std::size_t pOffset, T pValue) {
    std::memcpy(pBytes.data() + pOffset, &pValue, sizeof pValue);
}

TEST(FbxReader, ReadsWhatTheStreamWrites) {
    for (bool binary : {true, false}) {
        for (int version : {7400, 7500}) {
            const std::string bytes = SampleFile(binary, version);
            reader::File file;
            std::string error;
            ASSERT_TRUE(reader::Parse(bytes, file, error)) << error;
            const reader::Record& geometry = *file.Find("Objects")->Find("Geometry");
            EXPECT_EQ(geometry.mValues[0].mInt, 12345);
            EXPECT_EQ(geometry.mValues[1].Text(), "Geometry::Cube");
            const reader::Value& vertices = geometry.Find("Vertices")->mValues[0];
            ASSERT_EQ(vertices.mReals.size(), 300u);
            EXPECT_EQ(vertices.mReals[299], 299 % 17);
            if (binary) {
                EXPECT_EQ(vertices.mArrayEncoding, 1u);
                // Binary files store the name first, then a 0 and a 1 byte, then the class: 4 + 2
                // + 8 = 14 bytes. The length is passed because the 0 would otherwise end the text.
                EXPECT_EQ(geometry.mValues[1].mBytes, std::string("Cube\x00\x01Geometry", 14));
            }
            EXPECT_EQ(geometry.Find("PolygonVertexIndex")->mValues[0].mInts,
                      (std::vector<std::int64_t>{0, 1, -3}));
        }
    }
}

// One kind of damage and the error it must cause. An empty mMessage matches whatever the reader
// says, so such a case proves only that the file is rejected.
struct DamageCase {
    const char* mLabel;
    std::function<void(std::string&)> mDamage;
    const char* mMessage;  // Part of the reader's error text.
};

TEST(FbxReader, RejectsDamagedBinaryFiles) {
    const std::string good = SampleFile(true, 7400);
    // Offsets from the end of the file step back over 16 bytes of footer magic and the 120 bytes
    // before them to reach the version and, further back, the padding.
    const std::vector<DamageCase> cases = {
        {"truncated footer", [](std::string& b) { b.pop_back(); }, "footer is truncated"},
        {"missing footer", [](std::string& b) { b.resize(b.size() - 170); }, ""},
        {"bad magic", [](std::string& b) { b[3] = 'x'; }, "not an FBX file"},
        {"end offset one too far",
         [](std::string& b) {
             // name is the position of the length byte before the name. The three 32-bit fields in
             // front of it are the end offset at -12, the number of values at -8 and the byte
             // length of the property list at -4.
             const std::size_t name = Find(b, "\x08Geometry");
             std::uint32_t end;
             std::memcpy(&end, b.data() + name - 12, 4);
             Poke<std::uint32_t>(b, name - 12, end + 1);
         },
         "end offset"},
        {"property list longer than its values",
         [](std::string& b) {
             const std::size_t name = Find(b, "\x08Geometry");
             std::uint32_t length;
             std::memcpy(&length, b.data() + name - 4, 4);
             // One byte less than the three values take, so the last one crosses the end of the
             // list.
             Poke<std::uint32_t>(b, name - 4, length - 1);
         },
         "runs past the property list"},
        {"property count too small",
         [](std::string& b) {
             const std::size_t name = Find(b, "\x08Geometry");
             // Three values were written; with a count of 2 the bytes of the string Mesh are left
             // over.
             Poke<std::uint32_t>(b, name - 8, 2);
         },
         "bytes more than its values"},
        {"unknown type code", [](std::string& b) { b[Find(b, "\x08Geometry") + 9] = 'Q'; },
         "unknown property type code"},
        {"damaged zlib data",
         [](std::string& b) {
             const std::size_t array = Find(b, "\x08Vertices") + 9;
             for (int i = 0; i < 8; ++i) {
                 // An array starts with its type code, then element count, encoding and stored
                 // length of 4 bytes each: 1 + 3 * 4 = 13. Two more bytes pass the zlib header, so
                 // the damage hits the compressed data.
                 b[array + 13 + 2 + static_cast<std::size_t>(i)] ^= 0x5A;
             }
         },
         "zlib array"},
        {"unknown array encoding",
         [](std::string& b) { Poke<std::uint32_t>(b, Find(b, "\x08Vertices") + 9 + 5, 2); },
         "unknown array encoding 2"},
        {"raw array with a wrong length",
         [](std::string& b) {
             const std::size_t array = Find(b, "\x12PolygonVertexIndex") + 19;
             // The count goes from 3 to 4 while the stored data stays 12 bytes; four 32-bit
             // integers would need 16.
             Poke<std::uint32_t>(b, array + 1, 4);
         },
         "expected 16"},
        {"null record with a non-zero byte",
         [](std::string& b) {
             reader::File file;
             std::string error;
             // Parsing the still undamaged bytes gives the offset, so it need not be worked out by
             // hand. A failed ASSERT leaves only this lambda, not the test.
             ASSERT_TRUE(reader::Parse(b, file, error));
             b[file.mSections[0].mNullRecordOffset + 5] = 1;
         },
         "null record with non-zero fields"},
        {"footer magic", [](std::string& b) { b[b.size() - 1] ^= 1; }, "footer magic is wrong"},
        {"footer version", [](std::string& b) { b[b.size() - 16 - 120 - 4] ^= 1; },
         "footer version"},
        {"footer padding", [](std::string& b) { b[b.size() - 16 - 120 - 8 - 1] = 1; },
         "footer padding"},
        {"footer code",
         [](std::string& b) {
             reader::File file;
             std::string error;
             ASSERT_TRUE(reader::Parse(b, file, error));
             b[file.mSections[0].mFooter.mOffset + 3] ^= 1;
         },
         "footer code does not match CreationTime"},
        {"file id",
         [](std::string& b) {
             // The literal is split because F is a hex digit and would become part of the \x06
             // escape. Seven bytes of length and name, then one of type code and four of length,
             // lead to the first byte of the id.
             b[Find(b,
                    "\x06"
                    "FileId") +
               7 + 5] ^= 1;
         },
         "FileId does not match CreationTime"},
        {"version in the header extension",
         [](std::string& b) { Poke<std::uint32_t>(b, 23, 7300); }, "footer version"},
    };
    for (const DamageCase& testCase : cases) {
        std::string bytes = good;
        testCase.mDamage(bytes);
        reader::File file;
        std::string error;
        EXPECT_FALSE(reader::Parse(bytes, file, error)) << testCase.mLabel;
        EXPECT_NE(error.find(testCase.mMessage), std::string::npos)
            << testCase.mLabel << ": " << error;
    }
}

// Read leniently, the same damage is a warning with its position, and the records that can be
// read are kept: a broken list ends where it broke.
TEST(FbxReader, LenientReadingWarnsAndKeepsWhatCanBeRead) {
    const std::string good = SampleFile(true, 7400);
    const std::vector<DamageCase> cases = {
        {"truncated footer", [](std::string& b) { b.pop_back(); }, "footer is truncated"},
        {"missing footer", [](std::string& b) { b.resize(b.size() - 170); }, "footer"},
        {"end offset one too far",
         [](std::string& b) {
             const std::size_t name = Find(b, "\x08Geometry");
             std::uint32_t end;
             std::memcpy(&end, b.data() + name - 12, 4);
             Poke<std::uint32_t>(b, name - 12, end + 1);
         },
         "end offset"},
        {"unknown type code", [](std::string& b) { b[Find(b, "\x08Geometry") + 9] = 'Q'; },
         "unknown property type code"},
        {"footer magic", [](std::string& b) { b[b.size() - 1] ^= 1; }, "footer magic is wrong"},
        {"file id",
         [](std::string& b) {
             b[Find(b,
                    "\x06"
                    "FileId") +
               7 + 5] ^= 1;
         },
         "FileId does not match CreationTime"},
        {"no null record at the end",
         [](std::string& b) {
             reader::File file;
             std::string error;
             ASSERT_TRUE(reader::Parse(b, file, error));
             // Cuts off the null record and the footer behind it, so that the list simply stops.
             b.resize(file.mSections[0].mNullRecordOffset);
         },
         "record list ends without a null record"},
    };
    for (const DamageCase& testCase : cases) {
        SCOPED_TRACE(testCase.mLabel);
        std::string bytes = good;
        testCase.mDamage(bytes);
        reader::File file;
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(reader::ParseLeniently(bytes, file, error, warnings)) << error;
        bool named = false;
        // One damage can cause several warnings, so the expected text may stand in any of them.
        for (const std::string& warning : warnings) {
            named = named || warning.find(testCase.mMessage) != std::string::npos;
        }
        EXPECT_TRUE(named) << (warnings.empty() ? std::string("no warning") : warnings.front());
        ASSERT_FALSE(file.mSections.empty());
        // Both top-level records survive, even where the damage lies inside Objects.
        EXPECT_NE(file.Find("FBXHeaderExtension"), nullptr);
        EXPECT_NE(file.Find("Objects"), nullptr);
    }
    // A good file reads without a warning, as strictly.
    reader::File file;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(reader::ParseLeniently(good, file, error, warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    // Nothing readable fails.
    EXPECT_FALSE(reader::ParseLeniently(good.substr(0, 27), file, error, warnings));
    // The signature is 23 bytes with zeros in it, hence the explicit length; four zero bytes stand
    // as version. Read as a record, the 0xff bytes give an end offset far beyond the 67 bytes of
    // input.
    EXPECT_FALSE(reader::ParseLeniently(std::string("Kaydara FBX Binary  \0\x1a\0", 23) +
                                            std::string(4, '\0') + std::string(40, '\xff'),
                                        file, error, warnings));
}

TEST(FbxReader, RejectsDamagedAsciiFiles) {
    const std::string good = SampleFile(false, 7400);
    // Captures copies, since the returned function runs after the arguments are gone. It changes
    // the first match only; the new text may have another length, as ASCII records hold no byte
    // offsets.
    const auto replace = [](const std::string& pFrom, const std::string& pTo) {
        return [pFrom, pTo](std::string& b) { b.replace(Find(b, pFrom), pFrom.size(), pTo); };
    };
    const std::vector<DamageCase> cases = {
        {"missing closing brace", [](std::string& b) { b.erase(b.rfind('}')); },
         "file ends inside a block"},
        {"extra closing brace", [](std::string& b) { b += "}\n"; }, "'}' without an open block"},
        {"array count", replace("*300 {", "*301 {"), "announces 301 elements but holds 300"},
        {"array element", replace("a: 0,1,2", "a: 0,x,2"), "array element is not a number"},
        {"missing comma", replace("12345, \"Geometry::Cube\"", "12345 \"Geometry::Cube\""),
         "without a comma"},
        {"unterminated string", replace("\"Mesh\"", "\"Mesh"), ""},
        {"title", replace("; FBX 7.4.0 project file", "; FBX seven"), "title comment"},
        {"version mismatch", replace("FBXVersion: 7400", "FBXVersion: 7500"),
         "FBXVersion does not match"},
    };
    for (const DamageCase& testCase : cases) {
        std::string bytes = good;
        testCase.mDamage(bytes);
        reader::File file;
        std::string error;
        EXPECT_FALSE(reader::Parse(bytes, file, error)) << testCase.mLabel;
        EXPECT_NE(error.find(testCase.mMessage), std::string::npos)
            << testCase.mLabel << ": " << error;
    }
}

#ifdef VKFBX_FBXDUMP
struct ToolRun {
    // -1 stays when the tool could not be started, and is also set when it did not exit normally.
    int mExitCode = -1;
    std::string mOutput;
};

// Runs the tool through the shell and gathers standard output and error in one text. Callers quote
// paths in pArguments themselves, as options stand unquoted beside them.
ToolRun RunFbxDump(const std::string& pArguments) {
    ToolRun run;
    const std::string command = std::string("'") + VKFBX_FBXDUMP + "' " + pArguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return run;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.mOutput.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so it must be taken apart.
    run.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(FbxDump, PrintsTheRecordTreeAndRejectsMalformedFiles) {
    ScratchFolder scratch;
    const std::string path = scratch.File("dump.fbx");
    testing::WriteBytes(path, SampleFile(true, 7500));
    const ToolRun good = RunFbxDump("'" + path + "'");
    EXPECT_EQ(good.mExitCode, 0) << good.mOutput;
    EXPECT_NE(good.mOutput.find("; binary FBX 7500, 64-bit records, 1 section(s)\n"),
              std::string::npos)
        << good.mOutput;
    EXPECT_NE(good.mOutput.find("\n  Geometry: L 12345, S \"Geometry::Cube\", S \"Mesh\" {\n"),
              std::string::npos)
        << good.mOutput;
    EXPECT_NE(good.mOutput.find("    Vertices: d[300] zlib "), std::string::npos) << good.mOutput;
    EXPECT_NE(good.mOutput.find("    PolygonVertexIndex: i[3] raw {0,1,-3}\n"), std::string::npos)
        << good.mOutput;
    EXPECT_NE(good.mOutput.find("; footer at offset "), std::string::npos);

    std::string damaged = testing::ReadBytes(path);
    damaged.resize(damaged.size() - 1);
    testing::WriteBytes(path, damaged);
    const ToolRun bad = RunFbxDump("--strict '" + path + "'");
    EXPECT_EQ(bad.mExitCode, 1);
    EXPECT_NE(bad.mOutput.find("malformed FBX file: offset "), std::string::npos) << bad.mOutput;
    // Without --strict the records are shown and the footer is a warning.
    const ToolRun shown = RunFbxDump("'" + path + "'");
    EXPECT_EQ(shown.mExitCode, 0) << shown.mOutput;
    EXPECT_NE(shown.mOutput.find(": warning: offset "), std::string::npos) << shown.mOutput;
    EXPECT_NE(shown.mOutput.find("    PolygonVertexIndex: i[3] raw {0,1,-3}\n"), std::string::npos)
        << shown.mOutput;
    // Nothing readable after the header: a failure in both modes.
    testing::WriteBytes(path, damaged.substr(0, 40));
    // 40 bytes leave 13 after the 27-byte file header, too few for the start of one 64-bit record,
    // which takes 25.
    EXPECT_EQ(RunFbxDump("'" + path + "'").mExitCode, 1);
    EXPECT_EQ(RunFbxDump("--check '" + path + "'").mExitCode, 1);

    // Exit code 2 marks a call without a file, 1 a file that cannot be read.
    EXPECT_EQ(RunFbxDump("").mExitCode, 2);
    EXPECT_EQ(RunFbxDump("'" + scratch.File("missing.fbx") + "'").mExitCode, 1);
}
#endif

}  // namespace
}  // namespace vkfbx
