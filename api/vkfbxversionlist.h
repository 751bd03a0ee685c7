/* The file versions a context writes, by version index (pVersionIndex of
 * VkFbxInitializeContext): the one list the library's C interface, its tests and its tools
 * take them from. C99 and C++; not part of the installed interface. */
#pragma once

/* Index 0 is FBX 6.1, 1 to 5 are FBX 7.1 to 7.5. */
#define VKFBX_VERSION_INDEX_COUNT 6

/* Every version index with both encodings: binary (ascii 0) first, then ASCII (ascii 1). */
#define VKFBX_FOR_EACH_VERSION_AND_ENCODING(index, ascii)             \
    for ((index) = 0; (index) < VKFBX_VERSION_INDEX_COUNT; ++(index)) \
        for ((ascii) = 0; (ascii) <= 1; ++(ascii))

/* The version string the exporter is given for an index ("FBX201000" for 6.1, whose writer
 * writes 6.1 whatever the string); null outside 0 to 5. */
static inline const char* VkFbxVersionString(int pIndex) {
    static const char* const kStrings[VKFBX_VERSION_INDEX_COUNT] = {
        "FBX201000", "FBX201100", "FBX201200", "FBX201300", "FBX201400", "FBX201600"};
    return pIndex >= 0 && pIndex < VKFBX_VERSION_INDEX_COUNT ? kStrings[pIndex] : 0;
}

/* The file version number written for an index (6100, 7100 to 7500); 0 outside 0 to 5. */
static inline int VkFbxFileVersionOfIndex(int pIndex) {
    static const int kNumbers[VKFBX_VERSION_INDEX_COUNT] = {6100, 7100, 7200, 7300, 7400, 7500};
    return pIndex >= 0 && pIndex < VKFBX_VERSION_INDEX_COUNT ? kNumbers[pIndex] : 0;
}

/* The short name of an index ("6.1", "7.1" to "7.5"); null outside 0 to 5. */
static inline const char* VkFbxVersionLabel(int pIndex) {
    static const char* const kLabels[VKFBX_VERSION_INDEX_COUNT] = {"6.1", "7.1", "7.2",
                                                                   "7.3", "7.4", "7.5"};
    return pIndex >= 0 && pIndex < VKFBX_VERSION_INDEX_COUNT ? kLabels[pIndex] : 0;
}
