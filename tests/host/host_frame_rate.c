/*
 * The scene's frame rate as a host sets it with VkFbxSetExportFrameRate, written in every
 * version and both encodings and read back through fbxdump: the "TimeMode" and
 * "CustomFrameRate" of the global settings (FBX 7 and 6.1) and the 6.1 "Settings" rate text,
 * for each rate of a table (standard rates, the fractional rates given as decimals, custom
 * rates); what the call refuses; how it meets the 60 frames-per-second flag of the
 * initialisation; and that without the call the values stay those of files written before.
 *
 * A clip keyed at whole frames of 24, 25, 30, 60 and a custom rate is also written, with a
 * sibling .expected.json, into the folder "importers" of the scratch folder, where
 * tests/importers/check_fbx.py has Blender read the scene's frame rate and the keys back.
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

static PFN_VkFbxSetExportFrameRate setFrameRate;

static void resolve(void) {
    ht_resolve_context();
    ht_resolve_animation();
    HT_RESOLVE(setFrameRate, VkFbxSetExportFrameRate);
}

/* "TimeMode" values of the files. */
enum {
    kDefaultMode = 0,
    kFrames120 = 1,
    kFrames100 = 2,
    kFrames60 = 3,
    kFrames50 = 4,
    kFrames48 = 5,
    kFrames30 = 6,
    kNTSCFullFrame = 9,
    kPAL = 10,
    kFrames24 = 11,
    kFrames1000 = 12,
    kFilmFullFrame = 13,
    kCustom = 14,
    kFrames96 = 15,
    kFrames72 = 16,
    kFrames59dot94 = 17,
    kFrames119dot88 = 18
};

typedef struct RateCase {
    double rate;       /* what the host passes */
    int mode;          /* the "TimeMode" written */
    double custom;     /* the "CustomFrameRate" written */
    const char* text6; /* the 6.1 "Settings" "FrameRate" */
} RateCase;

static const RateCase kRates[] = {
    {24.0, kFrames24, -1.0, "24"},
    {25.0, kPAL, -1.0, "25"},
    {30.0, kFrames30, -1.0, "30"},
    {60.0, kFrames60, -1.0, "60"},
    {120.0, kFrames120, -1.0, "120"},
    {100.0, kFrames100, -1.0, "100"},
    {50.0, kFrames50, -1.0, "50"},
    {48.0, kFrames48, -1.0, "48"},
    {96.0, kFrames96, -1.0, "96"},
    {72.0, kFrames72, -1.0, "72"},
    {1000.0, kFrames1000, -1.0, "1000"},
    /* Fractional rates given as the usual decimals and exactly. */
    {29.97, kNTSCFullFrame, -1.0, "29.97 full"},
    {30000.0 / 1001.0, kNTSCFullFrame, -1.0, "29.97 full"},
    {23.976, kFilmFullFrame, -1.0, "23.976"},
    {24000.0 / 1001.0, kFilmFullFrame, -1.0, "23.976"},
    {59.94, kFrames59dot94, -1.0, "59.94"},
    {119.88, kFrames119dot88, -1.0, "119.88"},
    /* As a host holding floats passes them. */
    {(double)29.97f, kNTSCFullFrame, -1.0, "29.97 full"},
    /* Other rates: custom, the rate kept as given. */
    {12.5, kCustom, 12.5, "12.5"},
    {15.0, kCustom, 15.0, "15"},
    {23.98, kCustom, 23.98, "23.98"},
    {0.5, kCustom, 0.5, "0.5"},
    {240.0, kCustom, 240.0, "240"},
};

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

/* Reads the file back and checks its frame rate: the global settings' "TimeMode" and
 * "CustomFrameRate" (value 4 of an FBX 7 "P", value 3 of a 6.1 "Property") and, in 6.1, the
 * rate text of "Settings". */
static void check_rate(const char* path, int versionIndex, int binary, int mode, double custom,
                       const char* text6) {
    HtDump dump;
    char summary[64];
    const HtRecord* settings;
    HT_CHECK(ht_dump_read(path, &dump));
    snprintf(summary, sizeof summary, "; %s FBX %d", binary ? "binary" : "ascii",
             VkFbxFileVersionOfIndex(versionIndex));
    HT_CHECK(strncmp(dump.summary, summary, strlen(summary)) == 0);
    if (versionIndex == 0) {
        const HtRecord* objects = ht_find(&dump.root, "Objects");
        const HtRecord* version5 = ht_find(&dump.root, "Version5");
        settings = ht_find(objects, "GlobalSettings");
        HT_CHECK(settings != NULL);
        HT_CHECK(ht_integer(property60(settings, "TimeMode"), 3) == mode);
        HT_CHECK(ht_real(property60(settings, "CustomFrameRate"), 3) == custom);
        HT_CHECK(ht_is_string(ht_find(ht_find(version5, "Settings"), "FrameRate"), 0, text6));
        if (!ht_is_string(ht_find(ht_find(version5, "Settings"), "FrameRate"), 0, text6)) {
            fprintf(stderr, "%s: 6.1 rate text is not %s\n", path, text6);
        }
    } else {
        settings = ht_find(&dump.root, "GlobalSettings");
        HT_CHECK(settings != NULL);
        HT_CHECK(ht_integer(ht_property(settings, "TimeMode"), 4) == mode);
        HT_CHECK(ht_real(ht_property(settings, "CustomFrameRate"), 4) == custom);
    }
    ht_dump_free(&dump);
}

/* Every rate of the table in every version and encoding. */
static void check_rate_table(const char* folder) {
    size_t r;
    int v, ascii;
    for (v = 0; v < VKFBX_VERSION_INDEX_COUNT; ++v) {
        for (ascii = 0; ascii < 2; ++ascii) {
            for (r = 0; r < sizeof kRates / sizeof kRates[0]; ++r) {
                char path[2048];
                VkFbxContext* context;
                snprintf(path, sizeof path, "%s/rate_v%d_%s_%zu.fbx", folder, v,
                         ascii ? "ascii" : "bin", r);
                context = ht_open_context(path, v, ascii);
                HT_CHECK(setFrameRate(context, kRates[r].rate));
                HT_CHECK(exportScene(context));
                disposeContext(&context);
                check_rate(path, v, !ascii, kRates[r].mode, kRates[r].custom, kRates[r].text6);
            }
        }
    }
}

/* Refused rates and contexts change nothing; the later of the flag and the call wins, and a
 * later call replaces an earlier one, the custom rate included. */
static void check_refusals_and_order(const char* folder) {
    static const double kRefused[] = {0.0, -0.0, -24.0, INFINITY, -INFINITY, NAN};
    char path[2048];
    size_t i;
    VkFbxContext* context;

    HT_CHECK(!setFrameRate(NULL, 24.0));
    context = createContext();
    HT_CHECK(!setFrameRate(context, 24.0)); /* not initialised */
    disposeContext(&context);

    /* The 60 fps flag stands through refused rates, and a refused rate after a taken one
     * leaves the taken one. */
    for (i = 0; i < sizeof kRefused / sizeof kRefused[0]; ++i) {
        const char* error = NULL;
        snprintf(path, sizeof path, "%s/refused_%zu.fbx", folder, i);
        context = createContext();
        HT_CHECK(initializeContext(context, path, 4, 1, 1, &error, 1.0f));
        HT_CHECK(!setFrameRate(context, kRefused[i]));
        HT_CHECK(exportScene(context));
        check_rate(path, 4, 0, kFrames60, -1.0, NULL);
        HT_CHECK(setFrameRate(context, 15.0));
        HT_CHECK(!setFrameRate(context, kRefused[i]));
        HT_CHECK(exportScene(context));
        check_rate(path, 4, 0, kCustom, 15.0, NULL);
        disposeContext(&context);
    }

    /* The call after the flag wins; a standard rate after a custom one takes the custom rate
     * back to the value of files without one, in both writers. */
    {
        static const int kVersions[2] = {0, 5};
        int v;
        for (v = 0; v < 2; ++v) {
            const char* error = NULL;
            snprintf(path, sizeof path, "%s/order_v%d.fbx", folder, kVersions[v]);
            context = createContext();
            HT_CHECK(initializeContext(context, path, kVersions[v], 1, 1, &error, 1.0f));
            HT_CHECK(setFrameRate(context, 24.0));
            HT_CHECK(exportScene(context));
            check_rate(path, kVersions[v], 0, kFrames24, -1.0, "24");
            HT_CHECK(setFrameRate(context, 12.5));
            HT_CHECK(setFrameRate(context, 25.0));
            HT_CHECK(exportScene(context));
            check_rate(path, kVersions[v], 0, kPAL, -1.0, "25");
            disposeContext(&context);
        }
    }

    /* Without the call: the default mode and no custom rate, or 60 fps with the flag. */
    {
        int v, flag;
        for (v = 0; v < VKFBX_VERSION_INDEX_COUNT; v += VKFBX_VERSION_INDEX_COUNT - 1) {
            for (flag = 0; flag < 2; ++flag) {
                const char* error = NULL;
                snprintf(path, sizeof path, "%s/untouched_v%d_%d.fbx", folder, v, flag);
                context = createContext();
                HT_CHECK(initializeContext(context, path, v, 1, flag, &error, 1.0f));
                HT_CHECK(exportScene(context));
                disposeContext(&context);
                check_rate(path, v, 0, flag ? kFrames60 : kDefaultMode, -1.0, flag ? "60" : "30");
            }
        }
    }
}

/* ----------------------------------------------------------------------------------------
 * Clips for the importers: a cube frame "Mover" keyed at frames 0, 1, 2 and 10 of the rate,
 * moving 1 along x per frame, so that a reader that opens the scene at another rate finds
 * the keys between its frames. */

/* 15 is a custom rate. Blender opens a scene at a fractional rate with keys placed by the
 * whole rate nearest to it, so the custom rate here is a whole one. */
static const double kImporterRates[] = {24.0, 25.0, 30.0, 60.0, 15.0};
static const int kKeyFrames[] = {0, 1, 2, 10};

static void write_clip(const char* folder, double rate) {
    char path[2048], rateText[32];
    VkFbxContext* context;
    VkFbxNode* mover;
    VkFbxAnimContext* anim;
    FILE* out;
    size_t k;
    const size_t keys = sizeof kKeyFrames / sizeof kKeyFrames[0];
    snprintf(rateText, sizeof rateText, "%g", rate);
    snprintf(path, sizeof path, "%s/clip_%sfps.fbx", folder, rateText);
    context = ht_open_context(path, 4, 0);
    HT_CHECK(setFrameRate(context, rate));
    mover =
        exportFrame(context, sceneRootNode(context), "Mover", "Mover", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    HT_CHECK(mover != NULL);
    anim = animCreate(0);
    prepareStack(context, anim, "Slide");
    loadCurves(mover, anim);
    beginModify(anim);
    for (k = 0; k < keys; ++k) {
        const float seconds = (float)((double)kKeyFrames[k] / rate);
        addTranslation(anim, seconds, (float)kKeyFrames[k], 0.0f, 0.0f);
    }
    endModify(anim);
    animDispose(&anim);
    HT_CHECK(exportScene(context));
    disposeContext(&context);

    out = ht_open_expected(path);
    HT_CHECK(out != NULL);
    if (out == NULL) {
        return;
    }
    fprintf(out, "{\n  \"frame_rate\": %.17g,\n", rate);
    fprintf(out, "  \"nodes\": [{\"name\": \"Mover\", \"parent\": null}],\n");
    fprintf(out, "  \"animation\": {\"stack\": \"Slide\", \"samples\": [\n");
    for (k = 0; k < keys; ++k) {
        fprintf(
            out, "    {\"time\": %.17g, \"nodes\": {\"Mover\": {\"translation\": [%d, 0, 0]}}}%s\n",
            (double)(float)((double)kKeyFrames[k] / rate), kKeyFrames[k], k + 1 < keys ? "," : "");
    }
    fprintf(out, "  ]}\n}\n");
    fclose(out);
}

int main(int argc, char** argv) {
    char folder[512], importers[600];
    size_t i;
    ht_open(argc, argv);
    resolve();
    snprintf(folder, sizeof folder, "%s", ht.scratchFolder);
    check_rate_table(folder);
    check_refusals_and_order(folder);
    snprintf(importers, sizeof importers, "%s/importers", folder);
    if (ht_make_folder(importers)) {
        for (i = 0; i < sizeof kImporterRates / sizeof kImporterRates[0]; ++i) {
            write_clip(importers, kImporterRates[i]);
        }
    }
    return ht_finish();
}
