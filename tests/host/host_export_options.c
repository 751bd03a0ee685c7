/*
 * The export choices of the C interface, read back with tools/fbxdump in every version and
 * both encodings:
 * - The skins' bind pose: a pose of the bind type whose entries are the mesh frames and bones
 *   at the matrices their clusters hold (1e-9), the first skin's where two skins bind one bone
 *   differently; without the choice, or after turning it off again, the rest pose as before.
 * - Embedded images: every video carries its image's bytes ("Content": raw in binary files,
 *   base64 strings in ASCII files); an unreadable image fails the export with its reason and
 *   leaves the file that was there untouched; an empty image embeds nothing.
 *
 * The FBX 7 files with embedded images are also written, with a sibling .expected.json, into
 * the folder "importers" of the scratch folder, where tests/importers/check_fbx.py has the
 * importers read the embedded bytes back.
 */
#define _POSIX_C_SOURCE 200809L

#include <stdint.h>

#include "hosttest.h"
#include "htdump.h"

/* This pointer and the ones below start out null and are filled by the HT_RESOLVE lines in main,
   so no scene builder or test may run before those lines. */
static PFN_VkFbxSetExportBindPose setBindPose;
static PFN_VkFbxSetExportEmbedImages setEmbedImages;
static PFN_VkFbxSetJointsNode_CastToBone castToBone;
static PFN_VkFbxMeshCreateClusterArray createClusterArray;
static PFN_VkFbxMeshDisposeClusterArray disposeClusterArray;
static PFN_VkFbxMeshCreateCluster createCluster;
static PFN_VkFbxMeshAddCluster addCluster;
static PFN_VkFbxMeshSetBoneWeight setBoneWeight;
static PFN_VkFbxMeshCreateSkinContext createSkinContext;
static PFN_VkFbxMeshDisposeSkinContext disposeSkinContext;
static PFN_VkFbxMeshSkinAddCluster skinAddCluster;
static PFN_VkFbxMeshAddDeformer addDeformer;
static PFN_VkFbxCreateTexture createTexture;
static PFN_VkFbxLinkTexture linkTexture;

/* The position in this table is also the version index given to ht_open_context. Index 0 is the
   only FBX 6 entry, which is why the tests pass `index != 0` as the fbx7 flag. */
static const int kVersions[6] = {6100, 7100, 7200, 7300, 7400, 7500};

/* ----------------------------------------------------------------------------------------
 * Reading back. */

static const HtRecord* object_named(const HtRecord* objects, const char* record,
                                    const char* fullName) {
    /* Both of the first two values are compared because the name's place depends on the version:
       FBX 6.1 puts it first, while FBX 7 puts the object's id first and the name second. */
    const HtRecord* o = NULL;
    while ((o = ht_find_next(objects, record, o)) != NULL) {
        if (ht_is_string(o, 0, fullName) || ht_is_string(o, 1, fullName)) {
            return o;
        }
    }
    return NULL;
}

/* The 16 doubles of the array record `name` of `object`; 0 when it has none. */
static int matrix_of(const HtRecord* object, const char* name, double out[16]) {
    /* The matrix may be stored as one array value or as 16 separate numbers, and both forms end up
       in the same 16 doubles. Any other length returns 0 and leaves `out` unwritten. */
    const HtRecord* r = ht_find(object, name);
    size_t i;
    if (r == NULL || r->valueCount == 0) {
        return 0;
    }
    if (r->values[0].kind == HT_ARRAY) {
        /* The length is checked before the copy, since a shorter array would make memcpy read past
           its end. */
        if (r->values[0].count != 16) {
            return 0;
        }
        memcpy(out, r->values[0].reals, sizeof(double) * 16);
        return 1;
    }
    if (r->valueCount != 16) {
        return 0;
    }
    for (i = 0; i < 16; ++i) {
        out[i] = ht_real(r, i);
    }
    return 1;
}

/* Matrices as files store them: 16 doubles, translation in 12 to 14, column vectors (the
 * element of row r and column c at c * 4 + r). */
static void multiply(const double a[16], const double b[16], double out[16]) {
    /* Computes a times b, so the result applies b first and then a. With two pure translations,
       a[12] = 5 and b[12] = 3, the element at c = 3, r = 0 sums a[0] * b[12] + a[12] * b[15] = 3 +
       5 = 8. `out` must be neither `a` nor `b`, because it is written while both are still being
       read. */
    int r, c, k;
    for (c = 0; c < 4; ++c) {
        for (r = 0; r < 4; ++r) {
            double sum = 0;
            for (k = 0; k < 4; ++k) {
                sum += a[k * 4 + r] * b[c * 4 + k];
            }
            out[c * 4 + r] = sum;
        }
    }
}

/* Gives the largest absolute difference over the 16 elements, so a single tolerance covers
   rotation and translation alike. */
static double max_difference(const double a[16], const double b[16]) {
    double worst = 0;
    int i;
    for (i = 0; i < 16; ++i) {
        const double d = fabs(a[i] - b[i]);
        worst = d > worst ? d : worst;
    }
    return worst;
}

/* ----------------------------------------------------------------------------------------
 * The skinned scene: two meshes whose skins share the bone "Spine", bound at different
 * matrices, with bind matrices unlike the frames' current pose. */

typedef struct Bound {
    /* Serves both as the name of the mesh's frame and as the key by which the checks look the skin
       up. */
    const char* mesh;
    /* A NULL entry ends the list early, as in the second skin, which has one bone. */
    const char* bones[2];
    /* Row 3 of the row-vector layout lands on elements 12 to 14, the same places where the files
       keep the translation, so the two conventions share one memory layout. */
    float inverseBind[2][16]; /* rows, row vectors: translation in row 3 */
} Bound;

/* The two matrices for Spine are far apart on purpose. Inverting the first gives the translation
   (-2, 7, 1), inverting the second gives (0, 120, 0), so the check that the two links differ by
   more than 1 has a wide margin. */
static const Bound kSkins[2] = {
    {"Body",
     {"Hips", "Spine"},
     {{1, 0, 0, 0, 0, 0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, -3, -90, 4, 1},
      {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, 2, -1, 1}}},
    {"Arm", {"Spine", NULL}, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -120, 0, 1}}},
};

/* Only x, y and the rotation about z vary between the frames of the skinned scene; z is 0, the
   other rotations are 0 and the scale is 1. */
static VkFbxNode* frame(VkFbxContext* context, VkFbxNode* parent, const char* name, float tx,
                        float ty, float rz) {
    VkFbxNode* node = exportFrame(context, parent, NULL, name, tx, ty, 0, 0, 0, rz, 1, 1, 1);
    HT_CHECK(node != NULL);
    return node;
}

static void build_skinned_scene(VkFbxContext* context) {
    VkFbxNode* root = sceneRootNode(context);
    VkFbxNode* hips = frame(context, root, "Hips", 0, 100, 10);
    VkFbxNode* spine = frame(context, hips, "Spine", 0, 20, -5);
    /* Holds the bones in the order of the first skin's names, so the cluster loop can index both
       lists with the same i. */
    VkFbxNode* bones[2] = {hips, spine};
    int s;
    castToBone(context, hips, 1);
    castToBone(context, spine, 1);
    /* Body is built before Arm, and the checks depend on that order: the pose must keep Spine as
       the first skin binds it, and cluster_matrices tells the two Spine clusters apart by their
       place in the file. */
    for (s = 0; s < 2; ++s) {
        const Bound* b = &kSkins[s];
        /* The mesh frames stand at x = 5 and x = 10, turned by 30 about z. This current placement
           has nothing to do with the bind matrices, so a pose taken from the frames would fail the
           bind pose check. */
        VkFbxNode* meshFrame = frame(context, root, b->mesh, 5.0f * (float)(s + 1), 0, 30);
        VkFbxMesh* mesh = createMesh(context, meshFrame);
        VkFbxClusterArray* clusters = createClusterArray(2);
        VkFbxSkinContext* skin = createSkinContext(context, meshFrame);
        int i;
        initControlPoints(mesh, 3);
        setControlPoint(mesh, 0, 0, 0, 0);
        setControlPoint(mesh, 1, 1, 0, 0);
        setControlPoint(mesh, 2, 0, 1, 0);
        addPolygon(mesh, -1, 0, 1, 2);
        for (i = 0; i < 2 && b->bones[i] != NULL; ++i) {
            /* The second skin's only bone is Spine, which sits at index 1 of `bones`, so it is
               named directly instead of being looked up with i. */
            addCluster(clusters, createCluster(context, s == 0 ? bones[i] : spine));
            /* Bone i takes control point i at full weight. Body therefore weights points 0 and 1,
               Arm only point 0, and the remaining points belong to no cluster. */
            setBoneWeight(clusters, i, i, 1.0f);
            skinAddCluster(skin, clusters, i, b->inverseBind[i]);
        }
        /* The skin is complete and attached to the mesh before the skin context and the cluster
           array used to build it are disposed. */
        addDeformer(skin, mesh);
        disposeSkinContext(&skin);
        disposeClusterArray(&clusters);
    }
}

/* The cluster of `bone` in the skin of `mesh`: its "Transform" and "TransformLink". */
static int cluster_matrices(const HtRecord* objects, int fbx7, const char* mesh, const char* bone,
                            double transform[16], double link[16]) {
    char name[128];
    const HtRecord* cluster;
    (void)mesh;
    /* For the bone Hips this gives "SubDeformer::HipsCluster". */
    snprintf(name, sizeof name, "SubDeformer::%sCluster", bone);
    /* Two skins binding one bone give two clusters of that name (FBX 6.1 makes the second
     * unique with a suffix); take the n-th whose name starts so. */
    cluster = NULL;
    {
        const HtRecord* o = NULL;
        /* Arm's Spine cluster is the second with that prefix, since Body was built first; every
           other pair asked for is the first match. A skin added to the scene with one of these
           bones would need this choice extended. */
        int wanted = strcmp(mesh, "Arm") == 0 && strcmp(bone, "Spine") == 0 ? 2 : 1, seen = 0;
        while ((o = ht_find_next(objects, "Deformer", o)) != NULL) {
            /* The name is value 1 in FBX 7, after the id, and value 0 in FBX 6.1. */
            const char* given = ht_string(o, fbx7 ? 1 : 0);
            if (given != NULL && strncmp(given, name, strlen(name)) == 0) {
                if (++seen == wanted) {
                    cluster = o;
                    break;
                }
            }
        }
    }
    /* Yields 0 when the cluster is not found or either matrix does not hold 16 numbers. `link` is
       then possibly unwritten, so callers check the result before using the matrices. */
    return cluster != NULL && matrix_of(cluster, "Transform", transform) &&
           matrix_of(cluster, "TransformLink", link);
}

/* The pose entry of node `name`, matched by the model's id (FBX 7) or name (6.1). */
static const HtRecord* pose_entry(const HtRecord* pose, const HtRecord* objects, int fbx7,
                                  const char* name) {
    char fullName[128];
    const HtRecord* model;
    const HtRecord* entry = NULL;
    snprintf(fullName, sizeof fullName, "Model::%s", name);
    /* FBX 7 pose entries refer to the model by id, so the model has to be found first to learn
       that id. A missing model matches no entry there, while FBX 6.1 compares the full name
       directly and does not need it. */
    model = object_named(objects, "Model", fullName);
    while ((entry = ht_find_next(pose, "PoseNode", entry)) != NULL) {
        const HtRecord* node = ht_find(entry, "Node");
        if (fbx7 ? (model != NULL && ht_integer(node, 0) == ht_integer(model, 0))
                 : ht_is_string(node, 0, fullName)) {
            return entry;
        }
    }
    return NULL;
}

static void check_bind_pose_file(const char* path, int fbx7) {
    /* These are all four frames of the scene: two meshes and two bones. */
    static const char* kEntries[4] = {"Body", "Hips", "Spine", "Arm"};
    HtDump dump;
    const HtRecord *objects, *pose;
    double transform[16], link[16], mesh[16], entry[16];
    int i;
    HT_CHECK(ht_dump_read(path, &dump));
    objects = ht_find(&dump.root, "Objects");
    /* Exactly one pose means that the bind pose takes the place of the rest pose and is not
       written beside it. */
    HT_CHECK(ht_count(objects, "Pose") == 1);
    pose = ht_find(objects, "Pose");
    /* The pose's type is value 2 in FBX 7 (id, name, type) and value 1 in FBX 6.1 (name, type). */
    HT_CHECK(ht_is_string(pose, fbx7 ? 2 : 1, "BindPose"));
    HT_CHECK(ht_is_string(ht_find(pose, "Type"), 0, "BindPose"));
    /* Four entries, although the skins hold three clusters over two meshes: Spine is bound twice
       but may be listed only once. */
    HT_CHECK(ht_integer(ht_find(pose, "NbPoseNodes"), 0) == 4);
    HT_CHECK(ht_count(pose, "PoseNode") == 4);
    for (i = 0; i < 4; ++i) {
        const HtRecord* e = pose_entry(pose, objects, fbx7, kEntries[i]);
        /* The missing "Local" flag is what sets bind pose entries apart from those of the rest
           pose, where check_rest_pose_file demands it. */
        HT_CHECK(e != NULL && ht_find(e, "Local") == NULL);
        HT_CHECK(e != NULL && matrix_of(e, "Matrix", entry));
    }
    /* Bones: the first skin's transform link; Spine is bound by both skins. */
    HT_CHECK(cluster_matrices(objects, fbx7, "Body", "Hips", transform, link));
    HT_CHECK(matrix_of(pose_entry(pose, objects, fbx7, "Hips"), "Matrix", entry));
    HT_CHECK_NEAR(max_difference(entry, link), 0, 1e-9);
    /* Mesh frames: the global matrix the clusters were bound at, link times transform. */
    multiply(link, transform, mesh);
    HT_CHECK(matrix_of(pose_entry(pose, objects, fbx7, "Body"), "Matrix", entry));
    HT_CHECK_NEAR(max_difference(entry, mesh), 0, 1e-9);
    /* Body's mesh matrix is worked out a second time, now from its Spine cluster. Both clusters of
       a skin must lead back to the same mesh matrix, which would fail if one of them were written
       with a wrong "Transform". */
    HT_CHECK(cluster_matrices(objects, fbx7, "Body", "Spine", transform, link));
    HT_CHECK(matrix_of(pose_entry(pose, objects, fbx7, "Spine"), "Matrix", entry));
    HT_CHECK_NEAR(max_difference(entry, link), 0, 1e-9);
    multiply(link, transform, mesh);
    HT_CHECK(matrix_of(pose_entry(pose, objects, fbx7, "Body"), "Matrix", entry));
    HT_CHECK_NEAR(max_difference(entry, mesh), 0, 1e-9);
    /* The second skin binds Spine elsewhere: its cluster keeps that, the pose the first. */
    {
        /* A separate array is needed because `link` still holds the Spine matrix of Body's skin,
           which the next lines compare with Arm's. */
        double armLink[16];
        HT_CHECK(cluster_matrices(objects, fbx7, "Arm", "Spine", transform, armLink));
        HT_CHECK(max_difference(armLink, link) > 1);
        /* Arm's mesh frame follows its own cluster, not the Spine entry of the pose, so the
           product uses `armLink`. Using the pose's Spine matrix here would give a different mesh
           matrix. */
        multiply(armLink, transform, mesh);
        HT_CHECK(matrix_of(pose_entry(pose, objects, fbx7, "Arm"), "Matrix", entry));
        HT_CHECK_NEAR(max_difference(entry, mesh), 0, 1e-9);
    }
    ht_dump_free(&dump);
}

/* The rest pose of the frame calls: every frame, local flags, type "RestPose". */
static void check_rest_pose_file(const char* path, int fbx7) {
    HtDump dump;
    const HtRecord *objects, *pose;
    HT_CHECK(ht_dump_read(path, &dump));
    objects = ht_find(&dump.root, "Objects");
    HT_CHECK(ht_count(objects, "Pose") == 1);
    pose = ht_find(objects, "Pose");
    HT_CHECK(ht_is_string(pose, fbx7 ? 2 : 1, "RestPose"));
    HT_CHECK(ht_is_string(ht_find(pose, "Type"), 0, "RestPose"));
    HT_CHECK(ht_integer(ht_find(pose, "NbPoseNodes"), 0) == 4);
    /* Looks at the first entry only, which is enough to tell the two kinds of entry apart. */
    HT_CHECK(ht_find(ht_find(pose, "PoseNode"), "Local") != NULL);
    ht_dump_free(&dump);
}

static void test_bind_pose(void) {
    int index, ascii;
    /* Six versions in two encodings give twelve contexts, each exporting four times to one path:
       by default, with the choice on, on again, and off. Every export overwrites the file the
       previous check has read. */
    for (index = 0; index <= 5; ++index) {
        for (ascii = 0; ascii <= 1; ++ascii) {
            char path[1024], name[64];
            VkFbxContext* context;
            snprintf(name, sizeof name, "bindpose_%d_%s.fbx", kVersions[index],
                     ascii ? "ascii" : "binary");
            ht_scratch_path(path, sizeof path, name);
            context = ht_open_context(path, index, ascii);
            build_skinned_scene(context);
            HT_CHECK(exportScene(context));
            check_rest_pose_file(path, index != 0);
            HT_CHECK(setBindPose(context, 1));
            HT_CHECK(exportScene(context));
            check_bind_pose_file(path, index != 0);
            /* Exports rebuild the pose: a second one writes the same entries. */
            HT_CHECK(exportScene(context));
            check_bind_pose_file(path, index != 0);
            HT_CHECK(setBindPose(context, 0));
            HT_CHECK(exportScene(context));
            check_rest_pose_file(path, index != 0);
            disposeContext(&context);
        }
    }
    /* A scene without skins keeps its rest pose with the choice made. */
    {
        char path[1024];
        VkFbxContext* context;
        ht_scratch_path(path, sizeof path, "bindpose_no_skin.fbx");
        /* Index 4 stands for 7400 and the 0 for binary; one format is enough for this case. */
        context = ht_open_context(path, 4, 0);
        HT_CHECK(exportFrame(context, sceneRootNode(context), NULL, "A", 0, 0, 0, 0, 0, 0, 1, 1,
                             1) != NULL);
        HT_CHECK(setBindPose(context, 1));
        HT_CHECK(exportScene(context));
        {
            HtDump dump;
            const HtRecord* pose;
            HT_CHECK(ht_dump_read(path, &dump));
            pose = ht_find(ht_find(&dump.root, "Objects"), "Pose");
            HT_CHECK(ht_count(ht_find(&dump.root, "Objects"), "Pose") == 1);
            HT_CHECK(ht_is_string(pose, 2, "RestPose"));
            /* The one entry is frame "A", so the choice neither empties the pose nor changes its
               type when there is no cluster to take matrices from. */
            HT_CHECK(ht_integer(ht_find(pose, "NbPoseNodes"), 0) == 1);
            ht_dump_free(&dump);
        }
        disposeContext(&context);
    }
    {
        /* This context comes straight from createContext and has not gone through ht_open_context.
           The setters must refuse it just as they refuse a null context. */
        VkFbxContext* fresh = createContext();
        HT_CHECK(!setBindPose(NULL, 1));
        HT_CHECK(!setBindPose(fresh, 1));
        HT_CHECK(!setEmbedImages(NULL, 1));
        HT_CHECK(!setEmbedImages(fresh, 1));
        disposeContext(&fresh);
    }
}

/* ----------------------------------------------------------------------------------------
 * Embedded images. */

static uint32_t crc32_of(const unsigned char* data, size_t size, uint32_t crc) {
    size_t i;
    int k;
    /* Inverting on entry and again on return lets a caller pass 0 to start, or an earlier result
       to continue over more bytes. */
    crc = ~crc;
    for (i = 0; i < size; ++i) {
        crc ^= data[i];
        for (k = 0; k < 8; ++k) {
            /* The subtraction builds a mask from the lowest bit: 1 gives 0xFFFFFFFF, which lets
               the polynomial through, and 0 gives 0, which leaves only the shift. This avoids a
               branch for each bit. */
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

/* Writes the highest byte first, as PNG and the zlib checksum require: 13 becomes 0, 0, 0, 13. The
   returned 4 lets callers advance their offset in the same expression. */
static size_t put32(unsigned char* out, uint32_t v) {
    out[0] = (unsigned char)(v >> 24);
    out[1] = (unsigned char)(v >> 16);
    out[2] = (unsigned char)(v >> 8);
    out[3] = (unsigned char)v;
    return 4;
}

static size_t chunk(unsigned char* out, const char* type, const unsigned char* data, size_t size) {
    /* The length field counts the data alone, while the checksum covers the type and the data. A
       13-byte header therefore takes 4 + 4 + 13 + 4 = 25 bytes, with the checksum run over 17 of
       them. */
    size_t n = put32(out, (uint32_t)size);
    memcpy(out + n, type, 4);
    /* IEND has no data and passes NULL, which memcpy must not be given even for a size of 0. */
    if (size > 0) {
        memcpy(out + n + 4, data, size);
    }
    n += 4 + size;
    return n + put32(out + n, crc32_of(out + 4, size + 4, 0));
}

/* A valid 2x2 RGB PNG with a text chunk of `padding` bytes, so that its size can pass the
 * length of one ASCII string. Returns its size. */
static size_t make_png(unsigned char* out, size_t padding, unsigned char shade) {
    static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    /* Width 2 and height 2 as big-endian numbers, then 8 bits per channel and colour type 2 for
       RGB; the last three zeros are the standard compression and filter methods and no
       interlacing. */
    unsigned char ihdr[13] = {0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0};
    /* `text` holds the 8-byte keyword part plus the padding, so `padding` may be at most 4088.
       `raw` is two rows of one filter byte and six colour bytes, and the zlib stream built from it
       takes 25 bytes of `idat`. */
    unsigned char text[4096], raw[14], idat[64];
    size_t n = 0, i, row;
    uint32_t a = 1, b = 0;
    memcpy(out, kSignature, 8);
    n = 8;
    n += chunk(out + n, "IHDR", ihdr, sizeof ihdr);
    /* Copies eight bytes, the seven letters and the terminating zero, because a tEXt chunk
       separates its keyword from its text with a zero byte. */
    memcpy(text, "Comment", 8);
    for (i = 0; i < padding; ++i) {
        text[8 + i] = (unsigned char)('a' + (i * 7 + shade) % 26);
    }
    n += chunk(out + n, "tEXt", text, 8 + padding);
    for (row = 0; row < 2; ++row) {
        /* Each row starts with its filter type; 0 means the bytes follow unfiltered. */
        raw[row * 7] = 0;
        for (i = 1; i < 7; ++i) {
            raw[row * 7 + i] = (unsigned char)(shade + row * 40 + i * 9);
        }
    }
    /* zlib: one stored block. */
    idat[0] = 0x78;
    /* Together with 0x78 this makes 30721, a multiple of 31, which is how a zlib reader checks the
       header. */
    idat[1] = 0x01;
    /* The low bit marks the last block and the two type bits after it are 0, for stored data. The
       length 14 follows, low byte first, and then its complement, 0xF1 and 0xFF. */
    idat[2] = 1;
    idat[3] = sizeof raw;
    idat[4] = 0;
    idat[5] = (unsigned char)~sizeof raw;
    idat[6] = 0xFF;
    memcpy(idat + 7, raw, sizeof raw);
    /* Adler-32 over the uncompressed bytes: `a` starts at 1 and sums the bytes, `b` sums the
       values of `a`, both modulo 65521. The stream ends with `b` in the upper half and `a` in the
       lower. */
    for (i = 0; i < sizeof raw; ++i) {
        a = (a + raw[i]) % 65521;
        b = (b + a) % 65521;
    }
    put32(idat + 7 + sizeof raw, (b << 16) | a);
    n += chunk(out + n, "IDAT", idat, 7 + sizeof raw + 4);
    n += chunk(out + n, "IEND", NULL, 0);
    return n;
}

static int write_file(const char* path, const unsigned char* data, size_t size) {
    FILE* f = fopen(path, "wb");
    int ok;
    if (f == NULL) {
        return 0;
    }
    ok = fwrite(data, 1, size, f) == size;
    /* fclose comes first in the expression so that the file is closed even after a short write,
       and so that an error found while flushing counts as a failure too. */
    return fclose(f) == 0 && ok;
}

static size_t read_file(const char* path, unsigned char* out, size_t capacity) {
    FILE* f = fopen(path, "rb");
    size_t n;
    if (f == NULL) {
        return 0;
    }
    /* Reads at most `capacity` bytes. A result equal to the capacity may be a cut-off file, and 0
       stands for a missing file as well as an empty one. */
    n = fread(out, 1, capacity, f);
    fclose(f);
    return n;
}

static int base64_value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    /* Any other character, the '=' padding included, gives -1, which decode_value skips. */
    return -1;
}

/* Appends the bytes of one "Content" value (binary "N bytes HEX", or base64 text). */
static size_t decode_value(const HtValue* v, int binary, unsigned char* out, size_t at,
                           size_t capacity) {
    const char* text = v->text;
    if (text == NULL) {
        /* Handing back `at` unchanged means a value without text adds nothing and the caller's
           running offset stays valid. */
        return at;
    }
    if (binary) {
        const char* hex = strstr(text, "bytes ");
        size_t i;
        if (hex == NULL) {
            return at;
        }
        /* Skips the six characters of "bytes ", so that "3 bytes 010AFF" is read from "01" onwards
           as 1, 10 and 255. */
        hex += 6;
        /* Takes digits in pairs and stops at the end of the text or when the buffer is full; a
           single digit left over is ignored. */
        for (i = 0; hex[2 * i] != '\0' && hex[2 * i + 1] != '\0' && at < capacity; ++i) {
            out[at++] =
                (unsigned char)(ht_hex_digit(hex[2 * i]) * 16 + ht_hex_digit(hex[2 * i + 1]));
        }
        return at;
    }
    {
        /* Each character adds 6 bits, and a byte is taken from the top as soon as 8 are waiting.
           For "TWFu", T leaves 6 bits, W makes 12 and releases 'M' with 4 left, F makes 10 and
           releases 'a', u makes 8 and releases 'n'. Both counters start afresh for each value, so
           every string is decoded as base64 with its own padding. */
        unsigned bits = 0;
        int count = 0;
        for (; *text != '\0'; ++text) {
            const int value = base64_value(*text);
            if (value < 0) {
                continue;
            }
            bits = (bits << 6) | (unsigned)value;
            count += 6;
            if (count >= 8 && at < capacity) {
                count -= 8;
                /* Bits already used remain above the byte in `bits`; the cast to unsigned char
                   drops them. */
                out[at++] = (unsigned char)(bits >> count);
            }
        }
    }
    return at;
}

enum { IMAGES = 2 };
/* make_png adds 102 bytes to the padding, so the images are 142 and 2702 bytes long. The 4096-byte
   buffers that hold them allow a padding of up to 3994. */
static const size_t kPadding[IMAGES] = {40, 2600};

static void write_images_expected(const char* fbxPath, const char* const* files,
                                  const size_t* sizes, unsigned char (*bytes)[4096]);

/* A quad with one material whose diffuse and normal channels hold the two images. */
static void build_textured_scene(VkFbxContext* context, const char* const* images) {
    VkFbxNode* node =
        exportFrame(context, sceneRootNode(context), NULL, "Quad", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = createMesh(context, node);
    VkFbxMaterial* material;
    int i;
    prepareMaterials(context, 1, IMAGES);
    material = createMaterial(context, "Painted", 0.8f, 0.8f, 0.8f, 0.2f, 0.2f, 0.2f, 0, 0, 0, 0.2f,
                              0.2f, 0.2f, 0, 0, 0, 20, 0);
    addMaterialToFrame(node, material);
    for (i = 0; i < IMAGES; ++i) {
        linkTexture(i, createTexture(context, images[i]), material, 0, 0, 1, 1);
    }
    initControlPoints(mesh, 4);
    setControlPoint(mesh, 0, 0, 0, 0);
    setControlPoint(mesh, 1, 1, 0, 0);
    setControlPoint(mesh, 2, 1, 1, 0);
    setControlPoint(mesh, 3, 0, 1, 0);
    createElementMaterial(mesh);
    createDiffuseUV(mesh, 0);
    for (i = 0; i < 4; ++i) {
        /* Gives (0,0), (1,0), (1,1) and (0,1), the same as the x and y of the four control points,
           so each image covers the quad once. */
        uvAdd(mesh, 0, (float)(i == 1 || i == 2), (float)(i >= 2));
    }
    /* The quad is written as two triangles sharing the diagonal from 0 to 2, which is why the
       expected scene lists two polygons and two triangles. */
    addPolygon(mesh, 0, 0, 1, 2);
    addPolygon(mesh, 0, 0, 2, 3);
}

/* The bytes of every "Content" of the file's videos, in video order; returns the count of
 * videos, each image's bytes in contents[i] with its size in sizes[i] (0: no "Content"). */
static int read_contents(const char* path, unsigned char (*contents)[4096], size_t* sizes) {
    HtDump dump;
    const HtRecord* video = NULL;
    int count = 0;
    if (!ht_dump_read(path, &dump)) {
        /* -1 can never equal IMAGES, so the callers' comparison also catches a file that could not
           be read. */
        return -1;
    }
    /* The limit on `count` keeps the writes inside the callers' arrays, which have room for IMAGES
       entries. */
    while ((video = ht_find_next(ht_find(&dump.root, "Objects"), "Video", video)) != NULL &&
           count < IMAGES) {
        const HtRecord* content = ht_find(video, "Content");
        size_t at = 0, v;
        /* An ASCII "Content" may be split over several values. `at` carries on from one to the
           next, so their bytes are joined in order; a video without the record keeps size 0. */
        for (v = 0; content != NULL && v < content->valueCount; ++v) {
            at = decode_value(&content->values[v], dump.binary, contents[count], at, 4096);
        }
        sizes[count++] = at;
    }
    ht_dump_free(&dump);
    return count;
}

static void test_embedded_images(void) {
    static unsigned char images[IMAGES][4096];
    static unsigned char contents[IMAGES][4096];
    char imagePaths[IMAGES][1024], folder[512], path[1024], name[64];
    const char* imageList[IMAGES];
    const char* fileNames[IMAGES] = {"embed_small.png", "embed_large.png"};
    size_t sizes[IMAGES], got[IMAGES];
    int index, ascii, i;
    ht_scratch_path(folder, sizeof folder, "importers");
    if (!ht_make_folder(folder)) {
        return;
    }
    for (i = 0; i < IMAGES; ++i) {
        /* The shades 10 and 50 make the pixels and the text differ, so swapped images would not
           pass the comparison. */
        sizes[i] = make_png(images[i], kPadding[i], (unsigned char)(40 * i + 10));
        ht_scratch_path(imagePaths[i], sizeof imagePaths[i], fileNames[i]);
        HT_CHECK(write_file(imagePaths[i], images[i], sizes[i]));
        imageList[i] = imagePaths[i];
    }
    HT_CHECK(sizes[1] > 762); /* several ASCII strings */
    for (index = 0; index <= 5; ++index) {
        for (ascii = 0; ascii <= 1; ++ascii) {
            VkFbxContext* context;
            snprintf(name, sizeof name, "embed_%d_%s.fbx", kVersions[index],
                     ascii ? "ascii" : "binary");
            /* FBX 6.1 files stay in the scratch folder itself. Only the FBX 7 files go to the
               importers' folder, and only they get an expected file below. */
            if (index == 0) {
                ht_scratch_path(path, sizeof path, name);
            } else {
                snprintf(path, sizeof path, "%s/%s", folder, name);
            }
            context = ht_open_context(path, index, ascii);
            build_textured_scene(context, imageList);
            /* Without the choice no video embeds. */
            HT_CHECK(exportScene(context));
            HT_CHECK(read_contents(path, contents, got) == IMAGES);
            HT_CHECK(got[0] == 0 && got[1] == 0);
            HT_CHECK(setEmbedImages(context, 1));
            HT_CHECK(exportScene(context));
            HT_CHECK(read_contents(path, contents, got) == IMAGES);
            for (i = 0; i < IMAGES; ++i) {
                /* Sizes are compared first, so memcmp runs only over bytes that were really
                   decoded from this file. */
                HT_CHECK(got[i] == sizes[i] && memcmp(contents[i], images[i], sizes[i]) == 0);
            }
            disposeContext(&context);
            if (index != 0) {
                write_images_expected(path, fileNames, sizes, images);
            }
        }
    }
}

/* A missing image fails the export and leaves the old file; an empty one embeds nothing. */
static void test_unreadable_and_empty_images(void) {
    /* Static, because the two buffers take 128 KiB together, which is a lot for a stack. */
    static unsigned char before[1 << 16], after[1 << 16];
    char path[1024], missing[1024], empty[1024];
    const char* images[IMAGES];
    size_t sizeBefore, sizeAfter;
    unsigned char contents[IMAGES][4096];
    size_t got[IMAGES];
    int ascii;
    ht_scratch_path(missing, sizeof missing, "no_such_image.png");
    ht_scratch_path(empty, sizeof empty, "empty_image.png");
    /* Clears away a file of that name, so that the image is really missing when the export looks
       for it. */
    remove(missing);
    HT_CHECK(write_file(empty, (const unsigned char*)"", 0));
    for (ascii = 0; ascii <= 1; ++ascii) {
        VkFbxContext* context;
        ht_scratch_path(path, sizeof path,
                        ascii ? "embed_missing_ascii.fbx" : "embed_missing_binary.fbx");
        /* The empty image comes before the missing one, so the error text must name the second
           image; an export that failed on the empty one would not mention no_such_image.png. */
        images[0] = empty;
        images[1] = missing;
        context = ht_open_context(path, 4, ascii);
        build_textured_scene(context, images);
        /* Succeeds although one image is missing, since without the choice the images are not
           embedded. The file it leaves is the reference for the comparison after the failed
           export. */
        HT_CHECK(exportScene(context)); /* the file that was there */
        sizeBefore = read_file(path, before, sizeof before);
        /* A size below the buffer's proves that the whole file was read, so the later comparison
           covers all of it. */
        HT_CHECK(sizeBefore > 0 && sizeBefore < sizeof before);
        HT_CHECK(setEmbedImages(context, 1));
        HT_CHECK(!exportScene(context));
        /* 35 is the length of the fixed part of the message, including the space after the colon;
           the image's path is looked for separately. */
        HT_CHECK(strncmp(exportErrorText(context), "Unable to read the image to embed: ", 35) == 0);
        HT_CHECK(strstr(exportErrorText(context), "no_such_image.png") != NULL);
        sizeAfter = read_file(path, after, sizeof after);
        HT_CHECK(sizeAfter == sizeBefore && memcmp(before, after, sizeBefore) == 0);
        disposeContext(&context);

        /* Only the empty image: the export succeeds and its video has no "Content". */
        images[1] = empty;
        /* A new context on the same path replaces the reference file, which has served its purpose
           by now. */
        context = ht_open_context(path, 4, ascii);
        build_textured_scene(context, images);
        HT_CHECK(setEmbedImages(context, 1));
        HT_CHECK(exportScene(context));
        HT_CHECK(read_contents(path, contents, got) == IMAGES);
        HT_CHECK(got[0] == 0 && got[1] == 0);
        disposeContext(&context);
    }
}

/* ----------------------------------------------------------------------------------------
 * The expected scene: the quad, its material and the embedded images' digests. */

/* SHA-256, for the importers' comparison of the bytes they read. */
static void sha256(const unsigned char* data, size_t size, char hex[65]) {
    static const uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    /* Room for the data, one marker byte and the 8-byte length, rounded up to whole 64-byte
       blocks. A size of 55 still fits one block, (55 + 72) / 64 = 1, while 56 needs two. */
    const size_t total = ((size + 9 + 63) / 64) * 64;
    size_t block, i;
    for (block = 0; block < total; block += 64) {
        uint32_t w[64], a, b, c, d, e, f, g, hh;
        for (i = 0; i < 64; ++i) {
            /* The padding is worked out position by position, so the input is neither copied nor
               extended: data first, then 0x80, then zeros, then the length in the last 8 bytes. */
            const size_t at = block + i;
            unsigned char byte = 0;
            if (at < size) {
                byte = data[at];
            } else if (at == size) {
                byte = 0x80;
            } else if (at >= total - 8) {
                /* The length is counted in bits, highest byte first: the last byte of the block is
                   shifted by 0 and the first of the eight by 56. The cast comes before the
                   multiplication so that it is done in 64 bits. */
                byte = (unsigned char)(((uint64_t)size * 8) >> (8 * (total - 1 - at)));
            }
            if (i % 4 == 0) {
                w[i / 4] = 0;
            }
            /* Four bytes form a word with the first one on top; the word was cleared when i
               reached its first byte. */
            w[i / 4] |= (uint32_t)byte << (24 - 8 * (i % 4));
        }
        for (i = 16; i < 64; ++i) {
            const uint32_t s0 = ((w[i - 15] >> 7) | (w[i - 15] << 25)) ^
                                ((w[i - 15] >> 18) | (w[i - 15] << 14)) ^ (w[i - 15] >> 3);
            const uint32_t s1 = ((w[i - 2] >> 17) | (w[i - 2] << 15)) ^
                                ((w[i - 2] >> 19) | (w[i - 2] << 13)) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (i = 0; i < 64; ++i) {
            const uint32_t s1 =
                ((e >> 6) | (e << 26)) ^ ((e >> 11) | (e << 21)) ^ ((e >> 25) | (e << 7));
            const uint32_t t1 = hh + s1 + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const uint32_t s0 =
                ((a >> 2) | (a << 30)) ^ ((a >> 13) | (a << 19)) ^ ((a >> 22) | (a << 10));
            const uint32_t t2 = s0 + ((a & b) ^ (a & c) ^ (b & c));
            /* The commas run from left to right, so each variable takes its neighbour's value
               before that neighbour changes. `t1` and `t2` have to be computed earlier because
               they read the old values. */
            hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }
    for (i = 0; i < 8; ++i) {
        /* Each call writes eight digits and a terminator, which the next call overwrites. The last
           terminator lands on hex[64], hence the 65 bytes. */
        snprintf(hex + 8 * i, 9, "%08x", h[i]);
    }
}

static void write_images_expected(const char* fbxPath, const char* const* files,
                                  const size_t* sizes, unsigned char (*bytes)[4096]) {
    FILE* out = ht_open_expected(fbxPath);
    char digest[65];
    int i;
    HT_CHECK(out != NULL);
    if (out == NULL) {
        return;
    }
    fprintf(out,
            "{\n  \"nodes\": [{\"name\": \"Quad\", \"parent\": null, \"type\": \"mesh\", "
            "\"mesh\": {\"polygons\": 2, \"triangles\": 2, \"materials\": [\"Painted\"]}}],\n"
            "  \"images\": [\n");
    for (i = 0; i < IMAGES; ++i) {
        sha256(bytes[i], sizes[i], digest);
        /* `files` holds bare names, not paths, so the expected file does not depend on where the
           scratch folder lies. The comma is left out after the last entry to keep the JSON valid. */
        fprintf(out, "    {\"file\": \"%s\", \"bytes_sha256\": \"%s\", \"size\": %zu}%s\n",
                files[i], digest, sizes[i], i + 1 < IMAGES ? "," : "");
    }
    /* three.js joins none of the base64 strings of an ASCII "Content": it reads the first. */
    fprintf(out, strstr(fbxPath, "ascii") != NULL
                     ? "  ],\n  \"skip\": {\"threejs\": \"three.js reads only the first base64 "
                       "string of an ASCII Content\"}\n}\n"
                     : "  ],\n  \"also_run\": [\"threejs\"]\n}\n");
    /* Closing flushes the buffered text, so this also catches write errors that the fprintf calls
       did not report. */
    HT_CHECK(fclose(out) == 0);
}

int main(int argc, char** argv) {
    /* Comes before every resolve call, and those come before the tests, which call through the
       resolved pointers without checking them. */
    ht_open(argc, argv);
    ht_resolve_context();
    ht_resolve_mesh();
    ht_resolve_materials();
    HT_RESOLVE(setBindPose, VkFbxSetExportBindPose);
    HT_RESOLVE(setEmbedImages, VkFbxSetExportEmbedImages);
    HT_RESOLVE(castToBone, VkFbxSetJointsNode_CastToBone);
    HT_RESOLVE(createClusterArray, VkFbxMeshCreateClusterArray);
    HT_RESOLVE(disposeClusterArray, VkFbxMeshDisposeClusterArray);
    HT_RESOLVE(createCluster, VkFbxMeshCreateCluster);
    HT_RESOLVE(addCluster, VkFbxMeshAddCluster);
    HT_RESOLVE(setBoneWeight, VkFbxMeshSetBoneWeight);
    HT_RESOLVE(createSkinContext, VkFbxMeshCreateSkinContext);
    HT_RESOLVE(disposeSkinContext, VkFbxMeshDisposeSkinContext);
    HT_RESOLVE(skinAddCluster, VkFbxMeshSkinAddCluster);
    HT_RESOLVE(addDeformer, VkFbxMeshAddDeformer);
    HT_RESOLVE(createTexture, VkFbxCreateTexture);
    HT_RESOLVE(linkTexture, VkFbxLinkTexture);
    test_bind_pose();
    test_embedded_images();
    test_unreadable_and_empty_images();
    return ht_finish();
}
