/*
 * A tiny harness for host tests: C99 programs that load libVelkorFBXNative.so with dlopen,
 * resolve its functions with dlsym and call them exactly as a host application does.
 *
 * A host test's main() calls ht_open(argc, argv), resolves the shared groups of calls it uses
 * with the ht_resolve_* functions and its other functions with HT_RESOLVE, checks results
 * with the HT_CHECK macros and returns ht_finish(). Argument 1 is the library path,
 * argument 2 a scratch folder for files the test writes.
 */
#pragma once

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

/* ----------------------------------------------------------------------------------------
 * The calls most host tests share, resolved by the ht_resolve_* functions (a test resolves
 * the groups it uses and the rest of its calls itself). */

/* Export contexts and the frames of their scenes. */
static PFN_VkFbxCreateContext createContext;
static PFN_VkFbxInitializeContext initializeContext;
static PFN_VkFbxExportScene exportScene;
static PFN_VkFbxGetExportErrorText exportErrorText;
static PFN_VkFbxDisposeContext disposeContext;
static PFN_VkFbxGetSceneRootNode sceneRootNode;
static PFN_VkFbxExportSingleFrame exportFrame;

static inline void ht_resolve_context(void) {
    HT_RESOLVE(createContext, VkFbxCreateContext);
    HT_RESOLVE(initializeContext, VkFbxInitializeContext);
    HT_RESOLVE(exportScene, VkFbxExportScene);
    HT_RESOLVE(exportErrorText, VkFbxGetExportErrorText);
    HT_RESOLVE(disposeContext, VkFbxDisposeContext);
    HT_RESOLVE(sceneRootNode, VkFbxGetSceneRootNode);
    HT_RESOLVE(exportFrame, VkFbxExportSingleFrame);
}

/* Meshes: control points, triangles, and the normal, diffuse UV and material elements. */
static PFN_VkFbxMeshCreateMesh createMesh;
static PFN_VkFbxMeshInitControlPoints initControlPoints;
static PFN_VkFbxMeshSetControlPoint setControlPoint;
static PFN_VkFbxMeshAddPolygon addPolygon;
static PFN_VkFbxMeshCreateElementNormal createElementNormal;
static PFN_VkFbxMeshElementNormalAdd normalAdd;
static PFN_VkFbxMeshCreateDiffuseUV createDiffuseUV;
static PFN_VkFbxMeshElementUVAdd uvAdd;
static PFN_VkFbxMeshCreateElementMaterial createElementMaterial;

static inline void ht_resolve_mesh(void) {
    HT_RESOLVE(createMesh, VkFbxMeshCreateMesh);
    HT_RESOLVE(initControlPoints, VkFbxMeshInitControlPoints);
    HT_RESOLVE(setControlPoint, VkFbxMeshSetControlPoint);
    HT_RESOLVE(addPolygon, VkFbxMeshAddPolygon);
    HT_RESOLVE(createElementNormal, VkFbxMeshCreateElementNormal);
    HT_RESOLVE(normalAdd, VkFbxMeshElementNormalAdd);
    HT_RESOLVE(createDiffuseUV, VkFbxMeshCreateDiffuseUV);
    HT_RESOLVE(uvAdd, VkFbxMeshElementUVAdd);
    HT_RESOLVE(createElementMaterial, VkFbxMeshCreateElementMaterial);
}

/* Materials and the material lists of frames. */
static PFN_VkFbxPrepareMaterials prepareMaterials;
static PFN_VkFbxCreateMaterial createMaterial;
static PFN_VkFbxAddMaterialToFrame addMaterialToFrame;

static inline void ht_resolve_materials(void) {
    HT_RESOLVE(prepareMaterials, VkFbxPrepareMaterials);
    HT_RESOLVE(createMaterial, VkFbxCreateMaterial);
    HT_RESOLVE(addMaterialToFrame, VkFbxAddMaterialToFrame);
}

/* Animation clips and their keys. */
static PFN_VkFbxAnimCreateContext animCreate;
static PFN_VkFbxAnimDisposeContext animDispose;
static PFN_VkFbxAnimPrepareStackAndLayer prepareStack;
static PFN_VkFbxAnimLoadCurves loadCurves;
static PFN_VkFbxAnimBeginKeyModify beginModify;
static PFN_VkFbxAnimEndKeyModify endModify;
static PFN_VkFbxAnimAddTranslationKey addTranslation;
static PFN_VkFbxAnimAddRotationKey addRotation;
static PFN_VkFbxAnimAddScalingKey addScaling;
static PFN_VkFbxAnimApplyEulerFilter applyFilter;

static inline void ht_resolve_animation(void) {
    HT_RESOLVE(animCreate, VkFbxAnimCreateContext);
    HT_RESOLVE(animDispose, VkFbxAnimDisposeContext);
    HT_RESOLVE(prepareStack, VkFbxAnimPrepareStackAndLayer);
    HT_RESOLVE(loadCurves, VkFbxAnimLoadCurves);
    HT_RESOLVE(beginModify, VkFbxAnimBeginKeyModify);
    HT_RESOLVE(endModify, VkFbxAnimEndKeyModify);
    HT_RESOLVE(addTranslation, VkFbxAnimAddTranslationKey);
    HT_RESOLVE(addRotation, VkFbxAnimAddRotationKey);
    HT_RESOLVE(addScaling, VkFbxAnimAddScalingKey);
    HT_RESOLVE(applyFilter, VkFbxAnimApplyEulerFilter);
}

/* A new context initialized to write `path` in the version of `versionIndex`, binary or
 * ASCII, at scale 1 (both steps checked). */
static inline VkFbxContext* ht_open_context(const char* path, int versionIndex, int ascii) {
    VkFbxContext* context = createContext();
    const char* error = NULL;
    HT_CHECK(context != NULL);
    HT_CHECK(initializeContext(context, path, versionIndex, ascii, 0, &error, 1.0f));
    return context;
}

/* Creates the folder `path` unless it exists; a failure counts as a failed check. */
static inline int ht_make_folder(const char* path) {
    if (mkdir(path, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "cannot create %s\n", path);
        HT_CHECK(!"cannot create a folder");
        return 0;
    }
    return 1;
}

/* ----------------------------------------------------------------------------------------
 * The expected scenes for the importer checks (layout in tests/importers/README.md). */

/* Opens "NAME.expected.json" beside the file "NAME.fbx" for writing; null when it cannot. */
static inline FILE* ht_open_expected(const char* fbxPath) {
    char path[2048];
    const size_t length = strlen(fbxPath);
    snprintf(path, sizeof path, "%.*s.expected.json", (int)(length - 4), fbxPath);
    return fopen(path, "w");
}

/* `text` as a JSON string (null as ""); UTF-8 passes through as it is. */
static inline void ht_json_string(FILE* out, const char* text) {
    const unsigned char* p = (const unsigned char*)(text != NULL ? text : "");
    fputc('"', out);
    for (; *p != '\0'; ++p) {
        if (*p == '"' || *p == '\\') {
            fputc('\\', out);
            fputc(*p, out);
        } else if (*p < 0x20) {
            fprintf(out, "\\u%04x", *p);
        } else {
            fputc(*p, out);
        }
    }
    fputc('"', out);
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
