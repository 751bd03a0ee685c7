/*
 * Frames and joints through the C interface: builds frame hierarchies with bones and plain
 * frames, exports them to every FBX 7 version in both encodings and reads the files back
 * with tools/fbxdump: local transform properties, preferred angles, parent links, attribute
 * records, the rest pose, the frame-path filter, names, ids and the layout of an empty scene.
 *
 * The character scene is also written, with a sibling .expected.json, into the folder
 * "importers" of the scratch folder, where tests/importers/check_fbx.py reads it.
 */
#define _POSIX_C_SOURCE 200809L /* popen, for fbxdump */

#include <stdint.h>

#include "hosttest.h"
#include "htdump.h"
#include "vkfbxversionlist.h"

static PFN_VkFbxSetFramePaths setFramePaths;
static PFN_VkFbxSetJointsNode_CastToBone castToBone;
static PFN_VkFbxSetJointsNode_BoneInPath boneInPath;
static PFN_VkFbxSetJointsNode_Generic makeGeneric;

#define MAX_FRAMES 32

static const double kPi = 3.14159265358979323846;

/* ----------------------------------------------------------------------------------------
 * Frames as the test means them: what was passed in, and what the file must hold. */

typedef enum Kind { KIND_NONE, KIND_BONE, KIND_NULL } Kind;

typedef struct Frame {
    const char* name; /* as passed; null for the unnamed frame */
    int parent;       /* index into the frame table, -1 for the scene's root node */
    float t[3], r[3], s[3];
    Kind kind;
    double boneSize; /* KIND_BONE: the size the skeleton holds */
    int lookNone;    /* KIND_NULL: "Look" set to 0 */
    VkFbxNode* handle;
    double global[16]; /* expected global matrix, storage order (rows, translation last) */
} Frame;

typedef struct Scene {
    Frame frames[MAX_FRAMES];
    int count;
    int orphanSkeletons; /* skeletons replaced on a node and left without one */
} Scene;

/* Row-vector matrices, as the library stores them: p' = p * M, translation in row 3. */
static void mat_identity(double* m) {
    int i;
    for (i = 0; i < 16; ++i) {
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }
}

static void mat_mul(const double* a, const double* b, double* out) {
    double r[16];
    int i, j, k;
    for (i = 0; i < 4; ++i) {
        for (j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (k = 0; k < 4; ++k) {
                sum += a[i * 4 + k] * b[k * 4 + j];
            }
            r[i * 4 + j] = sum;
        }
    }
    memcpy(out, r, sizeof r);
}

/* Rotation about one axis by `degrees`, in row-vector form. */
static void mat_axis(int axis, double degrees, double* m) {
    const double c = cos(degrees * kPi / 180.0), s = sin(degrees * kPi / 180.0);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    mat_identity(m);
    m[i * 4 + i] = c;
    m[i * 4 + j] = s;
    m[j * 4 + i] = -s;
    m[j * 4 + j] = c;
}

/* Scale, then the XYZ rotation (X first), then translation. */
static void mat_local(const Frame* f, double* m) {
    double step[16];
    int axis;
    mat_identity(m);
    for (axis = 0; axis < 3; ++axis) {
        m[axis * 5] = (double)f->s[axis];
    }
    for (axis = 0; axis < 3; ++axis) {
        mat_axis(axis, (double)f->r[axis], step);
        mat_mul(m, step, m);
    }
    for (axis = 0; axis < 3; ++axis) {
        m[12 + axis] = m[12 + axis] + (double)f->t[axis];
    }
}

/* Adds a frame through the library and records what the file must hold for it. The global
 * matrix is the product of the local ones, which is exact as long as only leaves carry a
 * non-uniform scale. */
static int add_frame(Scene* scene, VkFbxContext* context, int parent, const char* name,
                     const float t[3], const float r[3], const float s[3]) {
    Frame* f = &scene->frames[scene->count];
    double local[16];
    memset(f, 0, sizeof *f);
    f->name = name;
    f->parent = parent;
    memcpy(f->t, t, sizeof f->t);
    memcpy(f->r, r, sizeof f->r);
    memcpy(f->s, s, sizeof f->s);
    f->handle =
        exportFrame(context, parent < 0 ? sceneRootNode(context) : scene->frames[parent].handle,
                    "path", name, t[0], t[1], t[2], r[0], r[1], r[2], s[0], s[1], s[2]);
    HT_CHECK(f->handle != NULL);
    mat_local(f, local);
    if (parent < 0) {
        memcpy(f->global, local, sizeof local);
    } else {
        mat_mul(local, scene->frames[parent].global, f->global);
    }
    return scene->count++;
}

static void set_bone(Scene* scene, VkFbxContext* context, int index, float size) {
    castToBone(context, scene->frames[index].handle, size);
    scene->frames[index].kind = KIND_BONE;
    scene->frames[index].boneSize = (double)size;
}

static void set_bone_in_path(Scene* scene, VkFbxContext* context, int index, float size) {
    Frame* parent = &scene->frames[scene->frames[index].parent];
    boneInPath(context, scene->frames[index].handle, size);
    if (parent->kind == KIND_BONE) {
        ++scene->orphanSkeletons;
    }
    scene->frames[index].kind = KIND_BONE;
    scene->frames[index].boneSize = (double)size;
    parent->kind = KIND_BONE;
    parent->boneSize = (double)size;
}

static void set_generic(Scene* scene, VkFbxContext* context, int index, int hasChildren) {
    makeGeneric(context, scene->frames[index].handle);
    scene->frames[index].kind = KIND_NULL;
    scene->frames[index].lookNone = hasChildren;
}

/* A character-like hierarchy whose names, transforms and joint calls cover the cases of the
 * frame calls: translation only, rotation, non-uniform scale on a leaf, bones of default
 * and other sizes, bones in path (which leave replaced skeletons behind), nulls on a leaf
 * and on a frame with children, repeated, empty, spaced, "::" and non-ASCII names. */
static void build_scene(Scene* scene, VkFbxContext* context) {
    static const float zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
    static const float hipsT[3] = {1, 2, 3};
    static const float spineT[3] = {0, 10, 0}, spineR[3] = {10, 20, 30};
    static const float chestT[3] = {0, 12.5f, 0.25f}, chestS[3] = {1.5f, 1.5f, 1.5f};
    static const float neckT[3] = {0, 8, 0}, neckR[3] = {-15, 0, 0};
    static const float armLT[3] = {6, 4, 0}, armLR[3] = {0, 0, 90};
    static const float armRT[3] = {-6, 4, 0}, armRR[3] = {0, 0, -90};
    static const float handT[3] = {0, 9, 0}, handR[3] = {5, -40, 12}, handS[3] = {1, 2, 0.5f};
    static const float propsT[3] = {-20, 0, 5}, propT[3] = {0, 3, 0};
    static const float twinT1[3] = {0, 0, 1}, twinT2[3] = {0, 0, 2};
    static const float unnamedR[3] = {0, 45, 0}, nameT[3] = {3, 0, 0};
    int hips, spine, chest, neck, armL, armR, handL, props, prop, twin, unnamed;
    memset(scene, 0, sizeof *scene);
    hips = add_frame(scene, context, -1, "Hips", hipsT, zero, one);
    spine = add_frame(scene, context, hips, "Spine", spineT, spineR, one);
    chest = add_frame(scene, context, spine, "Chest", chestT, zero, chestS);
    neck = add_frame(scene, context, chest, "Neck", neckT, neckR, one);
    armL = add_frame(scene, context, chest, "Left Arm", armLT, armLR, one);
    armR = add_frame(scene, context, chest, "rig::Right Arm", armRT, armRR, one);
    handL = add_frame(scene, context, armL, "Left Hand", handT, handR, handS);
    props = add_frame(scene, context, -1, "Props", propsT, zero, one);
    prop = add_frame(scene, context, props, "B\xc3\xb6rse \xe2\x82\xac", propT, zero, one);
    twin = add_frame(scene, context, -1, "Twin", twinT1, zero, one);
    add_frame(scene, context, -1, "Twin", twinT2, zero, one);
    unnamed = add_frame(scene, context, props, NULL, nameT, unnamedR, one);

    set_bone(scene, context, hips, 100.0f);
    set_bone(scene, context, spine, 1.5f);
    set_bone_in_path(scene, context, neck, 2.5f); /* the chest becomes a bone too */
    set_bone_in_path(scene, context, armL, 3.0f); /* replaces the chest's skeleton */
    set_bone_in_path(scene, context, armR, 3.0f); /* and again */
    set_bone(scene, context, handL, 0.75f);
    set_generic(scene, context, props, 1);
    set_generic(scene, context, prop, 0);
    set_generic(scene, context, twin, 0);
    (void)unnamed;
}

/* ----------------------------------------------------------------------------------------
 * Reading a written file back. */

static const char* model_name(const Frame* f, char* out, size_t size) {
    snprintf(out, size, "Model::%s", f->name != NULL ? f->name : "");
    return out;
}

/* The children of "Objects" named `kind`, in file order, at most `max`. */
static int objects_of(const HtDump* dump, const char* kind, const HtRecord** out, int max) {
    const HtRecord* objects = ht_find(&dump->root, "Objects");
    const HtRecord* record = NULL;
    int n = 0;
    while ((record = ht_find_next(objects, kind, record)) != NULL) {
        if (n < max) {
            out[n] = record;
        }
        ++n;
    }
    return n;
}

/* The "OO" links whose source is `source`, their destinations into out. */
static int links_from(const HtDump* dump, int64_t source, int64_t* out, int max) {
    const HtRecord* connections = ht_find(&dump->root, "Connections");
    const HtRecord* c = NULL;
    int n = 0;
    while ((c = ht_find_next(connections, "C", c)) != NULL) {
        if (ht_is_string(c, 0, "OO") && ht_integer(c, 1) == source) {
            if (n < max) {
                out[n] = ht_integer(c, 2);
            }
            ++n;
        }
    }
    return n;
}

static void check_vector(const HtRecord* p, double x, double y, double z) {
    HT_CHECK(p != NULL);
    if (p == NULL) {
        return;
    }
    HT_CHECK(p->valueCount == 7);
    HT_CHECK_NEAR(ht_real(p, 4), x, 0.0);
    HT_CHECK_NEAR(ht_real(p, 5), y, 0.0);
    HT_CHECK_NEAR(ht_real(p, 6), z, 0.0);
}

/* The transform properties of one model: a local value is written only when it differs from
 * its default, and the preferred angles follow the rotation. */
static void check_model_properties(const HtRecord* model, const Frame* f) {
    static const char* const angleNames[3] = {"PreferedAngleX", "PreferedAngleY", "PreferedAngleZ"};
    const int hasT = f->t[0] != 0 || f->t[1] != 0 || f->t[2] != 0;
    const int hasR = f->r[0] != 0 || f->r[1] != 0 || f->r[2] != 0;
    const int hasS = f->s[0] != 1 || f->s[1] != 1 || f->s[2] != 1;
    const HtRecord* translation = ht_property(model, "Lcl Translation");
    const HtRecord* rotation = ht_property(model, "Lcl Rotation");
    const HtRecord* scaling = ht_property(model, "Lcl Scaling");
    int axis;
    HT_CHECK((translation != NULL) == hasT);
    HT_CHECK((rotation != NULL) == hasR);
    HT_CHECK((scaling != NULL) == hasS);
    if (hasT) {
        check_vector(translation, f->t[0], f->t[1], f->t[2]);
        HT_CHECK(ht_is_string(translation, 1, "Lcl Translation"));
        HT_CHECK(ht_is_string(translation, 2, ""));
        HT_CHECK(ht_is_string(translation, 3, "A"));
    }
    if (hasR) {
        check_vector(rotation, f->r[0], f->r[1], f->r[2]);
    }
    if (hasS) {
        check_vector(scaling, f->s[0], f->s[1], f->s[2]);
    }
    for (axis = 0; axis < 3; ++axis) {
        const HtRecord* angle = ht_property(model, angleNames[axis]);
        HT_CHECK((angle != NULL) == (f->r[axis] != 0));
        if (angle != NULL) {
            HT_CHECK_NEAR(ht_real(angle, 4), (double)f->r[axis], 0.0);
        }
    }
}

/* Attribute record of a frame: a limb-node skeleton with "Size" only when not 100, or a null
 * with "Look" only when set to 0. */
static void check_attribute(const HtRecord* attribute, const Frame* f) {
    const HtRecord* flags = ht_find(attribute, "TypeFlags");
    HT_CHECK(flags != NULL && flags->valueCount == 1);
    if (f->kind == KIND_BONE) {
        const HtRecord* size = ht_property(attribute, "Size");
        HT_CHECK(ht_is_string(attribute, 1, "NodeAttribute::"));
        HT_CHECK(ht_is_string(attribute, 2, "LimbNode"));
        HT_CHECK(ht_is_string(flags, 0, "Skeleton"));
        HT_CHECK((size != NULL) == (f->boneSize != 100.0));
        if (size != NULL) {
            HT_CHECK_NEAR(ht_real(size, 4), f->boneSize, 0.0);
        }
    } else {
        const HtRecord* look = ht_property(attribute, "Look");
        HT_CHECK(ht_is_string(attribute, 2, "Null"));
        HT_CHECK(ht_is_string(flags, 0, "Null"));
        HT_CHECK((look != NULL) == f->lookNone);
        if (look != NULL) {
            HT_CHECK(ht_integer(look, 4) == 0);
        }
        HT_CHECK(ht_property(attribute, "Size") == NULL);
    }
}

/* Ids are positive (0 is the root node), unique, and below 2^53 so that readers holding them
 * in doubles tell them apart. */
static void check_ids(const HtDump* dump) {
    const HtRecord* objects = ht_find(&dump->root, "Objects");
    int64_t ids[4 * MAX_FRAMES];
    size_t n = 0, i, j;
    HT_CHECK(objects != NULL);
    if (objects == NULL) {
        return;
    }
    for (i = 0; i < objects->childCount && n < sizeof ids / sizeof ids[0]; ++i) {
        const int64_t id = ht_integer(&objects->children[i], 0);
        HT_CHECK(id > 0 && id < ((int64_t)1 << 53));
        ids[n++] = id;
    }
    for (i = 0; i < n; ++i) {
        for (j = i + 1; j < n; ++j) {
            HT_CHECK(ids[i] != ids[j]);
        }
    }
}

/* The context's pose: a rest pose named "BindPose" with one global entry per frame, in the
 * order the frames were created. */
static void check_pose(const HtDump* dump, const Scene* scene, const int64_t* modelIds) {
    const HtRecord* poses[2];
    const HtRecord* pose;
    const HtRecord* entry = NULL;
    int i = 0;
    HT_CHECK(objects_of(dump, "Pose", poses, 2) == 1);
    pose = poses[0];
    HT_CHECK(ht_is_string(pose, 1, "Pose::BindPose"));
    HT_CHECK(ht_is_string(pose, 2, "RestPose"));
    HT_CHECK(ht_is_string(ht_find(pose, "Type"), 0, "RestPose"));
    HT_CHECK(ht_integer(ht_find(pose, "Version"), 0) == 100);
    HT_CHECK(ht_find(pose, "Properties70") == NULL);
    HT_CHECK(ht_integer(ht_find(pose, "NbPoseNodes"), 0) == scene->count);
    HT_CHECK((int)ht_count(pose, "PoseNode") == scene->count);
    while ((entry = ht_find_next(pose, "PoseNode", entry)) != NULL && i < scene->count) {
        const HtRecord* matrix = ht_find(entry, "Matrix");
        int k;
        HT_CHECK(ht_integer(ht_find(entry, "Node"), 0) == modelIds[i]);
        HT_CHECK(ht_integer(ht_find(entry, "Local"), 0) == 0);
        HT_CHECK(matrix != NULL && matrix->valueCount == 1 && matrix->values[0].kind == HT_ARRAY &&
                 matrix->values[0].count == 16);
        if (matrix != NULL && matrix->valueCount == 1 && matrix->values[0].count == 16) {
            for (k = 0; k < 16; ++k) {
                HT_CHECK_NEAR(matrix->values[0].reals[k], scene->frames[i].global[k], 1e-9);
            }
        }
        ++i;
    }
}

/* Models, attributes, links and the pose of the character scene as read back. */
static void check_scene_file(const char* path, const Scene* scene, int binary, int version) {
    HtDump dump;
    const HtRecord* models[MAX_FRAMES + 1];
    const HtRecord* attributes[MAX_FRAMES * 2];
    int64_t modelIds[MAX_FRAMES];
    int attributeUsed[MAX_FRAMES * 2];
    int modelCount, attributeCount, i, orphans = 0;
    char expectedSummary[64], name[256];
    HT_CHECK(ht_dump_read(path, &dump));
    if (dump.summary == NULL) {
        ht_dump_free(&dump);
        return;
    }
    snprintf(expectedSummary, sizeof expectedSummary, "; %s FBX %d", binary ? "binary" : "ascii",
             version);
    HT_CHECK(strncmp(dump.summary, expectedSummary, strlen(expectedSummary)) == 0);
    check_ids(&dump);

    /* One model per frame, in creation order, each with its name byte for byte. */
    modelCount = objects_of(&dump, "Model", models, MAX_FRAMES + 1);
    HT_CHECK(modelCount == scene->count);
    for (i = 0; i < scene->count && i < modelCount; ++i) {
        const Frame* f = &scene->frames[i];
        modelIds[i] = ht_integer(models[i], 0);
        HT_CHECK(ht_is_string(models[i], 1, model_name(f, name, sizeof name)));
        HT_CHECK(ht_is_string(models[i], 2, f->kind == KIND_BONE ? "LimbNode" : "Null"));
        HT_CHECK(ht_integer(ht_find(models[i], "Version"), 0) == 232);
        check_model_properties(models[i], f);
    }
    if (modelCount != scene->count) {
        ht_dump_free(&dump);
        return;
    }

    /* Every frame links to its parent, top-level frames to 0. */
    for (i = 0; i < scene->count; ++i) {
        int64_t destinations[4];
        const int parent = scene->frames[i].parent;
        HT_CHECK(links_from(&dump, modelIds[i], destinations, 4) == 1);
        HT_CHECK(destinations[0] == (parent < 0 ? 0 : modelIds[parent]));
    }

    /* Frames sharing a parent: their links come in creation order. */
    {
        const HtRecord* connections = ht_find(&dump.root, "Connections");
        const HtRecord* c = NULL;
        int lastChild[MAX_FRAMES + 1];
        for (i = 0; i <= MAX_FRAMES; ++i) {
            lastChild[i] = -1;
        }
        while ((c = ht_find_next(connections, "C", c)) != NULL) {
            int child = -1, parent = -2, k;
            for (k = 0; k < scene->count; ++k) {
                if (ht_integer(c, 1) == modelIds[k]) {
                    child = k;
                }
            }
            if (child < 0 || !ht_is_string(c, 0, "OO")) {
                continue;
            }
            parent = scene->frames[child].parent;
            HT_CHECK(child > lastChild[parent + 1]);
            lastChild[parent + 1] = child;
        }
    }

    /* Attributes: each frame with a joint call has one, linked to it alone; skeletons that
     * were replaced on a node stay in the file without link and without type flags. */
    attributeCount = objects_of(&dump, "NodeAttribute", attributes, MAX_FRAMES * 2);
    HT_CHECK(attributeCount <= MAX_FRAMES * 2);
    memset(attributeUsed, 0, sizeof attributeUsed);
    for (i = 0; i < attributeCount && i < MAX_FRAMES * 2; ++i) {
        int64_t destinations[4];
        const int links = links_from(&dump, ht_integer(attributes[i], 0), destinations, 4);
        int k, owner = -1;
        HT_CHECK(links <= 1);
        if (links == 0) {
            ++orphans;
            HT_CHECK(ht_is_string(attributes[i], 2, "LimbNode"));
            HT_CHECK(ht_find(attributes[i], "TypeFlags") == NULL);
            continue;
        }
        for (k = 0; k < scene->count; ++k) {
            if (destinations[0] == modelIds[k]) {
                owner = k;
            }
        }
        HT_CHECK(owner >= 0 && scene->frames[owner].kind != KIND_NONE);
        if (owner < 0) {
            continue;
        }
        HT_CHECK(!attributeUsed[owner]);
        attributeUsed[owner] = 1;
        check_attribute(attributes[i], &scene->frames[owner]);
    }
    HT_CHECK(orphans == scene->orphanSkeletons);
    for (i = 0; i < scene->count; ++i) {
        HT_CHECK(attributeUsed[i] == (scene->frames[i].kind != KIND_NONE));
    }

    check_pose(&dump, scene, modelIds);
    ht_dump_free(&dump);
}

/* ----------------------------------------------------------------------------------------
 * The expected scene for the importer checks (layout in tests/importers/README.md). */

static void json_vector(FILE* out, const char* key, const float* v) {
    fprintf(out, ", \"%s\": [%.9g, %.9g, %.9g]", key, (double)v[0], (double)v[1], (double)v[2]);
}

static int write_expected(const char* fbxPath, const Scene* scene) {
    FILE* out = ht_open_expected(fbxPath);
    int i;
    if (out == NULL) {
        return 0;
    }
    fprintf(out, "{\n  \"tolerance\": 1e-4,\n  \"nodes\": [\n");
    for (i = 0; i < scene->count; ++i) {
        const Frame* f = &scene->frames[i];
        fprintf(out, "    {\"name\": ");
        ht_json_string(out, f->name);
        fprintf(out, ", \"id\": \"frame%d\", \"parent\": ", i);
        if (f->parent < 0) {
            fprintf(out, "null");
        } else {
            fprintf(out, "\"frame%d\"", f->parent);
        }
        fprintf(out, ", \"type\": \"%s\"", f->kind == KIND_BONE ? "bone" : "null");
        json_vector(out, "translation", f->t);
        json_vector(out, "rotation", f->r);
        json_vector(out, "scale", f->s);
        fprintf(out, "}%s\n", i + 1 < scene->count ? "," : "");
    }
    fprintf(out, "  ]\n}\n");
    return fclose(out) == 0;
}

/* ----------------------------------------------------------------------------------------
 * Cases. */

static void export_and_close(VkFbxContext* context) {
    HT_CHECK(exportScene(context));
    if (exportErrorText(context) != NULL && exportErrorText(context)[0] != '\0') {
        fprintf(stderr, "export failed: %s\n", exportErrorText(context));
    }
    disposeContext(&context);
    HT_CHECK(context == NULL);
}

/* The character scene in every FBX 7 version and both encodings. */
static void test_character_scene(void) {
    char folder[512], path[1024];
    int index, ascii;
    ht_scratch_path(folder, sizeof folder, "importers");
    if (!ht_make_folder(folder)) {
        return;
    }
    for (index = 1; index < VKFBX_VERSION_INDEX_COUNT; ++index) {
        for (ascii = 0; ascii <= 1; ++ascii) {
            Scene scene;
            VkFbxContext* context;
            snprintf(path, sizeof path, "%s/frames_%d_%s.fbx", folder, VkFbxFileVersionOfIndex(index),
                     ascii ? "ascii" : "binary");
            context = ht_open_context(path, index, ascii);
            build_scene(&scene, context);
            export_and_close(context);
            check_scene_file(path, &scene, !ascii, VkFbxFileVersionOfIndex(index));
            HT_CHECK(write_expected(path, &scene));
        }
    }
}

/* Counts the models of a written file and checks their names, in order. */
static void check_model_names(const char* path, const char* const* names, int count) {
    HtDump dump;
    const HtRecord* models[16];
    char name[256];
    int i, n;
    HT_CHECK(ht_dump_read(path, &dump));
    n = objects_of(&dump, "Model", models, 16);
    HT_CHECK(n == count);
    for (i = 0; i < n && i < count; ++i) {
        snprintf(name, sizeof name, "Model::%s", names[i]);
        HT_CHECK(ht_is_string(models[i], 1, name));
    }
    {
        const HtRecord* poses[2];
        HT_CHECK(objects_of(&dump, "Pose", poses, 2) == 1);
        HT_CHECK(ht_integer(ht_find(poses[0], "NbPoseNodes"), 0) == count);
    }
    ht_dump_free(&dump);
}

static VkFbxNode* frame_at(VkFbxContext* context, const char* path, const char* name) {
    return exportFrame(context, sceneRootNode(context), path, name, 1, 0, 0, 0, 0, 0, 1, 1, 1);
}

/* The frame-path set: exact whole-string membership, accumulation over calls, null paths. */
static void test_frame_paths(void) {
    static const char* const ab[2] = {"Root/A", "Root/B"};
    static const char* const a[1] = {"Root/A"};
    static const char* const withNull[3] = {NULL, "Root/D", NULL};
    static const char* const kept[3] = {"A", "B", "D"};
    char path[1024];
    VkFbxContext* context;

    ht_scratch_path(path, sizeof path, "frame_paths.fbx");
    context = ht_open_context(path, 4, 0);
    setFramePaths(context, ab, 0); /* count 0: nothing is added */
    setFramePaths(context, ab, -1);
    setFramePaths(context, NULL, 2);
    setFramePaths(NULL, ab, 2);
    HT_CHECK(frame_at(context, NULL, "Free") != NULL); /* empty set: the path is not read */
    disposeContext(&context);

    context = ht_open_context(path, 4, 0);
    setFramePaths(context, ab, 2);
    HT_CHECK(frame_at(context, "Root/A", "A") != NULL);
    HT_CHECK(frame_at(context, "Root/C", "C") == NULL);
    setFramePaths(context, a, 1); /* already there: the set keeps A and B */
    HT_CHECK(frame_at(context, "Root/B", "B") != NULL);
    HT_CHECK(frame_at(context, "Root/a", "a") == NULL);   /* bytes, not case-folded */
    HT_CHECK(frame_at(context, "Root/A/", "A2") == NULL); /* whole strings only */
    HT_CHECK(frame_at(context, "Root", "Root") == NULL);  /* nor prefixes */
    HT_CHECK(frame_at(context, NULL, "NoPath") == NULL);  /* no path is in no set */
    setFramePaths(context, withNull, 3);                  /* null entries are skipped */
    HT_CHECK(frame_at(context, "Root/D", "D") != NULL);
    export_and_close(context);
    check_model_names(path, kept, 3);
}

/* Null and foreign handles: nothing is created, nothing crashes, the scene stays intact. */
static void test_null_handles(void) {
    char path[1024], otherPath[1024];
    static const char* const names[1] = {"Only"};
    VkFbxContext* context;
    VkFbxContext* other;
    VkFbxContext* uninitialised = createContext();
    VkFbxNode* node;
    VkFbxNode* foreign;

    ht_scratch_path(path, sizeof path, "null_handles.fbx");
    ht_scratch_path(otherPath, sizeof otherPath, "null_handles_other.fbx");
    context = ht_open_context(path, 4, 1);
    other = ht_open_context(otherPath, 4, 1);
    foreign = frame_at(other, NULL, "Foreign");
    HT_CHECK(foreign != NULL);

    HT_CHECK(exportFrame(NULL, sceneRootNode(context), NULL, "X", 0, 0, 0, 0, 0, 0, 1, 1, 1) ==
             NULL);
    HT_CHECK(exportFrame(uninitialised, NULL, NULL, "X", 0, 0, 0, 0, 0, 0, 1, 1, 1) == NULL);
    HT_CHECK(exportFrame(context, NULL, NULL, "NoParent", 0, 0, 0, 0, 0, 0, 1, 1, 1) == NULL);
    HT_CHECK(exportFrame(context, foreign, NULL, "Crossed", 0, 0, 0, 0, 0, 0, 1, 1, 1) == NULL);
    node = frame_at(context, NULL, "Only");
    HT_CHECK(node != NULL);

    castToBone(NULL, node, 2.0f);
    castToBone(context, NULL, 2.0f);
    castToBone(uninitialised, node, 2.0f);
    castToBone(context, foreign, 2.0f);
    boneInPath(NULL, node, 2.0f);
    boneInPath(context, NULL, 2.0f);
    boneInPath(context, foreign, 2.0f);
    makeGeneric(NULL, node);
    makeGeneric(context, NULL);
    makeGeneric(context, foreign);
    setFramePaths(uninitialised, NULL, 0);
    disposeContext(&uninitialised);
    HT_CHECK(uninitialised == NULL);
    disposeContext(&other);
    export_and_close(context);

    check_model_names(path, names, 1);
    {
        HtDump dump;
        const HtRecord* attributes[1];
        HT_CHECK(ht_dump_read(path, &dump));
        HT_CHECK(objects_of(&dump, "NodeAttribute", attributes, 1) == 0);
        ht_dump_free(&dump);
    }
}

/* A bone in path on the scene's root node, which has no parent: the root becomes a bone
 * itself (its attribute is linked to 0, as the root has no record of its own) and nothing
 * else changes; the frame under it keeps its own skeleton. */
static void test_root_without_parent(void) {
    char path[1024];
    static const char* const names[1] = {"Top"};
    VkFbxContext* context;
    VkFbxNode* top;
    HtDump dump;
    const HtRecord* models[2];
    const HtRecord* attributes[4];
    int64_t destinations[2];

    ht_scratch_path(path, sizeof path, "root_joints.fbx");
    context = ht_open_context(path, 5, 0);
    top = frame_at(context, NULL, "Top");
    castToBone(context, top, 4.0f);
    boneInPath(context, sceneRootNode(context), 4.0f);
    export_and_close(context);
    check_model_names(path, names, 1);
    HT_CHECK(ht_dump_read(path, &dump));
    HT_CHECK(objects_of(&dump, "Model", models, 2) == 1);
    HT_CHECK(ht_is_string(models[0], 2, "LimbNode"));
    HT_CHECK(objects_of(&dump, "NodeAttribute", attributes, 4) == 2);
    HT_CHECK(links_from(&dump, ht_integer(attributes[0], 0), destinations, 2) == 1);
    HT_CHECK(destinations[0] == ht_integer(models[0], 0));
    HT_CHECK(links_from(&dump, ht_integer(attributes[1], 0), destinations, 2) == 1);
    HT_CHECK(destinations[0] == 0);
    ht_dump_free(&dump);
}

/* A name with a byte that is no UTF-8, and names that differ only after a zero-free byte
 * above 127: all taken as they are. */
static void test_raw_names(void) {
    static const char* const names[3] = {"Raw\xff\x80 name", "Raw\xff\x81 name", ""};
    char path[1024];
    int ascii;
    for (ascii = 0; ascii <= 1; ++ascii) {
        VkFbxContext* context;
        ht_scratch_path(path, sizeof path, ascii ? "raw_names_ascii.fbx" : "raw_names.fbx");
        context = ht_open_context(path, 3, ascii);
        HT_CHECK(frame_at(context, NULL, names[0]) != NULL);
        HT_CHECK(frame_at(context, NULL, names[1]) != NULL);
        HT_CHECK(frame_at(context, NULL, NULL) != NULL);
        export_and_close(context);
        check_model_names(path, names, 3);
    }
}

/* A context without frames: the sections in their order, only the pose among the objects,
 * no links. */
static void test_empty_scene(void) {
    static const char* const binaryOrder[] = {"FBXHeaderExtension",
                                              "FileId",
                                              "CreationTime",
                                              "Creator",
                                              "GlobalSettings",
                                              "Documents",
                                              "References",
                                              "Definitions",
                                              "Objects",
                                              "Connections",
                                              "Takes"};
    char path[1024];
    int ascii;
    for (ascii = 0; ascii <= 1; ++ascii) {
        HtDump dump;
        const HtRecord* documents;
        const HtRecord* definitions;
        const HtRecord* objects;
        const HtRecord* type = NULL;
        size_t i, j = 0;
        ht_scratch_path(path, sizeof path, ascii ? "empty_ascii.fbx" : "empty.fbx");
        export_and_close(ht_open_context(path, 4, ascii));
        HT_CHECK(ht_dump_read(path, &dump));
        for (i = 0; i < sizeof binaryOrder / sizeof binaryOrder[0]; ++i) {
            if (ascii && i >= 1 && i <= 3) {
                continue; /* the binary section header */
            }
            HT_CHECK(j < dump.root.childCount &&
                     strcmp(dump.root.children[j].name, binaryOrder[i]) == 0);
            ++j;
        }
        HT_CHECK(j == dump.root.childCount);

        documents = ht_find(&dump.root, "Documents");
        HT_CHECK(ht_integer(ht_find(documents, "Count"), 0) == 1);
        HT_CHECK(ht_integer(ht_find(ht_find(documents, "Document"), "RootNode"), 0) == 0);
        HT_CHECK(ht_find(&dump.root, "References")->childCount == 0);

        definitions = ht_find(&dump.root, "Definitions");
        HT_CHECK(ht_integer(ht_find(definitions, "Count"), 0) == 2);
        HT_CHECK(ht_count(definitions, "ObjectType") == 2);
        type = ht_find_next(definitions, "ObjectType", NULL);
        HT_CHECK(ht_is_string(type, 0, "GlobalSettings"));
        HT_CHECK(ht_integer(ht_find(type, "Count"), 0) == 1);
        type = ht_find_next(definitions, "ObjectType", type);
        HT_CHECK(ht_is_string(type, 0, "Pose"));
        HT_CHECK(ht_integer(ht_find(type, "Count"), 0) == 1);

        objects = ht_find(&dump.root, "Objects");
        HT_CHECK(objects != NULL && objects->childCount == 1);
        if (objects != NULL && objects->childCount == 1) {
            const HtRecord* pose = &objects->children[0];
            HT_CHECK(strcmp(pose->name, "Pose") == 0);
            HT_CHECK(ht_is_string(pose, 1, "Pose::BindPose"));
            HT_CHECK(ht_integer(ht_find(pose, "NbPoseNodes"), 0) == 0);
            HT_CHECK(ht_find(pose, "PoseNode") == NULL);
        }
        HT_CHECK(ht_find(&dump.root, "Connections")->childCount == 0);
        HT_CHECK(ht_find(&dump.root, "Takes")->childCount == 1);
        HT_CHECK(ht_find(ht_find(&dump.root, "Takes"), "Current") != NULL);
        ht_dump_free(&dump);
    }
}

int main(int argc, char** argv) {
    ht_open(argc, argv);
    ht_resolve_context();
    HT_RESOLVE(setFramePaths, VkFbxSetFramePaths);
    HT_RESOLVE(castToBone, VkFbxSetJointsNode_CastToBone);
    HT_RESOLVE(boneInPath, VkFbxSetJointsNode_BoneInPath);
    HT_RESOLVE(makeGeneric, VkFbxSetJointsNode_Generic);

    test_character_scene();
    test_frame_paths();
    test_null_handles();
    test_root_without_parent();
    test_raw_names();
    test_empty_scene();
    return ht_finish();
}
