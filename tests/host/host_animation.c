/*
 * Animation through the C interface: a walking rig with two clips ("Walk", 60 keys at 30
 * frames per second, and "Run", 60 keys at 60), rotations that cross +-180 degrees and are
 * unrolled by the Euler filter, curves of 16 and 17 keys, and frames keyed in rotation only.
 * The rig is exported to every FBX 7 version in both encodings and read back with
 * tools/fbxdump: every key time and value against what the host sent, the attribute runs, the
 * key format version, the links from each curve up to its stack, and the takes.
 *
 * The files are also written, with a sibling .expected.json, into the folder "importers" of
 * the scratch folder, where tests/importers/check_fbx.py plays them back in real importers.
 */
#define _POSIX_C_SOURCE 200809L /* popen, for fbxdump */

#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <sys/stat.h>

#include "hosttest.h"
#include "htdump.h"
#include "vkfbxversionlist.h"

/* These pointers start out null and are filled by the HT_RESOLVE calls in main before a case runs.
   A new library function needs both a pointer here and a resolve line there, or the first call
   through it goes to address zero. */
static PFN_VkFbxSetJointsNode_CastToBone castToBone;
static PFN_VkFbxSetJointsNode_Generic makeGeneric;
static PFN_VkFbxAnimGetCurrentBlendShapeChannelCount channelCount;
static PFN_VkFbxAnimIsBlendShapeChannelMatch channelMatch;
static PFN_VkFbxAnimBeginBlendShapeAnimCurve beginWeights;
static PFN_VkFbxAnimEndBlendShapeAnimCurve endWeights;
static PFN_VkFbxAnimAddBlendShapeKeyframe addWeight;
static PFN_VkFbxMorphCreateContext morphCreate;
static PFN_VkFbxMorphInitializeContext morphInitialize;
static PFN_VkFbxMorphDisposeContext morphDispose;
static PFN_VkFbxMorphAddBlendShapeChannel addChannel;
static PFN_VkFbxMorphAddBlendShapeChannelShape addShape;
static PFN_VkFbxMorphCopyBlendShapeControlPoints copyPoints;
static PFN_VkFbxMorphSetBlendShapeVertex setShapeVertex;

static const double kPi = 3.14159265358979323846;
/* Turns a KeyTime value back into seconds. One frame at 30 frames per second is 46186158000 / 30 =
   1539538600 ticks, so the 1e-7 second tolerance of the time checks is about 4600 ticks wide. */
static const double kFileTicksPerSecond = 46186158000.0;

/* These constants index kNodes, Rig.nodes and the counters in check_rig_file, so their order has
   to match the rows of kNodes. */
enum { NODE_HIPS, NODE_SPINE, NODE_LEG, NODE_PROP16, NODE_PROP17, NODE_COUNT };
enum { CLIP_WALK, CLIP_RUN, CLIP_COUNT };
/* Single bits: the table combines them with |, and check_curve maps a property name to exactly one
   of them, or to 0 when the property is unknown. */
enum { KEYED_T = 1, KEYED_R = 2, KEYED_S = 4 };

typedef struct RigNode {
    const char* name;
    int parent; /* -1: under the root frame "Rig" */
    int bone;
    float t[3], r[3], s[3]; /* rest values */
    int keyed;              /* which of T, R, S the clips key */
    /* Keys per clip. At least one animated curve must keep 60 keys, because check_take expects the
       clip to end at key 59. A count above 60 would also leave keys out of the expected JSON,
       whose loop stops at 60. */
    int keyCount[CLIP_COUNT];
} RigNode;

/* A parent has to stand before its children: build_rig walks the table once and reads the parent's
   frame from rig->nodes while creating the child. */
static const RigNode kNodes[NODE_COUNT] = {
    {"Hips", -1, 1, {0, 100, 0}, {0, 0, 0}, {1, 1, 1}, KEYED_T | KEYED_R | KEYED_S, {60, 60}},
    {"Spine", NODE_HIPS, 1, {0, 20, 0}, {0, 0, 0}, {1, 1, 1}, KEYED_R, {60, 60}},
    {"Leg", NODE_HIPS, 1, {10, -10, 0}, {0, 0, 0}, {1, 1, 1}, KEYED_T | KEYED_R, {60, 60}},
    {"Prop16", -1, 0, {50, 0, 0}, {0, 0, 0}, {1, 1, 1}, KEYED_T | KEYED_S, {16, 16}},
    {"Prop17", -1, 0, {-50, 0, 0}, {0, 0, 0}, {1, 1, 1}, KEYED_T, {17, 17}},
};
static const char* const kClipNames[CLIP_COUNT] = {"Walk", "Run"};
static const double kClipRates[CLIP_COUNT] = {30.0, 60.0};

/* Angles handed over in [-180, 180], as a host converting orientations would give them. */
static float wrapped(double degrees) {
    /* remainder rounds the quotient to the nearest whole number, so the result is signed: 182
       gives -178 and -182 gives 178. Exactly 180 stays 180, because a quotient of one half rounds
       to the even number 0. */
    return (float)remainder(degrees, 360.0);
}

static float key_time(int clip, int key) {
    /* The result is narrowed to float because that is what the calls receive. The checks compute
       their expected time through this same function, so they carry the same rounding. */
    return (float)(key / kClipRates[clip]);
}

/* The value of one component at one key as the host sends it (wrapped rotations) and as the
 * file must hold it (`unrolled`: the continuous angle the Euler filter gives back). */
static void key_values(int clip, int node, int key, float t[3], float r[3], float s[3],
                       float unrolled[3]) {
    /* One full sine turn over 60 keys: the peak is at key 15, where the height of "Hips" is 105 in
       Walk and 108 in Run, and the low point is at key 45. */
    const double phase = 2.0 * kPi * key / 60.0;
    /* Mirrors the spin of "Spine" between the clips, so the filter has to unroll across -180 in
       Walk and across +180 in Run. */
    const double sign = clip == CLIP_WALK ? 1.0 : -1.0;
    int i;
    /* Start from the rest pose, so that the cases below set just what moves. Components that a
       frame does not key therefore keep their rest values, which write_expected relies on when it
       prints all three vectors. */
    for (i = 0; i < 3; ++i) {
        t[i] = kNodes[node].t[i];
        r[i] = unrolled[i] = kNodes[node].r[i];
        s[i] = kNodes[node].s[i];
    }
    switch (node) {
        /* The Y angle of Walk goes from 150 to 268 and stops short of 270. That of Run goes from
           -151 to -328 and steps over -270, with -268 at key 39 and -271 at key 40. Changing a
           start or step can put a key exactly on such an angle and break the expected values. */
        case NODE_HIPS:
            t[1] = (float)(100.0 + (clip == CLIP_WALK ? 5.0 : 8.0) * sin(phase));
            t[2] = (float)((clip == CLIP_WALK ? 2.0 : 4.0) * key);
            unrolled[0] = (float)((clip == CLIP_WALK ? 10.0 : 20.0) * sin(phase));
            /* Never at +-90 degrees, where the filter moves the outer angles instead. */
            unrolled[1] = (float)(clip == CLIP_WALK ? 150.0 + 2.0 * key : -151.0 - 3.0 * key);
            unrolled[2] = clip == CLIP_WALK ? 0.0f : 5.0f;
            s[0] = s[1] = s[2] = 1.0f;
            break;
        case NODE_SPINE:
            /* Walk gives -170, -173, -176, -179, -182: the fifth key is sent as 178 and must come
               back from the file as -182. Key 59 ends at -347. */
            unrolled[2] = (float)(sign * (-170.0 - 3.0 * key));
            break;
        case NODE_LEG:
            unrolled[0] = (float)((clip == CLIP_WALK ? 30.0 : 60.0) * sin(phase));
            break;
        case NODE_PROP16:
            t[0] = (float)(50.0 + key);
            t[1] = (float)(clip * 10 + key * 0.5);
            /* Y scale is left at 1, so its curve is constant but still has 16 keys and must still
               appear in the file. */
            s[0] = s[2] = (float)(1.0 + 0.05 * key);
            break;
        case NODE_PROP17:
            t[0] = (float)(-50.0 - key);
            t[2] = (float)(clip == CLIP_WALK ? key : -key);
            break;
    }
    /* Wrapping comes last, from the finished unrolled angles. The angles that pass 180 are whole
       degrees, and the sine-driven ones stay within 60 degrees and do not wrap, so adding whole
       turns back gives the identical float and check_curve can compare without a tolerance. */
    for (i = 0; i < 3; ++i) {
        r[i] = wrapped(unrolled[i]);
    }
}

/* The weight of the "Smile" channel of the face at a key, in percent. */
static float smile_weight(int clip, int key) {
    /* Walk starts at 50, reaches 100 at key 15 and 0 at key 45. Run climbs in a straight line from
       0 to 88.5 at key 59. */
    return (float)(clip == CLIP_WALK ? 50.0 + 50.0 * sin(2.0 * kPi * key / 60.0) : key * 1.5);
}

/* The frames made in one export context, indexed by the NODE_ constants. test_walking_rig uses a
   fresh one for each file, since each file has its own context. */
typedef struct Rig {
    VkFbxNode* nodes[NODE_COUNT];
    VkFbxNode* face;
} Rig;

/* A quad "Face" under the rig with a blend shape: one channel "Smile" that lifts a corner. */
static void build_face(VkFbxContext* context, VkFbxNode* parent, Rig* rig) {
    static const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    VkFbxMesh* mesh;
    VkFbxMorphContext* morph = morphCreate();
    int i;
    rig->face = exportFrame(context, parent, NULL, "Face", 0, 150, 0, 0, 0, 0, 1, 1, 1);
    makeGeneric(context, rig->face);
    mesh = createMesh(context, rig->face);
    HT_CHECK(mesh != NULL && morph != NULL);
    initControlPoints(mesh, 4);
    for (i = 0; i < 4; ++i) {
        setControlPoint(mesh, i, corners[i][0], corners[i][1], corners[i][2]);
    }
    /* Two triangles share the diagonal from corner 0 to corner 2. write_expected states the same 4
       vertices and 2 polygons by hand, so the two places change together. */
    addPolygon(mesh, 0, 0, 1, 2);
    addPolygon(mesh, 0, 0, 2, 3);
    morphInitialize(context, morph, rig->face);
    addChannel(context, morph, "Smile");
    addShape(context, morph, "Smile", 100.0f);
    /* The target starts as a copy of the quad's points, and then corner 2 alone is set, from (1,
       1, 0) to (1, 1.5, 0.25). The copy therefore has to come before the change. */
    copyPoints(morph);
    setShapeVertex(morph, 2, 1.0f, 1.5f, 0.25f);
    morphDispose(&morph);
}

/* Builds the scene in two stages: first the frames, the face with its blend shape and the node
   types, then the two clips on one animation context. A clip is opened with prepareStack, and each
   frame then goes through loadCurves, beginModify, its keys, endModify and the filter before the
   next one is loaded. */
static void build_rig(VkFbxContext* context, Rig* rig) {
    VkFbxNode* root = exportFrame(context, sceneRootNode(context), NULL, "Rig", 0, 0, 0, 0, 0, 0,
                                  1, 1, 1);
    int n, clip, key;
    /* The argument 1 turns the Euler filter on. The cases that pass 0 show that applyFilter then
       leaves the angles as they were given. */
    VkFbxAnimContext* anim = animCreate(1);
    HT_CHECK(root != NULL && anim != NULL);
    makeGeneric(context, root);
    for (n = 0; n < NODE_COUNT; ++n) {
        const RigNode* d = &kNodes[n];
        VkFbxNode* parent = d->parent < 0 ? root : rig->nodes[d->parent];
        rig->nodes[n] = exportFrame(context, parent, NULL, d->name, d->t[0], d->t[1], d->t[2],
                                    d->r[0], d->r[1], d->r[2], d->s[0], d->s[1], d->s[2]);
        HT_CHECK(rig->nodes[n] != NULL);
    }
    build_face(context, root, rig);
    /* Types are assigned in a pass of their own, after the whole hierarchy and the face exist. */
    for (n = 0; n < NODE_COUNT; ++n) {
        if (kNodes[n].bone) {
            castToBone(context, rig->nodes[n], 10.0f);
        } else {
            makeGeneric(context, rig->nodes[n]);
        }
    }
    for (clip = 0; clip < CLIP_COUNT; ++clip) {
        prepareStack(context, anim, kClipNames[clip]);
        for (n = 0; n < NODE_COUNT; ++n) {
            /* Loading happens for all five frames, whatever they key. That is why the file has T,
               R and S curve nodes even for "Spine", which has rotation keys only. */
            loadCurves(rig->nodes[n], anim);
            beginModify(anim);
            for (key = 0; key < kNodes[n].keyCount[clip]; ++key) {
                float t[3], r[3], s[3], unrolled[3];
                const float time = key_time(clip, key);
                key_values(clip, n, key, t, r, s, unrolled);
                if (kNodes[n].keyed & KEYED_T) {
                    addTranslation(anim, time, t[0], t[1], t[2]);
                }
                if (kNodes[n].keyed & KEYED_R) {
                    /* The wrapped angles are sent, not the unrolled ones; turning one into the
                       other is the work of the filter under test. */
                    addRotation(anim, time, r[0], r[1], r[2]);
                }
                if (kNodes[n].keyed & KEYED_S) {
                    addScaling(anim, time, s[0], s[1], s[2]);
                }
            }
            endModify(anim);
            /* The filter runs after endModify and while this frame's curves are still the loaded
               ones; the next loadCurves moves on to another frame. */
            applyFilter(anim, 0.25f);
        }
        /* The face is not passed to loadCurves, so it gets a weight curve but no T, R or S curve
           nodes. Its channel is addressed by index within the current clip, hence the count and
           name checks before index 0 is used. */
        HT_CHECK(channelCount(anim, rig->face) == 1);
        HT_CHECK(channelMatch(anim, 0, "Smile"));
        beginWeights(anim, 0);
        /* The number of weight keys is written out again in check_weight_curve and in
           write_expected; the three must agree. */
        for (key = 0; key < 60; ++key) {
            addWeight(anim, key_time(clip, key), smile_weight(clip, key));
        }
        endWeights(anim);
    }
    animDispose(&anim);
    HT_CHECK(anim == NULL);
}

/* ----------------------------------------------------------------------------------------
 * Reading the file back. */

static const HtRecord* object_by_id(const HtDump* dump, int64_t id) {
    const HtRecord* objects = ht_find(&dump->root, "Objects");
    size_t i;
    /* The id is the first value of an object record. The result points into the dump, so it may be
       used only until ht_dump_free. */
    for (i = 0; objects != NULL && i < objects->childCount; ++i) {
        if (ht_integer(&objects->children[i], 0) == id) {
            return &objects->children[i];
        }
    }
    return NULL;
}

/* The one link from `source`: its destination and, for "OP", the property. */
static const HtRecord* link_from(const HtDump* dump, int64_t source, const char* kind) {
    const HtRecord* connections = ht_find(&dump->root, "Connections");
    const HtRecord* c = NULL;
    const HtRecord* found = NULL;
    int n = 0;
    /* The values of a "C" record are the kind, the source id, the destination id and, for "OP",
       the property name. Passing NULL as the previous record starts the search at the first one. */
    while ((c = ht_find_next(connections, "C", c)) != NULL) {
        if (ht_is_string(c, 0, kind) && ht_integer(c, 1) == source) {
            found = c;
            ++n;
        }
    }
    /* Two links of the same kind give NULL just as none does, so a curve or layer that is
       connected twice fails the caller's null check instead of passing on one of its links. */
    return n == 1 ? found : NULL;
}

static int count_objects(const HtDump* dump, const char* kind) {
    return (int)ht_count(ht_find(&dump->root, "Objects"), kind);
}

static int definition_count(const HtDump* dump, const char* kind) {
    const HtRecord* definitions = ht_find(&dump->root, "Definitions");
    const HtRecord* type = NULL;
    while ((type = ht_find_next(definitions, "ObjectType", type)) != NULL) {
        if (ht_is_string(type, 0, kind)) {
            /* Reads the count the file declares for the type; the caller compares it with the
               records that are really there. A type without an entry counts as 0. */
            return (int)ht_integer(ht_find(type, "Count"), 0);
        }
    }
    return 0;
}

static const HtValue* array_of(const HtRecord* record, const char* name) {
    const HtRecord* field = ht_find(record, name);
    /* Accepts the field only when it holds one value and that value is an array, so callers may
       read count and reals after a single null test. */
    if (field == NULL || field->valueCount != 1 || field->values[0].kind != HT_ARRAY) {
        return NULL;
    }
    return &field->values[0];
}

/* Maps "Model::Hips" back to NODE_HIPS and so on. The root "Rig" and the mesh "Face" are not in
   the table and give -1. */
static int node_index(const char* modelName) {
    int n;
    for (n = 0; n < NODE_COUNT; ++n) {
        char name[64];
        snprintf(name, sizeof name, "Model::%s", kNodes[n].name);
        if (strcmp(modelName, name) == 0) {
            return n;
        }
    }
    return -1;
}

/* The same mapping for stacks: "AnimStack::Run" gives CLIP_RUN, and an unknown name gives -1,
   which callers must test before using it as an index. */
static int clip_index(const char* stackName) {
    int c;
    for (c = 0; c < CLIP_COUNT; ++c) {
        char name[64];
        snprintf(name, sizeof name, "AnimStack::%s", kClipNames[c]);
        if (strcmp(stackName, name) == 0) {
            return c;
        }
    }
    return -1;
}

/* One "AnimationCurve": follows its links to the channel, property, model and stack, then
 * compares every key with what the host sent. Returns the clip and node it belongs to through
 * the counters. */
/* The weight curve of the face's "Smile" channel: on the channel's "DeformPercent" from 7.2
 * on; 7.1 has no channel records and keeps the weight on the mesh, in a property named after
 * the target shape. */
static void check_weight_curve(const HtRecord* curve, const HtRecord* curveNode,
                               const HtRecord* owner, const char* property, int clip, int version) {
    const HtRecord* values = ht_find(curve, "KeyValueFloat");
    const HtRecord* times = ht_find(curve, "KeyTime");
    size_t i;
    HT_CHECK(clip >= 0 && owner != NULL && property != NULL);
    /* The conditions are tested again after the check, so that a failed one ends the function here
       instead of leading to a null pointer below. */
    if (clip < 0 || owner == NULL || property == NULL) {
        return;
    }
    /* The version decides both the names and the owner: in 7.1 the curve node is called after the
       shape and hangs on the mesh geometry, later on a BlendShapeChannel deformer. */
    if (version == 7100) {
        HT_CHECK(ht_is_string(curveNode, 1, "AnimCurveNode::Smile"));
        HT_CHECK(strcmp(owner->name, "Geometry") == 0 && ht_is_string(owner, 2, "Mesh"));
        HT_CHECK(strcmp(property, "Smile") == 0);
    } else {
        HT_CHECK(ht_is_string(curveNode, 1, "AnimCurveNode::DeformPercent"));
        HT_CHECK(strcmp(owner->name, "Deformer") == 0 &&
                 ht_is_string(owner, 2, "BlendShapeChannel"));
        HT_CHECK(strcmp(property, "DeformPercent") == 0);
    }
    HT_CHECK(values != NULL && values->valueCount == 1 && values->values[0].count == 60);
    HT_CHECK(times != NULL && times->valueCount == 1 && times->values[0].count == 60);
    if (values == NULL || times == NULL || values->values[0].count != 60 ||
        times->values[0].count != 60) {
        return;
    }
    for (i = 0; i < 60; ++i) {
        /* Both sides come from the same float, so the tolerance is zero. The value read is a
           double and is narrowed before the comparison. */
        HT_CHECK_NEAR((float)values->values[0].reals[i], smile_weight(clip, (int)i), 0.0);
        HT_CHECK_NEAR(times->values[0].reals[i] / kFileTicksPerSecond,
                      (double)key_time(clip, (int)i), 1e-7);
    }
}

/* Walks upwards by ids: curve to curve node by its "OP" link, curve node to model and property by
   another "OP" link, and curve node to layer to stack by "OO" links. A break in the chain fails a
   check and returns. The counters in found and weights let check_rig_file notice curves that are
   missing or doubled, which this function alone cannot see. */
static void check_curve(const HtDump* dump, const HtRecord* curve, int version, int binary,
                        int found[CLIP_COUNT][NODE_COUNT], int weights[CLIP_COUNT]) {
    const int64_t id = ht_integer(curve, 0);
    const HtRecord* toChannel = link_from(dump, id, "OP");
    const HtRecord* toProperty;
    const HtRecord* toLayer;
    const HtRecord* toStack;
    const HtRecord* curveNode;
    const HtRecord* layer;
    const HtRecord* model;
    const HtValue *times, *values, *flags, *data, *refCounts;
    const char* channel;
    const char* property;
    int axis, clip, node, kind, i, count;
    HT_CHECK(toChannel != NULL);
    if (toChannel == NULL) {
        return;
    }
    channel = ht_string(toChannel, 3);
    curveNode = object_by_id(dump, ht_integer(toChannel, 2));
    /* The id of the curve node is used for both links, so each lookup is skipped when the node was
       not found. toStack is non-null only if every step on the layer side worked, so one test of
       it covers layer too. */
    toProperty = curveNode ? link_from(dump, ht_integer(curveNode, 0), "OP") : NULL;
    toLayer = curveNode ? link_from(dump, ht_integer(curveNode, 0), "OO") : NULL;
    layer = toLayer ? object_by_id(dump, ht_integer(toLayer, 2)) : NULL;
    toStack = layer ? link_from(dump, ht_integer(layer, 0), "OO") : NULL;
    HT_CHECK(channel != NULL && toProperty != NULL && toStack != NULL);
    if (channel == NULL || toProperty == NULL || toStack == NULL) {
        return;
    }
    HT_CHECK(ht_is_string(layer, 1, "AnimLayer::Base Layer"));
    model = object_by_id(dump, ht_integer(toProperty, 2));
    property = ht_string(toProperty, 3);
    clip = clip_index(ht_string(object_by_id(dump, ht_integer(toStack, 2)), 1));
    /* Weight curves have to be sorted out before the model lookup: their owner is a deformer or a
       geometry, so node_index would give -1 and a correct curve would fail. 7.1 files use the
       channel "d|Smile", later ones "d|DeformPercent". */
    if (strcmp(channel, "d|DeformPercent") == 0 || strcmp(channel, "d|Smile") == 0) {
        check_weight_curve(curve, curveNode, model, property, clip, version);
        if (clip >= 0) {
            weights[clip] += 1;
        }
        return;
    }
    node = model ? node_index(ht_string(model, 1)) : -1;
    axis = strcmp(channel, "d|X") == 0 ? 0 : strcmp(channel, "d|Y") == 0 ? 1
           : strcmp(channel, "d|Z") == 0 ? 2 : -1;
    kind = strcmp(property, "Lcl Translation") == 0 ? KEYED_T
           : strcmp(property, "Lcl Rotation") == 0 ? KEYED_R
           : strcmp(property, "Lcl Scaling") == 0 ? KEYED_S : 0;
    HT_CHECK(node >= 0 && clip >= 0 && axis >= 0 && kind != 0);
    if (node < 0 || clip < 0 || axis < 0 || kind == 0) {
        return;
    }
    /* A curve of a kind the frame does not key is an error, for example a translation curve on
       "Spine". It is still counted, so the total for the frame comes out wrong as well. */
    HT_CHECK((kNodes[node].keyed & kind) != 0);
    found[clip][node] += 1;
    {
        /* The curve node is named after the kind of its property, so a rotation node linked to
           "Lcl Scaling" is caught here. */
        const char expected = kind == KEYED_T ? 'T' : kind == KEYED_R ? 'R' : 'S';
        char name[32];
        snprintf(name, sizeof name, "AnimCurveNode::%c", expected);
        HT_CHECK(ht_is_string(curveNode, 1, name));
    }

    HT_CHECK(ht_integer(ht_find(curve, "KeyVer"), 0) == (version == 7100 ? 4007 : 4009));
    times = array_of(curve, "KeyTime");
    values = array_of(curve, "KeyValueFloat");
    flags = array_of(curve, "KeyAttrFlags");
    data = array_of(curve, "KeyAttrDataFloat");
    refCounts = array_of(curve, "KeyAttrRefCount");
    HT_CHECK(times && values && flags && data && refCounts);
    if (!(times && values && flags && data && refCounts)) {
        return;
    }
    count = kNodes[node].keyCount[clip];
    HT_CHECK((int)times->count == count && (int)values->count == count);
    /* The loop is also bounded by the lengths read from the file. After a wrong count has been
       reported, the comparison stays inside both arrays. */
    for (i = 0; i < count && i < (int)times->count && i < (int)values->count; ++i) {
        float t[3], r[3], s[3], unrolled[3];
        /* Rotations are compared with the unrolled angle, not with what was sent: "Spine" in Walk
           sends 178 at key 4 and must read -182. The pointer is chosen before key_values fills the
           array it points to, so that call has to stay ahead of the comparison. */
        const float* expected = kind == KEYED_T ? t : kind == KEYED_R ? unrolled : s;
        key_values(clip, node, i, t, r, s, unrolled);
        /* File ticks are 46186158000 a second; one of them is far below a float's step. */
        HT_CHECK_NEAR(times->reals[i] / kFileTicksPerSecond, (double)key_time(clip, i), 1e-7);
        /* Float arrays print as the shortest text of the float: compare as floats. */
        HT_CHECK_NEAR((float)values->reals[i], expected[axis], 0.0);
    }
    /* Wrapper keys: one attribute run per key up to 16 keys, one run for longer curves. */
    {
        /* "Prop16" has 16 keys, so 16 runs with a reference count of 1 and 64 data words. "Prop17"
           has 17 keys, so a single run with a reference count of 17 and 4 words. The two frames
           exist to test both sides of this limit. */
        const int runs = count > 16 ? 1 : count;
        HT_CHECK((int)flags->count == runs && (int)refCounts->count == runs &&
                 (int)data->count == 4 * runs);
        for (i = 0; i < runs && i < (int)flags->count && i < (int)refCounts->count; ++i) {
            HT_CHECK(flags->reals[i] == 8456.0);
            HT_CHECK(refCounts->reals[i] == (count > 16 ? count : 1));
        }
        /* Four words belong to each run. The condition tests the index of the last word, so an
           array that is too short does not get read past its end. */
        for (i = 0; i < runs && 4 * i + 3 < (int)data->count; ++i) {
            const double* words = &data->reals[4 * i];
            HT_CHECK(words[0] == 0.0 && words[1] == 0.0 && words[3] == 0.0);
            /* Only ASCII files from 7.2 on print the third word as an integer. Binary files of any
               version and 7.1 in ASCII hold it as a float. */
            if (!binary && version != 7100) {
                HT_CHECK(words[2] == 218434821.0); /* 3333 in both halves */
            } else {
                /* The same bits stored as a float. */
                const uint32_t bits = 0x0D050D05u;
                float asFloat;
                /* Copies the bit pattern; a cast would convert the number instead and give a
                   different float. */
                memcpy(&asFloat, &bits, sizeof asFloat);
                HT_CHECK((float)words[2] == asFloat);
            }
        }
    }
}

static void check_take(const HtRecord* takes, int clip) {
    const HtRecord* take = NULL;
    char file[64];
    const HtRecord* local;
    const HtRecord* reference;
    int n = 0;
    const HtRecord* t = NULL;
    /* Goes through all takes instead of stopping at the first match, so that a clip written twice
       is noticed. */
    while ((t = ht_find_next(takes, "Take", t)) != NULL) {
        if (ht_is_string(t, 0, kClipNames[clip])) {
            take = t;
            ++n;
        }
    }
    HT_CHECK(n == 1);
    if (take == NULL) {
        return;
    }
    snprintf(file, sizeof file, "%s.tak", kClipNames[clip]);
    HT_CHECK(ht_is_string(ht_find(take, "FileName"), 0, file));
    local = ht_find(take, "LocalTime");
    reference = ht_find(take, "ReferenceTime");
    HT_CHECK(local != NULL && reference != NULL);
    if (local == NULL || reference == NULL) {
        return;
    }
    HT_CHECK(ht_integer(local, 0) == 0 && ht_integer(reference, 0) == 0);
    /* Both time spans end at the last key, not one frame later: Walk lasts 59 / 30 seconds, which
       is about 90832777400 ticks. The comparison of the two records is exact. */
    HT_CHECK_NEAR(ht_real(local, 1) / kFileTicksPerSecond, (double)key_time(clip, 59), 1e-7);
    HT_CHECK(ht_integer(local, 1) == ht_integer(reference, 1));
}

/* Compares the records with the rig in three ways: check_curve looks at every curve, the counters
   show that none is missing or extra, and the definitions, connections and takes must agree with
   the same totals. */
static void check_rig_file(const char* path, int version, int binary) {
    HtDump dump;
    const HtRecord* objects;
    const HtRecord* record = NULL;
    int found[CLIP_COUNT][NODE_COUNT];
    int weights[CLIP_COUNT] = {0, 0};
    int clip, n, curves = 0, expectedCurves = 0;
    memset(found, 0, sizeof found);
    HT_CHECK(ht_dump_read(path, &dump));
    objects = ht_find(&dump.root, "Objects");
    HT_CHECK(count_objects(&dump, "AnimationStack") == 2);
    HT_CHECK(count_objects(&dump, "AnimationLayer") == 2);
    /* Every loaded frame gets T, R and S curve nodes in both clips, the face's weight one. */
    HT_CHECK(count_objects(&dump, "AnimationCurveNode") == 2 * (3 * NODE_COUNT + 1));
    while ((record = ht_find_next(objects, "AnimationCurve", record)) != NULL) {
        check_curve(&dump, record, version, binary, found, weights);
        ++curves;
    }
    for (clip = 0; clip < CLIP_COUNT; ++clip) {
        for (n = 0; n < NODE_COUNT; ++n) {
            const int keyed = kNodes[n].keyed;
            /* !! turns a set bit into 1, and each keyed kind gives three curves. "Hips" has 9,
               "Spine" 3, "Leg" 6, "Prop16" 6 and "Prop17" 3. With one weight curve that makes 28
               per clip and 56 in the file. */
            const int perClip = 3 * (!!(keyed & KEYED_T) + !!(keyed & KEYED_R) + !!(keyed & KEYED_S));
            HT_CHECK(found[clip][n] == perClip);
            expectedCurves += perClip;
        }
        HT_CHECK(weights[clip] == 1);
        expectedCurves += 1;
    }
    /* Curves without keys (the translation and scaling of "Spine") have neither a record nor
     * a connection; the definitions count what is there. */
    HT_CHECK(curves == expectedCurves);
    HT_CHECK(definition_count(&dump, "AnimationCurve") == curves);
    HT_CHECK(definition_count(&dump, "AnimationCurveNode") == 2 * (3 * NODE_COUNT + 1));
    HT_CHECK(definition_count(&dump, "AnimationStack") == 2);
    {
        const HtRecord* connections = ht_find(&dump.root, "Connections");
        const HtRecord* c = NULL;
        /* The source of each link must have an object record, so a link left behind by a curve
           that was not written fails here. Destinations are not looked up. */
        while ((c = ht_find_next(connections, "C", c)) != NULL) {
            const int64_t source = ht_integer(c, 1);
            HT_CHECK(object_by_id(&dump, source) != NULL);
        }
    }
    /* The stacks and layers keep their defaults: empty records, the interval is in Takes. */
    record = NULL;
    while ((record = ht_find_next(objects, "AnimationStack", record)) != NULL) {
        HT_CHECK(ht_find(record, "Properties70") == NULL);
    }
    {
        const HtRecord* takes = ht_find(&dump.root, "Takes");
        HT_CHECK(takes != NULL && ht_count(takes, "Take") == 2);
        for (clip = 0; clip < CLIP_COUNT; ++clip) {
            check_take(takes, clip);
        }
    }
    ht_dump_free(&dump);
}

/* ----------------------------------------------------------------------------------------
 * The expected scene for the importer checks (tests/importers/README.md). */

static void json_vector(FILE* out, const char* key, const float* v) {
    /* Nine significant digits are enough to bring back the exact float. The separators and braces
       around the vector are up to the caller. */
    fprintf(out, "\"%s\": [%.9g, %.9g, %.9g]", key, (double)v[0], (double)v[1], (double)v[2]);
}

/* Blender reads blend shapes from their channel records, which 7.1 files do not have (they
 * keep the targets inside the mesh): the shapes and their weights are expected from 7.2 on. */
static int write_expected(const char* fbxPath, int version) {
    /* check_weight_curve draws the same line between 7.1 and the later versions; a change to the
       shape support has to be made in both. */
    const int shapes = version >= 7200;
    FILE* out = ht_open_expected(fbxPath);
    int n, clip, key;
    if (out == NULL) {
        return 0;
    }
    fprintf(out, "{\n  \"tolerance\": 1e-4,\n  \"nodes\": [\n");
    fprintf(out, "    {\"name\": \"Rig\", \"parent\": null, \"type\": \"null\"},\n");
    fprintf(out, "    {\"name\": \"Face\", \"parent\": \"Rig\", \"type\": \"mesh\", "
                 "\"translation\": [0, 150, 0], \"mesh\": {\"vertices\": 4, \"polygons\": 2, "
                 "\"triangles\": 2%s}},\n",
            shapes ? ", \"shapes\": [\"Smile\"]" : "");
    for (n = 0; n < NODE_COUNT; ++n) {
        const RigNode* d = &kNodes[n];
        fprintf(out, "    {\"name\": \"%s\", \"parent\": \"%s\", \"type\": \"%s\", ", d->name,
                d->parent < 0 ? "Rig" : kNodes[d->parent].name, d->bone ? "bone" : "null");
        json_vector(out, "translation", d->t);
        fprintf(out, ", ");
        json_vector(out, "rotation", d->r);
        fprintf(out, ", ");
        json_vector(out, "scale", d->s);
        fprintf(out, "}%s\n", n + 1 < NODE_COUNT ? "," : "");
    }
    fprintf(out, "  ],\n  \"animation\": [\n");
    for (clip = 0; clip < CLIP_COUNT; ++clip) {
        /* Every key of every animated frame; the clips last from their first key to their
         * last. */
        fprintf(out, "    {\"stack\": \"%s\", \"length\": %.9g, \"samples\": [\n",
                kClipNames[clip], (double)key_time(clip, 59));
        for (key = 0; key < 60; ++key) {
            /* Tells whether a comma has to come before the next frame. When the shape is written
               it takes the first place, so the frames after it all need one. */
            int first = 1;
            fprintf(out, "      {\"time\": %.9g, \"nodes\": {", (double)key_time(clip, key));
            if (shapes) {
                fprintf(out, "\"Face\": {\"shape_weights\": {\"Smile\": %.9g}}",
                        (double)smile_weight(clip, key));
                first = 0;
            }
            for (n = 0; n < NODE_COUNT; ++n) {
                float t[3], r[3], s[3], unrolled[3];
                if (key >= kNodes[n].keyCount[clip]) {
                    continue; /* short curves hold their last value: not a key */
                }
                /* The rotation written below is the wrapped one, as the host sent it. All three
                   vectors are written for each frame; the kinds it does not key hold their rest
                   values. */
                key_values(clip, n, key, t, r, s, unrolled);
                fprintf(out, "%s\"%s\": {", first ? "" : ", ", kNodes[n].name);
                json_vector(out, "translation", t);
                fprintf(out, ", ");
                json_vector(out, "rotation", r);
                fprintf(out, ", ");
                json_vector(out, "scale", s);
                fprintf(out, "}");
                first = 0;
            }
            /* The JSON is put together by hand, so the last element of each list must go without a
               comma. */
            fprintf(out, "}}%s\n", key + 1 < 60 ? "," : "");
        }
        fprintf(out, "    ]}%s\n", clip + 1 < CLIP_COUNT ? "," : "");
    }
    fprintf(out, "  ]\n}\n");
    /* Output is buffered, so a full disk may show up only on closing. The result of fclose
       therefore decides whether the file counts as written. */
    return fclose(out) == 0;
}

/* ----------------------------------------------------------------------------------------
 * Cases. */

static void test_walking_rig(void) {
    char folder[512], path[1024];
    int index, ascii;
    ht_scratch_path(folder, sizeof folder, "importers");
    /* The files stay in this folder after the run for the importer script, so it has a fixed name
       inside the scratch folder. */
    if (!ht_make_folder(folder)) {
        return;
    }
    /* Starts at 1: version index 0 is left out of this case, and all the later ones are exported
       in both encodings. */
    for (index = 1; index < VKFBX_VERSION_INDEX_COUNT; ++index) {
        for (ascii = 0; ascii <= 1; ++ascii) {
            Rig rig;
            VkFbxContext* context;
            snprintf(path, sizeof path, "%s/walking_rig_%d_%s.fbx", folder, VkFbxFileVersionOfIndex(index),
                     ascii ? "ascii" : "binary");
            context = ht_open_context(path, index, ascii);
            build_rig(context, &rig);
            HT_CHECK(exportScene(context));
            /* The context is closed before the file is read back. build_rig has already disposed
               of the animation context by then. */
            disposeContext(&context);
            /* The flag is turned round here: the export takes "ascii", while check_rig_file takes
               "binary". */
            check_rig_file(path, VkFbxFileVersionOfIndex(index), !ascii);
            HT_CHECK(write_expected(path, VkFbxFileVersionOfIndex(index)));
        }
    }
}

/* Null arguments do nothing; keys before any clip or frame go nowhere. */
static void test_null_arguments(void) {
    char path[1024];
    VkFbxContext* context = createContext();
    VkFbxAnimContext* anim = animCreate(0);
    VkFbxAnimContext* none = NULL;
    VkFbxNode* frame;
    const char* error = NULL;
    HtDump dump;
    ht_scratch_path(path, sizeof path, "null_arguments.fbx");
    HT_CHECK(initializeContext(context, path, 4, 1, 0, &error, 1.0f));
    frame = exportFrame(context, sceneRootNode(context), NULL, "F", 1, 2, 3, 0, 0, 0, 1, 1, 1);
    /* Two different nulls: no pointer variable at all, and a variable that already holds NULL. */
    animDispose(NULL);
    animDispose(&none);
    prepareStack(NULL, anim, "A");
    prepareStack(context, NULL, "A");
    prepareStack(context, anim, NULL);
    loadCurves(NULL, anim);
    loadCurves(frame, NULL);
    loadCurves(frame, anim); /* no clip yet: nothing to load into */
    beginModify(NULL);
    /* No curves are loaded at this point, so the key has no target. The counts at the end show
       that it did not create a clip either. */
    addTranslation(anim, 0.0f, 1, 1, 1);
    addTranslation(NULL, 0.0f, 1, 1, 1);
    endModify(NULL);
    applyFilter(NULL, 0.25f);
    applyFilter(anim, 0.25f); /* made without the filter */
    /* The export must still work after all these calls, and the file must hold neither a stack nor
       a take. */
    HT_CHECK(exportScene(context));
    disposeContext(&context);
    /* Here the animation context outlives the export context, and is disposed of after it; the
       other cases do it the other way round. */
    animDispose(&anim);
    HT_CHECK(ht_dump_read(path, &dump));
    HT_CHECK(ht_count(ht_find(&dump.root, "Objects"), "AnimationStack") == 0);
    HT_CHECK(ht_count(ht_find(&dump.root, "Takes"), "Take") == 0);
    ht_dump_free(&dump);
}

/* Two keys at the same time leave one with the second value; the empty name is a clip; a
 * clip named "Default" is no take; a context without the filter leaves angles as given. */
static void test_clip_edges(void) {
    char path[1024];
    VkFbxContext* context = createContext();
    VkFbxAnimContext* anim = animCreate(0);
    VkFbxNode* frame;
    const char* error = NULL;
    HtDump dump;
    const HtRecord* objects;
    const HtRecord* curve = NULL;
    int curves = 0;
    ht_scratch_path(path, sizeof path, "clip_edges.fbx");
    HT_CHECK(initializeContext(context, path, 4, 1, 0, &error, 1.0f));
    frame = exportFrame(context, sceneRootNode(context), NULL, "F", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    /* Opens the clip with the empty name and then at once the next one. No curves are loaded in
       between, so all keys below belong to "Default", while the empty clip still counts as a stack
       and as the single take. */
    prepareStack(context, anim, "");
    prepareStack(context, anim, "Default");
    loadCurves(frame, anim);
    beginModify(anim);
    addRotation(anim, 0.5f, 0, 0, 350);
    /* Replaces the 350 just set at 0.5 seconds, which leaves the keys 355 and 350. With the filter
       on, the first would become -5, so the values also show that the filter stayed off. */
    addRotation(anim, 0.5f, 0, 0, 355);
    addRotation(anim, 1.0f, 0, 0, 350);
    endModify(anim);
    applyFilter(anim, 0.25f);
    animDispose(&anim);
    HT_CHECK(exportScene(context));
    disposeContext(&context);
    HT_CHECK(ht_dump_read(path, &dump));
    objects = ht_find(&dump.root, "Objects");
    HT_CHECK(ht_count(objects, "AnimationStack") == 2);
    HT_CHECK(ht_count(ht_find(&dump.root, "Takes"), "Take") == 1);
    HT_CHECK(ht_is_string(ht_find(ht_find(&dump.root, "Takes"), "Take"), 0, ""));
    while ((curve = ht_find_next(objects, "AnimationCurve", curve)) != NULL) {
        const HtValue* values = array_of(curve, "KeyValueFloat");
        ++curves;
        HT_CHECK(values != NULL && values->count == 2);
        if (values != NULL && values->count == 2) {
            /* A rotation key sets X, Y and Z together. The X and Y curves hold zeros, so a first
               value other than zero picks out the Z curve, the only one with angles to compare. */
            if (values->reals[0] != 0.0) {
                HT_CHECK(values->reals[0] == 355.0 && values->reals[1] == 350.0);
            }
        }
    }
    /* The curves of zeros are written as well, because they have keys; translation and scaling
       have none and get no curve. */
    HT_CHECK(curves == 3);
    ht_dump_free(&dump);
}

/* The id of the model named `name`; -1 when there is none. */
static int64_t model_id(const HtDump* dump, const char* name) {
    const HtRecord* objects = ht_find(&dump->root, "Objects");
    const HtRecord* model = NULL;
    char full[128];
    snprintf(full, sizeof full, "Model::%s", name);
    while ((model = ht_find_next(objects, "Model", model)) != NULL) {
        if (ht_is_string(model, 1, full)) {
            return ht_integer(model, 0);
        }
    }
    return -1;
}

/* The key values of the curve on `channel` of the curve node on `property` of the model. */
static const HtValue* curve_values(const HtDump* dump, int64_t model, const char* property,
                                   const char* channel) {
    const HtRecord* connections = ht_find(&dump->root, "Connections");
    const HtRecord* c = NULL;
    int64_t curveNode = -1;
    /* The last match wins. That is unambiguous here because the file has one clip; with two clips
       a property would have two curve nodes, and the clip would have to be followed too. */
    while ((c = ht_find_next(connections, "C", c)) != NULL) {
        if (ht_is_string(c, 0, "OP") && ht_integer(c, 2) == model && ht_is_string(c, 3, property)) {
            curveNode = ht_integer(c, 1);
        }
    }
    c = NULL;
    /* Second step: the same search one level lower, now for the curve whose link ends at the curve
       node. If no node was found, the id -1 is searched for, and the function normally ends with
       NULL. */
    while ((c = ht_find_next(connections, "C", c)) != NULL) {
        if (ht_is_string(c, 0, "OP") && ht_integer(c, 2) == curveNode &&
            ht_is_string(c, 3, channel)) {
            return array_of(object_by_id(dump, ht_integer(c, 1)), "KeyValueFloat");
        }
    }
    return NULL;
}

/* The Euler filter's cases through the calls, each on a frame of its own, read back from the
 * file: whole turns taken out, the other triple of a rotation when it is closer, the first key
 * unrolled against zero, a single key left alone, and a spin of three turns handed over
 * wrapped to [-180, 180] that must come back monotonic. */
static void test_euler_filter_cases(void) {
    typedef struct FilterCase {
        const char* name;
        /* How many rows of the two arrays are used; the rest are zero and are neither sent nor
           compared. */
        int count;
        float keys[4][3];
        float expected[4][3];
    } FilterCase;
    /* In "Wrap", -170 after 170 becomes 190, 20 degrees away instead of 340. In "Flip", (180, 0,
       180) is the same orientation as (0, 180, 0) and closer to zero. At Y = 90 only X - Z counts:
       50 - 20 equals 30 - 0, and X and Z move by +10 and -10 from the key before. At Y = -90 only
       X + Z counts: 50 + 20 equals 40 + 30, with both moving by 20. */
    static const FilterCase cases[] = {
        {"Wrap", 3, {{170, 0, 0}, {-170, 0, 0}, {170, 0, 0}}, {{170, 0, 0}, {190, 0, 0}, {170, 0, 0}}},
        {"Flip", 2, {{0, 0, 0}, {180, 0, 180}}, {{0, 0, 0}, {0, 180, 0}}},
        {"FirstKey", 2, {{370, 0, 0}, {371, 0, 0}}, {{10, 0, 0}, {11, 0, 0}}},
        {"NearTurn", 2, {{0, 0, 350}, {0, 0, 355}}, {{0, 0, -10}, {0, 0, -5}}},
        {"Single", 1, {{370, 0, 0}}, {{370, 0, 0}}},
        {"GimbalUp", 2, {{20, 80, 10}, {50, 90, 20}}, {{20, 80, 10}, {30, 90, 0}}},
        {"GimbalDown", 2, {{20, -80, 10}, {50, -90, 20}}, {{20, -80, 10}, {40, -90, 30}}},
    };
    static const char* const channels[3] = {"d|X", "d|Y", "d|Z"};
    const int caseCount = (int)(sizeof cases / sizeof cases[0]);
    /* The last key is at 162 * 7 = 1134 degrees, that is three turns and 54 degrees. */
    const int spinKeys = 163; /* 7 degrees a key: just over three turns */
    int ascii;
    for (ascii = 0; ascii <= 1; ++ascii) {
        char path[1024];
        const char* error = NULL;
        VkFbxContext* context = createContext();
        VkFbxAnimContext* anim = animCreate(1);
        HtDump dump;
        int c, k, axis;
        snprintf(path, sizeof path, "%s/euler_filter_%s.fbx", ht.scratchFolder,
                 ascii ? "ascii" : "binary");
        HT_CHECK(initializeContext(context, path, 4, ascii, 0, &error, 1.0f));
        prepareStack(context, anim, "Filter");
        /* Runs one round more than there are cases; the extra one makes the frame "Spin", which
           has too many keys for the table. */
        for (c = 0; c <= caseCount; ++c) {
            const char* name = c < caseCount ? cases[c].name : "Spin";
            VkFbxNode* frame = exportFrame(context, sceneRootNode(context), NULL, name, 0, 0, 0, 0,
                                           0, 0, 1, 1, 1);
            loadCurves(frame, anim);
            beginModify(anim);
            if (c < caseCount) {
                for (k = 0; k < cases[c].count; ++k) {
                    addRotation(anim, k / 30.0f, cases[c].keys[k][0], cases[c].keys[k][1],
                                cases[c].keys[k][2]);
                }
            } else {
                for (k = 0; k < spinKeys; ++k) {
                    /* Key 25 is sent as 175 and key 26 as -178, where the filter has to carry on
                       with 182. */
                    addRotation(anim, k / 30.0f, 0, 0, wrapped(7.0 * k));
                }
            }
            endModify(anim);
            applyFilter(anim, 0.25f);
        }
        animDispose(&anim);
        HT_CHECK(exportScene(context));
        disposeContext(&context);
        HT_CHECK(ht_dump_read(path, &dump));
        for (c = 0; c < caseCount; ++c) {
            /* The frame names lead from the table to the models in the file, so they have to be
               unique among the cases and different from "Spin". */
            const int64_t model = model_id(&dump, cases[c].name);
            for (axis = 0; axis < 3; ++axis) {
                const HtValue* values = curve_values(&dump, model, "Lcl Rotation", channels[axis]);
                HT_CHECK(values != NULL && (int)values->count == cases[c].count);
                for (k = 0; values != NULL && k < cases[c].count && k < (int)values->count; ++k) {
                    /* Prints the case, key and axis before the check, which by itself would not
                       show which row of the table went wrong. */
                    if (fabs(values->reals[k] - cases[c].expected[k][axis]) > 1e-4) {
                        fprintf(stderr, "case %s key %d axis %d: %g, expected %g\n", cases[c].name,
                                k, axis, values->reals[k], (double)cases[c].expected[k][axis]);
                    }
                    HT_CHECK_NEAR(values->reals[k], cases[c].expected[k][axis], 1e-4);
                }
            }
        }
        {
            const HtValue* spin = curve_values(&dump, model_id(&dump, "Spin"), "Lcl Rotation", "d|Z");
            HT_CHECK(spin != NULL && (int)spin->count == spinKeys);
            for (k = 0; spin != NULL && k < (int)spin->count; ++k) {
                HT_CHECK_NEAR(spin->reals[k], 7.0 * k, 1e-3);
                if (k > 0) {
                    /* The tolerance alone already rules out a missed turn; this states directly
                       that the angle grows from key to key. */
                    HT_CHECK(spin->reals[k] > spin->reals[k - 1]);
                }
            }
        }
        ht_dump_free(&dump);
    }
}

int main(int argc, char** argv) {
    /* The order matters: ht_open comes first, then all functions are resolved, and only then do
       the cases run, since they call through these pointers without testing them. */
    ht_open(argc, argv);
    ht_resolve_context();
    ht_resolve_mesh();
    ht_resolve_animation();
    HT_RESOLVE(castToBone, VkFbxSetJointsNode_CastToBone);
    HT_RESOLVE(makeGeneric, VkFbxSetJointsNode_Generic);
    HT_RESOLVE(channelCount, VkFbxAnimGetCurrentBlendShapeChannelCount);
    HT_RESOLVE(channelMatch, VkFbxAnimIsBlendShapeChannelMatch);
    HT_RESOLVE(beginWeights, VkFbxAnimBeginBlendShapeAnimCurve);
    HT_RESOLVE(endWeights, VkFbxAnimEndBlendShapeAnimCurve);
    HT_RESOLVE(addWeight, VkFbxAnimAddBlendShapeKeyframe);
    HT_RESOLVE(morphCreate, VkFbxMorphCreateContext);
    HT_RESOLVE(morphInitialize, VkFbxMorphInitializeContext);
    HT_RESOLVE(morphDispose, VkFbxMorphDisposeContext);
    HT_RESOLVE(addChannel, VkFbxMorphAddBlendShapeChannel);
    HT_RESOLVE(addShape, VkFbxMorphAddBlendShapeChannelShape);
    HT_RESOLVE(copyPoints, VkFbxMorphCopyBlendShapeControlPoints);
    HT_RESOLVE(setShapeVertex, VkFbxMorphSetBlendShapeVertex);
    test_walking_rig();
    test_null_arguments();
    test_clip_edges();
    test_euler_filter_cases();
    /* The result of ht_finish becomes the exit status of the program, so new cases have to run
       before it. */
    return ht_finish();
}
