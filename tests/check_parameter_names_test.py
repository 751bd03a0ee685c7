#!/usr/bin/env python3
"""The parameter-name checker (tools/check_parameter_names.py) on small sources: which names
it reports under each folder's rule, and which parenthesised lists it leaves alone."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import check_parameter_names as checker  # noqa: E402

# (file, source, names reported)
CASES = [
    # Object model: lower camel case; the prefixed form is the other folders' rule.
    ("core/a.h", "void SetName(const char* name, int count = 2);", []),
    ("core/a.h", "void SetName(const char* pName, int Count);", ["Count", "pName"]),
    ("scene/a.cpp", "FbxNode* FbxNode::Find(const std::vector<int>& pIds) const {\n}", ["pIds"]),
    ("scene/a.h", "explicit Status(ECode pCode) : mCode(pCode) {}", ["pCode"]),
    ("scene/a.h", "void Log(ECode code, const char* pFormat, ...) __attribute__((format(printf, 2, 3)));",
     ["pFormat"]),
    # Elsewhere: p before upper camel case; pp for a pointer the callee fills.
    ("fileio/a.cpp", "bool Write(FbxIO& pIO, const char* name) {\n    return true;\n}", ["name"]),
    ("api/a.cpp", "void Dispose(Context** ppContext, int32_t pCount);", []),
    ("api/a.cpp", "auto less = [](int a, int pB) { return a < pB; };", ["a"]),
    ("fileio/a.cpp", "void Visit(void (*callback)(int), int pDepth);", ["callback"]),
    ("fileio/a.h", "Quaternion(float qx, float pY) : x(qx), y(pY) {}", ["qx"]),
    # Calls, expressions, casts, control statements, comments and strings are no declarations.
    ("fileio/a.cpp", "void F(int pA) {\n    G(a, b);\n    if (x * y) {\n    }\n"
     "    std::memcpy(&bits, &pA, sizeof bits);\n    H(\"int value)\");\n"
     "    // void K(int bad);\n    return static_cast<int>(pA);\n}", []),
    # Unnamed and void parameter lists pass.
    ("fileio/a.h", "void F(int, const char*);\nvoid G(void);\nvoid H(...);", []),
]


class CheckerTest(unittest.TestCase):
    def test_cases(self):
        for path, source, expected in CASES:
            with self.subTest(path=path, source=source):
                with tempfile.TemporaryDirectory() as folder:
                    target = Path(folder) / path
                    target.parent.mkdir(parents=True)
                    target.write_text(source + "\n")
                    checker.ROOT = Path(folder)
                    found = sorted(name for _, name in checker.check(path))
                self.assertEqual(found, sorted(expected))

    def test_line_numbers_survive_comments_and_preprocessor_lines(self):
        source = "#include <a>\n/* one\n two */\n#define X(a) a\nvoid F(int bad);\n"
        with tempfile.TemporaryDirectory() as folder:
            (Path(folder) / "fileio").mkdir()
            (Path(folder) / "fileio/a.h").write_text(source)
            checker.ROOT = Path(folder)
            self.assertEqual(checker.check("fileio/a.h"), [(5, "bad")])


if __name__ == "__main__":
    unittest.main()
