// A preload library that records every file the library finishes writing, so that two builds
// can be shown to write the same bytes for the whole test suite.
//
// The library writes a temporary file and renames it onto the target; this shim sees that
// rename and appends one line per file to $VKFBX_CAPTURE_LOG:
//     <target base name> <size> <64-bit FNV-1a of the bytes> <program and its arguments>
// (size and hash both without the folder occurrences).
// Occurrences of the target's folder (and of the other texts named in Record) are left out
// of the hash: documents records name the file's own path, and scratch folders have random
// names. Files up to 4 MiB are also copied
// to $VKFBX_CAPTURE_DIR/<hash>, for a look at what differs.
//
// The creation time of a file is read from the wall clock; calls of clock_gettime for the
// wall clock made from outside the system's libraries get one fixed moment, so files that do
// not pin their creation time still compare.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int (*RealRename)(const char*, const char*);
static int (*RealClockGettime)(clockid_t, struct timespec*);

static int FromSystemLibrary(const void* pAddress) {
    Dl_info info;
    if (dladdr(pAddress, &info) == 0 || info.dli_fname == NULL) {
        return 0;
    }
    return strncmp(info.dli_fname, "/lib", 4) == 0 || strncmp(info.dli_fname, "/usr/lib", 8) == 0;
}

int clock_gettime(clockid_t pClock, struct timespec* pTime) {
    if (RealClockGettime == NULL) {
        RealClockGettime = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    }
    if (pClock == CLOCK_REALTIME && !FromSystemLibrary(__builtin_return_address(0))) {
        pTime->tv_sec = 1742000000; // 2025-03-15
        pTime->tv_nsec = 123000000;
        return 0;
    }
    return RealClockGettime(pClock, pTime);
}

// Tests name scratch files after their process id, whose digits would shift every offset
// after a path: the project's own code sees one fixed id.
pid_t getpid(void) {
    static pid_t (*real)(void);
    if (real == NULL) {
        real = (pid_t(*)(void))dlsym(RTLD_NEXT, "getpid");
    }
    return FromSystemLibrary(__builtin_return_address(0)) ? real() : 424242;
}

static char* ReadWhole(const char* pPath, size_t* pSize) {
    const int descriptor = open(pPath, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return NULL;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return NULL;
    }
    char* bytes = malloc((size_t)status.st_size + 1);
    size_t done = 0;
    while (bytes != NULL && done < (size_t)status.st_size) {
        const ssize_t got = read(descriptor, bytes + done, (size_t)status.st_size - done);
        if (got <= 0) {
            break;
        }
        done += (size_t)got;
    }
    close(descriptor);
    *pSize = done;
    return bytes;
}

static void Record(const char* pFrom, const char* pTarget) {
    const char* log = getenv("VKFBX_CAPTURE_LOG");
    if (log == NULL) {
        return;
    }
    size_t size = 0;
    char* bytes = ReadWhole(pFrom, &size);
    if (bytes == NULL) {
        return;
    }
    // The texts left out of the hash, longest first at each place: the target's folder as
    // given and as resolved, the first folder under /tmp (a scratch folder with a random
    // name, which may hold more than the target) and the prefixes of $VKFBX_CAPTURE_STRIP
    // (colon-separated, e.g. the build folder).
    char patterns[8][4096];
    size_t lengths[8];
    int patternCount = 0;
    const char* base = strrchr(pTarget, '/') != NULL ? strrchr(pTarget, '/') + 1 : pTarget;
    if (base != pTarget) {
        snprintf(patterns[patternCount], sizeof patterns[0], "%.*s", (int)(base - pTarget - 1),
                 pTarget);
        ++patternCount;
    }
    char resolved[4096];
    if (realpath(base != pTarget ? patterns[0] : ".", resolved) != NULL) {
        snprintf(patterns[patternCount++], sizeof patterns[0], "%s", resolved);
        if (strncmp(resolved, "/tmp/", 5) == 0) {
            const char* end = strchr(resolved + 5, '/');
            snprintf(patterns[patternCount++], sizeof patterns[0], "%.*s",
                     end != NULL ? (int)(end - resolved) : (int)strlen(resolved), resolved);
        }
    }
    const char* strip = getenv("VKFBX_CAPTURE_STRIP");
    while (strip != NULL && *strip != '\0' && patternCount < 8) {
        const char* end = strchr(strip, ':');
        const size_t length = end != NULL ? (size_t)(end - strip) : strlen(strip);
        snprintf(patterns[patternCount++], sizeof patterns[0], "%.*s", (int)length, strip);
        strip = end != NULL ? end + 1 : NULL;
    }
    for (int i = 0; i < patternCount; ++i) {
        lengths[i] = strlen(patterns[i]);
    }
    uint64_t hash = 1469598103934665603ull;
    size_t kept = 0;
    for (size_t i = 0; i < size;) {
        size_t skip = 0;
        for (int p = 0; p < patternCount; ++p) {
            if (lengths[p] > 1 && lengths[p] > skip && i + lengths[p] <= size &&
                memcmp(bytes + i, patterns[p], lengths[p]) == 0) {
                skip = lengths[p];
            }
        }
        if (skip > 0) {
            i += skip;
            continue;
        }
        hash = (hash ^ (unsigned char)bytes[i]) * 1099511628211ull;
        bytes[kept++] = bytes[i];
        ++i;
    }
    char command[1024];
    size_t commandLength = 0;
    const int cmdline = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (cmdline >= 0) {
        const ssize_t got = read(cmdline, command, sizeof command - 1);
        commandLength = got > 0 ? (size_t)got : 0;
        close(cmdline);
    }
    for (size_t i = 0; i < commandLength; ++i) {
        if (command[i] == '\0' || command[i] == '\n' || command[i] == '\t') {
            command[i] = ' ';
        }
    }
    command[commandLength] = '\0';
    const char* dir = getenv("VKFBX_CAPTURE_DIR");
    if (dir != NULL && kept <= (4u << 20)) {
        char copy[4096];
        snprintf(copy, sizeof copy, "%s/%016llx", dir, (unsigned long long)hash);
        const int out = open(copy, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out >= 0) {
            size_t done = 0;
            while (done < kept) {
                const ssize_t put = write(out, bytes + done, kept - done);
                if (put <= 0) {
                    break;
                }
                done += (size_t)put;
            }
            close(out);
        }
    }
    free(bytes);
    const int out = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) {
        return;
    }
    char line[2048];
    const int length = snprintf(line, sizeof line, "%s\t%zu\t%016llx\t%s\n", base, kept,
                                (unsigned long long)hash, command);
    flock(out, LOCK_EX);
    if (length > 0) {
        (void)!write(out, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
    }
    flock(out, LOCK_UN);
    close(out);
}

int rename(const char* pFrom, const char* pTo) {
    if (RealRename == NULL) {
        RealRename = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    }
    const size_t length = strlen(pTo);
    if (length > 4 && strcasecmp(pTo + length - 4, ".fbx") == 0) {
        Record(pFrom, pTo);
    }
    return RealRename(pFrom, pTo);
}
