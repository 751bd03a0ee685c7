// Where the benchmarks write their files: VKFBX_BENCH_DIR when set, else /dev/shm (memory,
// so the disk does not blur the figures), else /tmp.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string BenchFolder() {
    if (const char* folder = std::getenv("VKFBX_BENCH_DIR")) {
        return folder;
    }
    return std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
}
