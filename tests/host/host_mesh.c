/*
 * Meshes through the C interface, as a host hands them over: a cube of 24 vertices (four per
 * face) with normals, tangents, vertex colours, two UV sets and two materials on its frame,
 * exported to every FBX 7 version in both encodings. Each file is read back with
 * tools/fbxdump and its geometry compared value by value with what was sent.
 *
 * Every file is also written, with a sibling .expected.json holding the same values, into the
 * folder "importers" of the scratch folder, where tests/importers/check_fbx.py has Blender,
 * assimp and three.js read it and compare vertex positions, triangle corners, normals, UVs,
 * colours and per-triangle material indices.
 */
#define _POSIX_C_SOURCE 200809L /* popen, for fbxdump */

#include <stdint.h>

#include "hosttest.h"
#include "htdump.h"
#include "vkfbxversionlist.h"

static PFN_VkFbxMeshCreateNormalMapUV createNormalMapUV;
static PFN_VkFbxMeshCreateElementTangent createTangents;
static PFN_VkFbxMeshCreateElementVertexColor createColors;
static PFN_VkFbxMeshElementTangentAdd addTangent;
static PFN_VkFbxMeshElementVertexColorAdd addColor;

#define VERTICES 24
#define TRIANGLES 12

/* The cube as the host holds it: floats, four vertices per face, two triangles per face. */
typedef struct Cube {
    float position[VERTICES][3];
    float normal[VERTICES][3];
    float tangent[VERTICES][4];
    float color[VERTICES][4];
    float uv[2][VERTICES][2];
    int corner[TRIANGLES][3];
    int material[TRIANGLES];
} Cube;

/* Face f: its normal axis and sign, and the two axes its square spans. */
static void build_cube(Cube* cube) {
    static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float half = 1.25f;
    int f, k, v = 0;
    for (f = 0; f < 6; ++f) {
        const int normalAxis = axes[f][0], u = axes[f][1], w = axes[f][2];
        const float sign = (f % 2 == 0) ? 1.0f : -1.0f;
        for (k = 0; k < 4; ++k, ++v) {
            int c;
            for (c = 0; c < 3; ++c) {
                cube->position[v][c] = 0.0f;
                cube->normal[v][c] = 0.0f;
                cube->tangent[v][c] = 0.0f;
            }
            cube->position[v][normalAxis] = sign * half;
            cube->position[v][u] = corners[k][0] * half;
            cube->position[v][w] = corners[k][1] * half;
            cube->normal[v][normalAxis] = sign;
            cube->tangent[v][u] = 1.0f;
            cube->tangent[v][3] = (f % 2 == 0) ? 1.0f : -1.0f;
            /* Multiples of 1/255 survive the byte colours of importers exactly. */
            cube->color[v][0] = (float)((v * 37) % 256) / 255.0f;
            cube->color[v][1] = (float)((v * 91 + 17) % 256) / 255.0f;
            cube->color[v][2] = (float)(255 - v * 10) / 255.0f;
            cube->color[v][3] = (float)(255 - v * 3) / 255.0f;
            /* UV0 spans each face; UV1 places the faces side by side in an atlas. */
            cube->uv[0][v][0] = (corners[k][0] + 1.0f) * 0.5f;
            cube->uv[0][v][1] = (corners[k][1] + 1.0f) * 0.5f;
            cube->uv[1][v][0] = ((float)f + (corners[k][0] + 1.0f) * 0.5f) / 8.0f;
            cube->uv[1][v][1] = 0.25f + (corners[k][1] + 1.0f) * 0.125f;
        }
        /* Outward winding: the square's corners run counter-clockwise seen from outside when
         * u x w points along the normal; otherwise the triangles are flipped. */
        {
            const int base = f * 4;
            int flip;
            float cross = 0.0f;
            /* u x w along the normal axis: +1 for the cyclic pairs (x,y), (y,z), (z,x). */
            cross = ((u + 1) % 3 == w) ? 1.0f : -1.0f;
            flip = cross * sign < 0.0f;
            cube->corner[2 * f][0] = base;
            cube->corner[2 * f][1] = flip ? base + 2 : base + 1;
            cube->corner[2 * f][2] = flip ? base + 1 : base + 2;
            cube->corner[2 * f + 1][0] = base;
            cube->corner[2 * f + 1][1] = flip ? base + 3 : base + 2;
            cube->corner[2 * f + 1][2] = flip ? base + 2 : base + 3;
            /* Two materials on alternating faces, so each material's triangles are apart. */
            cube->material[2 * f] = f % 2;
            cube->material[2 * f + 1] = f % 2;
        }
    }
}

/* The frame's two materials, which the triangles' indices 0 and 1 name. */
static const char* const kMaterialNames[2] = {"Red", "Blue"};
static const float kMaterialDiffuse[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.25f, 1.0f}};

static const float kCubeTranslation[3] = {2.0f, 0.5f, -3.0f};
static const float kCubeRotation[3] = {0.0f, 30.0f, 0.0f};

/* The calls in the order the interface documents for one mesh. */
static void send_cube(VkFbxContext* context, const Cube* cube) {
    VkFbxNode* frame = exportFrame(context, sceneRootNode(context), "Cube", "Cube",
                                   kCubeTranslation[0], kCubeTranslation[1], kCubeTranslation[2],
                                   kCubeRotation[0], kCubeRotation[1], kCubeRotation[2], 1, 1, 1);
    VkFbxMesh* mesh = createMesh(context, frame);
    int v, t, m;
    HT_CHECK(mesh != NULL);
    for (m = 0; m < 2; ++m) {
        VkFbxMaterial* material = createMaterial(
            context, kMaterialNames[m], kMaterialDiffuse[m][0], kMaterialDiffuse[m][1],
            kMaterialDiffuse[m][2], 0.2f, 0.2f, 0.2f, 0, 0, 0, 0.2f, 0.2f, 0.2f, 0, 0, 0, 20.0f,
            0.0f);
        HT_CHECK(addMaterialToFrame(frame, material) == m);
    }
    initControlPoints(mesh, VERTICES);
    for (v = 0; v < VERTICES; ++v) {
        setControlPoint(mesh, v, cube->position[v][0], cube->position[v][1], cube->position[v][2]);
    }
    createElementNormal(mesh);
    createTangents(mesh);
    createColors(mesh);
    createElementMaterial(mesh);
    createDiffuseUV(mesh, 0);
    createDiffuseUV(mesh, 1);
    for (v = 0; v < VERTICES; ++v) {
        normalAdd(mesh, 0, cube->normal[v][0], cube->normal[v][1], cube->normal[v][2]);
        addTangent(mesh, 0, cube->tangent[v][0], cube->tangent[v][1], cube->tangent[v][2],
                   cube->tangent[v][3]);
        addColor(mesh, 0, cube->color[v][0], cube->color[v][1], cube->color[v][2],
                 cube->color[v][3]);
        uvAdd(mesh, 0, cube->uv[0][v][0], cube->uv[0][v][1]);
        uvAdd(mesh, 1, cube->uv[1][v][0], cube->uv[1][v][1]);
    }
    for (t = 0; t < TRIANGLES; ++t) {
        addPolygon(mesh, cube->material[t], cube->corner[t][0], cube->corner[t][1],
                   cube->corner[t][2]);
    }
}

/* ----------------------------------------------------------------------------------------
 * Reading back */

static const HtRecord* geometry_of(const HtDump* dump) {
    return ht_find(ht_find(&dump->root, "Objects"), "Geometry");
}

static const HtRecord* element(const HtRecord* geometry, const char* name, int64_t index) {
    const HtRecord* record = NULL;
    while ((record = ht_find_next(geometry, name, record)) != NULL) {
        if (record->valueCount > 0 && ht_integer(record, 0) == index) {
            return record;
        }
    }
    return NULL;
}

/* The array of child `name`, checked to hold `count` values. */
static const double* array_of(const HtRecord* record, const char* name, size_t count) {
    const HtRecord* child = record != NULL ? ht_find(record, name) : NULL;
    if (child == NULL || child->valueCount < 1 || child->values[0].kind != HT_ARRAY) {
        HT_CHECK(!"array missing");
        fprintf(stderr, "  (%s)\n", name);
        return NULL;
    }
    HT_CHECK(child->values[0].count == count);
    return child->values[0].count == count ? child->values[0].reals : NULL;
}

/* Each of `count` values of `stride` components against the host's floats (ASCII keeps 15
 * significant digits, binary the exact doubles). */
static void check_values(const double* actual, const float* expected, int count, int stride,
                         int components) {
    int i, c;
    if (actual == NULL) {
        return;
    }
    for (i = 0; i < count; ++i) {
        for (c = 0; c < components; ++c) {
            const double e = (double)expected[i * stride + c];
            HT_CHECK_NEAR(actual[i * components + c], e, 1e-13 * (fabs(e) > 1 ? fabs(e) : 1));
        }
    }
}

static void check_cube_file(const char* path, const Cube* cube, int wArrays) {
    HtDump dump;
    const HtRecord* geometry;
    const double* values;
    int t, c;
    HT_CHECK(ht_dump_read(path, &dump));
    geometry = geometry_of(&dump);
    HT_CHECK(geometry != NULL);
    if (geometry == NULL) {
        ht_dump_free(&dump);
        return;
    }
    check_values(array_of(geometry, "Vertices", 3 * VERTICES), &cube->position[0][0], VERTICES,
                 3, 3);
    values = array_of(geometry, "PolygonVertexIndex", 3 * TRIANGLES);
    for (t = 0; values != NULL && t < TRIANGLES; ++t) {
        for (c = 0; c < 3; ++c) {
            const int index = cube->corner[t][c];
            HT_CHECK(values[3 * t + c] == (c == 2 ? -index - 1 : index));
        }
    }
    {
        const HtRecord* normals = element(geometry, "LayerElementNormal", 0);
        const HtRecord* tangents = element(geometry, "LayerElementTangent", 0);
        const HtRecord* colors = element(geometry, "LayerElementColor", 0);
        const HtRecord* materials = element(geometry, "LayerElementMaterial", 0);
        int uvSet;
        check_values(array_of(normals, "Normals", 3 * VERTICES), &cube->normal[0][0], VERTICES, 3,
                     3);
        check_values(array_of(tangents, "Tangents", 3 * VERTICES), &cube->tangent[0][0],
                     VERTICES, 4, 3);
        if (wArrays) {
            check_values(array_of(tangents, "TangentsW", VERTICES), &cube->tangent[0][3], VERTICES,
                         4, 1);
        } else {
            HT_CHECK(ht_find(tangents, "TangentsW") == NULL);
        }
        check_values(array_of(colors, "Colors", 4 * VERTICES), &cube->color[0][0], VERTICES, 4, 4);
        values = array_of(materials, "Materials", TRIANGLES);
        for (t = 0; values != NULL && t < TRIANGLES; ++t) {
            HT_CHECK(values[t] == cube->material[t]);
        }
        /* The second diffuse set made layer 1; both are named and hold their own values. */
        for (uvSet = 0; uvSet < 2; ++uvSet) {
            const HtRecord* uv = element(geometry, "LayerElementUV", uvSet);
            char name[8];
            snprintf(name, sizeof name, "UV%d", uvSet);
            HT_CHECK(uv != NULL && strcmp(ht_string(ht_find(uv, "Name"), 0), name) == 0);
            check_values(array_of(uv, "UV", 2 * VERTICES), &cube->uv[uvSet][0][0], VERTICES, 2,
                         2);
        }
        HT_CHECK(ht_count(geometry, "Layer") == 2);
    }
    ht_dump_free(&dump);
}

/* ----------------------------------------------------------------------------------------
 * The expected scene for the importer checks (layout in tests/importers/README.md). */

static void write_rows(FILE* out, const float* values, int count, int stride, int components) {
    int i, c;
    fputc('[', out);
    for (i = 0; i < count; ++i) {
        fputs(i ? ", [" : "[", out);
        for (c = 0; c < components; ++c) {
            fprintf(out, c ? ", %.9g" : "%.9g", (double)values[i * stride + c]);
        }
        fputc(']', out);
    }
    fputc(']', out);
}

static int write_expected(const char* fbxPath, const Cube* cube) {
    FILE* out = ht_open_expected(fbxPath);
    int t;
    if (out == NULL) {
        return 0;
    }
    fprintf(out, "{\n  \"nodes\": [{\"name\": \"Cube\", \"parent\": null, \"type\": \"mesh\",\n");
    fprintf(out, "    \"translation\": [%.9g, %.9g, %.9g], \"rotation\": [%.9g, %.9g, %.9g],\n",
            kCubeTranslation[0], kCubeTranslation[1], kCubeTranslation[2], kCubeRotation[0],
            kCubeRotation[1], kCubeRotation[2]);
    fprintf(out, "    \"mesh\": {\"vertices\": %d, \"polygons\": %d, \"triangles\": %d,\n", VERTICES,
            TRIANGLES, TRIANGLES);
    fprintf(out, "      \"uv_sets\": [\"UV0\", \"UV1\"], \"normals\": true, \"color_sets\": 1,\n");
    fprintf(out, "      \"materials\": [\"%s\", \"%s\"],\n", kMaterialNames[0], kMaterialNames[1]);
    fprintf(out, "      \"bounds\": [[-1.25, -1.25, -1.25], [1.25, 1.25, 1.25]],\n");
    fprintf(out, "      \"geometry\": {\n        \"positions\": ");
    write_rows(out, &cube->position[0][0], VERTICES, 3, 3);
    fprintf(out, ",\n        \"triangles\": [");
    for (t = 0; t < TRIANGLES; ++t) {
        fprintf(out, "%s[%d, %d, %d]", t ? ", " : "", cube->corner[t][0], cube->corner[t][1],
                cube->corner[t][2]);
    }
    fprintf(out, "],\n        \"normals\": ");
    write_rows(out, &cube->normal[0][0], VERTICES, 3, 3);
    fprintf(out, ",\n        \"uvs\": {\"UV0\": ");
    write_rows(out, &cube->uv[0][0][0], VERTICES, 2, 2);
    fprintf(out, ", \"UV1\": ");
    write_rows(out, &cube->uv[1][0][0], VERTICES, 2, 2);
    fprintf(out, "},\n        \"colors\": ");
    write_rows(out, &cube->color[0][0], VERTICES, 4, 4);
    fprintf(out, ",\n        \"triangle_materials\": [");
    for (t = 0; t < TRIANGLES; ++t) {
        fprintf(out, "%s%d", t ? ", " : "", cube->material[t]);
    }
    fprintf(out, "]}}}],\n  \"materials\": [");
    for (t = 0; t < 2; ++t) {
        fprintf(out, "%s{\"name\": \"%s\", \"diffuse\": [%.9g, %.9g, %.9g]}", t ? ", " : "",
                kMaterialNames[t], kMaterialDiffuse[t][0], kMaterialDiffuse[t][1],
                kMaterialDiffuse[t][2]);
    }
    fprintf(out, "]\n}\n");
    return fclose(out) == 0;
}

/* The cube in every FBX 7 version and both encodings. */
static void test_cube(void) {
    char folder[512], path[1024];
    int index, ascii;
    Cube cube;
    build_cube(&cube);
    ht_scratch_path(folder, sizeof folder, "importers");
    if (!ht_make_folder(folder)) {
        return;
    }
    for (index = 1; index < VKFBX_VERSION_INDEX_COUNT; ++index) {
        for (ascii = 0; ascii <= 1; ++ascii) {
            VkFbxContext* context;
            snprintf(path, sizeof path, "%s/cube_%d_%s.fbx", folder, VkFbxFileVersionOfIndex(index),
                     ascii ? "ascii" : "binary");
            context = ht_open_context(path, index, ascii);
            send_cube(context, &cube);
            HT_CHECK(exportScene(context));
            if (exportErrorText(context) != NULL && exportErrorText(context)[0] != '\0') {
                fprintf(stderr, "export failed: %s\n", exportErrorText(context));
            }
            disposeContext(&context);
            check_cube_file(path, &cube, index >= 4);
            HT_CHECK(write_expected(path, &cube));
        }
    }
}

/* A normal-map set beside the diffuse one shares its layer and keeps its own values. */
static void test_normal_map_uv(void) {
    char path[1024];
    VkFbxContext* context;
    VkFbxMesh* mesh;
    HtDump dump;
    const HtRecord* geometry;
    ht_scratch_path(path, sizeof path, "normalmap.fbx");
    context = ht_open_context(path, 5, 0);
    mesh = createMesh(context, exportFrame(context, sceneRootNode(context), "Plane", "Plane", 0, 0,
                                           0, 0, 0, 0, 1, 1, 1));
    initControlPoints(mesh, 3);
    createDiffuseUV(mesh, 0);
    createNormalMapUV(mesh, 3);
    createNormalMapUV(mesh, 0); /* name in use: no set */
    uvAdd(mesh, 3, 0.5f, 0.75f);
    addPolygon(mesh, -1, 0, 1, 2);
    HT_CHECK(exportScene(context));
    disposeContext(&context);
    HT_CHECK(ht_dump_read(path, &dump));
    geometry = geometry_of(&dump);
    {
        const HtRecord* normalMap = element(geometry, "LayerElementNormalMapUV", 0);
        const double* uv = array_of(normalMap, "UV", 2);
        HT_CHECK(normalMap != NULL && strcmp(ht_string(ht_find(normalMap, "Name"), 0), "UV3") == 0);
        HT_CHECK(uv != NULL && uv[0] == 0.5 && uv[1] == 0.75);
        HT_CHECK(element(geometry, "LayerElementNormalMapUV", 1) == NULL);
        HT_CHECK(ht_count(geometry, "Layer") == 1);
    }
    ht_dump_free(&dump);
}

int main(int argc, char** argv) {
    ht_open(argc, argv);
    ht_resolve_context();
    ht_resolve_mesh();
    ht_resolve_materials();
    HT_RESOLVE(createNormalMapUV, VkFbxMeshCreateNormalMapUV);
    HT_RESOLVE(createTangents, VkFbxMeshCreateElementTangent);
    HT_RESOLVE(createColors, VkFbxMeshCreateElementVertexColor);
    HT_RESOLVE(addTangent, VkFbxMeshElementTangentAdd);
    HT_RESOLVE(addColor, VkFbxMeshElementVertexColorAdd);
    test_cube();
    test_normal_map_uv();
    return ht_finish();
}
