/*
 * A host that sends NaN and infinite floats to every kind of call: frames (refused), mesh
 * positions, normals and UVs (stored as 0), material values (stored as 0), animation keys
 * (refused). Each file is read back through fbxdump: every number in it is finite and the
 * frames and keys that were refused are absent. The files are also written with a sibling
 * .expected.json into the folder "importers" of the scratch folder, where
 * tests/importers/check_fbx.py has Blender and assimp read them and compare the values with
 * what the rules promise.
 */
#define _POSIX_C_SOURCE 200809L

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "hosttest.h"
#include "htdump.h"

static void resolve(void) {
    ht_resolve_context();
    ht_resolve_mesh();
    ht_resolve_materials();
    ht_resolve_animation();
}

/* The scene: "Root" (animated, with keys at 0 and 1 second that survive and NaN keys that do
 * not), its child "Tetra" (a mesh with NaN and infinite components) and a frame "Lost" with a
 * NaN translation that is never created. */
static void build_scene(VkFbxContext* context) {
    const float nan = NAN;
    const float inf = INFINITY;
    VkFbxNode* root;
    VkFbxNode* tetra;
    VkFbxMesh* mesh;
    VkFbxMaterial* material;
    VkFbxAnimContext* anim;
    static const int kTriangles[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
    int i;

    root =
        exportFrame(context, sceneRootNode(context), "Root", "Root", 1, 2, 3, 10, 20, 30, 1, 1, 1);
    HT_CHECK(root != NULL);
    HT_CHECK(exportFrame(context, root, "Lost", "Lost", nan, 0, 0, 0, 0, 0, 1, 1, 1) == NULL);
    HT_CHECK(exportFrame(context, root, "Lost", "Lost", 0, 0, 0, 0, -inf, 0, 1, 1, 1) == NULL);
    tetra = exportFrame(context, root, "Tetra", "Tetra", 0, 10, 0, 0, 0, 0, 1, 1, 1);
    HT_CHECK(tetra != NULL);

    prepareMaterials(context, 1, 0);
    /* Diffuse (NaN, 0.5, inf) becomes (0, 0.5, 0); shininess NaN and transparency inf 0. */
    material = createMaterial(context, "Odd", nan, 0.5f, inf, 0.2f, 0.2f, 0.2f, 0, 0, 0, 0.2f, 0.2f,
                              -inf, 0, 0, 0, nan, inf);
    HT_CHECK(material != NULL);
    HT_CHECK(addMaterialToFrame(tetra, material) == 0);

    mesh = createMesh(context, tetra);
    HT_CHECK(mesh != NULL);
    initControlPoints(mesh, 4);
    createElementNormal(mesh);
    createElementMaterial(mesh);
    createDiffuseUV(mesh, 0);
    /* (NaN, 0, 0) is stored as (0, 0, 0); (10, inf, 0) as (10, 0, 0). */
    setControlPoint(mesh, 0, nan, 0, 0);
    setControlPoint(mesh, 1, 10, inf, 0);
    setControlPoint(mesh, 2, 0, 10, 0);
    setControlPoint(mesh, 3, 0, 0, -inf);
    normalAdd(mesh, 0, nan, 0, 1);
    normalAdd(mesh, 0, 0, 1, 0);
    normalAdd(mesh, 0, 1, inf, 0);
    normalAdd(mesh, 0, 0, 0, 1);
    uvAdd(mesh, 0, 0, 0);
    uvAdd(mesh, 0, nan, 1);
    uvAdd(mesh, 0, 1, -inf);
    uvAdd(mesh, 0, 1, 1);
    for (i = 0; i < 4; ++i) {
        addPolygon(mesh, 0, kTriangles[i][0], kTriangles[i][1], kTriangles[i][2]);
    }

    anim = animCreate(0);
    prepareStack(context, anim, "Walk");
    loadCurves(root, anim);
    beginModify(anim);
    addTranslation(anim, 0, 1, 2, 3);
    addTranslation(anim, 1, 15, 2, 3);
    addTranslation(anim, nan, 99, 99, 99);
    addTranslation(anim, 0.5f, inf, 99, 99);
    addTranslation(anim, 1, nan, 2, 3);
    addRotation(anim, 0, 10, 20, 30);
    addRotation(anim, 1, 10, 50, 30);
    addRotation(anim, 0.5f, 10, nan, 30);
    endModify(anim);
    animDispose(&anim);
}

/* Every number of every record is finite. */
static int all_finite(const HtRecord* record) {
    size_t i, j;
    for (i = 0; i < record->valueCount; ++i) {
        const HtValue* value = &record->values[i];
        if (value->kind == HT_NUMBER && !isfinite(value->real)) {
            fprintf(stderr, "non-finite value in %s\n", record->name);
            return 0;
        }
        for (j = 0; value->kind == HT_ARRAY && j < value->count; ++j) {
            if (!isfinite(value->reals[j])) {
                fprintf(stderr, "non-finite element in %s\n", record->name);
                return 0;
            }
        }
    }
    for (i = 0; i < record->childCount; ++i) {
        if (!all_finite(&record->children[i])) {
            return 0;
        }
    }
    return 1;
}

static void check_file(const char* path) {
    HtDump dump;
    const HtRecord* objects;
    size_t i;
    int models = 0;
    int curves = 0;
    HT_CHECK(ht_dump_read(path, &dump));
    HT_CHECK(all_finite(&dump.root));
    objects = ht_find(&dump.root, "Objects");
    HT_CHECK(objects != NULL);
    for (i = 0; objects != NULL && i < objects->childCount; ++i) {
        const HtRecord* record = &objects->children[i];
        if (strcmp(record->name, "Model") == 0) {
            ++models;
            HT_CHECK(record->valueCount >= 2 && strstr(record->values[1].text, "Lost") == NULL);
        }
        if (strcmp(record->name, "AnimationCurve") == 0) {
            const HtRecord* times = ht_find(record, "KeyTime");
            ++curves;
            /* Every curve keeps exactly its two good keys. */
            HT_CHECK(times != NULL && times->valueCount == 1 && times->values[0].count == 2);
        }
    }
    HT_CHECK(models == 2);
    HT_CHECK(curves == 6);
    ht_dump_free(&dump);
}

static int write_expected(const char* fbxPath) {
    FILE* out = ht_open_expected(fbxPath);
    if (out == NULL) {
        return 0;
    }
    fprintf(out,
            "{\n"
            "  \"tolerance\": 1e-4,\n"
            "  \"nodes\": [\n"
            "    {\"name\": \"Root\", \"parent\": null, \"type\": \"null\",\n"
            "     \"translation\": [1, 2, 3], \"rotation\": [10, 20, 30]},\n"
            "    {\"name\": \"Tetra\", \"parent\": \"Root\", \"type\": \"mesh\",\n"
            "     \"translation\": [0, 10, 0],\n"
            "     \"mesh\": {\"vertices\": 4, \"polygons\": 4, \"triangles\": 4,\n"
            "              \"materials\": [\"Odd\"], \"normals\": true, \"uv_sets\": [\"UV0\"],\n"
            "              \"bounds\": [[0, 0, 0], [10, 10, 0]],\n"
            "              \"points\": [[0, 0, 0], [10, 0, 0], [0, 10, 0], [0, 0, 0]]}}\n"
            "  ],\n"
            "  \"materials\": [{\"name\": \"Odd\", \"diffuse\": [0, 0.5, 0], \"opacity\": 1}],\n"
            "  \"animation\": {\"stack\": \"Walk\", \"samples\": [\n"
            "    {\"time\": 0, \"nodes\": {\"Root\": {\"translation\": [1, 2, 3],\n"
            "                                   \"rotation\": [10, 20, 30]}}},\n"
            "    {\"time\": 1, \"nodes\": {\"Root\": {\"translation\": [15, 2, 3],\n"
            "                                   \"rotation\": [10, 50, 30]}}}\n"
            "  ]}\n"
            "}\n");
    return fclose(out) == 0;
}

int main(int argc, char** argv) {
    static const struct {
        int versionIndex;
        int ascii;
        const char* name;
    } kFiles[] = {{4, 0, "nonfinite_7400_binary.fbx"},
                  {5, 0, "nonfinite_7500_binary.fbx"},
                  {4, 1, "nonfinite_7400_ascii.fbx"}};
    char folder[1024];
    size_t i;
    ht_open(argc, argv);
    resolve();
    ht_scratch_path(folder, sizeof folder, "importers");
    ht_make_folder(folder);
    for (i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
        char path[1200];
        VkFbxContext* context;
        snprintf(path, sizeof path, "%s/%s", folder, kFiles[i].name);
        context = ht_open_context(path, kFiles[i].versionIndex, kFiles[i].ascii);
        build_scene(context);
        HT_CHECK(exportScene(context));
        HT_CHECK(strcmp(exportErrorText(context), "") == 0);
        check_file(path);
        HT_CHECK(write_expected(path));
        disposeContext(&context);
    }
    return ht_finish();
}
