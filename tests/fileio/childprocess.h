// Running part of a test in a child process, for failures that need process-wide limits (a
// file size limit, another user) that must not leak into the test process.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

namespace vkfbx::testing {

// Runs pBody in a child process prepared by pPrepare and returns the text the body returned.
inline std::string RunInChild(const std::function<bool()>& pPrepare,
                              const std::function<std::string()>& pBody) {
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return std::string();
    }
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return std::string();
    }
    if (child == 0) {
        close(channel[0]);
        std::string result = pPrepare() ? pBody() : std::string("child setup failed");
        std::size_t written = 0;
        while (written < result.size()) {
            const ssize_t n = write(channel[1], result.data() + written, result.size() - written);
            if (n <= 0) {
                _exit(2);
            }
            written += static_cast<std::size_t>(n);
        }
        close(channel[1]);
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return result;
}

// Lets the files of the calling process grow to pBytes only; for a child's pPrepare.
inline bool LimitFileSize(rlim_t pBytes) {
    // Without this the kernel kills the process instead of failing the write.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = pBytes;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace vkfbx::testing
