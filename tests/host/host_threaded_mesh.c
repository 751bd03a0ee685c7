/*
 * A mesh large enough that its arrays are compressed in chunks, exported on four threads as
 * a host does it: a 400 x 400 vertex grid (160,000 vertices, 318,402 triangles) with normals
 * and one UV set, so positions, normals, UVs and triangle indices each take 2.5 to 3.8 MB and
 * are stored as zlib streams of 1 MiB chunks (each with the 32 KiB before it as dictionary,
 * ended by a sync flush, one combined Adler-32).
 *
 * For binary FBX 7.4 and 7.5 the test checks that
 * - every one of those arrays is stored compressed, as a stream with a sync flush after every
 *   chunk but the last;
 * - those arrays are stored byte for byte as by a one-thread and a three-thread export;
 * - tools/fbxdump reads every value back as the host sent it.
 * The four-thread 7.4 file goes with a sibling .expected.json into the folder "importers" of
 * the scratch folder, where tests/importers/check_fbx.py has Blender, assimp and three.js (whose
 * loader reads binary files too, and inflates with its own decoder) compare every corner's
 * position, control point, normal and UV with what was sent.
 *
 * The same grid exported with libdeflate (VkFbxSetExportCompressor 1) on four threads has
 * every array stored as a stream of its own, unlike zlib's and the same as on one thread,
 * and fbxdump reads it back exactly; that file and a 48 x 48 grid written with libdeflate go
 * to the importers.
 *
 * With ISA-L (VkFbxSetExportCompressor 2) the grid's arrays are chunked streams as with zlib,
 * stored otherwise than zlib's, the same on 1, 4 and all cores, and read back exactly; the
 * four-thread 7.4 file goes to the importers, and so does a 48 x 48 grid written on one
 * thread (its arrays are single chunks).
 */
#define _POSIX_C_SOURCE 200809L /* popen, for fbxdump */

#include <stdint.h>

#include "hosttest.h"
#include "htdump.h"

static PFN_VkFbxCreateContext createContext;
static PFN_VkFbxInitializeContext initializeContext;
static PFN_VkFbxSetExportThreadCount setThreadCount;
static PFN_VkFbxSetExportCompressor setCompressor;
static PFN_VkFbxExportScene exportScene;
static PFN_VkFbxGetExportErrorText exportErrorText;
static PFN_VkFbxDisposeContext disposeContext;
static PFN_VkFbxGetSceneRootNode sceneRootNode;
static PFN_VkFbxExportSingleFrame exportFrame;
static PFN_VkFbxMeshCreateMesh createMesh;
static PFN_VkFbxMeshInitControlPoints initControlPoints;
static PFN_VkFbxMeshSetControlPoint setControlPoint;
static PFN_VkFbxMeshAddPolygon addPolygon;
static PFN_VkFbxMeshCreateElementNormal createNormals;
static PFN_VkFbxMeshCreateDiffuseUV createDiffuseUV;
static PFN_VkFbxMeshElementNormalAdd addNormal;
static PFN_VkFbxMeshElementUVAdd addUV;

/* The side of the chunked grid, and of the small one written with libdeflate. */
#define SIDE 400
#define SMALL_SIDE 48
#define BIG_VERTICES (SIDE * SIDE)
#define BIG_TRIANGLES (2 * (SIDE - 1) * (SIDE - 1))
#define CHUNK_BYTES (1024 * 1024)

/* The grid as the host holds it: a height field with its analytic normals, as floats. */
typedef struct Grid {
    int side;
    int vertices;
    int triangles;
    float (*position)[3];
    float (*normal)[3];
    float (*uv)[2];
    int (*corner)[3];
} Grid;

static int build_grid(Grid* grid, int side) {
    const double k = 0.045;
    int row, col, t = 0;
    grid->side = side;
    grid->vertices = side * side;
    grid->triangles = 2 * (side - 1) * (side - 1);
    grid->position = malloc(sizeof *grid->position * (size_t)grid->vertices);
    grid->normal = malloc(sizeof *grid->normal * (size_t)grid->vertices);
    grid->uv = malloc(sizeof *grid->uv * (size_t)grid->vertices);
    grid->corner = malloc(sizeof *grid->corner * (size_t)grid->triangles);
    if (grid->position == NULL || grid->normal == NULL || grid->uv == NULL ||
        grid->corner == NULL) {
        return 0;
    }
    for (row = 0; row < side; ++row) {
        for (col = 0; col < side; ++col) {
            const int v = row * side + col;
            const double x = col * 0.25, z = row * 0.25;
            const double y = 6.0 * sin(k * col) * cos(k * row);
            const double dx = 6.0 * k * 4.0 * cos(k * col) * cos(k * row);
            const double dz = -6.0 * k * 4.0 * sin(k * col) * sin(k * row);
            const double length = sqrt(dx * dx + 1.0 + dz * dz);
            grid->position[v][0] = (float)x;
            grid->position[v][1] = (float)y;
            grid->position[v][2] = (float)z;
            grid->normal[v][0] = (float)(-dx / length);
            grid->normal[v][1] = (float)(1.0 / length);
            grid->normal[v][2] = (float)(-dz / length);
            grid->uv[v][0] = (float)col / (float)(side - 1);
            grid->uv[v][1] = (float)row / (float)(side - 1);
        }
    }
    /* Counter-clockwise seen from +Y: the normals point up. */
    for (row = 0; row + 1 < side; ++row) {
        for (col = 0; col + 1 < side; ++col) {
            const int a = row * side + col, b = a + 1, c = a + side, d = c + 1;
            grid->corner[t][0] = a;
            grid->corner[t][1] = c;
            grid->corner[t][2] = b;
            ++t;
            grid->corner[t][0] = b;
            grid->corner[t][1] = c;
            grid->corner[t][2] = d;
            ++t;
        }
    }
    return 1;
}

static void free_grid(Grid* grid) {
    free(grid->position);
    free(grid->normal);
    free(grid->uv);
    free(grid->corner);
}

static void send_grid(VkFbxContext* context, const Grid* grid) {
    VkFbxNode* frame =
        exportFrame(context, sceneRootNode(context), "Grid", "Grid", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = createMesh(context, frame);
    int v, t;
    HT_CHECK(mesh != NULL);
    initControlPoints(mesh, grid->vertices);
    for (v = 0; v < grid->vertices; ++v) {
        setControlPoint(mesh, v, grid->position[v][0], grid->position[v][1], grid->position[v][2]);
    }
    createNormals(mesh);
    createDiffuseUV(mesh, 0);
    for (v = 0; v < grid->vertices; ++v) {
        addNormal(mesh, 0, grid->normal[v][0], grid->normal[v][1], grid->normal[v][2]);
        addUV(mesh, 0, grid->uv[v][0], grid->uv[v][1]);
    }
    for (t = 0; t < grid->triangles; ++t) {
        addPolygon(mesh, -1, grid->corner[t][0], grid->corner[t][1], grid->corner[t][2]);
    }
}

/* Exports the grid as binary FBX (versionIndex 4: 7.4, 5: 7.5) on `threads` threads with the
 * compressor `compressor` (0 zlib, 1 libdeflate, 2 ISA-L). */
static int export_grid(const char* path, int versionIndex, int threads, int compressor,
                       const Grid* grid) {
    VkFbxContext* context = createContext();
    const char* error = NULL;
    int ok;
    HT_CHECK(context != NULL);
    HT_CHECK(initializeContext(context, path, versionIndex, 0, 0, &error, 1.0f));
    HT_CHECK(setThreadCount(context, threads));
    HT_CHECK(setCompressor(context, compressor));
    send_grid(context, grid);
    ok = exportScene(context);
    HT_CHECK(ok);
    if (!ok && exportErrorText(context) != NULL) {
        fprintf(stderr, "export failed: %s\n", exportErrorText(context));
    }
    disposeContext(&context);
    return ok;
}

/* ----------------------------------------------------------------------------------------
 * The stored streams */

typedef struct Bytes {
    unsigned char* data;
    size_t size;
} Bytes;

static int read_file(const char* path, Bytes* out) {
    FILE* in = fopen(path, "rb");
    long size;
    out->data = NULL;
    out->size = 0;
    if (in == NULL || fseek(in, 0, SEEK_END) != 0 || (size = ftell(in)) < 0 ||
        fseek(in, 0, SEEK_SET) != 0) {
        if (in != NULL) {
            fclose(in);
        }
        return 0;
    }
    out->data = (unsigned char*)malloc((size_t)size + 1);
    out->size = (size_t)size;
    if (out->data == NULL || fread(out->data, 1, out->size, in) != out->size) {
        fclose(in);
        return 0;
    }
    fclose(in);
    return 1;
}

static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

typedef struct StoredArray {
    const char* name;
    char type;
    uint32_t entries;
    size_t valueBytes;
} StoredArray;

/* The four arrays of the big grid. */
static const StoredArray kArrays[4] = {{"Vertices", 'd', 3 * BIG_VERTICES, 8},
                                       {"Normals", 'd', 3 * BIG_VERTICES, 8},
                                       {"UV", 'd', 2 * BIG_VERTICES, 8},
                                       {"PolygonVertexIndex", 'i', 3 * BIG_TRIANGLES, 4}};

/* The stored bytes of the array record `array` (null when the file lacks it), checked to be
 * stored with encoding 1 (zlib) as a stream that a sync flush (an empty stored block: bytes
 * 00 00 ff ff) ends after each of its full 1 MiB chunks. A record is found by its name's
 * length byte and name followed by the array's type code, which is the same in the 32-bit
 * and 64-bit record layouts. */
static const unsigned char* stored_array(const Bytes* file, const StoredArray* array, int chunked,
                                         size_t* storedBytes) {
    const size_t nameLength = strlen(array->name);
    const size_t rawBytes = (size_t)array->entries * array->valueBytes;
    const unsigned char* result = NULL;
    size_t i, found = 0;
    *storedBytes = 0;
    for (i = 0; i + 1 + nameLength + 13 <= file->size; ++i) {
        const unsigned char* p = file->data + i;
        const unsigned char* value = p + 1 + nameLength;
        size_t stored, k, flushes = 0;
        if (p[0] != nameLength || memcmp(p + 1, array->name, nameLength) != 0 ||
            value[0] != array->type) {
            continue;
        }
        ++found;
        stored = le32(value + 9);
        HT_CHECK(le32(value + 1) == array->entries);
        HT_CHECK(le32(value + 5) == 1);
        if (value + 13 + stored > file->data + file->size) {
            HT_CHECK(!"array runs past the end of the file");
            return NULL;
        }
        for (k = 13; k + 4 <= 13 + stored; ++k) {
            if (value[k] == 0 && value[k + 1] == 0 && value[k + 2] == 0xff &&
                value[k + 3] == 0xff) {
                ++flushes;
            }
        }
        if (chunked && flushes < (rawBytes - 1) / CHUNK_BYTES) {
            fprintf(stderr, "%s: %zu sync flushes in %zu stored bytes, expected at least %zu\n",
                    array->name, flushes, stored, (rawBytes - 1) / CHUNK_BYTES);
            HT_CHECK(!"array not stored in chunks");
        }
        result = value + 13;
        *storedBytes = stored;
    }
    if (found != 1) {
        fprintf(stderr, "%s: %zu array records\n", array->name, found);
        HT_CHECK(found == 1);
    }
    return result;
}

/* The arrays of `path` are stored compressed (in chunks when `chunked`), and (when `other` is
 * not null) stored exactly as in the file `other` (otherwise when not `same`). The rest of two
 * files differs by their paths and creation times. */
static void check_streams(const char* path, int chunked, const char* other, int same) {
    Bytes file, otherFile = {NULL, 0};
    int a;
    HT_CHECK(read_file(path, &file));
    HT_CHECK(other == NULL || read_file(other, &otherFile));
    for (a = 0; a < 4; ++a) {
        size_t size, otherSize;
        const unsigned char* bytes = stored_array(&file, &kArrays[a], chunked, &size);
        if (other != NULL) {
            const unsigned char* otherBytes =
                stored_array(&otherFile, &kArrays[a], same && chunked, &otherSize);
            const int equal = bytes != NULL && otherBytes != NULL && size == otherSize &&
                              memcmp(bytes, otherBytes, size) == 0;
            if (equal != same) {
                fprintf(stderr, "%s is stored %s in %s\n", kArrays[a].name,
                        same ? "otherwise" : "the same", other);
                HT_CHECK(equal == same);
            }
        }
    }
    free(file.data);
    free(otherFile.data);
}

/* ----------------------------------------------------------------------------------------
 * Reading back with fbxdump */

static const HtRecord* element(const HtRecord* geometry, const char* name) {
    const HtRecord* record = ht_find(geometry, name);
    HT_CHECK(record != NULL);
    return record;
}

static const double* array_of(const HtRecord* record, const char* name, size_t count) {
    const HtRecord* child = record != NULL ? ht_find(record, name) : NULL;
    if (child == NULL || child->valueCount < 1 || child->values[0].kind != HT_ARRAY ||
        child->values[0].count != count) {
        fprintf(stderr, "array %s missing or of another length\n", name);
        HT_CHECK(!"array missing");
        return NULL;
    }
    return child->values[0].reals;
}

/* Binary files keep the doubles the host's floats widen to: every value is exact. */
static void check_values(const char* name, const double* actual, const float* expected,
                         size_t count) {
    size_t i, wrong = 0;
    if (actual == NULL) {
        return;
    }
    for (i = 0; i < count; ++i) {
        if (actual[i] != (double)expected[i]) {
            if (wrong++ < 5) {
                fprintf(stderr, "%s[%zu] is %.17g, expected %.9g\n", name, i, actual[i],
                        (double)expected[i]);
            }
        }
    }
    HT_CHECK(wrong == 0);
}

static void check_read_back(const char* path, const Grid* grid) {
    HtDump dump;
    const HtRecord* geometry;
    const double* indices;
    size_t t, c, wrong = 0;
    HT_CHECK(ht_dump_read(path, &dump));
    geometry = ht_find(ht_find(&dump.root, "Objects"), "Geometry");
    HT_CHECK(geometry != NULL);
    if (geometry == NULL) {
        ht_dump_free(&dump);
        return;
    }
    const size_t vertices = (size_t)grid->vertices, triangles = (size_t)grid->triangles;
    check_values("Vertices", array_of(geometry, "Vertices", 3 * vertices), &grid->position[0][0],
                 3 * vertices);
    check_values("Normals",
                 array_of(element(geometry, "LayerElementNormal"), "Normals", 3 * vertices),
                 &grid->normal[0][0], 3 * vertices);
    check_values("UV", array_of(element(geometry, "LayerElementUV"), "UV", 2 * vertices),
                 &grid->uv[0][0], 2 * vertices);
    indices = array_of(geometry, "PolygonVertexIndex", 3 * triangles);
    for (t = 0; indices != NULL && t < triangles; ++t) {
        for (c = 0; c < 3; ++c) {
            const int index = grid->corner[t][c];
            wrong += indices[3 * t + c] != (c == 2 ? -index - 1 : index);
        }
    }
    HT_CHECK(wrong == 0);
    ht_dump_free(&dump);
}

/* ----------------------------------------------------------------------------------------
 * The expected scene for the importer checks (layout in tests/importers/README.md) */

static void write_rows(FILE* out, const float* values, int count, int components) {
    int i, c;
    fputc('[', out);
    for (i = 0; i < count; ++i) {
        fputs(i ? ",\n[" : "[", out);
        for (c = 0; c < components; ++c) {
            fprintf(out, c ? ", %.9g" : "%.9g", (double)values[i * components + c]);
        }
        fputc(']', out);
    }
    fputc(']', out);
}

static int write_expected(const char* fbxPath, const Grid* grid) {
    char path[1100];
    const size_t length = strlen(fbxPath);
    float low[3], high[3];
    FILE* out;
    int t, v, c;
    for (c = 0; c < 3; ++c) {
        low[c] = high[c] = grid->position[0][c];
    }
    for (v = 1; v < grid->vertices; ++v) {
        for (c = 0; c < 3; ++c) {
            low[c] = grid->position[v][c] < low[c] ? grid->position[v][c] : low[c];
            high[c] = grid->position[v][c] > high[c] ? grid->position[v][c] : high[c];
        }
    }
    snprintf(path, sizeof path, "%.*s.expected.json", (int)(length - 4), fbxPath);
    out = fopen(path, "w");
    if (out == NULL) {
        return 0;
    }
    fprintf(out, "{\n  \"also_run\": [\"threejs\"],\n");
    fprintf(out, "  \"nodes\": [{\"name\": \"Grid\", \"parent\": null, \"type\": \"mesh\",\n");
    fprintf(out, "    \"mesh\": {\"vertices\": %d, \"polygons\": %d, \"triangles\": %d,\n",
            grid->vertices, grid->triangles, grid->triangles);
    fprintf(out, "      \"uv_sets\": [\"UV0\"], \"normals\": true,\n");
    fprintf(out, "      \"bounds\": [[%.9g, %.9g, %.9g], [%.9g, %.9g, %.9g]],\n", (double)low[0],
            (double)low[1], (double)low[2], (double)high[0], (double)high[1], (double)high[2]);
    fprintf(out, "      \"geometry\": {\n        \"positions\": ");
    write_rows(out, &grid->position[0][0], grid->vertices, 3);
    fprintf(out, ",\n        \"triangles\": [");
    for (t = 0; t < grid->triangles; ++t) {
        fprintf(out, "%s[%d, %d, %d]", t ? ",\n" : "", grid->corner[t][0], grid->corner[t][1],
                grid->corner[t][2]);
    }
    fprintf(out, "],\n        \"normals\": ");
    write_rows(out, &grid->normal[0][0], grid->vertices, 3);
    fprintf(out, ",\n        \"uvs\": {\"UV0\": ");
    write_rows(out, &grid->uv[0][0], grid->vertices, 2);
    /* Blender keeps custom normals as two 16-bit angles per corner: normals off the axes come
     * back a few 1e-4 off. Positions and UVs keep the default 1e-6. */
    fprintf(out, "},\n        \"normal_tolerance\": 5e-4}}}]\n}\n");
    return fclose(out) == 0;
}

/* The 7.4 file goes to the importers; the 7.5 file, whose arrays are the same streams in
 * records of 64-bit offsets, is read by fbxdump only (three importers on a mesh this size
 * take minutes of CI time per file). */
static void test_threaded_mesh(const char* folder, const Grid* grid) {
    static const int versions[2] = {7400, 7500};
    static const int otherThreads[2] = {1, 3};
    char path[1024], other[1024];
    int i, k;
    for (i = 0; i < 2; ++i) {
        snprintf(path, sizeof path, "%s/grid_%d_binary_4threads.fbx",
                 i == 0 ? folder : ht.scratchFolder, versions[i]);
        if (!export_grid(path, 4 + i, 4, 0, grid)) {
            continue;
        }
        check_streams(path, 1, NULL, 1);
        for (k = 0; k < 2; ++k) {
            snprintf(other, sizeof other, "%s/grid_%d_%dthreads.fbx", ht.scratchFolder, versions[i],
                     otherThreads[k]);
            if (export_grid(other, 4 + i, otherThreads[k], 0, grid)) {
                check_streams(path, 1, other, 1);
            }
        }
        check_read_back(path, grid);
        if (i == 0) {
            HT_CHECK(write_expected(path, grid));
        }
    }
}

/* libdeflate writes every array as one stream of its own (no chunks, the same for every
 * thread count) that fbxdump reads back exactly; the big grid written on four threads and a
 * small grid written on one go to the importers. */
static void test_libdeflate(const char* folder, const Grid* big, const Grid* small) {
    char path[1024], zlibPath[1024], other[1024];
    snprintf(path, sizeof path, "%s/grid_7400_binary_libdeflate_4threads.fbx", folder);
    snprintf(zlibPath, sizeof zlibPath, "%s/grid_7400_1threads.fbx", ht.scratchFolder);
    snprintf(other, sizeof other, "%s/grid_7400_libdeflate_1thread.fbx", ht.scratchFolder);
    if (export_grid(path, 4, 4, 1, big) && export_grid(other, 4, 1, 1, big)) {
        check_streams(path, 0, zlibPath, 0);
        check_streams(path, 0, other, 1);
        check_read_back(path, big);
        HT_CHECK(write_expected(path, big));
    }
    snprintf(path, sizeof path, "%s/grid%d_7400_binary_libdeflate.fbx", folder, small->side);
    if (export_grid(path, 4, 1, 1, small)) {
        check_read_back(path, small);
        HT_CHECK(write_expected(path, small));
    }
}

/* ISA-L cuts every array into chunks as zlib does: the big grid's arrays are chunked streams
 * of its own, the same for every thread count, read back exactly. */
static void test_isal(const char* folder, const Grid* big, const Grid* small) {
    static const int otherThreads[2] = {1, 0};
    char path[1024], zlibPath[1024], other[1024];
    int k;
    snprintf(path, sizeof path, "%s/grid_7400_binary_isal_4threads.fbx", folder);
    snprintf(zlibPath, sizeof zlibPath, "%s/grid_7400_1threads.fbx", ht.scratchFolder);
    if (export_grid(path, 4, 4, 2, big)) {
        check_streams(path, 1, zlibPath, 0);
        for (k = 0; k < 2; ++k) {
            snprintf(other, sizeof other, "%s/grid_7400_isal_%dthreads.fbx", ht.scratchFolder,
                     otherThreads[k]);
            if (export_grid(other, 4, otherThreads[k], 2, big)) {
                check_streams(path, 1, other, 1);
            }
        }
        check_read_back(path, big);
        HT_CHECK(write_expected(path, big));
    }
    snprintf(path, sizeof path, "%s/grid%d_7400_binary_isal.fbx", folder, small->side);
    if (export_grid(path, 4, 1, 2, small)) {
        check_read_back(path, small);
        HT_CHECK(write_expected(path, small));
    }
}

int main(int argc, char** argv) {
    Grid big, small;
    char folder[512];
    ht_open(argc, argv);
    HT_RESOLVE(createContext, VkFbxCreateContext);
    HT_RESOLVE(initializeContext, VkFbxInitializeContext);
    HT_RESOLVE(setThreadCount, VkFbxSetExportThreadCount);
    HT_RESOLVE(setCompressor, VkFbxSetExportCompressor);
    HT_RESOLVE(exportScene, VkFbxExportScene);
    HT_RESOLVE(exportErrorText, VkFbxGetExportErrorText);
    HT_RESOLVE(disposeContext, VkFbxDisposeContext);
    HT_RESOLVE(sceneRootNode, VkFbxGetSceneRootNode);
    HT_RESOLVE(exportFrame, VkFbxExportSingleFrame);
    HT_RESOLVE(createMesh, VkFbxMeshCreateMesh);
    HT_RESOLVE(initControlPoints, VkFbxMeshInitControlPoints);
    HT_RESOLVE(setControlPoint, VkFbxMeshSetControlPoint);
    HT_RESOLVE(addPolygon, VkFbxMeshAddPolygon);
    HT_RESOLVE(createNormals, VkFbxMeshCreateElementNormal);
    HT_RESOLVE(createDiffuseUV, VkFbxMeshCreateDiffuseUV);
    HT_RESOLVE(addNormal, VkFbxMeshElementNormalAdd);
    HT_RESOLVE(addUV, VkFbxMeshElementUVAdd);
    ht_scratch_path(folder, sizeof folder, "importers");
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "cannot create %s\n", folder);
        return 2;
    }
    if (!build_grid(&big, SIDE) || !build_grid(&small, SMALL_SIDE)) {
        fprintf(stderr, "out of memory\n");
        return 2;
    }
    test_threaded_mesh(folder, &big);
    test_libdeflate(folder, &big, &small);
    test_isal(folder, &big, &small);
    free_grid(&big);
    free_grid(&small);
    return ht_finish();
}
