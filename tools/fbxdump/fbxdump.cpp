// fbxdump: reads a binary or ASCII FBX file of any writer and prints its records as indented
// text. What is irregular in the file (another writer's footer, a list without its null
// record, a list broken part way) is reported on stderr as a warning and the readable records
// are printed. Exits 0 when records could be read, 1 when nothing can be read (or, with
// --strict, on the first irregularity: the checks of this project's own files) and 2 for a
// usage error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fbxreader.h"

namespace {

void PrintUsage() {
    std::fputs(
        "usage: fbxdump [--full] [--check] [--strict] FILE\n"
        "  --full    print every array element (default: the first 16)\n"
        "  --check   print no records, only the warnings (or the error)\n"
        "  --strict  fail on the first irregularity instead of warning\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    vkfbx::reader::DumpOptions options;
    bool checkOnly = false;
    bool strict = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) {
            options.mMaxArrayElements = 0;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            checkOnly = true;
        } else if (std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
        } else if (argv[i][0] == '-' || path != nullptr) {
            PrintUsage();
            return 2;
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr) {
        PrintUsage();
        return 2;
    }
    vkfbx::reader::File file;
    std::string error;
    std::vector<std::string> warnings;
    const bool read = strict ? vkfbx::reader::ReadFile(path, file, error)
                             : vkfbx::reader::ReadFileLeniently(path, file, error, warnings);
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "fbxdump: %s: warning: %s\n", path, warning.c_str());
    }
    if (!read) {
        std::fprintf(stderr, "fbxdump: %s: malformed FBX file: %s\n", path, error.c_str());
        return 1;
    }
    if (!checkOnly) {
        const std::string text = vkfbx::reader::Dump(file, options);
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            std::fprintf(stderr, "fbxdump: cannot write the output\n");
            return 1;
        }
    }
    return 0;
}
