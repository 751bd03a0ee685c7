/*
 * Export contexts driven as a host drives them: every version index in both encodings written
 * from an empty scene and read back, the null-handle and lifecycle rules, and exports that
 * fail without harming the file that was there before.
 */
#include <dirent.h>
#include <locale.h>
#include <signal.h>
#include <stdint.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "hosttest.h"
#include "vkfbxversionlist.h"

/* Runs the exporter's C interface through eight cases and judges the results on disk with two
   separate readers: a small binary walker in this file, and the external fbxdump tool, whose text
   output is searched for expected lines. A case typically empties its own scratch folder, opens a
   context through the ht_ helpers, exports, checks the file and the folder's entry count, then
   disposes of the context. Files and dumps travel between the helpers as heap buffers in Bytes,
   which the receiving function frees. The locale case runs last because it changes process-wide
   state. */
typedef struct Bytes {
    unsigned char* data;
    size_t size;
} Bytes;

/* Loads a whole file into a fresh buffer that the caller must free. On failure data stays NULL and
   size 0, so freeing the result is harmless on that path too. An empty file counts as success,
   with a non-NULL buffer and size 0. */
static int read_bytes(const char* path, Bytes* out) {
    FILE* file = fopen(path, "rb");
    long size;
    out->data = NULL;
    out->size = 0;
    if (file == NULL) {
        return 0;
    }
    if (fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0 ||
        fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return 0;
    }
    /* One byte more than the file holds, for the terminating zero set below. The text checks run
       strstr, strncmp and strcmp straight on this buffer and would read past its end without it;
       size does not count the extra byte. */
    out->data = (unsigned char*)malloc((size_t)size + 1);
    if (out->data == NULL || fread(out->data, 1, (size_t)size, file) != (size_t)size) {
        fclose(file);
        free(out->data);
        out->data = NULL;
        return 0;
    }
    out->data[size] = 0;
    out->size = (size_t)size;
    fclose(file);
    return 1;
}

/* The sizes are compared first, so memcmp cannot run past the shorter buffer. */
static int same_bytes(const Bytes* a, const Bytes* b) {
    return a->size == b->size && memcmp(a->data, b->data, a->size) == 0;
}

/* Starts at the highest byte and shifts each lower one in, so the result does not depend on the
   host's byte order. For example, the bytes 4c 1d 00 00 with width 4 give 0x1d4c, which is 7500. A
   width above 8 would overflow the result. */
static uint64_t little_endian(const unsigned char* p, int width) {
    uint64_t value = 0;
    int i;
    for (i = width - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

static int all_zero(const unsigned char* p, size_t count) {
    size_t i;
    for (i = 0; i < count; ++i) {
        if (p[i] != 0) {
            return 0;
        }
    }
    return 1;
}

/* Removes every entry of a folder (files only) so that a test starts from an empty folder. */
static void empty_folder(const char* folder) {
    DIR* dir = opendir(folder);
    struct dirent* entry;
    char path[1024];
    if (dir == NULL) {
        return;
    }
    while ((entry = readdir(dir)) != NULL) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
        /* unlink does not remove folders, so an entry it refuses is tried as a folder. That clears
           the empty folders test_failed_exports creates, should an earlier run have stopped before
           removing them. */
        if (unlink(path) != 0) {
            rmdir(path);
        }
    }
    closedir(dir);
}

/* Writes the scratch path for `name` into `out` and leaves an empty folder there. The result of
   mkdir is ignored because the folder normally exists from an earlier run; emptying it matters
   since the cases compare exact entry counts. */
static void make_empty_folder(char* out, size_t size, const char* name) {
    ht_scratch_path(out, size, name);
    mkdir(out, 0755);
    empty_folder(out);
}

/* The number of entries of a folder, hidden ones (temporary files) included. */
static int count_entries(const char* folder) {
    DIR* dir = opendir(folder);
    struct dirent* entry;
    int count = 0;
    if (dir == NULL) {
        /* A folder that cannot be opened gives -1, which matches no expected count, so the
           caller's check fails instead of taking it for an empty folder. */
        return -1;
    }
    while ((entry = readdir(dir)) != NULL) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            ++count;
        }
    }
    closedir(dir);
    return count;
}

/* --- Binary layout, decoded here independently of the library and of fbxdump ------------ */

/* Checks the footer whose code starts at `codeStart`; returns the position after it, or 0. */
static size_t check_footer(const Bytes* file, size_t codeStart, int version, size_t sectionStart,
                           int isExtension) {
    static const unsigned char kMagic[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                             0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};
    size_t p = codeStart + 16;
    /* Yields 1 to 16, never 0: a position already on a 16-byte boundary still gets a full 16 bytes
       of padding. With codeStart 100, p is 116 and the padding 12, so the fixed part starts at
       128; with codeStart 112, p is 128 and the padding 16, giving 144. */
    size_t padding = 16 - p % 16;
    /* The fixed part is 144 bytes: two 4-byte numbers, 120 zero bytes and the 16-byte closing
       magic. Checking the total here keeps the reads below inside the buffer. */
    if (p + padding + 144 > file->size) {
        HT_CHECK(!"footer runs past the end of the file");
        return 0;
    }
    HT_CHECK(!all_zero(file->data + codeStart, 16));
    HT_CHECK(all_zero(file->data + p, padding));
    p += padding;
    HT_CHECK(p % 16 == 0);
    if (isExtension) {
        /* The second section's footer stores the distance from that section's start to this
           aligned position, while the first section's footer holds 0 in the same place. */
        HT_CHECK(little_endian(file->data + p, 4) == p - sectionStart);
    } else {
        HT_CHECK(little_endian(file->data + p, 4) == 0);
    }
    HT_CHECK(little_endian(file->data + p + 4, 4) == (uint64_t)version);
    HT_CHECK(all_zero(file->data + p + 8, 120));
    HT_CHECK(memcmp(file->data + p + 128, kMagic, 16) == 0);
    return p + 144;
}

/* Walks one top-level record list from `start` by the records' end offsets, expecting the
 * records named in `names` (null-terminated) and then a null record of the layout's size;
 * returns the position after the null record, or 0. */
static size_t check_record_list(const Bytes* file, size_t start, int offsetWidth,
                                const char* const* names) {
    /* A record header starts with three numbers of offsetWidth bytes and one name-length byte, and
       a null record is such a header filled with zeros: 13 bytes for width 4, 25 for width 8. */
    const size_t nullSize = (size_t)offsetWidth * 3 + 1;
    size_t p = start;
    size_t last = 0; /* start of the last record; 0 while there is none */
    int index = 0;
    for (;;) {
        uint64_t end;
        size_t nameLength;
        /* Guarantees that a complete header can be read at p before its end offset and name length
           are used. */
        if (p + nullSize > file->size) {
            HT_CHECK(!"record list runs past the end of the file");
            return 0;
        }
        /* End offsets count from the start of the file, not of the section, so they can be used as
           positions directly, in the second section as well. An end of 0 marks the null record
           that closes the list. */
        end = little_endian(file->data + p, offsetWidth);
        if (end == 0) {
            break;
        }
        nameLength = file->data[p + 3 * (size_t)offsetWidth];
        HT_CHECK(names[index] != NULL);
        /* An end at or before p would keep the walk from advancing, and one past the file would
           send later reads outside the buffer, so the walk gives up here. A record beyond the
           expected names stops it as well. */
        if (names[index] == NULL || end <= p || end > file->size) {
            return 0;
        }
        HT_CHECK(nameLength == strlen(names[index]) &&
                 memcmp(file->data + p + 3 * offsetWidth + 1, names[index], nameLength) == 0);
        ++index;
        last = p;
        p = (size_t)end;
    }
    /* The list must also not stop early: after the null record no expected name may remain. */
    HT_CHECK(names[index] == NULL);
    HT_CHECK(all_zero(file->data + p, nullSize));
    /* The byte before the null record ends the last record; it is not part of the null
     * record, so a null record of the other layout's size would not fit here. A last record
     * with a block ends with its own null record, whose size the block walk checks. */
    if (last != 0) {
        const size_t header = (size_t)offsetWidth * 3 + 1 + file->data[last + 3 * (size_t)offsetWidth];
        /* The third header number is the byte length of the property list, which follows the name. */
        const size_t properties = (size_t)little_endian(file->data + last + 2 * offsetWidth,
                                                        offsetWidth);
        /* Whatever lies between the end of the properties and the end of the record is a nested
           block. With last 1000, width 4, a 5-letter name and no properties, the header ends at
           1018; if p is 1100, the record has a block. */
        const int hasBlock = last + header + properties < p;
        HT_CHECK(hasBlock ? all_zero(file->data + p - nullSize, nullSize)
                          : file->data[p - 1] != 0);
    }
    /* A list made of nothing but the null record is refused, so at least one record must have been
       walked. */
    HT_CHECK(p > start);
    return p + nullSize;
}

/* Checks the file from its first byte to its last: the 27-byte file header, then record list and
   footer, twice for version 6100. Each step hands over the position where the next one starts, and
   0 means a step failed, which skips the rest. */
static void check_binary_file(const char* path, int version) {
    /* The array takes 23 bytes: the 22 written characters plus the literal's own terminating zero,
       which is compared as part of the magic. */
    static const char kMagic[23] = "Kaydara FBX Binary  \0\x1a";
    /* FBX 6.1 files go on with their own sections. */
    static const char* const kMainRecords[] = {
        "FBXHeaderExtension", "FileId",      "CreationTime", "Creator", "Document",
        "References",         "Definitions", "Objects",      "Connections", "Takes",
        "Version5",           NULL};
    /* FBX 7 files go on with the document's sections. */
    static const char* const kFbx7Records[] = {
        "FBXHeaderExtension", "FileId",      "CreationTime", "Creator", "GlobalSettings",
        "Documents",          "References",  "Definitions",  "Objects", "Connections",
        "Takes",              NULL};
    static const char* const kExtensionRecords[] = {"FileId", "CreationTime", "Creator", "Summary",
                                                    NULL};
    /* From version 7500 on, record headers use 8-byte numbers instead of 4-byte ones. The footer
       and the version field keep their 4-byte numbers in both layouts. */
    const int offsetWidth = version >= 7500 ? 8 : 4;
    Bytes file;
    size_t p;
    HT_CHECK(read_bytes(path, &file));
    if (file.data == NULL || file.size < 27) {
        HT_CHECK(!"binary file too short");
        free(file.data);
        return;
    }
    HT_CHECK(memcmp(file.data, kMagic, 23) == 0);
    HT_CHECK(little_endian(file.data + 23, 4) == (uint64_t)version);
    /* 27 is the 23-byte magic plus the 4-byte version, so the first record starts right behind
       them. */
    p = check_record_list(&file, 27, offsetWidth, version == 6100 ? kMainRecords : kFbx7Records);
    if (p != 0) {
        p = check_footer(&file, p, version, 27, 0);
    }
    if (p != 0 && version == 6100) {
        /* FBX 6.1 binary files carry a second record list with its own footer. */
        const size_t sectionStart = p;
        p = check_record_list(&file, sectionStart, offsetWidth, kExtensionRecords);
        if (p != 0) {
            p = check_footer(&file, p, version, sectionStart, 1);
        }
    }
    /* The last footer has to end exactly at the end of the file, so trailing bytes fail here. So
       does a p of 0 from an earlier step, since the size is at least 27. */
    HT_CHECK(p == file.size);
    free(file.data);
}

/* Works on the raw text without fbxdump: the title line must open the file, the separator must be
   followed directly by the header record, and the binary magic's first word must not occur at all. */
static void check_ascii_file(const char* path, int version) {
    char title[64];
    Bytes file;
    HT_CHECK(read_bytes(path, &file));
    if (file.data == NULL) {
        return;
    }
    /* Splits the number into thousands, hundreds and the rest: 7500 gives "7.5.0" and 6100 gives
       "6.1.0". */
    snprintf(title, sizeof title, "; FBX %d.%d.%d project file\n", version / 1000,
             version % 1000 / 100, version % 100);
    HT_CHECK(strncmp((const char*)file.data, title, strlen(title)) == 0);
    HT_CHECK(strstr((const char*)file.data,
                    "\n; ----------------------------------------------------\n\n"
                    "FBXHeaderExtension: ") != NULL);
    HT_CHECK(strstr((const char*)file.data, "Kaydara") == NULL);
    free(file.data);
}

/* --- Reading back with fbxdump ---------------------------------------------------------- */

/* Runs fbxdump on `path` into `out`; 0, as a failed check, when the tool is not available:
 * a file that cannot be read back is not a checked file. */
static int dump_file(const char* path, Bytes* out) {
    const char* tool = getenv("VKFBX_TEST_FBXDUMP");
    char output[1024];
    char command[3072];
    out->data = NULL;
    out->size = 0;
    if (tool == NULL || tool[0] == '\0') {
        fprintf(stderr, "VKFBX_TEST_FBXDUMP does not name the fbxdump tool: %s not read back\n",
                path);
        HT_CHECK(!"the record reader is available");
        return 0;
    }
    /* The dump is written beside the exported file, so it has to be removed again below; otherwise
       the entry counts taken after the exports would be one too high. */
    snprintf(output, sizeof output, "%s.dump", path);
    /* The quotes keep paths with spaces together as single shell arguments. */
    snprintf(command, sizeof command, "'%s' '%s' > '%s'", tool, path, output);
    HT_CHECK(system(command) == 0);
    HT_CHECK(read_bytes(output, out));
    unlink(output);
    return out->data != NULL;
}

/* True when the lines of `expected` (separated by '\n') occur in `text` in this order. */
static int has_lines_in_order(const char* text, const char* expected) {
    char line[256];
    const char* from = text;
    while (*expected != '\0') {
        const char* end = strchr(expected, '\n');
        size_t length = end != NULL ? (size_t)(end - expected) : strlen(expected);
        const char* found;
        /* A line that does not fit the buffer counts as a failure rather than being cut, because a
           shortened line could match where the full one would not. */
        if (length >= sizeof line) {
            return 0;
        }
        memcpy(line, expected, length);
        line[length] = '\0';
        /* This is a substring search, so an expected line may be just the beginning of a real one,
           such as "    Year: " without its value. An empty expected line matches at once, which
           makes the leading newline in the callers' strings harmless. */
        found = strstr(from, line);
        if (found == NULL) {
            fprintf(stderr, "missing in dump: %s\n", line);
            return 0;
        }
        /* The next search starts behind this match, which is what enforces the order. */
        from = found + length;
        expected += length + (end != NULL ? 1 : 0);
    }
    return 1;
}

/* Compares the fbxdump output of one file with what an empty scene should give in that version and
   encoding: the summary line, the header record and, for binary files, the identification records
   and the footer. */
static void check_dump(const char* path, int version, int isAscii) {
    char expected[2048];
    char summary[128];
    const char* num = isAscii ? "" : "I ";
    Bytes dump;
    time_t now = time(NULL);
    struct tm local;
    int year = 0;
    const char* yearText;
    if (!dump_file(path, &dump)) {
        return;
    }
    if (isAscii) {
        snprintf(summary, sizeof summary, "; ascii FBX %d, 1 section(s)\n", version);
    } else {
        /* Version 6100 is expected to report two sections, in line with the second record list
           that check_binary_file walks. */
        snprintf(summary, sizeof summary, "; binary FBX %d, %s records, %d section(s)\n", version,
                 version >= 7500 ? "64-bit" : "32-bit", version == 6100 ? 2 : 1);
    }
    HT_CHECK(strncmp((const char*)dump.data, summary, strlen(summary)) == 0);
    snprintf(expected, sizeof expected,
             "\nFBXHeaderExtension: {\n"
             "  FBXHeaderVersion: %s1003\n"
             "  FBXVersion: %s%d\n"
             "%s"
             "  CreationTimeStamp: {\n"
             "    Version: %s1000\n"
             "    Year: \n    Month: \n    Day: \n    Hour: \n    Minute: \n    Second: \n"
             "    Millisecond: \n"
             "  }\n"
             "  Creator: S \"Velkor FBX Native version \n"
             "}\n",
             num, num, version, isAscii ? "" : "  EncryptionType: I 0\n", num);
    HT_CHECK(has_lines_in_order((const char*)dump.data, expected));
    if (isAscii) {
        HT_CHECK(strstr((const char*)dump.data, "EncryptionType") == NULL);
        HT_CHECK(strstr((const char*)dump.data, "\nFileId:") == NULL);
        HT_CHECK(strstr((const char*)dump.data, "; footer") == NULL);
    } else {
        HT_CHECK(has_lines_in_order((const char*)dump.data,
                                    "\n}\nFileId: R 16 bytes \nCreationTime: S \"\n"
                                    "Creator: S \"Velkor FBX Native version \n build=\n"
                                    "; footer at offset "));
    }
    /* Versions up to 7500 carry no "OtherFlags". */
    HT_CHECK(strstr((const char*)dump.data, "OtherFlags") == NULL);
    /* The creation time comes from the clock. */
    yearText = strstr((const char*)dump.data, "    Year: ");
    /* Skips the label and the type prefix to reach the digits. Without a year line the year stays
       0 and the range check below fails. */
    if (yearText != NULL) {
        year = atoi(yearText + strlen("    Year: ") + strlen(num));
    }
    localtime_r(&now, &local);
    /* One year of slack on either side keeps the check from failing when the year turns between
       the export and the clock reading, or when the two differ by a time zone. */
    HT_CHECK(year >= local.tm_year + 1900 - 1 && year <= local.tm_year + 1900 + 1);
    free(dump.data);
}

/* A dump without the records and fields that depend on the creation time. */
static void strip_time(Bytes* dump) {
    static const char* const kTimeLines[] = {
        "Year:",   "Month:",       "Day:",          "Hour:",   "Minute:",
        "Second:", "Millisecond:", "CreationTime:", "FileId:", NULL};
    /* The text is compacted in place: `out` trails `line` or equals it, so nothing unread is
       overwritten. The ranges can overlap, hence memmove. */
    char* text = (char*)dump->data;
    char* out = text;
    char* line = text;
    while (*line != '\0') {
        char* end = strchr(line, '\n');
        /* The length includes the newline, so a dropped line disappears completely and leaves no
           blank line behind. */
        size_t length = end != NULL ? (size_t)(end - line) + 1 : strlen(line);
        const char* trimmed = line;
        int drop = 0;
        int i;
        /* The indentation is skipped only for the comparison, so nested fields such as "Year:" and
           top-level records such as "FileId:" are both recognised, while kept lines retain their
           leading spaces. */
        while (*trimmed == ' ') {
            ++trimmed;
        }
        for (i = 0; kTimeLines[i] != NULL; ++i) {
            drop |= strncmp(trimmed, kTimeLines[i], strlen(kTimeLines[i])) == 0;
        }
        if (strncmp(line, "; footer", 8) == 0) {
            length = (size_t)(strstr(line, ": code ") - line) + 1; /* keep the offset only */
            memmove(out, line, length);
            /* The copied part ends with the colon before "code", which the newline replaces. The
               footer's offset therefore still takes part in the comparison, and a change in file
               size before the footer shows up. */
            out[length - 1] = '\n';
            out += length;
            line = end != NULL ? end + 1 : line + strlen(line);
            continue;
        }
        if (!drop) {
            memmove(out, line, length);
            out += length;
        }
        line += length;
    }
    *out = '\0';
    dump->size = (size_t)(out - text);
}

/* --- Cases ------------------------------------------------------------------------------ */

static void test_every_version_and_encoding(void) {
    char folder[1024];
    int index;
    int isAscii;
    make_empty_folder(folder, sizeof folder, "versions");
    /* Covers each version index in binary first and then in ASCII, under a file name of its own,
       so that the final entry count shows whether any output is missing or left over. */
    for (index = 0; index < VKFBX_VERSION_INDEX_COUNT; ++index) {
        for (isAscii = 0; isAscii <= 1; ++isAscii) {
            char path[1200];
            VkFbxContext* context;
            snprintf(path, sizeof path, "%s/empty_v%d_%s.fbx", folder, index,
                     isAscii ? "ascii" : "binary");
            context = ht_open_context(path, index, isAscii);
            HT_CHECK(sceneRootNode(context) != NULL);
            HT_CHECK(strcmp(exportErrorText(context), "") == 0);
            HT_CHECK(exportScene(context));
            HT_CHECK(strcmp(exportErrorText(context), "") == 0);
            if (isAscii) {
                check_ascii_file(path, VkFbxFileVersionOfIndex(index));
            } else {
                check_binary_file(path, VkFbxFileVersionOfIndex(index));
            }
            check_dump(path, VkFbxFileVersionOfIndex(index), isAscii);
            disposeContext(&context);
            HT_CHECK(context == NULL);
        }
    }
    /* Twelve files and nothing else: no temporary file is left beside them. */
    HT_CHECK(count_entries(folder) == 12);
}

/* Exports twice from one context and compares the dumps without their time-dependent parts, which
   would reveal state carried over from the first export, such as records written twice. */
static void test_repeated_export_writes_anew(void) {
    char folder[1024];
    char path[1200];
    VkFbxContext* context;
    Bytes first;
    Bytes second;
    make_empty_folder(folder, sizeof folder, "repeat");
    snprintf(path, sizeof path, "%s/twice.fbx", folder);
    context = ht_open_context(path, 5, 0);
    HT_CHECK(exportScene(context));
    if (dump_file(path, &first)) {
        /* With the first file gone, the second dump can only succeed if the second export really
           creates the file again. */
        HT_CHECK(unlink(path) == 0);
        HT_CHECK(exportScene(context));
        HT_CHECK(dump_file(path, &second));
        if (second.data != NULL) {
            strip_time(&first);
            strip_time(&second);
            HT_CHECK(strcmp((const char*)first.data, (const char*)second.data) == 0);
        }
        free(second.data);
    }
    free(first.data);
    HT_CHECK(count_entries(folder) == 1);
    disposeContext(&context);
}

/* Calls the interface with null handles and with a context that was created but not initialised.
   Errors are expected as return values, and passing no place for the error text must work as well. */
static void test_null_handles_and_lifecycle(void) {
    const char* error = NULL;
    VkFbxContext* context;
    VkFbxContext* none = NULL;

    HT_CHECK(!initializeContext(NULL, "x.fbx", 1, 0, 0, &error, 1.0f));
    HT_CHECK(error != NULL && strcmp(error, "null pointer for pContext") == 0);
    HT_CHECK(!initializeContext(NULL, "x.fbx", 1, 0, 0, NULL, 1.0f));
    HT_CHECK(!exportScene(NULL));
    HT_CHECK(exportErrorText(NULL) == NULL);
    HT_CHECK(sceneRootNode(NULL) == NULL);
    disposeContext(NULL);
    disposeContext(&none);
    HT_CHECK(none == NULL);

    /* Created but not initialised: nothing to export, no scene. */
    context = createContext();
    HT_CHECK(context != NULL);
    HT_CHECK(!exportScene(context));
    HT_CHECK(sceneRootNode(context) == NULL);
    HT_CHECK(exportErrorText(context) != NULL && exportErrorText(context)[0] == '\0');
    disposeContext(&context);
    HT_CHECK(context == NULL);
    /* The first call set the handle to NULL, so disposing through the same variable again must
       have no effect. */
    disposeContext(&context);
    HT_CHECK(context == NULL);
}

/* Each row has one bad argument and names the parameter that the error text must mention. The
   version rows sit just outside the valid range 0 to 5 on both sides, plus one far above it. */
static void test_initialisation_refusals(void) {
    static const struct {
        int versionIndex;
        float scaleFactor;
        const char* fileName;
        const char* reason;
    } kCases[] = {
        {-1, 1.0f, "x.fbx", "pVersionIndex"},   {6, 1.0f, "x.fbx", "pVersionIndex"},
        {1000, 1.0f, "x.fbx", "pVersionIndex"}, {1, 0.0f, "x.fbx", "pScaleFactor"},
        {1, -1.0f, "x.fbx", "pScaleFactor"},    {1, 1.0f, NULL, "pFileName"},
    };
    size_t i;
    for (i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        VkFbxContext* context = createContext();
        const char* error = NULL;
        HT_CHECK(!initializeContext(context, kCases[i].fileName, kCases[i].versionIndex, 0, 0,
                                    &error, kCases[i].scaleFactor));
        HT_CHECK(error != NULL && strstr(error, kCases[i].reason) != NULL);
        /* The same context is tried again without an error pointer, so the refusal must not depend
           on the caller asking for the reason. The checks after it confirm that neither attempt
           left a scene or anything to export. */
        HT_CHECK(!initializeContext(context, kCases[i].fileName, kCases[i].versionIndex, 0, 0, NULL,
                                    kCases[i].scaleFactor));
        HT_CHECK(sceneRootNode(context) == NULL);
        HT_CHECK(!exportScene(context));
        disposeContext(&context);
        HT_CHECK(context == NULL);
    }
}

static void test_second_initialisation_is_refused(void) {
    char folder[1024];
    char first[1200];
    char second[1200];
    const char* error = NULL;
    VkFbxContext* context;
    VkFbxNode* root;
    struct stat info;
    make_empty_folder(folder, sizeof folder, "reinit");
    snprintf(first, sizeof first, "%s/first.fbx", folder);
    snprintf(second, sizeof second, "%s/second.fbx", folder);
    context = ht_open_context(first, 4, 0);
    root = sceneRootNode(context);
    /* Asks for a different file and version index than the first call, so any setting taken over
       from the refused call would show in the checks below. */
    HT_CHECK(!initializeContext(context, second, 1, 1, 0, &error, 1.0f));
    HT_CHECK(error != NULL && strstr(error, "already initialised") != NULL);
    /* The context is unchanged: same scene, same target, same version. */
    HT_CHECK(sceneRootNode(context) == root);
    HT_CHECK(exportScene(context));
    HT_CHECK(stat(first, &info) == 0);
    HT_CHECK(stat(second, &info) != 0);
    /* Version index 4 stands for 7400. This fails if either the version or the binary encoding had
       changed. */
    check_binary_file(first, 7400);
    disposeContext(&context);
}

/* Expects the export to fail with a text that contains `textPart`, and the folder to hold exactly
   `expectedEntries` entries afterwards, which also exposes temporary files left behind. */
static void check_failed_export(VkFbxContext* context, const char* folder, int expectedEntries,
                                const char* textPart) {
    const char* text;
    HT_CHECK(!exportScene(context));
    text = exportErrorText(context);
    HT_CHECK(text != NULL && text[0] != '\0');
    if (text != NULL && strstr(text, textPart) == NULL) {
        fprintf(stderr, "export error text \"%s\" does not mention \"%s\"\n", text, textPart);
        HT_CHECK(!"error text says why");
    }
    HT_CHECK(count_entries(folder) == expectedEntries);
}

static void test_failed_exports(void) {
    char folder[1024];
    char path[1200];
    VkFbxContext* context;
    struct stat info;

    make_empty_folder(folder, sizeof folder, "failures");

    /* A folder that does not exist. */
    snprintf(path, sizeof path, "%s/missing/out.fbx", folder);
    context = ht_open_context(path, 5, 0);
    /* Zero entries also shows that the export did not create the missing parent folder. */
    check_failed_export(context, folder, 0, "missing/out.fbx");
    disposeContext(&context);

    /* A path that names a folder: the folder stays, nothing is written beside it. */
    snprintf(path, sizeof path, "%s/folder.fbx", folder);
    HT_CHECK(mkdir(path, 0755) == 0);
    context = ht_open_context(path, 1, 1);
    check_failed_export(context, folder, 1, "folder.fbx");
    HT_CHECK(stat(path, &info) == 0 && S_ISDIR(info.st_mode));
    disposeContext(&context);
    /* Removed so that the checks below can again expect an empty scratch folder. */
    rmdir(path);

    /* A folder nobody may write into, not even the super-user. */
    context = ht_open_context("/proc/vkfbx_host_context.fbx", 0, 0);
    check_failed_export(context, folder, 0, "vkfbx_host_context.fbx");
    disposeContext(&context);

    /* An empty file name. */
    context = ht_open_context("", 2, 0);
    check_failed_export(context, folder, 0, "filename");
    disposeContext(&context);

    /* A folder without write permission (the super-user may write anyway). */
    if (geteuid() != 0) {
        char locked[1100];
        snprintf(locked, sizeof locked, "%s/locked", folder);
        /* Mode 0555 still allows the folder to be listed, so count_entries can confirm that
           nothing was written into it. */
        HT_CHECK(mkdir(locked, 0555) == 0);
        snprintf(path, sizeof path, "%s/out.fbx", locked);
        context = ht_open_context(path, 3, 0);
        check_failed_export(context, locked, 0, "out.fbx");
        disposeContext(&context);
        rmdir(locked);
    }
}

/* A write that fails halfway (the file size limit stops it) keeps the previous file as it was
 * and leaves no temporary file. */
static void test_failed_export_keeps_previous_file(void) {
    char folder[1024];
    char path[1200];
    int index;
    make_empty_folder(folder, sizeof folder, "previous");
    /* By default this signal ends the process when a write exceeds the file size limit. Ignored,
       the write fails with an error instead, which the exporter can report. */
    signal(SIGXFSZ, SIG_IGN);
    /* The step visits just the first and the last version index, 0 and 5, and so covers both the
       4-byte and the 8-byte record layout. */
    for (index = 0; index < VKFBX_VERSION_INDEX_COUNT; index += VKFBX_VERSION_INDEX_COUNT - 1) {
        VkFbxContext* context;
        struct rlimit original;
        struct rlimit limited;
        Bytes before;
        Bytes after;
        const char* text;
        snprintf(path, sizeof path, "%s/previous_v%d.fbx", folder, index);
        context = ht_open_context(path, index, 0);
        HT_CHECK(exportScene(context));
        HT_CHECK(read_bytes(path, &before));

        HT_CHECK(getrlimit(RLIMIT_FSIZE, &original) == 0);
        limited = original;
        /* Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
           the soft one again without special rights. 64 bytes leave room for the 27-byte file
           header but not for the whole file. */
        limited.rlim_cur = 64;
        HT_CHECK(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        HT_CHECK(!exportScene(context));
        /* The limit applies to the whole process, so it is lifted right after the export, before
           the recovery export further down needs to write a full file. */
        HT_CHECK(setrlimit(RLIMIT_FSIZE, &original) == 0);

        text = exportErrorText(context);
        HT_CHECK(text != NULL && text[0] != '\0');
        HT_CHECK(read_bytes(path, &after));
        HT_CHECK(before.data != NULL && after.data != NULL && same_bytes(&before, &after));
        /* The file from index 0 stays in the folder, so the second round expects two entries. */
        HT_CHECK(count_entries(folder) == (index == 0 ? 1 : 2));

        /* The context recovers: the next export succeeds and clears the text. */
        HT_CHECK(exportScene(context));
        HT_CHECK(strcmp(exportErrorText(context), "") == 0);
        free(before.data);
        free(after.data);
        disposeContext(&context);
    }
    signal(SIGXFSZ, SIG_DFL);
}

/* Exports neither read nor change the process locale: a host running with a decimal comma
 * keeps it. The locale is compiled into the scratch folder when the system has none. */
static void test_locale_is_left_alone(void) {
    static const char* const kLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", NULL};
    char folder[1024];
    char path[1200];
    char before[256];
    const char* current = NULL;
    int i;
    int index;
    for (i = 0; kLocales[i] != NULL && current == NULL; ++i) {
        current = setlocale(LC_NUMERIC, kLocales[i]);
    }
    if (current == NULL) {
        char locales[1024];
        char command[2048];
        ht_scratch_path(locales, sizeof locales, "locales");
        mkdir(locales, 0755);
        snprintf(command, sizeof command,
                 "localedef -i de_DE -f UTF-8 '%s/de_DE.UTF-8' >/dev/null 2>&1", locales);
        /* The exit status of localedef is not examined, only whether a shell could be started; the
           setlocale call below decides whether a usable locale came out. */
        if (system(command) != -1) {
            /* The C library looks for locales in the folder named by LOCPATH, so it must be set
               before setlocale is called. */
            setenv("LOCPATH", locales, 1);
            current = setlocale(LC_NUMERIC, "de_DE.UTF-8");
        }
    }
    if (current == NULL) {
        fprintf(stderr,
                "SKIP locale check: no locale with a decimal comma is installed and localedef "
                "could not build one\n");
        return;
    }
    /* Copied because the string returned by setlocale may be overwritten by later calls, including
       the queries in the loop below. */
    snprintf(before, sizeof before, "%s", current);
    HT_CHECK(localeconv()->decimal_point[0] == ',');
    make_empty_folder(folder, sizeof folder, "locale");
    for (index = 0; index < VKFBX_VERSION_INDEX_COUNT; index += VKFBX_VERSION_INDEX_COUNT - 1) {
        VkFbxContext* context;
        snprintf(path, sizeof path, "%s/locale_v%d.fbx", folder, index);
        context = ht_open_context(path, index, 1);
        HT_CHECK(exportScene(context));
        /* With NULL, setlocale only reports the current setting and changes nothing. */
        HT_CHECK(strcmp(setlocale(LC_NUMERIC, NULL), before) == 0);
        HT_CHECK(localeconv()->decimal_point[0] == ',');
        check_ascii_file(path, VkFbxFileVersionOfIndex(index));
        disposeContext(&context);
    }
    setlocale(LC_NUMERIC, "C");
}

/* The helper library is opened and the context functions are resolved before the first case runs.
   The value from ht_finish becomes the exit status of the process. */
int main(int argc, char** argv) {
    ht_open(argc, argv);
    ht_resolve_context();

    test_null_handles_and_lifecycle();
    test_initialisation_refusals();
    test_every_version_and_encoding();
    test_repeated_export_writes_anew();
    test_second_initialisation_is_refused();
    test_failed_exports();
    test_failed_export_keeps_previous_file();
    test_locale_is_left_alone();
    return ht_finish();
}
