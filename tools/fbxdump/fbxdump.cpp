// fbxdump: reads a binary or ASCII FBX file, checks its structure and prints its records as
// indented text. Exits 0 for a well-formed file, 1 for a malformed or unreadable one and 2
// for a usage error.
#include <cstdio>
#include <cstring>
#include <string>

#include "fbxreader.h"

namespace {

void PrintUsage() {
    std::fputs(
        "usage: fbxdump [--full] [--check] FILE\n"
        "  --full   print every array element (default: the first 16)\n"
        "  --check  print nothing for a well-formed file, only check it\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    vkfbx::reader::DumpOptions options;
    bool checkOnly = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) {
            options.mMaxArrayElements = 0;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            checkOnly = true;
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
    if (!vkfbx::reader::ReadFile(path, file, error)) {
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
