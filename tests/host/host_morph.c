/*
 * Blend shape channels with a rest weight, as a host sets them with
 * VkFbxMorphSetBlendShapeChannelDeformPercent: a mesh with three channels (weights 50, 0 and
 * 100, the middle one never set), written in every version and both encodings and read back
 * through fbxdump. From 7.2 each channel's "Deformer" record carries the weight as
 * "DeformPercent" (and its property when it is not 0); 7.1 and 6.1 keep channel weights on the
 * geometry, as a property named after the channel's target. A second file also keys the
 * first channel in a clip: the keys drive it while the clip plays, and the rest weight stays
 * the channel's own value.
 *
 * The FBX 7.4 and 7.5 binary files are also written, with a sibling .expected.json, into the
 * folder "importers" of the scratch folder, where tests/importers/check_fbx.py has Blender read
 * the shape key values back (assimp's outputs hold no shape weights).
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

static PFN_VkFbxMorphCreateContext morphCreate;
static PFN_VkFbxMorphInitializeContext morphInitialize;
static PFN_VkFbxMorphDisposeContext morphDispose;
static PFN_VkFbxMorphAddBlendShapeChannel addChannel;
static PFN_VkFbxMorphAddBlendShapeChannelShape addShape;
static PFN_VkFbxMorphCopyBlendShapeControlPoints copyPoints;
static PFN_VkFbxMorphSetBlendShapeVertex setVertex;
static PFN_VkFbxMorphSetBlendShapeChannelDeformPercent setPercent;
static PFN_VkFbxAnimGetCurrentBlendShapeChannelCount channelCount;
static PFN_VkFbxAnimBeginBlendShapeAnimCurve beginWeights;
static PFN_VkFbxAnimEndBlendShapeAnimCurve endWeights;
static PFN_VkFbxAnimAddBlendShapeKeyframe addWeight;

static void resolve(void) {
    ht_resolve_context();
    ht_resolve_mesh();
    HT_RESOLVE(morphCreate, VkFbxMorphCreateContext);
    HT_RESOLVE(morphInitialize, VkFbxMorphInitializeContext);
    HT_RESOLVE(morphDispose, VkFbxMorphDisposeContext);
    HT_RESOLVE(addChannel, VkFbxMorphAddBlendShapeChannel);
    HT_RESOLVE(addShape, VkFbxMorphAddBlendShapeChannelShape);
    HT_RESOLVE(copyPoints, VkFbxMorphCopyBlendShapeControlPoints);
    HT_RESOLVE(setVertex, VkFbxMorphSetBlendShapeVertex);
    HT_RESOLVE(setPercent, VkFbxMorphSetBlendShapeChannelDeformPercent);
    ht_resolve_animation();
    HT_RESOLVE(channelCount, VkFbxAnimGetCurrentBlendShapeChannelCount);
    HT_RESOLVE(beginWeights, VkFbxAnimBeginBlendShapeAnimCurve);
    HT_RESOLVE(endWeights, VkFbxAnimEndBlendShapeAnimCurve);
    HT_RESOLVE(addWeight, VkFbxAnimAddBlendShapeKeyframe);
}

/* The keys of the first channel in the keyed file: (seconds, percent). */
static const float kKeys[2][2] = {{0.0f, 10.0f}, {1.0f, 90.0f}};

enum { CHANNELS = 3, POINTS = 4 };

typedef struct Channel {
    const char* name; /* channel and target share it */
    float percent;    /* the rest weight; negative: never set */
    int vertex;       /* the one vertex the target moves */
    float moved[3];
} Channel;

static const Channel kChannels[CHANNELS] = {
    {"Smile", 50.0f, 1, {1.0f, 0.5f, 0.0f}},
    {"Frown", -1.0f, 2, {0.0f, 1.5f, 0.0f}},
    {"Blink", 100.0f, 3, {1.0f, 1.0f, 0.75f}},
};

static const float kPoints[POINTS][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

static double rest_percent(const Channel* c) {
    return c->percent < 0.0f ? 0.0 : (double)c->percent;
}

static void build_scene(VkFbxContext* context, int keyed) {
    VkFbxNode* face =
        exportFrame(context, sceneRootNode(context), "Face", "Face", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = createMesh(context, face);
    VkFbxMorphContext* morph = morphCreate();
    int i;
    HT_CHECK(face != NULL && mesh != NULL && morph != NULL);
    initControlPoints(mesh, POINTS);
    for (i = 0; i < POINTS; ++i) {
        setControlPoint(mesh, i, kPoints[i][0], kPoints[i][1], kPoints[i][2]);
    }
    createElementMaterial(mesh);
    addPolygon(mesh, 0, 0, 1, 3);
    addPolygon(mesh, 0, 0, 3, 2);
    morphInitialize(context, morph, face);
    /* No channel yet: refused. */
    HT_CHECK(!setPercent(context, morph, 50.0f));
    for (i = 0; i < CHANNELS; ++i) {
        const Channel* c = &kChannels[i];
        addChannel(context, morph, c->name);
        addShape(context, morph, c->name, 100.0f);
        copyPoints(morph);
        setVertex(morph, (uint32_t)c->vertex, c->moved[0], c->moved[1], c->moved[2]);
        if (c->percent >= 0.0f) {
            /* A refused value first: it leaves the channel as it was. */
            HT_CHECK(!setPercent(context, morph, 100.5f));
            HT_CHECK(!setPercent(context, morph, NAN));
            HT_CHECK(setPercent(context, morph, c->percent));
        }
    }
    morphDispose(&morph);
    if (keyed) {
        VkFbxAnimContext* anim = animCreate(0);
        prepareStack(context, anim, "Talk");
        HT_CHECK(channelCount(anim, face) == CHANNELS);
        beginWeights(anim, 0);
        for (i = 0; i < 2; ++i) {
            addWeight(anim, kKeys[i][0], kKeys[i][1]);
        }
        endWeights(anim);
        animDispose(&anim);
    }
}

/* The 6.1 property `name` of `object`: "Property: name, type, flags, value...". */
static const HtRecord* property60(const HtRecord* object, const char* name) {
    const HtRecord* block = ht_find(object, "Properties60");
    const HtRecord* p = NULL;
    while ((p = ht_find_next(block, "Property", p)) != NULL) {
        if (ht_is_string(p, 0, name)) {
            return p;
        }
    }
    return NULL;
}

/* The child of "Objects" named `name` at value `index` (0 in 6.1, 1 in FBX 7). */
static const HtRecord* object_named(const HtDump* dump, const char* record, size_t index,
                                    const char* name) {
    const HtRecord* objects = ht_find(&dump->root, "Objects");
    const HtRecord* o = NULL;
    while ((o = ht_find_next(objects, record, o)) != NULL) {
        if (ht_is_string(o, index, name)) {
            return o;
        }
    }
    return NULL;
}

static void check_file(const char* path, int versionIndex) {
    HtDump dump;
    int i;
    HT_CHECK(ht_dump_read(path, &dump));
    for (i = 0; i < CHANNELS; ++i) {
        const Channel* c = &kChannels[i];
        const double percent = rest_percent(c);
        char name[128];
        if (versionIndex == 0) {
            /* The mesh model holds the geometry and the weight property. */
            const HtRecord* model = object_named(&dump, "Model", 0, "Model::Face");
            const HtRecord* p = property60(model, c->name);
            HT_CHECK(p != NULL);
            HT_CHECK(ht_real(p, 3) == percent);
        } else if (versionIndex == 1) {
            const HtRecord* geometry = object_named(&dump, "Geometry", 1, "Geometry::Face");
            const HtRecord* p = ht_property(geometry, c->name);
            HT_CHECK(p != NULL);
            HT_CHECK(ht_real(p, 4) == percent);
        } else {
            const HtRecord* channel;
            const HtRecord* p;
            snprintf(name, sizeof name, "SubDeformer::%s", c->name);
            channel = object_named(&dump, "Deformer", 1, name);
            HT_CHECK(channel != NULL);
            HT_CHECK(ht_real(ht_find(channel, "DeformPercent"), 0) == percent);
            p = ht_property(channel, "DeformPercent");
            if (percent == 0.0) {
                HT_CHECK(p == NULL); /* the class default stays inherited */
            } else {
                HT_CHECK(p != NULL && ht_real(p, 4) == percent);
            }
        }
    }
    ht_dump_free(&dump);
}

static int write_expected(const char* fbxPath, int keyed) {
    FILE* out = ht_open_expected(fbxPath);
    int i;
    if (out == NULL) {
        return 0;
    }
    fprintf(out, "{\n  \"nodes\": [{\"name\": \"Face\", \"parent\": null, \"type\": \"mesh\",\n");
    fprintf(out, "    \"mesh\": {\"vertices\": %d, \"polygons\": 2, \"triangles\": 2,", POINTS);
    fprintf(out, " \"shapes\": [");
    for (i = 0; i < CHANNELS; ++i) {
        fprintf(out, "\"%s\"%s", kChannels[i].name, i + 1 < CHANNELS ? ", " : "");
    }
    fprintf(out, "]");
    /* Shape key values are 0 to 1. With a clip the importer leaves the values the clip gives
     * at its first frame, so the rest weights are compared only without one. */
    if (!keyed) {
        fprintf(out, ",\n      \"shape_values\": {");
        for (i = 0; i < CHANNELS; ++i) {
            fprintf(out, "\"%s\": %.17g%s", kChannels[i].name, rest_percent(&kChannels[i]) / 100.0,
                    i + 1 < CHANNELS ? ", " : "");
        }
        fprintf(out, "}");
    }
    fprintf(out, ",\n      \"shape_points\": {");
    for (i = 0; i < CHANNELS; ++i) {
        const Channel* c = &kChannels[i];
        fprintf(out, "\"%s\": [[%d, %g, %g, %g]]%s", c->name, c->vertex, (double)c->moved[0],
                (double)c->moved[1], (double)c->moved[2], i + 1 < CHANNELS ? ", " : "");
    }
    fprintf(out, "},\n      \"points\": [");
    for (i = 0; i < POINTS; ++i) {
        fprintf(out, "[%g, %g, %g]%s", (double)kPoints[i][0], (double)kPoints[i][1],
                (double)kPoints[i][2], i + 1 < POINTS ? ", " : "");
    }
    fprintf(out, "]}}\n  ]");
    if (keyed) {
        fprintf(out, ",\n  \"animation\": {\"stack\": \"Talk\", \"samples\": [\n");
        for (i = 0; i < 2; ++i) {
            fprintf(out,
                    "    {\"time\": %g, \"nodes\": {\"Face\": {\"shape_weights\": "
                    "{\"%s\": %g}}}}%s\n",
                    (double)kKeys[i][0], kChannels[0].name, (double)kKeys[i][1],
                    i + 1 < 2 ? "," : "");
        }
        fprintf(out, "  ]}");
    }
    fprintf(out, "\n}\n");
    fclose(out);
    return 1;
}

int main(int argc, char** argv) {
    char folder[512], importers[600];
    int v, ascii, keyed, haveImporters;
    ht_open(argc, argv);
    resolve();
    snprintf(folder, sizeof folder, "%s", ht.scratchFolder);
    snprintf(importers, sizeof importers, "%s/importers", folder);
    haveImporters = ht_make_folder(importers);
    for (keyed = 0; keyed < 2; ++keyed) {
        for (v = 0; v < VKFBX_VERSION_INDEX_COUNT; ++v) {
            for (ascii = 0; ascii < 2; ++ascii) {
                char path[2048];
                VkFbxContext* context;
                const int forImporters = haveImporters && !ascii && v >= 4;
                snprintf(path, sizeof path, "%s/morph%s_v%d_%s.fbx",
                         forImporters ? importers : folder, keyed ? "_keyed" : "", v,
                         ascii ? "ascii" : "bin");
                context = ht_open_context(path, v, ascii);
                build_scene(context, keyed);
                HT_CHECK(exportScene(context));
                disposeContext(&context);
                check_file(path, v);
                if (forImporters) {
                    HT_CHECK(write_expected(path, keyed));
                }
            }
        }
    }
    return ht_finish();
}
