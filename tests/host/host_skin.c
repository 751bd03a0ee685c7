/*
 * A skinned mesh as a host binds it, its skeleton hanging under a translated, rotated and
 * scaled frame, and the same skeleton under the scene's root: written in every version and
 * both encodings and read back through fbxdump (the moved rig's frames are made bones after
 * the skin is bound, the other's before). Checked per cluster: "Transform" is the
 * host's bone matrix, "TransformLink" the bone's global matrix at binding, and
 * "TransformAssociateModel" the global matrix of the frame that holds the skeleton (identity
 * under the root).
 *
 * The FBX 7.4 and 7.5 binary files are also written, with a sibling .expected.json, into the
 * folder "importers" of the scratch folder, where tests/importers/check_fbx.py has Blender
 * and assimp place the mesh, its weights and the bones, assimp give the bones' offset
 * matrices, and Blender skin the mesh (its deformed vertices in the world).
 */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "hosttest.h"
#include "htdump.h"
#include "vkfbxversionlist.h"

static PFN_VkFbxSetJointsNode_CastToBone castToBone;
static PFN_VkFbxSetJointsNode_Generic makeGeneric;
static PFN_VkFbxMeshCreateClusterArray createClusterArray;
static PFN_VkFbxMeshDisposeClusterArray disposeClusterArray;
static PFN_VkFbxMeshCreateCluster createCluster;
static PFN_VkFbxMeshAddCluster addCluster;
static PFN_VkFbxMeshSetBoneWeight setBoneWeight;
static PFN_VkFbxMeshCreateSkinContext createSkinContext;
static PFN_VkFbxMeshDisposeSkinContext disposeSkinContext;
static PFN_VkFbxMeshSkinAddCluster skinAddCluster;
static PFN_VkFbxMeshAddDeformer addDeformer;

static void resolve(void) {
    ht_resolve_context();
    ht_resolve_mesh();
    HT_RESOLVE(castToBone, VkFbxSetJointsNode_CastToBone);
    HT_RESOLVE(makeGeneric, VkFbxSetJointsNode_Generic);
    HT_RESOLVE(createClusterArray, VkFbxMeshCreateClusterArray);
    HT_RESOLVE(disposeClusterArray, VkFbxMeshDisposeClusterArray);
    HT_RESOLVE(createCluster, VkFbxMeshCreateCluster);
    HT_RESOLVE(addCluster, VkFbxMeshAddCluster);
    HT_RESOLVE(setBoneWeight, VkFbxMeshSetBoneWeight);
    HT_RESOLVE(createSkinContext, VkFbxMeshCreateSkinContext);
    HT_RESOLVE(disposeSkinContext, VkFbxMeshDisposeSkinContext);
    HT_RESOLVE(skinAddCluster, VkFbxMeshSkinAddCluster);
    HT_RESOLVE(addDeformer, VkFbxMeshAddDeformer);
}

/* ----------------------------------------------------------------------------------------
 * Matrices: 4x4 doubles acting on column vectors (m[row][column], translation in column 3). */

typedef struct Mat {
    double m[4][4];
} Mat;

static Mat mat_identity(void) {
    Mat r;
    int i, j;
    for (i = 0; i < 4; ++i) {
        for (j = 0; j < 4; ++j) {
            r.m[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    return r;
}

static Mat mat_mul(const Mat* a, const Mat* b) {
    Mat r;
    int i, j, k;
    for (i = 0; i < 4; ++i) {
        for (j = 0; j < 4; ++j) {
            r.m[i][j] = 0.0;
            for (k = 0; k < 4; ++k) {
                r.m[i][j] += a->m[i][k] * b->m[k][j];
            }
        }
    }
    return r;
}

/* The inverse of an affine matrix. */
static Mat mat_inverse(const Mat* a) {
    Mat r = mat_identity();
    const double(*m)[4] = a->m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    int i, j;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    for (i = 0; i < 3; ++i) {
        r.m[i][3] = 0.0;
        for (j = 0; j < 3; ++j) {
            r.m[i][3] -= r.m[i][j] * m[j][3];
        }
    }
    return r;
}

/* T * Rz * Ry * Rx * S: rotation in degrees, X first. */
static Mat mat_local(const float* t, const float* r, const float* s) {
    Mat result = mat_identity(), rx = mat_identity(), ry = mat_identity(), rz = mat_identity(),
        scale = mat_identity(), rotation;
    const double k = 3.14159265358979323846 / 180.0;
    const double cx = cos(r[0] * k), sx = sin(r[0] * k), cy = cos(r[1] * k), sy = sin(r[1] * k),
                 cz = cos(r[2] * k), sz = sin(r[2] * k);
    int i;
    rx.m[1][1] = cx, rx.m[1][2] = -sx, rx.m[2][1] = sx, rx.m[2][2] = cx;
    ry.m[0][0] = cy, ry.m[0][2] = sy, ry.m[2][0] = -sy, ry.m[2][2] = cy;
    rz.m[0][0] = cz, rz.m[0][1] = -sz, rz.m[1][0] = sz, rz.m[1][1] = cz;
    for (i = 0; i < 3; ++i) {
        scale.m[i][i] = s[i];
    }
    rotation = mat_mul(&rz, &ry);
    rotation = mat_mul(&rotation, &rx);
    result = mat_mul(&rotation, &scale);
    for (i = 0; i < 3; ++i) {
        result.m[i][3] = t[i];
    }
    return result;
}

/* The file's order of the sixteen numbers: rows of the transposed matrix (translation in
 * elements 12 to 14). */
static double file_element(const Mat* a, int index) {
    return a->m[index % 4][index / 4];
}

/* ----------------------------------------------------------------------------------------
 * The host's rig. */

enum { FRAMES = 5, POINTS = 6, BONES = 2 };

typedef struct Frame {
    const char* name;
    int parent; /* index, -1 for the scene's root */
    int bone;   /* 1 for a bone, 0 for a null or the mesh */
    float t[3], r[3], s[3];
} Frame;

/* The holder "Rig" carries the skeleton and hangs from the moved frame "Stage", so that its
 * global matrix differs from its local one; the mesh "Body" hangs from the root, moved too.
 * The rig under the root leaves "Stage" and "Rig" out. */
static const Frame kFrames[FRAMES] = {
    {"Stage", -1, 0, {-1.0f, 0.5f, 2.0f}, {0.0f, -40.0f, 15.0f}, {1.0f, 1.0f, 1.0f}},
    {"Rig", 0, 0, {2.0f, 1.0f, -3.0f}, {20.0f, 35.0f, -10.0f}, {1.5f, 1.5f, 1.5f}},
    {"Hips", 1, 1, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
    {"Spine", 2, 1, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 30.0f}, {1.0f, 1.0f, 1.0f}},
    {"Body", -1, 0, {0.5f, 0.0f, 0.25f}, {0.0f, 15.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
};
enum { STAGE = 0, RIG = 1, BODY = 4 };
static const int kBoneFrames[BONES] = {2, 3};

/* Frames the rig under the root does not have. */
static int left_out(int underRoot, int frame) {
    return underRoot && (frame == STAGE || frame == RIG);
}

static const float kPoints[POINTS][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                         {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
static const int kTriangles[4][3] = {{0, 1, 3}, {0, 3, 2}, {2, 3, 5}, {2, 5, 4}};
/* Weight of each point on each bone. */
static const float kWeights[POINTS][BONES] = {{1, 0},       {1, 0}, {0.5f, 0.5f},
                                              {0.5f, 0.5f}, {0, 1}, {0, 1}};

typedef struct Rig {
    int underRoot;       /* the skeleton hangs from the root instead of "Rig" */
    int jointsAfterSkin; /* the frames are made bones and nulls after the skin is bound */
    Mat global[FRAMES];
} Rig;

static int parent_of(const Rig* rig, int frame) {
    /* Under the root, "Rig" is not written and its bones hang from the root. */
    return rig->underRoot && kFrames[frame].parent == RIG ? -1 : kFrames[frame].parent;
}

static void compute_globals(Rig* rig) {
    int f;
    for (f = 0; f < FRAMES; ++f) {
        const Mat local = mat_local(kFrames[f].t, kFrames[f].r, kFrames[f].s);
        const int parent = parent_of(rig, f);
        rig->global[f] = parent < 0 ? local : mat_mul(&rig->global[parent], &local);
    }
}

/* The bone's inverse bind matrix relative to the mesh, in the interface's order. */
static void bone_matrix(const Rig* rig, int bone, float out[16]) {
    const Mat inverse = mat_inverse(&rig->global[kBoneFrames[bone]]);
    const Mat relative = mat_mul(&inverse, &rig->global[BODY]);
    int i;
    for (i = 0; i < 16; ++i) {
        out[i] = (float)file_element(&relative, i);
    }
}

/* Bones and nulls: what the frames are. */
static void make_joints(VkFbxContext* context, VkFbxNode* const* nodes) {
    int f;
    for (f = 0; f < FRAMES; ++f) {
        if (nodes[f] == NULL || f == BODY) {
            continue;
        }
        if (kFrames[f].bone) {
            castToBone(context, nodes[f], 1.0f);
        } else {
            makeGeneric(context, nodes[f]);
        }
    }
}

static void build_scene(VkFbxContext* context, const Rig* rig) {
    VkFbxNode* nodes[FRAMES] = {NULL};
    VkFbxMesh* mesh;
    VkFbxClusterArray* clusters;
    VkFbxSkinContext* skin;
    int f, p, b;
    for (f = 0; f < FRAMES; ++f) {
        const Frame* d = &kFrames[f];
        const int parent = parent_of(rig, f);
        if (left_out(rig->underRoot, f)) {
            continue;
        }
        nodes[f] = exportFrame(context, parent < 0 ? sceneRootNode(context) : nodes[parent],
                               d->name, d->name, d->t[0], d->t[1], d->t[2], d->r[0], d->r[1],
                               d->r[2], d->s[0], d->s[1], d->s[2]);
        HT_CHECK(nodes[f] != NULL);
    }
    if (!rig->jointsAfterSkin) {
        make_joints(context, nodes);
    }
    mesh = createMesh(context, nodes[BODY]);
    HT_CHECK(mesh != NULL);
    initControlPoints(mesh, POINTS);
    for (p = 0; p < POINTS; ++p) {
        setControlPoint(mesh, p, kPoints[p][0], kPoints[p][1], kPoints[p][2]);
    }
    createElementMaterial(mesh);
    for (p = 0; p < 4; ++p) {
        addPolygon(mesh, 0, kTriangles[p][0], kTriangles[p][1], kTriangles[p][2]);
    }
    clusters = createClusterArray(BONES);
    for (b = 0; b < BONES; ++b) {
        addCluster(clusters, createCluster(context, nodes[kBoneFrames[b]]));
        for (p = 0; p < POINTS; ++p) {
            if (kWeights[p][b] > 0.0f) {
                setBoneWeight(clusters, b, p, kWeights[p][b]);
            }
        }
    }
    skin = createSkinContext(context, nodes[BODY]);
    for (b = 0; b < BONES; ++b) {
        float matrix[16];
        bone_matrix(rig, b, matrix);
        skinAddCluster(skin, clusters, b, matrix);
    }
    addDeformer(skin, mesh);
    disposeSkinContext(&skin);
    disposeClusterArray(&clusters);
    if (rig->jointsAfterSkin) {
        make_joints(context, nodes);
    }
}

/* ----------------------------------------------------------------------------------------
 * Reading the clusters back. */

/* The n-th number of a matrix field: one array of 16 (FBX 7) or 16 values (6.1). */
static double matrix_number(const HtRecord* field, int index) {
    if (field == NULL) {
        return NAN;
    }
    if (field->valueCount == 1 && field->values[0].kind == HT_ARRAY) {
        return field->values[0].count == 16 ? field->values[0].reals[index] : NAN;
    }
    return field->valueCount == 16 ? field->values[index].real : NAN;
}

static void check_matrix(const HtRecord* cluster, const char* field, const Mat* expected,
                         double tolerance) {
    const HtRecord* record = ht_find(cluster, field);
    int i;
    HT_CHECK(record != NULL);
    for (i = 0; i < 16; ++i) {
        const double got = matrix_number(record, i);
        HT_CHECK_NEAR(got, file_element(expected, i), tolerance);
    }
}

/* The cluster record of `bone`: "Deformer" "SubDeformer::<bone>Cluster" (6.1) or
 * "SubDeformer::<bone>Cluster" as the record's second value (FBX 7). */
static const HtRecord* cluster_of(const HtDump* dump, int fbx6, const char* bone) {
    const HtRecord* objects = ht_find(&dump->root, "Objects");
    const HtRecord* d = NULL;
    char name[64];
    snprintf(name, sizeof name, "SubDeformer::%sCluster", bone);
    while ((d = ht_find_next(objects, "Deformer", d)) != NULL) {
        if (ht_is_string(d, fbx6 ? 0 : 1, name)) {
            return d;
        }
    }
    return NULL;
}

static void check_file(const char* path, int versionIndex, const Rig* rig) {
    HtDump dump;
    int b;
    const Mat holder = rig->underRoot ? mat_identity() : rig->global[RIG];
    HT_CHECK(ht_dump_read(path, &dump));
    for (b = 0; b < BONES; ++b) {
        const HtRecord* cluster =
            cluster_of(&dump, versionIndex == 0, kFrames[kBoneFrames[b]].name);
        const Mat inverse = mat_inverse(&rig->global[kBoneFrames[b]]);
        const Mat transform = mat_mul(&inverse, &rig->global[BODY]);
        HT_CHECK(cluster != NULL);
        if (cluster == NULL) {
            fprintf(stderr, "%s: no cluster of %s\n", path, kFrames[kBoneFrames[b]].name);
            continue;
        }
        /* The bind matrices went through floats on the interface. */
        check_matrix(cluster, "Transform", &transform, 1e-6);
        check_matrix(cluster, "TransformLink", &rig->global[kBoneFrames[b]], 1e-5);
        /* The holder's matrix comes from the frame's own values, in doubles. */
        check_matrix(cluster, "TransformAssociateModel", &holder, 1e-6);
    }
    ht_dump_free(&dump);
}

/* ----------------------------------------------------------------------------------------
 * The expected scene for the importer checks (layout in tests/importers/README.md). */

static void json_vector(FILE* out, const char* key, const float* v) {
    fprintf(out, ", \"%s\": [%.9g, %.9g, %.9g]", key, (double)v[0], (double)v[1], (double)v[2]);
}

static int write_expected(const char* fbxPath, const Rig* rig) {
    FILE* out = ht_open_expected(fbxPath);
    int f, p, b, first = 1;
    if (out == NULL) {
        return 0;
    }
    fprintf(out, "{\n  \"tolerance\": 1e-4,\n  \"nodes\": [\n");
    for (f = 0; f < FRAMES; ++f) {
        const Frame* d = &kFrames[f];
        const int parent = parent_of(rig, f);
        if (left_out(rig->underRoot, f)) {
            continue;
        }
        fprintf(out, "%s    {\"name\": \"%s\", \"parent\": ", first ? "" : ",\n", d->name);
        first = 0;
        if (parent < 0) {
            fprintf(out, "null");
        } else {
            fprintf(out, "\"%s\"", kFrames[parent].name);
        }
        fprintf(out, ", \"type\": \"%s\"", f == BODY ? "mesh" : d->bone ? "bone" : "null");
        json_vector(out, "translation", d->t);
        json_vector(out, "rotation", d->r);
        json_vector(out, "scale", d->s);
        if (f == BODY) {
            fprintf(out, ",\n     \"mesh\": {\"vertices\": %d, \"polygons\": 4, \"triangles\": 4,",
                    POINTS);
            fprintf(out, " \"skin\": {");
            for (b = 0; b < BONES; ++b) {
                int n = 0;
                for (p = 0; p < POINTS; ++p) {
                    n += kWeights[p][b] > 0.0f;
                }
                fprintf(out, "\"%s\": %d%s", kFrames[kBoneFrames[b]].name, n,
                        b + 1 < BONES ? ", " : "");
            }
            fprintf(out, "},\n      \"points\": [");
            for (p = 0; p < POINTS; ++p) {
                fprintf(out, "[%g, %g, %g]%s", (double)kPoints[p][0], (double)kPoints[p][1],
                        (double)kPoints[p][2], p + 1 < POINTS ? ", " : "");
            }
            /* Bound in the rest pose, so the skinned points lie where the mesh frame puts
             * its points. */
            fprintf(out, "],\n      \"world_points\": [");
            for (p = 0; p < POINTS; ++p) {
                const Mat* m = &rig->global[BODY];
                double w[3];
                int i;
                for (i = 0; i < 3; ++i) {
                    w[i] = m->m[i][0] * kPoints[p][0] + m->m[i][1] * kPoints[p][1] +
                           m->m[i][2] * kPoints[p][2] + m->m[i][3];
                }
                fprintf(out, "[%.17g, %.17g, %.17g]%s", w[0], w[1], w[2],
                        p + 1 < POINTS ? ", " : "");
            }
            /* The clusters' "Transform" as the file stores it: assimp's offset matrices. */
            fprintf(out, "],\n      \"bone_offsets\": {");
            for (b = 0; b < BONES; ++b) {
                const Mat inverse = mat_inverse(&rig->global[kBoneFrames[b]]);
                const Mat offset = mat_mul(&inverse, &rig->global[BODY]);
                int i;
                fprintf(out, "\"%s\": [", kFrames[kBoneFrames[b]].name);
                for (i = 0; i < 16; ++i) {
                    fprintf(out, "%.17g%s", file_element(&offset, i), i + 1 < 16 ? ", " : "");
                }
                fprintf(out, "]%s", b + 1 < BONES ? ", " : "");
            }
            fprintf(out, "},\n      \"weights\": {");
            for (b = 0; b < BONES; ++b) {
                int any = 0;
                fprintf(out, "\"%s\": [", kFrames[kBoneFrames[b]].name);
                for (p = 0; p < POINTS; ++p) {
                    if (kWeights[p][b] > 0.0f) {
                        fprintf(out, "%s[%d, %g]", any ? ", " : "", p, (double)kWeights[p][b]);
                        any = 1;
                    }
                }
                fprintf(out, "]%s", b + 1 < BONES ? ", " : "");
            }
            fprintf(out, "}}}");
        } else {
            fprintf(out, "}");
        }
    }
    fprintf(out, "\n  ]\n}\n");
    fclose(out);
    return 1;
}

static void test_rig(const char* folder, const char* importers, int underRoot) {
    Rig rig;
    int v, ascii;
    rig.underRoot = underRoot;
    /* Hosts may say what the frames are before or after binding. */
    rig.jointsAfterSkin = !underRoot;
    compute_globals(&rig);
    for (v = 0; v < VKFBX_VERSION_INDEX_COUNT; ++v) {
        for (ascii = 0; ascii < 2; ++ascii) {
            char path[2048];
            VkFbxContext* context;
            const int forImporters = importers != NULL && !ascii && v >= 4;
            snprintf(path, sizeof path, "%s/skin_%s_v%d_%s.fbx", forImporters ? importers : folder,
                     underRoot ? "root" : "moved", v, ascii ? "ascii" : "bin");
            context = ht_open_context(path, v, ascii);
            build_scene(context, &rig);
            HT_CHECK(exportScene(context));
            disposeContext(&context);
            check_file(path, v, &rig);
            if (forImporters) {
                HT_CHECK(write_expected(path, &rig));
            }
        }
    }
}

int main(int argc, char** argv) {
    char folder[512], importers[600];
    int haveImporters;
    ht_open(argc, argv);
    resolve();
    snprintf(folder, sizeof folder, "%s", ht.scratchFolder);
    snprintf(importers, sizeof importers, "%s/importers", folder);
    haveImporters = ht_make_folder(importers);
    test_rig(folder, haveImporters ? importers : NULL, 0);
    test_rig(folder, haveImporters ? importers : NULL, 1);
    return ht_finish();
}
