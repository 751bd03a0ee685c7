/*
 * export_sample_scene: an example host. It loads libVelkorFBXNative.so at run time, as an
 * engine or editor plug-in does, builds a small character-like scene through the frame and
 * joint calls and exports it to every file version in both encodings.
 *
 * usage: export_sample_scene OUTPUT_FOLDER [LIBRARY]
 *
 * LIBRARY is the path of the shared library (default: "libVelkorFBXNative.so" on the
 * loader's search path). For each file the program prints its name, size and export time.
 * Beside each FBX 7 file it writes NAME.expected.json, the scene the file must read as, in
 * the layout that tests/importers/check_fbx.py compares importers against. Exits 0 when every
 * export succeeded.
 */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "VelkorFBXNative.h"

/* The functions this host uses, resolved once from the library. */
typedef struct Api {
    PFN_VkFbxCreateContext createContext;
    PFN_VkFbxInitializeContext initializeContext;
    PFN_VkFbxExportScene exportScene;
    PFN_VkFbxGetExportErrorText exportErrorText;
    PFN_VkFbxDisposeContext disposeContext;
    PFN_VkFbxGetSceneRootNode sceneRootNode;
    PFN_VkFbxExportSingleFrame exportFrame;
    PFN_VkFbxSetJointsNode_CastToBone castToBone;
    PFN_VkFbxSetJointsNode_BoneInPath boneInPath;
    PFN_VkFbxSetJointsNode_Generic makeGeneric;
} Api;

/* ISO C has no conversion from void* to a function pointer; copying the bytes is the form
 * POSIX sanctions for dlsym. */
static int resolve(void* library, const char* name, void* out, size_t size) {
    void* symbol = dlsym(library, name);
    if (symbol == NULL) {
        fprintf(stderr, "export_sample_scene: the library has no function %s\n", name);
        return 0;
    }
    memcpy(out, &symbol, size);
    return 1;
}

#define RESOLVE(field, name) resolve(library, #name, &api->field, sizeof api->field)

static int load_api(void* library, Api* api) {
    return RESOLVE(createContext, VkFbxCreateContext) &&
           RESOLVE(initializeContext, VkFbxInitializeContext) &&
           RESOLVE(exportScene, VkFbxExportScene) &&
           RESOLVE(exportErrorText, VkFbxGetExportErrorText) &&
           RESOLVE(disposeContext, VkFbxDisposeContext) &&
           RESOLVE(sceneRootNode, VkFbxGetSceneRootNode) &&
           RESOLVE(exportFrame, VkFbxExportSingleFrame) &&
           RESOLVE(castToBone, VkFbxSetJointsNode_CastToBone) &&
           RESOLVE(boneInPath, VkFbxSetJointsNode_BoneInPath) &&
           RESOLVE(makeGeneric, VkFbxSetJointsNode_Generic);
}

/* ----------------------------------------------------------------------------------------
 * The sample scene, as a host would hold it: a table of frames, parents first. */

typedef enum Joint {
    JOINT_NONE,        /* a plain frame: no joint call */
    JOINT_GENERIC,     /* VkFbxSetJointsNode_Generic: a null */
    JOINT_BONE,        /* VkFbxSetJointsNode_CastToBone */
    JOINT_BONE_IN_PATH /* VkFbxSetJointsNode_BoneInPath: this frame and its parent */
} Joint;

typedef struct SampleFrame {
    const char* name;
    int parent; /* index of the parent in the table, -1 for a top-level frame */
    float t[3]; /* local translation, centimetres */
    float r[3]; /* local XYZ Euler rotation, degrees */
    float s[3]; /* local scale */
    Joint joint;
} SampleFrame;

enum {
    CHARACTER,
    HIPS,
    SPINE,
    CHEST,
    NECK,
    HEAD,
    L_SHOULDER,
    L_ARM,
    L_FOREARM,
    L_HAND,
    R_SHOULDER,
    R_ARM,
    R_FOREARM,
    R_HAND,
    L_UPLEG,
    L_LEG,
    L_FOOT,
    R_UPLEG,
    R_LEG,
    R_FOOT,
    PROPS,
    SWORD,
    LANTERN,
    MARKER,
    FRAME_COUNT
};

static const SampleFrame kFrames[FRAME_COUNT] = {
    {"Character", -1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, JOINT_GENERIC},
    {"Hips", CHARACTER, {0, 98, 2}, {0, 0, 0}, {1, 1, 1}, JOINT_BONE},
    {"Spine", HIPS, {0, 10, -1}, {-6, 0, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"Chest", SPINE, {0, 14, 0}, {4, 0, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"Neck", CHEST, {0, 18, 1}, {12, 0, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"Head", NECK, {0, 9, 0}, {-10, 5, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"LeftShoulder", CHEST, {4, 15, 0}, {0, 0, -80}, {1, 1, 1}, JOINT_BONE},
    {"LeftArm", L_SHOULDER, {0, 12, 0}, {0, 10, -8}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"LeftForeArm", L_ARM, {0, 27, 0}, {0, 35, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"LeftHand", L_FOREARM, {0, 24, 0}, {10, 0, 5}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"RightShoulder", CHEST, {-4, 15, 0}, {0, 0, 80}, {1, 1, 1}, JOINT_BONE},
    {"RightArm", R_SHOULDER, {0, 12, 0}, {0, -10, 8}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"RightForeArm", R_ARM, {0, 27, 0}, {0, -35, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"RightHand", R_FOREARM, {0, 24, 0}, {10, 0, -5}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"LeftUpLeg", HIPS, {9, -4, 0}, {0, 0, 178}, {1, 1, 1}, JOINT_BONE},
    {"LeftLeg", L_UPLEG, {0, 42, 0}, {-8, 0, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"LeftFoot", L_LEG, {0, 41, 0}, {60, 0, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"RightUpLeg", HIPS, {-9, -4, 0}, {0, 0, -178}, {1, 1, 1}, JOINT_BONE},
    {"RightLeg", R_UPLEG, {0, 42, 0}, {-8, 0, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"RightFoot", R_LEG, {0, 41, 0}, {60, 0, 0}, {1, 1, 1}, JOINT_BONE_IN_PATH},
    {"Props", -1, {60, 0, -30}, {0, 30, 0}, {1, 1, 1}, JOINT_NONE},
    {"Sword", PROPS, {0, 5, 0}, {90, 0, 15}, {0.5f, 4, 0.2f}, JOINT_NONE},
    {"Lantern", PROPS, {-25, 80, 10}, {0, -45, 0}, {2, 2, 2}, JOINT_GENERIC},
    {"Spawn Marker", -1, {-100, 0, 100}, {0, 0, 0}, {1, 1, 1}, JOINT_GENERIC},
};

/* Bone display size, centimetres. */
static const float kBoneSize = 5.0f;

/* The type the importer checks expect: what the last joint call touching a frame made it. */
static const char* expected_type(int index) {
    int i;
    if (kFrames[index].joint == JOINT_BONE || kFrames[index].joint == JOINT_BONE_IN_PATH) {
        return "bone";
    }
    for (i = index + 1; i < FRAME_COUNT; ++i) {
        if (kFrames[i].parent == index && kFrames[i].joint == JOINT_BONE_IN_PATH) {
            return "bone";
        }
    }
    return "null";
}

/* Creates the frames, parents first, then gives them their joints. */
static int build_scene(const Api* api, VkFbxContext* context) {
    VkFbxNode* nodes[FRAME_COUNT];
    int i;
    for (i = 0; i < FRAME_COUNT; ++i) {
        const SampleFrame* f = &kFrames[i];
        VkFbxNode* parent = f->parent < 0 ? api->sceneRootNode(context) : nodes[f->parent];
        nodes[i] = api->exportFrame(context, parent, f->name, f->name, f->t[0], f->t[1], f->t[2],
                                    f->r[0], f->r[1], f->r[2], f->s[0], f->s[1], f->s[2]);
        if (nodes[i] == NULL) {
            fprintf(stderr, "export_sample_scene: frame %s was not created\n", f->name);
            return 0;
        }
    }
    for (i = 0; i < FRAME_COUNT; ++i) {
        switch (kFrames[i].joint) {
            case JOINT_GENERIC:
                api->makeGeneric(context, nodes[i]);
                break;
            case JOINT_BONE:
                api->castToBone(context, nodes[i], kBoneSize);
                break;
            case JOINT_BONE_IN_PATH:
                api->boneInPath(context, nodes[i], kBoneSize);
                break;
            case JOINT_NONE:
                break;
        }
    }
    return 1;
}

/* ----------------------------------------------------------------------------------------
 * The expected scene beside each FBX 7 file. */

static void json_vector(FILE* out, const char* key, const float* v) {
    fprintf(out, ", \"%s\": [%.9g, %.9g, %.9g]", key, (double)v[0], (double)v[1], (double)v[2]);
}

static int write_expected(const char* path) {
    FILE* out = fopen(path, "w");
    int i;
    if (out == NULL) {
        return 0;
    }
    fprintf(out,
            "{\n  \"scene\": {\"up_axis\": \"+Y\", \"front_axis\": \"+Z\", "
            "\"coord_axis\": \"+X\", \"unit_scale_factor\": 1.0},\n");
    fprintf(out, "  \"tolerance\": 1e-4,\n  \"nodes\": [\n");
    for (i = 0; i < FRAME_COUNT; ++i) {
        const SampleFrame* f = &kFrames[i];
        fprintf(out, "    {\"name\": \"%s\", \"parent\": ", f->name);
        if (f->parent < 0) {
            fprintf(out, "null");
        } else {
            fprintf(out, "\"%s\"", kFrames[f->parent].name);
        }
        fprintf(out, ", \"type\": \"%s\"", expected_type(i));
        json_vector(out, "translation", f->t);
        json_vector(out, "rotation", f->r);
        json_vector(out, "scale", f->s);
        fprintf(out, "}%s\n", i + 1 < FRAME_COUNT ? "," : "");
    }
    fprintf(out, "  ]\n}\n");
    return fclose(out) == 0;
}

/* ----------------------------------------------------------------------------------------
 * One export per version and encoding. */

static const char* const kVersionNames[6] = {"fbx61", "fbx71", "fbx72", "fbx73", "fbx74", "fbx75"};

static double seconds_now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static long file_size(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 ? (long)info.st_size : -1L;
}

/* Builds and exports the scene once; prints the file's line. Returns 1 on success. */
static int export_one(const Api* api, const char* folder, int versionIndex, int ascii) {
    char name[64], path[4096], expectedPath[4096];
    const char* error = NULL;
    VkFbxContext* context = api->createContext();
    double start, seconds;
    int ok;

    snprintf(name, sizeof name, "sample_%s_%s.fbx", kVersionNames[versionIndex],
             ascii ? "ascii" : "binary");
    snprintf(path, sizeof path, "%s/%s", folder, name);
    if (context == NULL) {
        fprintf(stderr, "export_sample_scene: no context (out of memory)\n");
        return 0;
    }
    if (!api->initializeContext(context, path, versionIndex, ascii, 0, &error, 1.0f)) {
        fprintf(stderr, "export_sample_scene: %s: %s\n", name, error != NULL ? error : "?");
        api->disposeContext(&context);
        return 0;
    }
    ok = build_scene(api, context);
    start = seconds_now();
    ok = ok && api->exportScene(context);
    seconds = seconds_now() - start;
    if (!ok) {
        const char* reason = api->exportErrorText(context);
        fprintf(stderr, "export_sample_scene: %s: %s\n", name,
                reason != NULL && reason[0] != '\0' ? reason : "export failed");
        api->disposeContext(&context);
        return 0;
    }
    api->disposeContext(&context);

    printf("%-26s %9ld bytes %9.3f ms", name, file_size(path), seconds * 1e3);
    if (versionIndex == 0) {
        printf("  no expected.json: the importer checks read FBX 7.1 and later only\n");
        return 1;
    }
    snprintf(expectedPath, sizeof expectedPath, "%.*s.expected.json",
             (int)(strlen(path) - strlen(".fbx")), path);
    if (!write_expected(expectedPath)) {
        printf("\n");
        fprintf(stderr, "export_sample_scene: cannot write %s\n", expectedPath);
        return 0;
    }
    printf("  + %.*s.expected.json\n", (int)(strlen(name) - strlen(".fbx")), name);
    return 1;
}

int main(int argc, char** argv) {
    const char* folder;
    const char* libraryPath;
    void* library;
    Api api;
    int versionIndex, ascii, failures = 0;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s OUTPUT_FOLDER [LIBRARY]\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    libraryPath = argc == 3 ? argv[2] : "libVelkorFBXNative.so";
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "export_sample_scene: cannot create %s: %s\n", folder, strerror(errno));
        return 1;
    }
    library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "export_sample_scene: cannot load %s: %s\n", libraryPath, dlerror());
        return 1;
    }
    if (!load_api(library, &api)) {
        dlclose(library);
        return 1;
    }
    printf("Sample scene: %d frames, into %s\n", FRAME_COUNT, folder);
    for (versionIndex = 0; versionIndex <= 5; ++versionIndex) {
        for (ascii = 0; ascii <= 1; ++ascii) {
            if (!export_one(&api, folder, versionIndex, ascii)) {
                ++failures;
            }
        }
    }
    dlclose(library);
    if (failures > 0) {
        fprintf(stderr, "export_sample_scene: %d of 12 exports failed\n", failures);
        return 1;
    }
    return 0;
}
