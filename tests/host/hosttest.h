/*
 * A tiny harness for host tests: C99 programs that load libVelkorFBXNative.so with dlopen,
 * resolve its functions with dlsym and call them exactly as a host application does.
 *
 * A host test's main() calls ht_open(argc, argv), resolves functions with HT_RESOLVE, checks
 * results with the HT_CHECK macros and returns ht_finish(). Argument 1 is the library path,
 * argument 2 a scratch folder for files the test writes.
 */
#ifndef VKFBX_HOSTTEST_H
#define VKFBX_HOSTTEST_H

#include <dlfcn.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "VelkorFBXNative.h"

typedef struct HostTest {
    void* library;
    const char* libraryPath;
    const char* scratchFolder;
    int failures;
    int checks;
} HostTest;

static HostTest ht;

#define HT_CHECK(cond)                                                               \
    do {                                                                             \
        ++ht.checks;                                                                 \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++ht.failures;                                                           \
        }                                                                            \
    } while (0)

#define HT_CHECK_NEAR(actual, expected, tolerance)                                         \
    do {                                                                                   \
        double ht_a_ = (double)(actual), ht_e_ = (double)(expected);                       \
        ++ht.checks;                                                                       \
        if (!(fabs(ht_a_ - ht_e_) <= (tolerance))) {                                       \
            fprintf(stderr, "%s:%d: %s is %.9g, expected %.9g (tolerance %g)\n", __FILE__, \
                    __LINE__, #actual, ht_a_, ht_e_, (double)(tolerance));                 \
            ++ht.failures;                                                                 \
        }                                                                                  \
    } while (0)

/* Resolves the exported function `name` into the function pointer `var` (of type
 * PFN_name). ISO C has no conversion from void* to a function pointer; copying the bytes is
 * the form POSIX sanctions for dlsym. */
#define HT_RESOLVE(var, name)                  \
    do {                                       \
        void* ht_sym_ = ht_symbol(#name);      \
        memcpy(&(var), &ht_sym_, sizeof(var)); \
    } while (0)

static void* ht_symbol(const char* name) {
    void* symbol = dlsym(ht.library, name);
    if (symbol == NULL) {
        fprintf(stderr, "missing exported function %s: %s\n", name, dlerror());
        exit(2);
    }
    return symbol;
}

static void ht_open(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s <libVelkorFBXNative.so> <scratch folder>\n", argv[0]);
        exit(2);
    }
    ht.libraryPath = argv[1];
    ht.scratchFolder = argv[2];
    if (mkdir(ht.scratchFolder, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "cannot create scratch folder %s\n", ht.scratchFolder);
        exit(2);
    }
    ht.library = dlopen(ht.libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (ht.library == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", ht.libraryPath, dlerror());
        exit(2);
    }
}

/* Writes "<scratch folder>/<name>" into `out` (of `size` bytes). */
static inline const char* ht_scratch_path(char* out, size_t size, const char* name) {
    snprintf(out, size, "%s/%s", ht.scratchFolder, name);
    return out;
}

static int ht_finish(void) {
    if (dlclose(ht.library) != 0) {
        fprintf(stderr, "dlclose failed: %s\n", dlerror());
        ++ht.failures;
    }
    if (ht.checks == 0) {
        fprintf(stderr, "no checks ran\n");
        return 1;
    }
    fprintf(stderr, "%d checks, %d failed\n", ht.checks, ht.failures);
    return ht.failures == 0 ? 0 : 1;
}

#endif /* VKFBX_HOSTTEST_H */
