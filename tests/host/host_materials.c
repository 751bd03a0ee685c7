/*
 * The material and texture calls as a host makes them: a textured scene of two meshes with two
 * Phong materials and three image textures shared between them, written in every FBX 7 version
 * and both encodings and read back through fbxdump. Checked per file: the material, video and
 * texture records with the host's values, the texture links to the five material channels,
 * the video links, the material links of each frame in the order its triangles index them,
 * and the relative image names. A second export of the same context writes the same records.
 *
 * Every file is also written, with a sibling .expected.json, into the folder "importers" of the
 * scratch folder, where tests/importers/check_fbx.py has Blender, assimp and three.js read the
 * materials back.
 */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "hosttest.h"
#include "htdump.h"
#include "vkfbxversionlist.h"

/* Three constant tables, kMaterials, kTextures and kMeshes, drive these tests from end to end.
   build_scene sends them through the resolved function pointers, export_once writes the file, and
   check_file or check_file6 compares the dump with the same tables, while write_expected prints
   them as JSON for the importer checks. Changing a table entry therefore moves both the input and
   the expectation. Each test opens its own context on a path, builds, exports, reads back and
   disposes of it. The pointers have to be resolved before the first test runs. */
static PFN_VkFbxCreateTexture createTexture;
static PFN_VkFbxLinkTexture linkTexture;
static PFN_VkFbxSetFrameShadingModeToTextureShading setTextureShading;

/* Static pointers start out NULL, so main calls this before any test. The three helpers fill the
   shared calls such as createMesh and createMaterial; the texture calls declared above are looked
   up one by one. */
static void resolve(void) {
    ht_resolve_context();
    ht_resolve_mesh();
    ht_resolve_materials();
    HT_RESOLVE(createTexture, VkFbxCreateTexture);
    HT_RESOLVE(linkTexture, VkFbxLinkTexture);
    HT_RESOLVE(setTextureShading, VkFbxSetFrameShadingModeToTextureShading);
}

/* ----------------------------------------------------------------------------------------
 * The host's scene. */

enum { MATERIALS = 2, TEXTURES = 3, CHANNELS = 5, MESHES = 2 };

/* The five link slots and the material channel each one names. */
static const char* const kChannelProperty[CHANNELS] = {"DiffuseColor", "NormalMap", "SpecularColor",
                                                       "Bump", "EmissiveColor"};
/* Keys of the "textures" object in the expected JSON. They run in the same slot order as
   kChannelProperty, kChannelElement6 and Material.textures, so a new channel has to be added to
   all four at the same position. */
static const char* const kChannelKey[CHANNELS] = {"diffuse", "normal", "specular", "bump",
                                                  "emissive"};

/* The colours stand in the argument order of createMaterial, with emissive before specular, and
   kMaterials fills them by position. Values stay float because that is what the host sends; the
   checks widen them to double. */
typedef struct Material {
    const char* name;
    float diffuse[3], ambient[3], emissive[3], specular[3], reflection[3];
    float shininess, transparency;
    /* The position in this array is also the slot number handed to linkTexture, and the value is
       an index into kTextures. */
    int textures[CHANNELS]; /* texture per slot, -1 for none */
} Material;

/* A folder that is not empty has to end in a slash, because texture_path and the relative names
   join folder and file with nothing between them. */
typedef struct Texture {
    const char* folder; /* below the folder of the file: "" or "tex/" */
    const char* file;
    /* The placement belongs to the texture and not to a link: check_texture looks for it on the
       texture record, so one pair of values has to serve every material that shares the image. */
    float offset[2], scale[2]; /* the placement of its last link */
} Texture;

/* The arrays have room for four points and four triangles; points and triangles tell how much of
   them is used. Visor fills two of the four triangle rows and the rest stay zero. */
typedef struct Mesh {
    const char* name;
    int materials[MATERIALS]; /* the frame's material list, by material index */
    int points;
    float positions[4][3];
    int triangles;
    int corners[4][3];
    /* Per triangle, a position in this mesh's own materials list and not in kMaterials. Visor's
       triangle 0 has index 0, and its materials[0] is 1, so it wears "rig:Metal". */
    int materialIndex[4];
} Mesh;

/* The two entries take opposite branches in check_material. "Body Skin" has a black reflection and
   no transparency, so its ReflectionFactor must be 0 and its TransparencyFactor absent;
   "rig:Metal" reflects 0.5 and is 0.25 transparent, so the first must be absent and the second
   present. Both use texture 0 in slot 0, which covers one image shared by two materials. */
static const Material kMaterials[MATERIALS] = {
    {"Body Skin",
     {0.8f, 0.55f, 0.4f},
     {0.2f, 0.1f, 0.05f},
     {0.0f, 0.0f, 0.0f},
     {0.3f, 0.25f, 0.2f},
     {0.0f, 0.0f, 0.0f},
     12.5f,
     0.0f,
     {0, 1, 2, -1, -1}},
    {"rig:Metal",
     {0.1f, 0.2f, 0.3f},
     {0.0f, 0.0f, 0.0f},
     {0.05f, 0.0f, 0.1f},
     {0.9f, 0.95f, 1.0f},
     {0.5f, 0.5f, 0.5f},
     80.0f,
     0.25f,
     {0, -1, -1, 1, 2}},
};

/* Texture 1 is linked twice (normal map of one, bump of the other): the second placement
 * stands. */
static const Texture kTextures[TEXTURES] = {
    {"tex/", "skin diffuse \xc3\xa9\xe2\x82\xac.png", {0.25f, 0.5f}, {2.0f, 3.0f}},
    {"tex/", "normal map.png", {0.125f, 0.0f}, {1.5f, 1.5f}},
    {"", "spec.png", {0.0f, 0.0f}, {1.0f, 1.0f}},
};

/* Visor lists the materials in reverse, {1, 0}, so material links written in creation order
   instead of the frame's order fail the check on it even though Body would pass. */
static const Mesh kMeshes[MESHES] = {
    {"Body",
     {0, 1},
     4,
     {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}},
     4,
     {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}},
     {0, 1, 1, 0}},
    {"Visor",
     {1, 0},
     4,
     {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}},
     2,
     {{0, 1, 2}, {0, 2, 3}},
     {0, 1}},
};

/* The string built here is passed to createTexture and later rebuilt to find the "Texture::" and
   "Video::" records, so sender and checks must both go through this function. With folder "/a",
   texture 1 becomes "/a/tex/normal map.png". */
static void texture_path(char* out, size_t size, const char* folder, const Texture* t) {
    snprintf(out, size, "%s/%s%s", folder, t->folder, t->file);
}

/* Makes six channel links: slots 0, 1 and 2 of material 0 and slots 0, 3 and 4 of material 1. Both
   channel links of texture 1 carry the table's placement and only the slot 7 call carries another,
   so reading back offset 0.125 instead of 0.75 shows that the early placement was replaced. */
static void link_textures(VkFbxTexture* const* textures, VkFbxMaterial* const* materials) {
    int m, slot;
    /* Texture 1 first through a slot without channel, which only places it; the later links
     * replace the placement. */
    linkTexture(7, textures[1], materials[0], 0.75f, 0.75f, 4.0f, 4.0f);
    for (m = 0; m < MATERIALS; ++m) {
        for (slot = 0; slot < CHANNELS; ++slot) {
            const int t = kMaterials[m].textures[slot];
            /* The first test keeps -1 from being used as an array index. The second holds back
               slot 1 of material 0 for the call after the loop, so that this link is made once;
               check_file expects exactly one. */
            if (t >= 0 && !(m == 0 && slot == 1)) {
                linkTexture(slot, textures[t], materials[m], kTextures[t].offset[0],
                            kTextures[t].offset[1], kTextures[t].scale[0], kTextures[t].scale[1]);
            }
        }
    }
    /* Slot 1 of material 0 comes last, with the texture's final placement. */
    linkTexture(1, textures[1], materials[0], kTextures[1].offset[0], kTextures[1].offset[1],
                kTextures[1].scale[0], kTextures[1].scale[1]);
}

/* Fills one mesh in a fixed sequence: the control points, then the layer elements, then the values
   for those elements, then the triangles. The values need an element to go into, and the triangles
   refer to control points by index. */
static void build_mesh(VkFbxContext* context, VkFbxNode* frame, const Mesh* mesh) {
    VkFbxMesh* m = createMesh(context, frame);
    int i;
    HT_CHECK(m != NULL);
    initControlPoints(m, mesh->points);
    for (i = 0; i < mesh->points; ++i) {
        setControlPoint(m, i, mesh->positions[i][0], mesh->positions[i][1],
                        mesh->positions[i][2]);
    }
    createElementNormal(m);
    createElementMaterial(m);
    createDiffuseUV(m, 0);
    /* One normal and one UV per control point, in point order. The normals are all +z, even on
       Body's tetrahedron, because the checks here leave normals alone. UVs are x and y divided by
       10, so Visor's point 2 at (4, 2, 0) gets (0.4, 0.2). */
    for (i = 0; i < mesh->points; ++i) {
        normalAdd(m, 0, 0.0f, 0.0f, 1.0f);
        uvAdd(m, 0, mesh->positions[i][0] / 10.0f, mesh->positions[i][1] / 10.0f);
    }
    for (i = 0; i < mesh->triangles; ++i) {
        /* The material argument is the position in the frame's material list, which build_scene
           has filled before it calls build_mesh. */
        addPolygon(m, mesh->materialIndex[i], mesh->corners[i][0], mesh->corners[i][1],
                   mesh->corners[i][2]);
    }
}

/* The whole scene through the calls, in the order a host makes them. */
static void build_scene(VkFbxContext* context, const char* folder) {
    VkFbxTexture* textures[TEXTURES];
    VkFbxMaterial* materials[MATERIALS];
    char path[1024];
    int i, j;
    /* The counts are announced before the first texture or material is created, and they match the
       two loops below. */
    prepareMaterials(context, MATERIALS, TEXTURES);
    for (i = 0; i < TEXTURES; ++i) {
        texture_path(path, sizeof path, folder, &kTextures[i]);
        textures[i] = createTexture(context, path);
        HT_CHECK(textures[i] != NULL);
    }
    for (i = 0; i < MATERIALS; ++i) {
        const Material* m = &kMaterials[i];
        /* Fifteen colour floats, then shininess and transparency. All have the same type, so the
           compiler accepts two swapped arguments; the different values in kMaterials let
           check_material notice. */
        materials[i] = createMaterial(
            context, m->name, m->diffuse[0], m->diffuse[1], m->diffuse[2], m->ambient[0],
            m->ambient[1], m->ambient[2], m->emissive[0], m->emissive[1], m->emissive[2],
            m->specular[0], m->specular[1], m->specular[2], m->reflection[0], m->reflection[1],
            m->reflection[2], m->shininess, m->transparency);
        HT_CHECK(materials[i] != NULL);
    }
    /* Linking needs both handles of each pair, so it waits until all textures and materials exist. */
    link_textures(textures, materials);
    for (i = 0; i < MESHES; ++i) {
        /* Frames stand 20 units apart along x: Body at 0, Visor at 20. write_expected prints the
           same 20 * i as translation, so the two have to change together. */
        VkFbxNode* frame = exportFrame(context, sceneRootNode(context), kMeshes[i].name,
                                       kMeshes[i].name, 20.0f * (float)i, 0, 0, 0, 0, 0, 1, 1, 1);
        HT_CHECK(frame != NULL);
        for (j = 0; j < MATERIALS; ++j) {
            /* The returned position is the number triangles use to name this material, so it has
               to equal j. For Visor the first call adds materials[1] and must still return 0. */
            HT_CHECK(addMaterialToFrame(frame, materials[kMeshes[i].materials[j]]) == j);
        }
        setTextureShading(frame);
        build_mesh(context, frame, &kMeshes[i]);
    }
}

/* ----------------------------------------------------------------------------------------
 * Reading a written file back. */

/* The child of "Objects" whose name value is `name` (with its class prefix). */
static const HtRecord* object_named(const HtDump* dump, const char* name) {
    /* The class prefix in the name is what keeps objects apart here: "Model::Body" and
       "Geometry::Body" differ in nothing else. The name is value 1 of an FBX 7 object, after its
       id in value 0. The first match wins, and a dump without "Objects" gives NULL. */
    const HtRecord* objects = ht_find(&dump->root, "Objects");
    size_t i;
    for (i = 0; objects != NULL && i < objects->childCount; ++i) {
        if (ht_is_string(&objects->children[i], 1, name)) {
            return &objects->children[i];
        }
    }
    return NULL;
}

/* Turns a name into the number that connections use. A missing object is reported on stderr, and
   the caller carries on with INT64_MIN in place of an id. */
static int64_t id_of(const HtDump* dump, const char* name) {
    const HtRecord* record = object_named(dump, name);
    if (record == NULL) {
        fprintf(stderr, "no object %s\n", name);
    }
    return record != NULL ? ht_integer(record, 0) : INT64_MIN;
}

/* Number of "C" records of the form (kind, source, destination[, property]). */
static int count_links(const HtDump* dump, const char* kind, int64_t source, int64_t destination,
                       const char* property) {
    const HtRecord* connections = ht_find(&dump->root, "Connections");
    const HtRecord* c = NULL;
    int n = 0;
    /* Each search resumes after the previous match, with NULL standing for the beginning, so
       repeated links are all counted. That lets callers tell one link from a doubled one. */
    while ((c = ht_find_next(connections, "C", c)) != NULL) {
        /* A NULL property leaves value 3 uncompared, as needed for "OO" links, which join two
           objects without naming a property. */
        if (ht_is_string(c, 0, kind) && ht_integer(c, 1) == source &&
            ht_integer(c, 2) == destination && (property == NULL || ht_is_string(c, 3, property))) {
            ++n;
        }
    }
    return n;
}

/* The material sources of a model, in link order. */
static int materials_of(const HtDump* dump, int64_t model, const int64_t* materialIds,
                        int* out, int max) {
    const HtRecord* connections = ht_find(&dump->root, "Connections");
    const HtRecord* c = NULL;
    int n = 0, m;
    while ((c = ht_find_next(connections, "C", c)) != NULL) {
        /* Other objects, such as the geometry, can also have the model as destination. They get
           past this test and drop out below, because their ids are not among materialIds. */
        if (!ht_is_string(c, 0, "OO") || ht_integer(c, 2) != model) {
            continue;
        }
        for (m = 0; m < MATERIALS; ++m) {
            /* Translates the id back to an index into kMaterials, so Visor should come out as {1,
               0}. The bound protects out; check_file gives it twice the needed room, so a doubled
               link shows up as a wrong count instead of being cut off. */
            if (ht_integer(c, 1) == materialIds[m] && n < max) {
                out[n++] = m;
            }
        }
    }
    return n;
}

/* Compares three numbers of a property. In FBX 7 a property record holds name, type, label and
   flags first, so its values begin at index 4. */
static void check_vector(const HtRecord* object, const char* property, const float* expected,
                         double factor) {
    const HtRecord* p = ht_property(object, property);
    int i;
    HT_CHECK(p != NULL);
    for (i = 0; i < 3; ++i) {
        /* The expectation is the widened float and not the decimal in the table: 0.8f widens to
           about 0.8000000119, which is far outside 1e-12 of 0.8. */
        HT_CHECK_NEAR(ht_real(p, 4 + (size_t)i), (double)expected[i] * factor, 1e-12);
    }
}

static void check_material(const HtDump* dump, const Material* m) {
    char name[256];
    const HtRecord* record;
    const HtRecord* p;
    snprintf(name, sizeof name, "Material::%s", m->name);
    record = object_named(dump, name);
    /* The check records the failure, and the return below ends the work on this material, so one
       missing object does not lead to a run of further failures. */
    HT_CHECK(record != NULL);
    if (record == NULL) {
        return;
    }
    HT_CHECK(strcmp(record->name, "Material") == 0);
    HT_CHECK(ht_integer(ht_find(record, "Version"), 0) == 102);
    HT_CHECK(ht_is_string(ht_find(record, "ShadingModel"), 0, "phong"));
    HT_CHECK(ht_integer(ht_find(record, "MultiLayer"), 0) == 0);
    check_vector(record, "DiffuseColor", m->diffuse, 1.0);
    check_vector(record, "SpecularColor", m->specular, 1.0);
    /* The legacy values: the colours times their factors (1), shininess, opacity. */
    check_vector(record, "Diffuse", m->diffuse, 1.0);
    check_vector(record, "Ambient", m->ambient, 1.0);
    check_vector(record, "Emissive", m->emissive, 1.0);
    check_vector(record, "Specular", m->specular, 1.0);
    p = ht_property(record, "ShininessExponent");
    HT_CHECK_NEAR(ht_real(p, 4), m->shininess, 1e-12);
    HT_CHECK_NEAR(ht_real(ht_property(record, "Shininess"), 4), m->shininess, 1e-12);
    /* Transparent through a white colour, so the opacity is what the host asked for. */
    HT_CHECK_NEAR(ht_real(ht_property(record, "Opacity"), 4), 1.0 - (double)m->transparency,
                  1e-12);
    /* Reflectivity is the mean of the three reflection components: (0.5 + 0.5 + 0.5) / 3 = 0.5 for
       "rig:Metal" and 0 for "Body Skin". */
    HT_CHECK_NEAR(ht_real(ht_property(record, "Reflectivity"), 4),
                  ((double)m->reflection[0] + m->reflection[1] + m->reflection[2]) / 3.0, 1e-12);
    /* A black reflection colour reflects nothing whatever the factor: the factor is 0 then,
     * so that readers taking it for metalness see none; otherwise it keeps its default 1. */
    p = ht_property(record, "ReflectionFactor");
    if (m->reflection[0] == 0.0f && m->reflection[1] == 0.0f && m->reflection[2] == 0.0f) {
        /* Absence is not enough for a black reflection, since a reader would then fall back to the
           default of 1. The property has to be written with exactly 0. */
        HT_CHECK(p != NULL && ht_real(p, 4) == 0.0);
    } else {
        HT_CHECK(p == NULL);
    }
    p = ht_property(record, "TransparencyFactor");
    if (m->transparency == 0.0f) {
        HT_CHECK(p == NULL); /* the default stays inherited */
    } else {
        HT_CHECK_NEAR(ht_real(p, 4), m->transparency, 1e-12);
    }
}

static void check_texture(const HtDump* dump, const char* folder, const Texture* t) {
    /* name is larger than path so that the "Texture::" or "Video::" prefix fits in front of a path
       of full length. */
    char path[1024], name[1100], relative[512];
    const HtRecord* texture;
    const HtRecord* video;
    texture_path(path, sizeof path, folder, t);
    snprintf(relative, sizeof relative, "%s%s", t->folder, t->file);
    snprintf(name, sizeof name, "Texture::%s", path);
    texture = object_named(dump, name);
    /* From here on name holds the video's name. The Media check further down depends on that, so
       this lookup has to stay after the texture's. */
    snprintf(name, sizeof name, "Video::%s", path);
    video = object_named(dump, name);
    HT_CHECK(texture != NULL && video != NULL);
    if (texture == NULL || video == NULL) {
        return;
    }
    HT_CHECK(ht_is_string(ht_find(video, "Type"), 0, "Clip"));
    HT_CHECK(ht_is_string(ht_find(video, "Filename"), 0, path));
    HT_CHECK(ht_is_string(ht_find(video, "RelativeFilename"), 0, relative));
    HT_CHECK(ht_is_string(ht_find(texture, "Type"), 0, "TextureVideoClip"));
    /* The key is "FileName" on the texture but "Filename" on the video, and the lookups keep that
       difference. */
    HT_CHECK(ht_is_string(ht_find(texture, "FileName"), 0, path));
    HT_CHECK(ht_is_string(ht_find(texture, "RelativeFilename"), 0, relative));
    HT_CHECK(ht_is_string(ht_find(texture, "Media"), 0, name));
    /* An offset of zero is the default and must not be written at all. Texture 2 takes that branch
       here and for scaling; textures 0 and 1 must carry their values, with the unused third
       component exactly 0 for translation and 1 for scaling. */
    if (t->offset[0] != 0.0f || t->offset[1] != 0.0f) {
        const HtRecord* p = ht_property(texture, "Translation");
        HT_CHECK_NEAR(ht_real(p, 4), t->offset[0], 1e-12);
        HT_CHECK_NEAR(ht_real(p, 5), t->offset[1], 1e-12);
        HT_CHECK_NEAR(ht_real(p, 6), 0.0, 0.0);
    } else {
        HT_CHECK(ht_property(texture, "Translation") == NULL);
    }
    if (t->scale[0] != 1.0f || t->scale[1] != 1.0f) {
        const HtRecord* p = ht_property(texture, "Scaling");
        HT_CHECK_NEAR(ht_real(p, 4), t->scale[0], 1e-12);
        HT_CHECK_NEAR(ht_real(p, 5), t->scale[1], 1e-12);
        HT_CHECK_NEAR(ht_real(p, 6), 1.0, 0.0);
    } else {
        HT_CHECK(ht_property(texture, "Scaling") == NULL);
    }
    /* The video is the source and the texture the destination, joined exactly once. */
    HT_CHECK(count_links(dump, "OO", ht_integer(video, 0), ht_integer(texture, 0), NULL) == 1);
}

/* Checks one FBX 7 file against the tables. Materials and textures come first, because their ids,
   collected on the way, are needed for the link checks that follow; the meshes come last, since
   their material lists are compared through those same ids. */
static void check_file(const char* fbxPath, const char* folder, int versionNumber, int binary) {
    HtDump dump;
    char name[1100], expectedSummary[64];
    int64_t materialIds[MATERIALS], textureIds[TEXTURES];
    int i, slot;
    HT_CHECK(ht_dump_read(fbxPath, &dump));
    /* Only the beginning of the summary is compared, so whatever follows the version number may
       vary. */
    snprintf(expectedSummary, sizeof expectedSummary, "; %s FBX %d", binary ? "binary" : "ascii",
             versionNumber);
    HT_CHECK(strncmp(dump.summary, expectedSummary, strlen(expectedSummary)) == 0);
    for (i = 0; i < MATERIALS; ++i) {
        check_material(&dump, &kMaterials[i]);
        snprintf(name, sizeof name, "Material::%s", kMaterials[i].name);
        materialIds[i] = id_of(&dump, name);
    }
    for (i = 0; i < TEXTURES; ++i) {
        char path[1024];
        check_texture(&dump, folder, &kTextures[i]);
        texture_path(path, sizeof path, folder, &kTextures[i]);
        snprintf(name, sizeof name, "Texture::%s", path);
        textureIds[i] = id_of(&dump, name);
    }
    /* Every slot link of the host is one "OP" link to its channel, and nothing more. */
    for (i = 0; i < MATERIALS; ++i) {
        for (slot = 0; slot < CHANNELS; ++slot) {
            int t;
            for (t = 0; t < TEXTURES; ++t) {
                /* Tries every combination of material, slot and texture, 2 * 5 * 3 = 30 in all, of
                   which six must have a link. An unused slot holds -1, which equals no t, so it
                   demands zero links for each texture and stray links are caught too. */
                const int links = count_links(&dump, "OP", textureIds[t], materialIds[i],
                                              kChannelProperty[slot]);
                HT_CHECK(links == (kMaterials[i].textures[slot] == t ? 1 : 0));
            }
        }
    }
    for (i = 0; i < MESHES; ++i) {
        int found[MATERIALS * 2];
        int64_t model;
        const HtRecord* geometry;
        const HtRecord* element;
        const HtRecord* indices;
        int n, j;
        snprintf(name, sizeof name, "Model::%s", kMeshes[i].name);
        model = id_of(&dump, name);
        /* The shading flag may be read back as the text "T" or as the character's code, and either
           form is accepted. */
        HT_CHECK(ht_is_string(ht_find(object_named(&dump, name), "Shading"), 0, "T") ||
                 ht_integer(ht_find(object_named(&dump, name), "Shading"), 0) == 'T');
        n = materials_of(&dump, model, materialIds, found, MATERIALS * 2);
        HT_CHECK(n == MATERIALS);
        for (j = 0; j < n && j < MATERIALS; ++j) {
            HT_CHECK(found[j] == kMeshes[i].materials[j]);
        }
        /* The triangles index that list. */
        snprintf(name, sizeof name, "Geometry::%s", kMeshes[i].name);
        geometry = object_named(&dump, name);
        element = ht_find(geometry, "LayerElementMaterial");
        HT_CHECK(element != NULL);
        HT_CHECK(ht_is_string(ht_find(element, "MappingInformationType"), 0, "ByPolygon"));
        HT_CHECK(ht_is_string(ht_find(element, "ReferenceInformationType"), 0, "IndexToDirect"));
        indices = ht_find(element, "Materials");
        /* One array value with one entry per triangle. The loop below tests the same conditions
           again, so a record that fails here is not read past its end. */
        HT_CHECK(indices != NULL && indices->valueCount == 1 &&
                 indices->values[0].count == (size_t)kMeshes[i].triangles);
        for (j = 0; indices != NULL && indices->valueCount == 1 && j < kMeshes[i].triangles &&
                    (size_t)j < indices->values[0].count;
             ++j) {
            HT_CHECK(indices->values[0].reals[j] == kMeshes[i].materialIndex[j]);
        }
    }
    ht_dump_free(&dump);
}

/* ----------------------------------------------------------------------------------------
 * The expected scene for the importer checks (layout in tests/importers/README.md). */

/* Colours as the file stores them: the floats widened, printed with every digit a double
 * needs, so that the 1e-6 comparison is against what the host sent. */
static void json_color(FILE* out, const char* key, const float* v) {
    /* Starts with a comma, so it can only follow an earlier member of the JSON object;
       write_expected prints the name first for that reason. */
    fprintf(out, ", \"%s\": [%.17g, %.17g, %.17g]", key, (double)v[0], (double)v[1],
            (double)v[2]);
}

/* Writes the JSON by hand, so separators need care: a comma goes between entries and none after
   the last. Returns 0 when the file cannot be opened or closed properly. */
static int write_expected(const char* fbxPath) {
    FILE* out = ht_open_expected(fbxPath);
    int i, j;
    if (out == NULL) {
        return 0;
    }
    fprintf(out, "{\n  \"tolerance\": 1e-6,\n  \"nodes\": [\n");
    for (i = 0; i < MESHES; ++i) {
        const Mesh* mesh = &kMeshes[i];
        fprintf(out, "    {\"name\": ");
        ht_json_string(out, mesh->name);
        fprintf(out, ", \"parent\": null, \"type\": \"mesh\", \"translation\": [%d, 0, 0],",
                20 * i);
        /* Every polygon sent is a triangle, so the polygon and triangle counts are the same
           number. */
        fprintf(out, " \"mesh\": {\"vertices\": %d, \"polygons\": %d, \"triangles\": %d,",
                mesh->points, mesh->triangles, mesh->triangles);
        fprintf(out, " \"materials\": [");
        for (j = 0; j < MATERIALS; ++j) {
            ht_json_string(out, kMaterials[mesh->materials[j]].name);
            fprintf(out, "%s", j + 1 < MATERIALS ? ", " : "");
        }
        fprintf(out, "]}}%s\n", i + 1 < MESHES ? "," : "");
    }
    fprintf(out, "  ],\n  \"materials\": [\n");
    for (i = 0; i < MATERIALS; ++i) {
        const Material* m = &kMaterials[i];
        /* Empty slots are skipped, so the loop counter cannot tell whether a comma is due. This
           flag stays set until the first texture has been printed: "rig:Metal" prints slot 0
           without a comma, then slots 3 and 4 with one. */
        int first = 1;
        fprintf(out, "    {\"name\": ");
        ht_json_string(out, m->name);
        json_color(out, "diffuse", m->diffuse);
        json_color(out, "specular", m->specular);
        /* Blender takes the reflection factor for metalness. */
        fprintf(out, ", \"shininess\": %.17g, \"opacity\": %.17g, \"metallic\": %d,",
                (double)m->shininess, 1.0 - (double)m->transparency,
                m->reflection[0] == 0.0f && m->reflection[1] == 0.0f && m->reflection[2] == 0.0f
                    ? 0
                    : 1);
        fprintf(out, " \"textures\": {");
        for (j = 0; j < CHANNELS; ++j) {
            const int t = m->textures[j];
            if (t < 0) {
                continue;
            }
            char relative[512];
            snprintf(relative, sizeof relative, "%s%s", kTextures[t].folder, kTextures[t].file);
            fprintf(out, "%s\"%s\": {\"file\": ", first ? "" : ", ", kChannelKey[j]);
            ht_json_string(out, relative);
            /* Nine significant digits are enough to identify a float exactly. */
            fprintf(out, ", \"offset\": [%.9g, %.9g], \"scale\": [%.9g, %.9g]}",
                    (double)kTextures[t].offset[0], (double)kTextures[t].offset[1],
                    (double)kTextures[t].scale[0], (double)kTextures[t].scale[1]);
            first = 0;
        }
        fprintf(out, "}}%s\n", i + 1 < MATERIALS ? "," : "");
    }
    fprintf(out, "  ]\n}\n");
    /* Buffered output may reach the disk only at the close, so a full disk can first show up here. */
    return fclose(out) == 0;
}

/* ----------------------------------------------------------------------------------------
 * Cases. */

static int export_once(VkFbxContext* context) {
    const int exported = exportScene(context);
    HT_CHECK(exported);
    if (!exported) {
        fprintf(stderr, "export failed: %s\n", exportErrorText(context));
    }
    return exported;
}

static int same_value(const HtValue* a, const HtValue* b) {
    size_t i;
    /* Settles the shape first. After this test both texts are present or both absent, and lengths
       and counts agree, so the comparisons below stay within both values. */
    if (a->kind != b->kind || a->type != b->type || a->length != b->length ||
        a->count != b->count || (a->text != NULL) != (b->text != NULL)) {
        return 0;
    }
    /* Compares by length and not as C strings, so a zero byte inside the text does not end the
       comparison early. */
    if (a->text != NULL && memcmp(a->text, b->text, a->length) != 0) {
        return 0;
    }
    for (i = 0; i < a->count; ++i) {
        if (a->reals[i] != b->reals[i]) {
            return 0;
        }
    }
    /* The single number counts only for values of kind HT_NUMBER; for other kinds the text and
       array comparisons above have decided. */
    return a->kind != HT_NUMBER || a->real == b->real;
}

/* Whole record trees equal: names, values, children. */
static int same_record(const HtRecord* a, const HtRecord* b) {
    size_t i;
    /* A missing record equals nothing, not even another missing one, so a section absent from both
       exports fails the test instead of passing it. */
    if (a == NULL || b == NULL || strcmp(a->name, b->name) != 0 ||
        a->valueCount != b->valueCount || a->childCount != b->childCount ||
        a->hasBlock != b->hasBlock) {
        return 0;
    }
    for (i = 0; i < a->valueCount; ++i) {
        if (!same_value(&a->values[i], &b->values[i])) {
            return 0;
        }
    }
    /* Children are compared position by position, so the same records in another order count as
       different. The equal childCount tested above keeps the index valid on both sides. */
    for (i = 0; i < a->childCount; ++i) {
        if (!same_record(&a->children[i], &b->children[i])) {
            return 0;
        }
    }
    return 1;
}

/* The textured scene in every FBX 7 version and both encodings; each context exported twice,
 * the second time to the same bytes. */
static void test_textured_scene(void) {
    char folder[512], sub[600], path[1024];
    int index, ascii;
    ht_scratch_path(folder, sizeof folder, "importers");
    ht_make_folder(folder);
    snprintf(sub, sizeof sub, "%s/tex", folder);
    ht_make_folder(sub);
    /* Starts at 1 because index 0 is FBX 6.1, whose different layout test_fbx6_channels checks. */
    for (index = 1; index < VKFBX_VERSION_INDEX_COUNT; ++index) {
        for (ascii = 0; ascii <= 1; ++ascii) {
            VkFbxContext* context;
            HtDump first, second;
            int readFirst, readSecond;
            snprintf(path, sizeof path, "%s/textured_%d.%s.fbx", folder, VkFbxFileVersionOfIndex(index),
                     ascii ? "ascii" : "bin");
            context = ht_open_context(path, index, ascii);
            build_scene(context, folder);
            if (export_once(context)) {
                check_file(path, folder, VkFbxFileVersionOfIndex(index), !ascii);
                HT_CHECK(write_expected(path));
            }
            /* Everything but the creation time stays as it was. */
            readFirst = ht_dump_read(path, &first);
            export_once(context);
            readSecond = ht_dump_read(path, &second);
            HT_CHECK(readFirst && readSecond);
            if (readFirst && readSecond) {
                /* The comparison is limited to the sections that describe the scene, so header
                   data such as the creation time cannot make it fail. */
                const char* sections[3] = {"Definitions", "Objects", "Connections"};
                int s;
                for (s = 0; s < 3; ++s) {
                    HT_CHECK(same_record(ht_find(&first.root, sections[s]),
                                         ht_find(&second.root, sections[s])));
                }
            }
            if (readFirst) {
                ht_dump_free(&first);
            }
            if (readSecond) {
                ht_dump_free(&second);
            }
            disposeContext(&context);
        }
    }
}

/* The same scene written one folder further down: the images are one level up. */
static void test_relative_names_follow_the_file(void) {
    char folder[512], sub[600], path[1024], expected[1024];
    VkFbxContext* context;
    HtDump dump;
    const HtRecord* texture;
    ht_scratch_path(folder, sizeof folder, "relative");
    ht_make_folder(folder);
    snprintf(sub, sizeof sub, "%s/out", folder);
    ht_make_folder(sub);
    snprintf(path, sizeof path, "%s/scene.fbx", sub);
    context = ht_open_context(path, 4, 1);
    build_scene(context, folder);
    if (export_once(context) && ht_dump_read(path, &dump)) {
        char texturePath[1024], name[1100];
        texture_path(texturePath, sizeof texturePath, folder, &kTextures[0]);
        snprintf(name, sizeof name, "Texture::%s", texturePath);
        texture = object_named(&dump, name);
        /* The scene is <folder>/out/scene.fbx and the image lies under <folder>/tex, so the
           relative name climbs out of "out" once and then goes down: "../tex/" and the file name. */
        snprintf(expected, sizeof expected, "../%s%s", kTextures[0].folder, kTextures[0].file);
        HT_CHECK(ht_is_string(ht_find(texture, "RelativeFilename"), 0, expected));
        ht_dump_free(&dump);
    }
    disposeContext(&context);
}

/* ----------------------------------------------------------------------------------------
 * FBX 6.1: textures live in texture layer elements of the meshes, one element per channel,
 * indexing per polygon the textures connected to the mesh's model. */

static const char* const kChannelElement6[CHANNELS] = {
    "LayerElementTexture", "LayerElementNormalMapTextures", "LayerElementSpecularTextures",
    "LayerElementBumpTextures", "LayerElementEmissive_Textures"};

/* Element `index` of a list field: one array (binary) or the record's values (ASCII). */
static double list_element(const HtRecord* field, size_t index, size_t* count) {
    /* An index past the end gives NAN, which compares unequal to every number, so a list that is
       too short fails the caller's equality check without being read out of range. count is set in
       both forms, so the caller can check the length as well. */
    if (field->valueCount == 1 && field->values[0].kind == HT_ARRAY) {
        *count = field->values[0].count;
        return index < *count ? field->values[0].reals[index] : NAN;
    }
    *count = field->valueCount;
    return index < *count ? field->values[index].real : NAN;
}

/* The 6.1 object "Kind: S name" among the top-level "Objects". */
static const HtRecord* object6(const HtDump* dump, const char* kind, const char* name) {
    const HtRecord* objects = ht_find(&dump->root, "Objects");
    const HtRecord* o = NULL;
    while ((o = ht_find_next(objects, kind, o)) != NULL) {
        /* Objects in 6.1 have no numeric id: the name, with its class prefix, is value 0, and
           connections refer to it directly. */
        if (ht_is_string(o, 0, name)) {
            return o;
        }
    }
    return NULL;
}

/* The 6.1 counterpart of ht_property. These records carry one leading field less than in FBX 7, so
   the first number is value 3 and not value 4. */
static const HtRecord* property60(const HtRecord* object, const char* name) {
    const HtRecord* p = NULL;
    while ((p = ht_find_next(ht_find(object, "Properties60"), "Property", p)) != NULL) {
        if (ht_is_string(p, 0, name)) {
            return p;
        }
    }
    return NULL;
}

/* Position of texture `t` among the textures connected to `model`, in connection order; -1
 * when it is not connected. */
static int model_texture_index(const HtDump* dump, const char* model, const char* folder, int t) {
    const HtRecord* c = NULL;
    char path[1024], name[1100];
    int n = 0;
    texture_path(path, sizeof path, folder, &kTextures[t]);
    snprintf(name, sizeof name, "Texture::%s", path);
    while ((c = ht_find_next(ht_find(&dump->root, "Connections"), "Connect", c)) != NULL) {
        const char* source = ht_string(c, 1);
        /* Only textures linked to this model advance the position. Materials linked to the same
           model are passed over, so the second texture gets 1 even when material links stand
           between the two. */
        if (!ht_is_string(c, 0, "OO") || !ht_is_string(c, 2, model) || source == NULL ||
            strncmp(source, "Texture::", 9) != 0) {
            continue;
        }
        if (strcmp(source, name) == 0) {
            return n;
        }
        ++n;
    }
    return -1;
}

static void check_file6(const char* path, const char* folder) {
    HtDump dump;
    int i, c, p;
    HT_CHECK(ht_dump_read(path, &dump));
    for (i = 0; i < MATERIALS; ++i) {
        const Material* m = &kMaterials[i];
        char name[256];
        /* In 6.1 the reflection factor is expected in both cases, 0 for a black reflection and 1
           otherwise, whereas FBX 7 leaves the 1 out. */
        const int black =
            m->reflection[0] == 0.0f && m->reflection[1] == 0.0f && m->reflection[2] == 0.0f;
        snprintf(name, sizeof name, "Material::%s", m->name);
        HT_CHECK(ht_real(property60(object6(&dump, "Material", name), "ReflectionFactor"), 3) ==
                 (black ? 0.0 : 1.0));
    }
    for (i = 0; i < MESHES; ++i) {
        const Mesh* mesh = &kMeshes[i];
        char model[256];
        const HtRecord* record;
        snprintf(model, sizeof model, "Model::%s", mesh->name);
        record = object6(&dump, "Model", model);
        HT_CHECK(record != NULL);
        for (c = 0; record != NULL && c < CHANNELS; ++c) {
            const HtRecord* element = ht_find(record, kChannelElement6[c]);
            int any = 0;
            for (p = 0; p < mesh->triangles; ++p) {
                /* Goes from triangle to frame list to material to slot. Visor's triangle 0 has
                   index 0, which names material 1, whose slot 3 holds texture 1, so Visor must
                   have a bump element. An element is expected exactly when at least one triangle's
                   material fills the slot. */
                any |= kMaterials[mesh->materials[mesh->materialIndex[p]]].textures[c] >= 0;
            }
            HT_CHECK((element != NULL) == any);
            if (element == NULL) {
                continue;
            }
            HT_CHECK(ht_is_string(ht_find(element, "MappingInformationType"), 0, "ByPolygon"));
            for (p = 0; p < mesh->triangles; ++p) {
                const int t = kMaterials[mesh->materials[mesh->materialIndex[p]]].textures[c];
                size_t count = 0;
                /* One entry per triangle, -1 where its material leaves the slot empty. In Body's
                   normal-map element, triangles 0 and 3 wear "Body Skin" and point to texture 1,
                   while triangles 1 and 2 wear "rig:Metal" and hold -1. */
                const double id = list_element(ht_find(element, "TextureId"), (size_t)p, &count);
                HT_CHECK(count == (size_t)mesh->triangles);
                HT_CHECK(id ==
                         (t < 0 ? -1.0 : (double)model_texture_index(&dump, model, folder, t)));
                /* model_texture_index also returns -1 for a texture that is not connected, which
                   the comparison above would accept against a stored -1. This check rules that
                   case out. */
                HT_CHECK(t < 0 || model_texture_index(&dump, model, folder, t) >= 0);
            }
        }
    }
    ht_dump_free(&dump);
}

/* The same scene in 6.1, both encodings: the emissive channel's element and the reflection
 * factor there too. */
static void test_fbx6_channels(void) {
    char folder[1024], path[1100];
    int ascii;
    ht_scratch_path(folder, sizeof folder, "fbx6");
    if (!ht_make_folder(folder)) {
        return;
    }
    for (ascii = 0; ascii < 2; ++ascii) {
        VkFbxContext* context;
        snprintf(path, sizeof path, "%s/textured_6100.%s.fbx", folder, ascii ? "ascii" : "bin");
        /* Version index 0 selects 6.1; the scene is built by the same build_scene as for FBX 7,
           and only the reading back differs. */
        context = ht_open_context(path, 0, ascii);
        build_scene(context, folder);
        if (export_once(context)) {
            check_file6(path, folder);
        }
        disposeContext(&context);
    }
}

int main(int argc, char** argv) {
    ht_open(argc, argv);
    resolve();
    test_textured_scene();
    test_relative_names_follow_the_file();
    test_fbx6_channels();
    return ht_finish();
}
