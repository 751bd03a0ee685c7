/*
 * Load: 16 threads, each with its own contexts, create, fill (frames, bones, meshes and
 * animation with the Euler filter, a skin and a blend shape), export and dispose of contexts
 * at the same time for a given number of seconds (argument 3; the thread sanitizer runs this
 * test too). Every export must succeed with an empty error text, and the last file of each
 * thread is read back: it must hold exactly the frames, meshes and deformers that thread
 * created.
 */
#define _POSIX_C_SOURCE 200809L
#include <pthread.h>
#include <time.h>

#include "hosttest.h"
#include "htdump.h"

enum { kThreads = 16, kFrames = 40, kBones = 3 };

static PFN_VkFbxSetJointsNode_BoneInPath boneInPath;
static PFN_VkFbxSetJointsNode_Generic generic;
static PFN_VkFbxMeshCreateClusterArray createClusterArray;
static PFN_VkFbxMeshDisposeClusterArray disposeClusterArray;
static PFN_VkFbxMeshCreateCluster createCluster;
static PFN_VkFbxMeshAddCluster addCluster;
static PFN_FbxClusterArray_HasItemAt hasItemAt;
static PFN_VkFbxMeshSetBoneWeight setBoneWeight;
static PFN_VkFbxMeshCreateSkinContext createSkinContext;
static PFN_VkFbxMeshDisposeSkinContext disposeSkinContext;
static PFN_VkFbxMeshSkinAddCluster skinAddCluster;
static PFN_VkFbxMeshAddDeformer addDeformer;
static PFN_VkFbxMorphCreateContext morphCreate;
static PFN_VkFbxMorphInitializeContext morphInitialize;
static PFN_VkFbxMorphDisposeContext morphDispose;
static PFN_VkFbxMorphAddBlendShapeChannel morphAddChannel;
static PFN_VkFbxMorphAddBlendShapeChannelShape morphAddShape;
static PFN_VkFbxMorphCopyBlendShapeControlPoints morphCopyPoints;
static PFN_VkFbxMorphSetBlendShapeVertex morphSetVertex;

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
static VkFbxMesh* add_mesh(VkFbxContext* context, VkFbxNode* node) {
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
    return mesh;
}

/* A skin of kBones clusters on pMesh (frame pFrame): bone b weighs every vertex with
 * (b + 1) / 6, so that the weights of a vertex add up to one, and binds at a translation. A
 * bone number without cluster sits between them, as hosts leave one for a bone that is no
 * frame. */
static void add_skin(Worker* worker, VkFbxContext* context, VkFbxNode* frame, VkFbxMesh* mesh,
                     VkFbxNode* const* bones) {
    VkFbxClusterArray* clusters = createClusterArray(kBones);
    VkFbxSkinContext* skin = createSkinContext(context, frame);
    int b;
    int v;
    for (b = 0; b < kBones; ++b) {
        addCluster(clusters, createCluster(context, bones[b]));
        if (b == 0) {
            addCluster(clusters, NULL);
        }
    }
    for (b = 0; b <= kBones; ++b) {
        const int bone = b == 0 ? 0 : b - 1;
        if (b == 1) {
            if (hasItemAt(clusters, b)) {
                fail(worker, "empty cluster slot");
            }
            continue;
        }
        if (!hasItemAt(clusters, b)) {
            fail(worker, "cluster slot");
            continue;
        }
        for (v = 0; v < 4; ++v) {
            setBoneWeight(clusters, b, v, (float)(bone + 1) / 6.0f);
        }
        {
            float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            matrix[12] = -(float)bone;
            skinAddCluster(skin, clusters, b, matrix);
        }
    }
    addDeformer(skin, mesh);
    disposeSkinContext(&skin);
    disposeClusterArray(&clusters);
    if (skin != NULL || clusters != NULL) {
        fail(worker, "skin records dispose");
    }
}

/* A blend shape on the mesh of pFrame: one channel whose target lifts vertex 3. */
static void add_blend_shape(Worker* worker, VkFbxContext* context, VkFbxNode* frame) {
    VkFbxMorphContext* morph = morphCreate();
    morphInitialize(context, morph, frame);
    morphAddChannel(context, morph, "Lift");
    morphAddShape(context, morph, "LiftTarget", 100.0f);
    morphCopyPoints(morph);
    morphSetVertex(morph, 3, 1.0f, 1.0f, 0.5f);
    morphDispose(&morph);
    if (morph != NULL) {
        fail(worker, "morph dispose");
    }
}

/* One job: a chain of frames with bones, plain frames and meshes, a clip keying every fifth
 * frame, written once or twice. */
static void run_job(Worker* worker, long job) {
    VkFbxContext* context = createContext();
    VkFbxNode* parent;
    VkFbxNode* keyed[kFrames];
    VkFbxNode* nodes[kFrames] = {NULL};
    VkFbxNode* meshFrames[kFrames];
    VkFbxMesh* meshes[kFrames];
    int meshCount = 0;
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
    parent = sceneRootNode(context);
    for (i = 0; i < kFrames; ++i) {
        VkFbxNode* node;
        snprintf(name, sizeof name, "t%d_f%d", worker->index, i);
        node =
            exportFrame(context, i % 4 == 0 ? sceneRootNode(context) : parent, name, name, (float)i,
                        1.0f, 2.0f, (float)(i * 7 % 360), 15.0f, 0.0f, 1.0f, 1.0f, 1.0f);
        if (node == NULL) {
            fail(worker, "frame");
            break;
        }
        nodes[i] = node;
        if (i % 7 == 0) {
            meshFrames[meshCount] = node;
            meshes[meshCount++] = add_mesh(context, node);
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
    /* Frames 1, 2 and 4 are bones: they deform the third mesh; the second gets a blend
     * shape (the first frame is a bone by now: a bone below it made its path bones). */
    if (meshCount >= 3) {
        VkFbxNode* const bones[kBones] = {nodes[1], nodes[2], nodes[4]};
        add_skin(worker, context, meshFrames[2], meshes[2], bones);
        add_blend_shape(worker, context, meshFrames[1]);
    } else {
        fail(worker, "meshes");
    }
    anim = animCreate(1);
    prepareStack(context, anim, "Take");
    for (i = 0; i < keyedCount; ++i) {
        int key;
        loadCurves(keyed[i], anim);
        beginModify(anim);
        for (key = 0; key < 24; ++key) {
            addRotation(anim, (float)key / 24.0f, (float)(key * 40 % 360) - 180.0f, 5.0f, 0.0f);
        }
        endModify(anim);
        applyFilter(anim, 0.25f);
    }
    animDispose(&anim);
    if (!exportScene(context) || exportErrorText(context)[0] != '\0') {
        fail(worker, exportErrorText(context));
    } else {
        ++worker->exports;
    }
    if (job % 5 == 0) {
        /* A second export of the same context writes the file anew. */
        if (!exportScene(context)) {
            fail(worker, exportErrorText(context));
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

/* The meshes of run_job that a frame still holds at export: every seventh frame gets one,
 * and loses it again when the next frame hangs below it and is made a bone in its path. */
static size_t held_meshes(void) {
    size_t held = 0;
    int i;
    for (i = 0; i < kFrames; i += 7) {
        const int next = i + 1;
        const int replaced = next < kFrames && next % 4 != 0 && next % 7 != 0 && next % 3 != 0;
        held += replaced ? 0u : 1u;
    }
    return held;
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

/* The number of "Objects" children named pName whose third value (the object's type) is
 * pType. */
static size_t count_typed(const HtRecord* records, size_t count, const char* pName,
                          const char* pType) {
    size_t i;
    for (i = 0; i < count; ++i) {
        if (strcmp(records[i].name, "Objects") == 0) {
            size_t found = 0;
            size_t j;
            for (j = 0; j < records[i].childCount; ++j) {
                const HtRecord* child = &records[i].children[j];
                const char* type = ht_string(child, 2);
                found +=
                    strcmp(child->name, pName) == 0 && type != NULL && strcmp(type, pType) == 0;
            }
            return found;
        }
    }
    return 0;
}

/* The number of "Shape" records inside the file's mesh geometries. */
static size_t geometry_shapes(const HtRecord* records, size_t count) {
    size_t i;
    for (i = 0; i < count; ++i) {
        if (strcmp(records[i].name, "Objects") == 0) {
            size_t found = 0;
            size_t j;
            for (j = 0; j < records[i].childCount; ++j) {
                if (strcmp(records[i].children[j].name, "Geometry") == 0) {
                    found += ht_count(&records[i].children[j], "Shape");
                }
            }
            return found;
        }
    }
    return 0;
}

/* Every cluster of the file weighs the four vertices of its mesh. */
static int clusters_weigh_four(const HtRecord* records, size_t count) {
    size_t i;
    for (i = 0; i < count; ++i) {
        if (strcmp(records[i].name, "Objects") == 0) {
            size_t j;
            for (j = 0; j < records[i].childCount; ++j) {
                const HtRecord* child = &records[i].children[j];
                const char* type = ht_string(child, 2);
                const HtRecord* weights;
                if (strcmp(child->name, "Deformer") != 0 || type == NULL ||
                    strcmp(type, "Cluster") != 0) {
                    continue;
                }
                weights = ht_find(child, "Weights");
                if (weights == NULL || weights->valueCount != 1 ||
                    weights->values[0].kind != HT_ARRAY || weights->values[0].count != 4) {
                    return 0;
                }
            }
            return 1;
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
    ht_resolve_context();
    ht_resolve_mesh();
    ht_resolve_animation();
    seconds = argc > 3 ? atof(argv[3]) : 60.0;
    HT_RESOLVE(boneInPath, VkFbxSetJointsNode_BoneInPath);
    HT_RESOLVE(generic, VkFbxSetJointsNode_Generic);
    HT_RESOLVE(createClusterArray, VkFbxMeshCreateClusterArray);
    HT_RESOLVE(disposeClusterArray, VkFbxMeshDisposeClusterArray);
    HT_RESOLVE(createCluster, VkFbxMeshCreateCluster);
    HT_RESOLVE(addCluster, VkFbxMeshAddCluster);
    HT_RESOLVE(hasItemAt, FbxClusterArray_HasItemAt);
    HT_RESOLVE(setBoneWeight, VkFbxMeshSetBoneWeight);
    HT_RESOLVE(createSkinContext, VkFbxMeshCreateSkinContext);
    HT_RESOLVE(disposeSkinContext, VkFbxMeshDisposeSkinContext);
    HT_RESOLVE(skinAddCluster, VkFbxMeshSkinAddCluster);
    HT_RESOLVE(addDeformer, VkFbxMeshAddDeformer);
    HT_RESOLVE(morphCreate, VkFbxMorphCreateContext);
    HT_RESOLVE(morphInitialize, VkFbxMorphInitializeContext);
    HT_RESOLVE(morphDispose, VkFbxMorphDisposeContext);
    HT_RESOLVE(morphAddChannel, VkFbxMorphAddBlendShapeChannel);
    HT_RESOLVE(morphAddShape, VkFbxMorphAddBlendShapeChannelShape);
    HT_RESOLVE(morphCopyPoints, VkFbxMorphCopyBlendShapeControlPoints);
    HT_RESOLVE(morphSetVertex, VkFbxMorphSetBlendShapeVertex);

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
            HT_CHECK(count_typed(dump.root.children, dump.root.childCount, "Geometry", "Mesh") ==
                     held_meshes());
            /* The skin with its clusters and the blend shape with its channel. */
            HT_CHECK(count_typed(dump.root.children, dump.root.childCount, "Deformer", "Skin") ==
                     1);
            HT_CHECK(count_typed(dump.root.children, dump.root.childCount, "Deformer", "Cluster") ==
                     kBones);
            HT_CHECK(clusters_weigh_four(dump.root.children, dump.root.childCount));
            if (workers[i].versionIndex == 1) {
                /* FBX 7.1 keeps the target as a "Shape" of the mesh's geometry. */
                HT_CHECK(geometry_shapes(dump.root.children, dump.root.childCount) == 1);
            } else {
                HT_CHECK(count_typed(dump.root.children, dump.root.childCount, "Deformer",
                                     "BlendShape") == 1);
                HT_CHECK(count_typed(dump.root.children, dump.root.childCount, "Deformer",
                                     "BlendShapeChannel") == 1);
                HT_CHECK(count_typed(dump.root.children, dump.root.childCount, "Geometry",
                                     "Shape") == 1);
            }
            /* Rotation curves X, Y and Z of every keyed frame. */
            HT_CHECK(count_records(dump.root.children, dump.root.childCount, "AnimationCurve") ==
                     3 * ((kFrames + 4) / 5));
        }
        ht_dump_free(&dump);
    }
    fprintf(stderr, "%d threads, %.0f s: %ld exports\n", kThreads, seconds, exports);
    return ht_finish();
}
