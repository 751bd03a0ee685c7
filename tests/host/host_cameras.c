/*
 * Cameras and lights through the C interface: a scene with perspective cameras (by field of
 * view and by lens), an orthographic camera and the three light types under rotated frames,
 * exported to every version in both encodings and read back with tools/fbxdump: each
 * attribute's record and properties, its model's type and its templates. Also the refusals
 * of bad values (the frame keeps what it had) and what wins on a frame that already has an
 * attribute.
 *
 * The FBX 7 files are also written, with a sibling .expected.json holding every camera's and
 * light's world direction, into the folder "importers" of the scratch folder, where
 * tests/importers/check_fbx.py reads them.
 */
#define _POSIX_C_SOURCE 200809L /* popen, for fbxdump */

#include <stdint.h>

#include "hosttest.h"
#include "htdump.h"

/* These entry points stay null until main resolves them with HT_RESOLVE, so nothing that calls
   them may run before that. */
static PFN_VkFbxSetFrameCameraPerspective cameraPerspective;
static PFN_VkFbxSetFrameCameraFocalLength cameraFocalLength;
static PFN_VkFbxSetFrameCameraOrthographic cameraOrthographic;
static PFN_VkFbxSetFrameLight frameLight;
static PFN_VkFbxSetJointsNode_CastToBone castToBone;

static const double kPi = 3.14159265358979323846;

/* PERSPECTIVE and LENS give the same kind of camera in the file and differ only in the call and
   inputs that describe it. check_file counts every kind other than LIGHT and PLAIN as a camera, so
   a new kind lands there by default. */
typedef enum Kind { PERSPECTIVE, LENS, ORTHOGRAPHIC, LIGHT, PLAIN } Kind;

/* One row drives the building, the checks on the file and the expected JSON. Fields that a row
   leaves out are zero by the rules of C initializers, and the helpers choose by kind so that such
   zeros are not taken for real values. */
typedef struct Frame {
    const char* name;
    /* A parent must stand earlier in the table than its children, because build_scene looks up the
       parent's node while it fills the array in order. */
    int parent; /* index into the table, -1 for the root node */
    float t[3], r[3];
    Kind kind;
    /* Cameras: field of view (degrees) or focal length (mm), film (mm), view height, aspect,
     * clip planes. */
    float fov, focal, filmW, filmH, height, aspect, znear, zfar;
    /* Lights. */
    int lightType, decay, shadows;
    /* The angles are in degrees and matter only for lightType 2; the other lights pass 0 for both
       and check_light does not look at them. */
    float color[3], intensity, inner, outer;
} Frame;

/* The children of Rig inherit its three-axis rotation, so a wrong order of angles or of parents
   changes their world directions. Adding or removing a camera or light also means changing the
   totals at the end of check_file. */
static const Frame kFrames[] = {
    {.name = "Rig", .parent = -1, .t = {10, 20, 30}, .r = {10, 20, 30}, .kind = PLAIN},
    {.name = "PerspCam",
     .parent = 0,
     .t = {1, 2, 3},
     .r = {0, 45, 0},
     .kind = PERSPECTIVE,
     .fov = 50,
     .aspect = 1.5f,
     .znear = 0.5f,
     .zfar = 500},
    {.name = "LensCam",
     .parent = -1,
     .t = {0, 5, 0},
     .r = {30, 0, 0},
     .kind = LENS,
     .focal = 50,
     .filmW = 35,
     .filmH = 24,
     .znear = 1,
     .zfar = 1000},
    {.name = "TallCam",
     .parent = 0,
     .kind = PERSPECTIVE,
     .fov = 70,
     .aspect = 0.5f,
     .znear = 2,
     .zfar = 90},
    {.name = "OrthoCam",
     .parent = 0,
     .t = {0, 0, 5},
     .r = {-90, 0, 0},
     .kind = ORTHOGRAPHIC,
     .height = 8,
     .aspect = 0.75f,
     .znear = 0,
     .zfar = 100},
    {.name = "PointLight",
     .parent = -1,
     .t = {0, 50, 0},
     .kind = LIGHT,
     .lightType = 0,
     .decay = 2,
     .shadows = 1,
     .color = {1, 0.5f, 0.25f},
     .intensity = 2},
    {.name = "SunLight",
     .parent = 0,
     .r = {45, 0, 30},
     .kind = LIGHT,
     .lightType = 1,
     .decay = 0,
     .shadows = 0,
     .color = {1, 1, 0.875f},
     .intensity = 3},
    {.name = "SpotLight",
     .parent = -1,
     .t = {0, 10, 0},
     .r = {0, 0, -60},
     .kind = LIGHT,
     .lightType = 2,
     .decay = 1,
     .shadows = 1,
     .color = {0.25f, 0.5f, 1},
     .intensity = 5,
     .inner = 20,
     .outer = 40},
};
/* The cast keeps comparisons with the signed indices free of unsigned conversion. The value is
   still a constant expression, so it can size the node array in test_every_version. */
#define FRAME_COUNT ((int)(sizeof kFrames / sizeof kFrames[0]))

/* ----------------------------------------------------------------------------------------
 * Expected values. */

/* The rotation of XYZ Euler angles in degrees (X first, about fixed axes), column vectors. */
static void euler_matrix(const float* r, double m[3][3]) {
    /* The result is Rz * Ry * Rx, indexed as row then column. For r = {0, 45, 0} the first column
       is (0.7071, 0, -0.7071), which is where the local +X axis ends up. */
    const double x = r[0] * kPi / 180, y = r[1] * kPi / 180, z = r[2] * kPi / 180;
    const double cx = cos(x), sx = sin(x), cy = cos(y), sy = sin(y), cz = cos(z), sz = sin(z);
    m[0][0] = cy * cz;
    m[0][1] = sx * sy * cz - cx * sz;
    m[0][2] = cx * sy * cz + sx * sz;
    m[1][0] = cy * sz;
    m[1][1] = sx * sy * sz + cx * cz;
    m[1][2] = cx * sy * sz - sx * cz;
    m[2][0] = -sy;
    m[2][1] = sx * cy;
    m[2][2] = cx * cy;
}

/* The frame's global rotation applied to the local direction `local`. */
static void world_direction(int frame, const double local[3], double out[3]) {
    double v[3] = {local[0], local[1], local[2]};
    int f;
    /* The frame's own rotation is applied first and the root-most one last; rotations do not
       commute, so walking the other way would give other directions. Translations are left out
       because they do not affect a direction. SpotLight, turned -60 degrees about Z, takes (0, -1,
       0) to (-0.866, -0.5, 0). */
    for (f = frame; f >= 0; f = kFrames[f].parent) {
        double m[3][3], w[3];
        int i;
        euler_matrix(kFrames[f].r, m);
        /* Each row needs all three old components, so the products go to w and reach v only after
           the loop. */
        for (i = 0; i < 3; ++i) {
            w[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
        }
        v[0] = w[0];
        v[1] = w[1];
        v[2] = w[2];
    }
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

/* Vertical field of view (degrees) and aspect ratio of a perspective camera. */
static double vertical_fov(const Frame* f) {
    /* A lens camera has no fov in its row, so the angle comes from half the film height over the
       focal length. LensCam gives 2 * atan(24 / 100), about 26.99 degrees. An orthographic row
       would return its unset 0, so callers sort those out first. */
    return f->kind == LENS ? 2 * atan(f->filmH / (2.0 * f->focal)) * 180 / kPi : f->fov;
}
static double aspect_of(const Frame* f) {
    /* A LENS row leaves aspect at 0, so the ratio is taken from the film: 35 / 24 is about 1.458.
       The other cameras, orthographic included, state it directly. */
    return f->kind == LENS ? (double)f->filmW / f->filmH : f->aspect;
}

/* ----------------------------------------------------------------------------------------
 * Building. */

static void build_scene(VkFbxContext* context, VkFbxNode** nodes) {
    int i;
    /* The table order matters here: nodes[f->parent] has been filled by an earlier pass only if
       the parent comes first. */
    for (i = 0; i < FRAME_COUNT; ++i) {
        const Frame* f = &kFrames[i];
        VkFbxNode* parent = f->parent < 0 ? sceneRootNode(context) : nodes[f->parent];
        nodes[i] = exportFrame(context, parent, NULL, f->name, f->t[0], f->t[1], f->t[2], f->r[0],
                               f->r[1], f->r[2], 1, 1, 1);
        HT_CHECK(nodes[i] != NULL);
        switch (f->kind) {
            case PERSPECTIVE:
                HT_CHECK(
                    cameraPerspective(context, nodes[i], f->fov, f->aspect, f->znear, f->zfar));
                break;
            case LENS:
                HT_CHECK(cameraFocalLength(context, nodes[i], f->focal, f->filmW, f->filmH,
                                           f->znear, f->zfar));
                break;
            case ORTHOGRAPHIC:
                HT_CHECK(
                    cameraOrthographic(context, nodes[i], f->height, f->aspect, f->znear, f->zfar));
                break;
            case LIGHT:
                HT_CHECK(frameLight(context, nodes[i], f->lightType, f->color[0], f->color[1],
                                    f->color[2], f->intensity, f->decay, f->inner, f->outer,
                                    f->shadows));
                break;
            case PLAIN:
                break;
        }
    }
}

/* ----------------------------------------------------------------------------------------
 * Reading back. */

/* The property `name` of an object: "P" of "Properties70" (value 4 on) or "Property" of
 * "Properties60" (value 3 on); `first` receives the index of its first value. */
static const HtRecord* property_of(const HtRecord* object, const char* name, size_t* first) {
    /* The FBX 7 form is tried first and the 6.1 form only if that finds nothing, so callers need
       not know the version. `first` is written only on success and must not be used when the
       result is null. */
    const HtRecord* p = ht_property(object, name);
    if (p != NULL) {
        *first = 4;
        return p;
    }
    {
        const HtRecord* block = ht_find(object, "Properties60");
        /* p is null on entry because the lookup above failed, and a null previous record makes the
           search begin at the block's first record. */
        while ((p = ht_find_next(block, "Property", p)) != NULL) {
            if (ht_is_string(p, 0, name)) {
                *first = 3;
                return p;
            }
        }
    }
    return NULL;
}

/* A missing property is named on stderr and yields NAN, which cannot be mistaken for a stored 0, a
   value that several checks expect. */
static double real_property(const HtRecord* object, const char* name, size_t component) {
    size_t first = 0;
    const HtRecord* p = property_of(object, name, &first);
    if (p == NULL) {
        fprintf(stderr, "missing property %s\n", name);
        return NAN;
    }
    /* `first` skips the fields that precede the values. The green part of Color, component 1, is
       value 5 in FBX 7 and value 4 in 6.1. */
    return ht_real(p, first + component);
}

static const HtRecord* object_named(const HtRecord* objects, const char* record,
                                    const char* fullName) {
    const HtRecord* o = NULL;
    while ((o = ht_find_next(objects, record, o)) != NULL) {
        /* FBX 7 puts an id before the name, so the name is value 1 there and value 0 in 6.1.
           Testing both positions serves both layouts, and the first match wins. */
        if (ht_is_string(o, 0, fullName) || ht_is_string(o, 1, fullName)) {
            return o;
        }
    }
    return NULL;
}

/* The type name of an object record: value 2 in FBX 7 (id, name, type), 1 in 6.1. */
static const char* type_of(const HtRecord* object, int fbx7) {
    return ht_string(object, fbx7 ? 2 : 1);
}

/* The record is a NodeAttribute in FBX 7 and the model itself in 6.1; property_of hides the
   difference. */
static void check_camera(const HtRecord* a, const Frame* f) {
    const double near = f->znear, far = f->zfar;
    HT_CHECK_NEAR(real_property(a, "NearPlane", 0), near, 1e-12);
    HT_CHECK_NEAR(real_property(a, "FarPlane", 0), far, 1e-12);
    if (f->kind == ORTHOGRAPHIC) {
        /* The extent is the larger of view width and height. OrthoCam is 8 high and 0.75 * 8 = 6
           wide, so 8 counts and OrthoZoom must be 0.08; with an aspect of 2 the width, 16, would
           count. */
        const double extent = f->aspect >= 1 ? f->height * f->aspect : f->height;
        HT_CHECK_NEAR(real_property(a, "CameraProjectionType", 0), 1, 0);
        /* Scene unit 1 cm: the larger extent in metres. */
        HT_CHECK_NEAR(real_property(a, "OrthoZoom", 0), extent / 100.0, 1e-9);
        /* Only the ratio is compared, so the two numbers may be stored at any common scale. */
        HT_CHECK_NEAR(real_property(a, "AspectWidth", 0) / real_property(a, "AspectHeight", 0),
                      f->aspect, 1e-7);
        return;
    }
    {
        const double vfov = vertical_fov(f), aspect = aspect_of(f);
        /* The aspect scales the tangent of the half angle, not the angle. kPi / 360 halves and
           converts to radians in one step. For PerspCam, tan(25°) * 1.5 is about 0.699, which
           gives about 69.94 degrees and not 75. */
        const double hfov = 2 * atan(tan(vfov * kPi / 360) * aspect) * 180 / kPi;
        /* The file holds film sizes in inches while the table uses millimetres, hence the factor
           25.4. */
        const double filmW = real_property(a, "FilmWidth", 0) * 25.4;
        const double filmH = real_property(a, "FilmHeight", 0) * 25.4;
        const double focal = real_property(a, "FocalLength", 0);
        HT_CHECK_NEAR(real_property(a, "CameraProjectionType", 0), 0, 0);
        HT_CHECK_NEAR(real_property(a, "ApertureMode", 0), 1, 0); /* horizontal */
        HT_CHECK_NEAR(real_property(a, "FieldOfView", 0), hfov, 1e-6);
        HT_CHECK_NEAR(real_property(a, "FieldOfViewX", 0), hfov, 1e-6);
        HT_CHECK_NEAR(real_property(a, "FieldOfViewY", 0), vfov, 1e-6);
        /* The lens and film give the same view. */
        HT_CHECK_NEAR(2 * atan(filmH / (2 * focal)) * 180 / kPi, vfov, 1e-6);
        HT_CHECK_NEAR(filmW / filmH, aspect, 1e-6);
        HT_CHECK_NEAR(real_property(a, "FilmAspectRatio", 0), aspect, 1e-6);
        HT_CHECK_NEAR(real_property(a, "AspectWidth", 0) / real_property(a, "AspectHeight", 0),
                      aspect, 1e-6);
        /* Values given by the caller must come back unchanged. The film height needs no check of
           its own, since the width and the ratio above settle it. */
        if (f->kind == LENS) {
            HT_CHECK_NEAR(focal, f->focal, 1e-6);
            HT_CHECK_NEAR(filmW, f->filmW, 1e-6);
        } else {
            /* The larger film side is 35 mm. */
            HT_CHECK_NEAR(filmW > filmH ? filmW : filmH, 35.0, 1e-9);
        }
    }
}

static void check_light(const HtRecord* a, const Frame* f) {
    int c;
    HT_CHECK_NEAR(real_property(a, "LightType", 0), f->lightType, 0);
    for (c = 0; c < 3; ++c) {
        HT_CHECK_NEAR(real_property(a, "Color", (size_t)c), f->color[c], 1e-7);
    }
    /* The file stores intensity as a percentage, so PointLight's 2 must read back as 200. */
    HT_CHECK_NEAR(real_property(a, "Intensity", 0), 100.0 * f->intensity, 1e-9);
    HT_CHECK_NEAR(real_property(a, "DecayType", 0), f->decay, 0);
    HT_CHECK_NEAR(real_property(a, "CastShadows", 0), f->shadows, 0);
    if (f->lightType == 2) {
        HT_CHECK_NEAR(real_property(a, "InnerAngle", 0), f->inner, 1e-9);
        HT_CHECK_NEAR(real_property(a, "OuterAngle", 0), f->outer, 1e-9);
    }
}

/* `fbx7` selects the layout: attributes as objects of their own with templates, or attributes held
   inside their models. */
static void check_file(const char* path, int fbx7) {
    HtDump dump;
    const HtRecord* objects;
    char fullName[256];
    int i, cameras = 0, lights = 0;
    HT_CHECK(ht_dump_read(path, &dump));
    objects = ht_find(&dump.root, "Objects");
    HT_CHECK(objects != NULL);
    for (i = 0; i < FRAME_COUNT; ++i) {
        const Frame* f = &kFrames[i];
        /* This is exactly 0 or 1, because it is also added to the counters below. */
        const int camera = f->kind != LIGHT && f->kind != PLAIN;
        const char* type = f->kind == PLAIN ? "Null" : camera ? "Camera" : "Light";
        const HtRecord* model;
        const HtRecord* attribute;
        snprintf(fullName, sizeof fullName, "Model::%s", f->name);
        model = object_named(objects, "Model", fullName);
        HT_CHECK(model != NULL);
        if (model == NULL) {
            continue;
        }
        HT_CHECK(type_of(model, fbx7) != NULL && strcmp(type_of(model, fbx7), type) == 0);
        if (f->kind == PLAIN) {
            continue;
        }
        /* Counting happens before the attribute is looked up, so a missing attribute fails its own
           check without also upsetting the totals. */
        cameras += camera;
        lights += !camera;
        if (fbx7) {
            /* The buffer is reused for the attribute's name, which is safe to overwrite only
               because the model has already been found. */
            snprintf(fullName, sizeof fullName, "NodeAttribute::%s", f->name);
            attribute = object_named(objects, "NodeAttribute", fullName);
            HT_CHECK(attribute != NULL && ht_is_string(attribute, 2, type));
        } else {
            /* 6.1 keeps the attribute inside its model. */
            attribute = model;
        }
        if (attribute == NULL) {
            continue;
        }
        HT_CHECK(ht_is_string(ht_find(attribute, "TypeFlags"), 0, type));
        HT_CHECK(ht_integer(ht_find(attribute, "GeometryVersion"), 0) == 124);
        if (camera) {
            /* Looking along +X from the frame's origin, +Y up. */
            const HtRecord* lookAt = ht_find(attribute, "LookAt");
            const HtRecord* up = ht_find(attribute, "Up");
            HT_CHECK(ht_real(lookAt, 0) == 1 && ht_real(lookAt, 1) == 0 && ht_real(lookAt, 2) == 0);
            HT_CHECK(ht_real(up, 0) == 0 && ht_real(up, 1) == 1 && ht_real(up, 2) == 0);
            check_camera(attribute, f);
        } else {
            check_light(attribute, f);
        }
    }
    if (fbx7) {
        /* One "NodeAttribute" type with a template for each class of attribute. */
        const HtRecord* definitions = ht_find(&dump.root, "Definitions");
        const HtRecord* type = NULL;
        int found = 0;
        while ((type = ht_find_next(definitions, "ObjectType", type)) != NULL) {
            const HtRecord* t = NULL;
            int camerasTemplate = 0, lightsTemplate = 0;
            if (!ht_is_string(type, 0, "NodeAttribute")) {
                continue;
            }
            found = 1;
            /* The count covers cameras and lights together, as both are NodeAttribute objects: 4 +
               3 = 7 for this table. */
            HT_CHECK(ht_integer(ht_find(type, "Count"), 0) == cameras + lights);
            while ((t = ht_find_next(type, "PropertyTemplate", t)) != NULL) {
                /* Matches are summed rather than flagged, so a template written twice fails as
                   surely as one left out. */
                camerasTemplate += ht_is_string(t, 0, "FbxCamera");
                lightsTemplate += ht_is_string(t, 0, "FbxLight");
            }
            HT_CHECK(camerasTemplate == 1 && lightsTemplate == 1);
        }
        /* Without this check, a file with no NodeAttribute type at all would pass, since the loop
           would have had nothing to test. */
        HT_CHECK(found);
    }
    /* These totals follow from kFrames and must change with it. They also catch models that the
       loop skipped because they were not found. */
    HT_CHECK(cameras == 4 && lights == 3);
    ht_dump_free(&dump);
}

/* ----------------------------------------------------------------------------------------
 * The expected scene for the importer checks. */

static void json_triple(FILE* out, const char* key, double x, double y, double z) {
    /* The leading comma means that a triple can only follow another member of the same JSON
       object. */
    fprintf(out, ", \"%s\": [%.12g, %.12g, %.12g]", key, x, y, z);
}

/* Returns 1 only if the file was opened and closed without error. Values come from the table and
   not from the exported file, so an importer is compared with what was asked for. */
static int write_expected(const char* fbxPath) {
    static const char* kLightTypes[3] = {"point", "directional", "spot"};
    /* In the frame's own axes, exported cameras look along +X with +Y up and lights shine along
       -Y. world_direction turns these into the directions that are written. */
    static const double kForward[3] = {1, 0, 0}, kUp[3] = {0, 1, 0}, kDown[3] = {0, -1, 0};
    FILE* out = ht_open_expected(fbxPath);
    int i, first;
    double d[3];
    if (out == NULL) {
        return 0;
    }
    fprintf(out, "{\n  \"tolerance\": 1e-4,\n  \"nodes\": [\n");
    for (i = 0; i < FRAME_COUNT; ++i) {
        const Frame* f = &kFrames[i];
        const char* type = f->kind == PLAIN ? "null" : f->kind == LIGHT ? "light" : "camera";
        fprintf(out, "    {\"name\": \"%s\", \"parent\": ", f->name);
        if (f->parent < 0) {
            fprintf(out, "null");
        } else {
            /* Parents and nodes are linked by name, so names must be unique. They are printed
               without JSON escaping and must contain no quotes or backslashes. */
            fprintf(out, "\"%s\"", kFrames[f->parent].name);
        }
        fprintf(out, ", \"type\": \"%s\"", type);
        json_triple(out, "translation", f->t[0], f->t[1], f->t[2]);
        json_triple(out, "rotation", f->r[0], f->r[1], f->r[2]);
        fprintf(out, "}%s\n", i + 1 < FRAME_COUNT ? "," : "");
    }
    fprintf(out, "  ],\n  \"cameras\": [\n");
    /* This list skips frames, so the comma goes before every entry except the first. Testing for
       the last index, as the node list does, would leave a trailing comma because the table ends
       with lights. */
    for (i = 0, first = 1; i < FRAME_COUNT; ++i) {
        const Frame* f = &kFrames[i];
        if (f->kind == LIGHT || f->kind == PLAIN) {
            continue;
        }
        fprintf(out, "%s    {\"node\": \"%s\"", first ? "" : ",\n", f->name);
        first = 0;
        if (f->kind == ORTHOGRAPHIC) {
            fprintf(out, ", \"projection\": \"orthographic\", \"height\": %.9g", (double)f->height);
        } else {
            fprintf(out, ", \"projection\": \"perspective\", \"yfov\": %.12g", vertical_fov(f));
        }
        fprintf(out, ", \"aspect\": %.12g, \"near\": %.9g, \"far\": %.9g", aspect_of(f),
                (double)f->znear, (double)f->zfar);
        world_direction(i, kForward, d);
        json_triple(out, "direction", d[0], d[1], d[2]);
        world_direction(i, kUp, d);
        json_triple(out, "up", d[0], d[1], d[2]);
        fprintf(out, "}");
    }
    fprintf(out, "\n  ],\n  \"lights\": [\n");
    for (i = 0, first = 1; i < FRAME_COUNT; ++i) {
        const Frame* f = &kFrames[i];
        if (f->kind != LIGHT) {
            continue;
        }
        /* lightType indexes kLightTypes directly, so a row must keep it within 0 to 2. */
        fprintf(out, "%s    {\"node\": \"%s\", \"type\": \"%s\"", first ? "" : ",\n", f->name,
                kLightTypes[f->lightType]);
        first = 0;
        json_triple(out, "color", f->color[0], f->color[1], f->color[2]);
        fprintf(out, ", \"intensity\": %.9g", (double)f->intensity);
        if (f->lightType == 2) {
            fprintf(out, ", \"inner\": %.9g, \"outer\": %.9g", (double)f->inner, (double)f->outer);
        }
        /* A direction is written for each light, though it has no meaning for a point light. */
        world_direction(i, kDown, d);
        json_triple(out, "direction", d[0], d[1], d[2]);
        fprintf(out, "}");
    }
    fprintf(out, "\n  ],\n  \"also_run\": [\"threejs\"]\n}\n");
    /* Buffered output may fail only when it is flushed, so the result of fclose decides success. */
    return fclose(out) == 0;
}

/* ----------------------------------------------------------------------------------------
 * Cases. */

static void test_every_version(void) {
    /* The library is given the index, not the number; the numbers serve only for the file names.
       Index 0 is the one version with the 6.1 layout. */
    static const int versions[6] = {6100, 7100, 7200, 7300, 7400, 7500};
    char folder[512], path[1024];
    int index, ascii;
    ht_scratch_path(folder, sizeof folder, "importers");
    if (!ht_make_folder(folder)) {
        return;
    }
    for (index = 0; index <= 5; ++index) {
        for (ascii = 0; ascii <= 1; ++ascii) {
            VkFbxNode* nodes[FRAME_COUNT];
            VkFbxContext* context;
            if (index == 0) {
                /* The 6.1 files go straight into the scratch folder, outside "importers", and get
                   no expected JSON. */
                ht_scratch_path(path, sizeof path,
                                ascii ? "cameras_6100_ascii.fbx" : "cameras_6100_binary.fbx");
            } else {
                snprintf(path, sizeof path, "%s/cameras_%d_%s.fbx", folder, versions[index],
                         ascii ? "ascii" : "binary");
            }
            context = ht_open_context(path, index, ascii);
            build_scene(context, nodes);
            HT_CHECK(exportScene(context));
            disposeContext(&context);
            /* The file is read back only after the export has finished and the context is gone. */
            check_file(path, index != 0);
            if (index != 0) {
                HT_CHECK(write_expected(path));
            }
        }
    }
}

/* The model type the file gives the frame `name`. */
static int model_type_is(const char* path, const char* name, const char* type) {
    /* An unreadable file counts as no match. The type is looked up at its FBX 7 position, so this
       helper does not suit 6.1 files. */
    HtDump dump;
    char fullName[256];
    const HtRecord* model;
    int matches;
    if (!ht_dump_read(path, &dump)) {
        return 0;
    }
    snprintf(fullName, sizeof fullName, "Model::%s", name);
    model = object_named(ht_find(&dump.root, "Objects"), "Model", fullName);
    /* The answer is worked out before the dump is freed, because the model and its strings come
       from that dump. */
    matches = model != NULL && type_of(model, 1) != NULL && strcmp(type_of(model, 1), type) == 0;
    ht_dump_free(&dump);
    return matches;
}

/* Refused values leave the frame as it was; a later call replaces an earlier attribute; a
 * mesh frame keeps its mesh. */
static void test_refusals_and_replacement(void) {
    static const float kNaN = NAN, kInf = INFINITY;
    typedef struct Perspective {
        float fov, aspect, znear, zfar;
    } Perspective;
    /* Each row spoils a single condition, so a failure points to one rule: an angle strictly
       between 0 and 180, a positive aspect, a near plane above 0 and below the far one, and finite
       values. */
    static const Perspective kBadPerspective[] = {
        {0, 1, 1, 2},     {180, 1, 1, 2},   {-10, 1, 1, 2},   {50, 0, 1, 2},   {50, -1, 1, 2},
        {50, 1, 0, 2},    {50, 1, -1, 2},   {50, 1, 2, 2},    {50, 1, 3, 2},   {kNaN, 1, 1, 2},
        {50, kNaN, 1, 2}, {50, 1, kNaN, 2}, {50, 1, 1, kInf}, {kInf, 1, 1, 2},
    };
    typedef struct Lens {
        float focal, filmW, filmH, znear, zfar;
    } Lens;
    static const Lens kBadLens[] = {
        {0, 36, 24, 1, 2},  {50, 0, 24, 1, 2},  {50, 36, -1, 1, 2},   {kNaN, 36, 24, 1, 2},
        {50, 36, 24, 0, 2}, {50, 36, 24, 2, 1}, {50, kInf, 24, 1, 2},
    };
    /* The Perspective struct is reused with the view height in fov. A near plane of 0 is valid
       here, unlike for a perspective camera, so the rows use it as a good value and -1 as the bad
       one. */
    static const Perspective kBadOrtho[] = {
        {0, 1, 0, 1}, {-1, 1, 0, 1},   {1, 0, 0, 1},    {1, 1, -1, 1},
        {1, 1, 1, 1}, {kNaN, 1, 0, 1}, {1, 1, 0, kInf},
    };
    typedef struct Light {
        int type, decay;
        float r, g, b, intensity, inner, outer;
    } Light;
    /* Type and decay are tried one step outside 0 to 2 on each side. For spots, the inner angle
       may not exceed the outer, and the outer must be above 0 and at most 180. The last row
       expects a NaN angle to be refused even for a directional light, which has no cone. */
    static const Light kBadLights[] = {
        {-1, 0, 1, 1, 1, 1, 0, 0},   {3, 0, 1, 1, 1, 1, 0, 0},     {0, -1, 1, 1, 1, 1, 0, 0},
        {0, 3, 1, 1, 1, 1, 0, 0},    {0, 0, -1, 1, 1, 1, 0, 0},    {0, 0, 1, kNaN, 1, 1, 0, 0},
        {0, 0, 1, 1, kInf, 1, 0, 0}, {0, 0, 1, 1, 1, -1, 0, 0},    {0, 0, 1, 1, 1, kNaN, 0, 0},
        {2, 0, 1, 1, 1, 1, 30, 20},  {2, 0, 1, 1, 1, 1, -1, 20},   {2, 0, 1, 1, 1, 1, 0, 0},
        {2, 0, 1, 1, 1, 1, 10, 181}, {2, 0, 1, 1, 1, 1, kNaN, 20}, {1, 0, 1, 1, 1, 1, kNaN, 0},
    };
    char path[1024];
    size_t i;
    /* This second context is never exported; it supplies a node that the first one must refuse as
       foreign. */
    VkFbxContext* other = ht_open_context("other.fbx", 5, 0);
    VkFbxContext* context;
    VkFbxNode *plain, *bone, *meshFrame, *twice, *foreign;
    ht_scratch_path(path, sizeof path, "cameras_refusals.fbx");
    context = ht_open_context(path, 5, 0);
    plain = exportFrame(context, sceneRootNode(context), NULL, "Plain", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    bone = exportFrame(context, sceneRootNode(context), NULL, "Bone", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    meshFrame =
        exportFrame(context, sceneRootNode(context), NULL, "Meshy", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    twice = exportFrame(context, sceneRootNode(context), NULL, "Twice", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    foreign = exportFrame(other, sceneRootNode(other), NULL, "Foreign", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    castToBone(context, bone, 1);
    HT_CHECK(createMesh(context, meshFrame) != NULL);

    for (i = 0; i < sizeof kBadPerspective / sizeof kBadPerspective[0]; ++i) {
        const Perspective* p = &kBadPerspective[i];
        /* All bad calls hit the same frame, so if even one of them took effect, Plain would no
           longer be a "Null" at the end. */
        HT_CHECK(!cameraPerspective(context, plain, p->fov, p->aspect, p->znear, p->zfar));
    }
    for (i = 0; i < sizeof kBadLens / sizeof kBadLens[0]; ++i) {
        const Lens* l = &kBadLens[i];
        HT_CHECK(
            !cameraFocalLength(context, plain, l->focal, l->filmW, l->filmH, l->znear, l->zfar));
    }
    for (i = 0; i < sizeof kBadOrtho / sizeof kBadOrtho[0]; ++i) {
        const Perspective* p = &kBadOrtho[i];
        HT_CHECK(!cameraOrthographic(context, plain, p->fov, p->aspect, p->znear, p->zfar));
    }
    for (i = 0; i < sizeof kBadLights / sizeof kBadLights[0]; ++i) {
        const Light* l = &kBadLights[i];
        /* The call takes decay after the intensity, while the struct keeps it beside type, so the
           arguments do not follow the field order. */
        HT_CHECK(!frameLight(context, plain, l->type, l->r, l->g, l->b, l->intensity, l->decay,
                             l->inner, l->outer, 1));
    }
    /* Null and foreign handles, an uninitialised context. */
    {
        /* This context is created but never initialised, which is the state under test. */
        VkFbxContext* fresh = createContext();
        HT_CHECK(!cameraPerspective(NULL, plain, 50, 1, 1, 2));
        HT_CHECK(!cameraPerspective(context, NULL, 50, 1, 1, 2));
        HT_CHECK(!cameraPerspective(context, foreign, 50, 1, 1, 2));
        HT_CHECK(!cameraPerspective(fresh, plain, 50, 1, 1, 2));
        HT_CHECK(!cameraFocalLength(NULL, plain, 50, 36, 24, 1, 2));
        HT_CHECK(!cameraOrthographic(context, NULL, 1, 1, 0, 1));
        HT_CHECK(!frameLight(context, foreign, 0, 1, 1, 1, 1, 0, 0, 0, 1));
        HT_CHECK(!frameLight(NULL, plain, 0, 1, 1, 1, 1, 0, 0, 0, 1));
        disposeContext(&fresh);
    }
    /* A mesh frame keeps its mesh. */
    HT_CHECK(!cameraPerspective(context, meshFrame, 50, 1, 1, 2));
    HT_CHECK(!frameLight(context, meshFrame, 0, 1, 1, 1, 1, 0, 0, 0, 1));
    /* A bone becomes a camera; of two attribute calls the later wins. Edge values pass. */
    HT_CHECK(cameraPerspective(context, bone, 179.5f, 0.01f, 1e-6f, 1e-5f));
    HT_CHECK(cameraPerspective(context, twice, 50, 1, 1, 2));
    /* A black light of zero intensity is valid, and so is a cone from 0 to 180; the refused rows
       above hold the first values beyond, such as 181. */
    HT_CHECK(frameLight(context, twice, 2, 0, 0, 0, 0, 0, 0, 180, 0));
    HT_CHECK(exportScene(context));
    disposeContext(&context);
    disposeContext(&other);
    /* The return values alone would not show a refused call that still changed the frame, so the
       exported types are checked as well. */
    HT_CHECK(model_type_is(path, "Plain", "Null"));
    HT_CHECK(model_type_is(path, "Bone", "Camera"));
    HT_CHECK(model_type_is(path, "Meshy", "Mesh"));
    HT_CHECK(model_type_is(path, "Twice", "Light"));
}

int main(int argc, char** argv) {
    ht_open(argc, argv);
    ht_resolve_context();
    ht_resolve_mesh();
    /* Both tests call through these pointers, so resolving them has to come first. */
    HT_RESOLVE(cameraPerspective, VkFbxSetFrameCameraPerspective);
    HT_RESOLVE(cameraFocalLength, VkFbxSetFrameCameraFocalLength);
    HT_RESOLVE(cameraOrthographic, VkFbxSetFrameCameraOrthographic);
    HT_RESOLVE(frameLight, VkFbxSetFrameLight);
    HT_RESOLVE(castToBone, VkFbxSetJointsNode_CastToBone);
    test_every_version();
    test_refusals_and_replacement();
    return ht_finish();
}
