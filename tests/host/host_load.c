/*
 * Load: 16 threads, each with its own contexts, create, fill (frames, bones, meshes and
 * animation with the Euler filter), export and dispose of contexts
 * at the same time for a given number of seconds (argument 3; the thread sanitizer runs this
 * test too). Every export must succeed with an empty error text, and the last file of each
 * thread is read back: it must hold exactly the frames that thread created.
 */
#define _POSIX_C_SOURCE 200809L
#include <pthread.h>
#include <time.h>

#include "hosttest.h"
#include "htdump.h"

enum { kThreads = 16, kFrames = 40 };

static PFN_VkFbxCreateContext createContext;
static PFN_VkFbxInitializeContext initializeContext;
static PFN_VkFbxExportScene exportScene;
static PFN_VkFbxGetExportErrorText getExportErrorText;
static PFN_VkFbxDisposeContext disposeContext;
static PFN_VkFbxGetSceneRootNode getSceneRootNode;
static PFN_VkFbxExportSingleFrame exportSingleFrame;
static PFN_VkFbxSetJointsNode_BoneInPath boneInPath;
static PFN_VkFbxSetJointsNode_Generic generic;
static PFN_VkFbxMeshCreateMesh createMesh;
static PFN_VkFbxMeshInitControlPoints initControlPoints;
static PFN_VkFbxMeshSetControlPoint setControlPoint;
static PFN_VkFbxMeshAddPolygon addPolygon;
static PFN_VkFbxMeshCreateElementNormal createElementNormal;
static PFN_VkFbxMeshElementNormalAdd normalAdd;
static PFN_VkFbxAnimCreateContext animCreate;
static PFN_VkFbxAnimDisposeContext animDispose;
static PFN_VkFbxAnimPrepareStackAndLayer animPrepare;
static PFN_VkFbxAnimLoadCurves animLoad;
static PFN_VkFbxAnimBeginKeyModify animBegin;
static PFN_VkFbxAnimEndKeyModify animEnd;
static PFN_VkFbxAnimAddRotationKey animRotation;
static PFN_VkFbxAnimApplyEulerFilter animFilter;

typedef struct Worker {
    int index;
    double seconds;
    char path[1024];
    int versionIndex;
    int ascii;
    long exports;
    long failures; /* exports or frames that failed; reported by the main thread */
    char firstFailure[256];
} Worker;

static double now_seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void fail(Worker* worker, const char* what) {
    if (worker->failures++ == 0) {
        snprintf(worker->firstFailure, sizeof worker->firstFailure, "%s", what);
    }
}

/* A small mesh on pNode: a quad of two triangles with normals. */
static void add_mesh(VkFbxContext* context, VkFbxNode* node) {
    VkFbxMesh* mesh = createMesh(context, node);
    int i;
    initControlPoints(mesh, 4);
    createElementNormal(mesh);
    for (i = 0; i < 4; ++i) {
        setControlPoint(mesh, i, (float)(i % 2), (float)(i / 2), 0.0f);
        normalAdd(mesh, 0, 0.0f, 0.0f, 1.0f);
    }
    addPolygon(mesh, -1, 0, 1, 2);
    addPolygon(mesh, -1, 2, 1, 3);
}

/* One job: a chain of frames with bones, plain frames and meshes, a clip keying every fifth
 * frame, written once or twice. */
static void run_job(Worker* worker, long job) {
    VkFbxContext* context = createContext();
    VkFbxNode* parent;
    VkFbxNode* keyed[kFrames];
    VkFbxAnimContext* anim;
    int keyedCount = 0;
    char name[64];
    int i;
    if (context == NULL) {
        fail(worker, "create");
        return;
    }
    worker->versionIndex = (int)((worker->index + job) % 6);
    worker->ascii = (int)((worker->index / 6 + job) % 2);
    if (!initializeContext(context, worker->path, worker->versionIndex, worker->ascii,
                           (int)(job % 2), NULL, 1.0f + (float)(worker->index % 3))) {
        fail(worker, "initialise");
        disposeContext(&context);
        return;
    }
    parent = getSceneRootNode(context);
    for (i = 0; i < kFrames; ++i) {
        VkFbxNode* node;
        snprintf(name, sizeof name, "t%d_f%d", worker->index, i);
        node = exportSingleFrame(context, i % 4 == 0 ? getSceneRootNode(context) : parent, name,
                                 name, (float)i, 1.0f, 2.0f, (float)(i * 7 % 360), 15.0f, 0.0f,
                                 1.0f, 1.0f, 1.0f);
        if (node == NULL) {
            fail(worker, "frame");
            break;
        }
        if (i % 7 == 0) {
            add_mesh(context, node);
        } else if (i % 3 == 0) {
            generic(context, node);
        } else {
            boneInPath(context, node, 2.0f);
        }
        parent = node;
        if (i % 5 == 0) {
            keyed[keyedCount++] = node;
        }
    }
    anim = animCreate(1);
    animPrepare(context, anim, "Take");
    for (i = 0; i < keyedCount; ++i) {
        int key;
        animLoad(keyed[i], anim);
        animBegin(anim);
        for (key = 0; key < 24; ++key) {
            animRotation(anim, (float)key / 24.0f, (float)(key * 40 % 360) - 180.0f, 5.0f, 0.0f);
        }
        animEnd(anim);
        animFilter(anim, 0.25f);
    }
    animDispose(&anim);
    if (!exportScene(context) || getExportErrorText(context)[0] != '\0') {
        fail(worker, getExportErrorText(context));
    } else {
        ++worker->exports;
    }
    if (job % 5 == 0) {
        /* A second export of the same context writes the file anew. */
        if (!exportScene(context)) {
            fail(worker, getExportErrorText(context));
        } else {
            ++worker->exports;
        }
    }
    disposeContext(&context);
    if (context != NULL) {
        fail(worker, "dispose");
    }
}

static void* work(void* argument) {
    Worker* worker = (Worker*)argument;
    const double end = now_seconds() + worker->seconds;
    long job = 0;
    do {
        run_job(worker, job++);
    } while (now_seconds() < end);
    return NULL;
}

/* The number of records named pName among the children of "Objects". */
static size_t count_records(const HtRecord* records, size_t count, const char* pName) {
    size_t i;
    for (i = 0; i < count; ++i) {
        if (strcmp(records[i].name, "Objects") == 0) {
            size_t found = 0;
            size_t j;
            for (j = 0; j < records[i].childCount; ++j) {
                found += strcmp(records[i].children[j].name, pName) == 0;
            }
            return found;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    pthread_t threads[kThreads];
    Worker workers[kThreads];
    double seconds;
    long exports = 0;
    int i;
    ht_open(argc, argv);
    seconds = argc > 3 ? atof(argv[3]) : 60.0;
    HT_RESOLVE(createContext, VkFbxCreateContext);
    HT_RESOLVE(initializeContext, VkFbxInitializeContext);
    HT_RESOLVE(exportScene, VkFbxExportScene);
    HT_RESOLVE(getExportErrorText, VkFbxGetExportErrorText);
    HT_RESOLVE(disposeContext, VkFbxDisposeContext);
    HT_RESOLVE(getSceneRootNode, VkFbxGetSceneRootNode);
    HT_RESOLVE(exportSingleFrame, VkFbxExportSingleFrame);
    HT_RESOLVE(boneInPath, VkFbxSetJointsNode_BoneInPath);
    HT_RESOLVE(generic, VkFbxSetJointsNode_Generic);
    HT_RESOLVE(createMesh, VkFbxMeshCreateMesh);
    HT_RESOLVE(initControlPoints, VkFbxMeshInitControlPoints);
    HT_RESOLVE(setControlPoint, VkFbxMeshSetControlPoint);
    HT_RESOLVE(addPolygon, VkFbxMeshAddPolygon);
    HT_RESOLVE(createElementNormal, VkFbxMeshCreateElementNormal);
    HT_RESOLVE(normalAdd, VkFbxMeshElementNormalAdd);
    HT_RESOLVE(animCreate, VkFbxAnimCreateContext);
    HT_RESOLVE(animDispose, VkFbxAnimDisposeContext);
    HT_RESOLVE(animPrepare, VkFbxAnimPrepareStackAndLayer);
    HT_RESOLVE(animLoad, VkFbxAnimLoadCurves);
    HT_RESOLVE(animBegin, VkFbxAnimBeginKeyModify);
    HT_RESOLVE(animEnd, VkFbxAnimEndKeyModify);
    HT_RESOLVE(animRotation, VkFbxAnimAddRotationKey);
    HT_RESOLVE(animFilter, VkFbxAnimApplyEulerFilter);

    for (i = 0; i < kThreads; ++i) {
        char name[64];
        memset(&workers[i], 0, sizeof workers[i]);
        workers[i].index = i;
        workers[i].seconds = seconds;
        snprintf(name, sizeof name, "load_%02d.fbx", i);
        ht_scratch_path(workers[i].path, sizeof workers[i].path, name);
        HT_CHECK(pthread_create(&threads[i], NULL, work, &workers[i]) == 0);
    }
    for (i = 0; i < kThreads; ++i) {
        HtDump dump;
        HT_CHECK(pthread_join(threads[i], NULL) == 0);
        if (workers[i].failures != 0) {
            fprintf(stderr, "thread %d: %ld failures, first: %s\n", i, workers[i].failures,
                    workers[i].firstFailure);
        }
        HT_CHECK(workers[i].failures == 0);
        HT_CHECK(workers[i].exports > 0);
        exports += workers[i].exports;
        /* The thread's last file: complete, its version and encoding, all its frames. */
        HT_CHECK(ht_dump_read(workers[i].path, &dump));
        HT_CHECK(dump.binary == !workers[i].ascii);
        if (workers[i].versionIndex != 0) {
            HT_CHECK(count_records(dump.root.children, dump.root.childCount, "Model") == kFrames);
            HT_CHECK(count_records(dump.root.children, dump.root.childCount, "Geometry") ==
                     (kFrames + 6) / 7);
            /* Rotation curves X, Y and Z of every keyed frame. */
            HT_CHECK(count_records(dump.root.children, dump.root.childCount, "AnimationCurve") ==
                     3 * ((kFrames + 4) / 5));
        }
        ht_dump_free(&dump);
    }
    fprintf(stderr, "%d threads, %.0f s: %ld exports\n", kThreads, seconds, exports);
    return ht_finish();
}
