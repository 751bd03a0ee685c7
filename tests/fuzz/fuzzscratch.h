// Shared helpers of the fuzz targets: a scratch folder of the process, whole-file reads and a
// check that a folder holds no temporary file of the library.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

namespace vkfbx::fuzz {

// The bytes of the file being checked; a fault saves them to the path in the environment
// variable VKFBX_FUZZ_SAVE_FILE when it is set, to look at them.
inline std::string& FileUnderCheck() {
    static std::string bytes;
    return bytes;
}

// Stops the run with a message: libFuzzer records the input that got here as a crash.
[[noreturn]] inline void Fault(const std::string& pWhat) {
    std::fprintf(stderr, "FUZZ FAULT: %s\n", pWhat.c_str());
    if (const char* save = std::getenv("VKFBX_FUZZ_SAVE_FILE")) {
        std::ofstream(save, std::ios::binary) << FileUnderCheck();
    }
    std::fflush(stderr);
    std::abort();
}

#define VKFBX_FUZZ_CHECK(cond, what)                                             \
    do {                                                                         \
        if (!(cond)) {                                                           \
            ::vkfbx::fuzz::Fault(std::string(#cond " -- ") + std::string(what)); \
        }                                                                        \
    } while (false)

// A folder of this process under the temporary folder, removed when the process ends.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        // Memory-backed when the system has it: every export syncs its file before the rename.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vkfbx-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            Fault("cannot create a scratch folder");
        }
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern;
    }();
    return folder;
}

// The bytes of a file, or nothing when it does not exist or is not a regular file.
inline std::optional<std::string> ReadWholeFile(const std::string& pPath) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(pPath, error)) {
        return std::nullopt;
    }
    std::ifstream stream(pPath, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

// The name of a leftover temporary file in pFolder (hidden ".*.tmp" entries), or "".
inline std::string LeftoverTemporaryFile(const std::string& pFolder) {
    std::string found;
    if (DIR* dir = opendir(pFolder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name[0] == '.' && name.ends_with(".tmp")) {
                found = name;
            }
        }
        closedir(dir);
    }
    return found;
}

}  // namespace vkfbx::fuzz
