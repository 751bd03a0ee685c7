/*
 * Reads an FBX file back for host tests: runs the project's record reader tools/fbxdump (its
 * path in the environment variable VKFBX_TEST_FBXDUMP) on the file and parses the indented
 * text it prints into a tree of records, so that a test can look at records and values the
 * same way for binary and ASCII files.
 *
 * One dump line is "NAME: VALUE, VALUE ... {" (block) or without the brace; children are
 * indented two more spaces; a block closes with "}". Values are "S \"text\"" (strings with
 * \\, \" and \xNN escapes), a type letter and a number ("L 42", "D 1.5") in binary files, a
 * bare number or word in ASCII files, and arrays "d[16] raw {..}" or "*16 {..}". Lines
 * starting with ';' are the reader's summaries.
 *
 * It uses popen: the including file defines _POSIX_C_SOURCE 200809L before any include.
 */
#ifndef VKFBX_HTDUMP_H
#define VKFBX_HTDUMP_H

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef enum HtValueKind { HT_STRING, HT_NUMBER, HT_WORD, HT_ARRAY } HtValueKind;

typedef struct HtValue {
    HtValueKind kind;
    char type;       /* binary type code ('S', 'L', 'I', 'D', 'd'...); 0 for ASCII scalars */
    char* text;      /* strings: the bytes, unescaped; numbers and words: their text */
    size_t length;   /* byte length of text (strings may hold zero bytes) */
    int64_t integer; /* numbers: the value when it is an integer */
    double real;     /* numbers: the value */
    double* reals;   /* arrays: the elements */
    size_t count;    /* arrays: element count */
} HtValue;

typedef struct HtRecord {
    char* name;
    HtValue* values;
    size_t valueCount;
    struct HtRecord* children;
    size_t childCount;
    int hasBlock;
} HtRecord;

/* A whole dump: the top-level records of the first section, and the summary line. */
typedef struct HtDump {
    HtRecord root; /* name "", its children are the top-level records */
    char* summary; /* the first ';' line, e.g. "; binary FBX 7400, 32-bit records, 1 section(s)" */
    int binary;
} HtDump;

static inline char* ht_strndup(const char* text, size_t length) {
    char* copy = (char*)malloc(length + 1);
    if (copy == NULL) {
        fprintf(stderr, "out of memory\n");
        exit(2);
    }
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

static inline void* ht_grow(void* items, size_t count, size_t size) {
    void* grown = realloc(items, (count + 1) * size);
    if (grown == NULL) {
        fprintf(stderr, "out of memory\n");
        exit(2);
    }
    memset((char*)grown + count * size, 0, size);
    return grown;
}

static inline int ht_hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/* Parses a quoted string at *p (at the opening quote); advances past the closing quote. */
static inline int ht_parse_string(const char** p, HtValue* value) {
    const char* s = *p + 1;
    char* out = (char*)malloc(strlen(s) + 1);
    size_t n = 0;
    if (out == NULL) {
        return 0;
    }
    while (*s != '\0' && *s != '"') {
        if (*s == '\\') {
            ++s;
            if (*s == 'x') {
                int high = ht_hex_digit(s[1]), low = high < 0 ? -1 : ht_hex_digit(s[2]);
                if (low < 0) {
                    free(out);
                    return 0;
                }
                out[n++] = (char)(high * 16 + low);
                s += 3;
                continue;
            }
            if (*s == '\0') {
                break;
            }
        }
        out[n++] = *s++;
    }
    if (*s != '"') {
        free(out);
        return 0;
    }
    out[n] = '\0';
    value->kind = HT_STRING;
    value->text = out;
    value->length = n;
    *p = s + 1;
    return 1;
}

static inline void ht_set_number(HtValue* value, const char* text, size_t length) {
    char* end = NULL;
    value->text = ht_strndup(text, length);
    value->length = length;
    value->integer = strtoll(value->text, &end, 10);
    value->real = strtod(value->text, &end);
    value->kind = (end != value->text && *end == '\0') ? HT_NUMBER : HT_WORD;
}

/* Parses the "{a,b,c}" element list at *p (at the brace). */
static inline int ht_parse_elements(const char** p, HtValue* value) {
    const char* s = *p;
    if (*s != '{') {
        return 0;
    }
    ++s;
    value->kind = HT_ARRAY;
    while (*s != '}' && *s != '\0') {
        char* end = NULL;
        double element = strtod(s, &end);
        if (end == s) {
            return 0;
        }
        /* Doubling at powers of two: arrays of meshes hold millions of elements. */
        if ((value->count & (value->count - 1)) == 0) {
            const size_t room = value->count == 0 ? 1 : 2 * value->count;
            double* grown = (double*)realloc(value->reals, room * sizeof(double));
            if (grown == NULL) {
                fprintf(stderr, "out of memory\n");
                exit(2);
            }
            value->reals = grown;
        }
        value->reals[value->count++] = element;
        s = end;
        if (*s == ',') {
            ++s;
        }
    }
    if (*s != '}') {
        return 0;
    }
    *p = s + 1;
    return 1;
}

/* Parses one value at *p; advances past it. */
static inline int ht_parse_value(const char** p, HtValue* value) {
    const char* s = *p;
    if (*s == '"') {
        return ht_parse_string(p, value);
    }
    if (s[0] != '\0' && s[1] == ' ' && s[2] == '"' && s[0] == 'S') {
        value->type = 'S';
        *p = s + 2;
        return ht_parse_string(p, value);
    }
    if (*s == '*' || (s[0] != '\0' && s[1] == '[')) {
        const char* brace = strchr(s, '{');
        value->type = *s == '*' ? 0 : s[0];
        if (brace == NULL) {
            return 0;
        }
        *p = brace;
        return ht_parse_elements(p, value);
    }
    if (s[0] != '\0' && s[0] != '-' && (s[0] < '0' || s[0] > '9') && s[1] == ' ' && s[2] != '{' &&
        s[2] != '\0') {
        value->type = s[0]; /* binary scalar: type letter, blank, number */
        s += 2;
    }
    {
        size_t length = strcspn(s, ",{");
        while (length > 0 && s[length - 1] == ' ') {
            --length;
        }
        ht_set_number(value, s, length);
        *p = s + length;
    }
    return 1;
}

/* Parses the record line `line` (indentation already removed) into `record`. */
static inline int ht_parse_record_line(const char* line, HtRecord* record) {
    const char* colon = strchr(line, ':');
    const char* s;
    if (colon == NULL) {
        return 0;
    }
    record->name = ht_strndup(line, (size_t)(colon - line));
    s = colon + 1;
    for (;;) {
        while (*s == ' ') {
            ++s;
        }
        if (*s == '\0') {
            return 1;
        }
        if (*s == '{' && s[1] == '\0') {
            record->hasBlock = 1;
            return 1;
        }
        record->values = (HtValue*)ht_grow(record->values, record->valueCount, sizeof(HtValue));
        if (!ht_parse_value(&s, &record->values[record->valueCount])) {
            return 0;
        }
        ++record->valueCount;
        while (*s == ' ') {
            ++s;
        }
        if (*s == ',') {
            ++s;
        }
    }
}

typedef struct HtLines {
    char** lines;
    size_t count;
    size_t next;
} HtLines;

/* Reads records at `depth` into parent's children until a closing brace or the end. */
static inline int ht_parse_block(HtLines* in, HtRecord* parent, size_t depth) {
    while (in->next < in->count) {
        const char* line = in->lines[in->next];
        size_t indent = strspn(line, " ");
        if (line[0] == ';') {
            ++in->next;
            continue;
        }
        if (strcmp(line + indent, "}") == 0) {
            if (indent != depth * 2 - 2) {
                return 0;
            }
            ++in->next;
            return 1;
        }
        if (indent != depth * 2) {
            return 0;
        }
        ++in->next;
        parent->children =
            (HtRecord*)ht_grow(parent->children, parent->childCount, sizeof(HtRecord));
        {
            HtRecord* record = &parent->children[parent->childCount++];
            if (!ht_parse_record_line(line + indent, record)) {
                return 0;
            }
            if (record->hasBlock && !ht_parse_block(in, record, depth + 1)) {
                return 0;
            }
        }
    }
    return depth == 0;
}

/* Runs fbxdump on `path` and parses its output into `dump`. Returns 1 on success; 0 when
 * fbxdump rejects the file or prints something unexpected (the reason goes to stderr). */
static inline int ht_dump_read(const char* path, HtDump* dump) {
    const char* tool = getenv("VKFBX_TEST_FBXDUMP");
    char command[4096];
    HtLines in;
    char* text = NULL;
    size_t size = 0, capacity = 0;
    FILE* pipe;
    int status, ok;
    memset(dump, 0, sizeof *dump);
    memset(&in, 0, sizeof in);
    if (tool == NULL || tool[0] == '\0') {
        fprintf(stderr, "VKFBX_TEST_FBXDUMP does not name the fbxdump tool\n");
        exit(2);
    }
    /* Strict: this project's files must hold no irregularity at all. */
    snprintf(command, sizeof command, "'%s' --strict --full '%s'", tool, path);
    pipe = popen(command, "r");
    if (pipe == NULL) {
        return 0;
    }
    for (;;) {
        size_t got;
        if (capacity - size < 65536) {
            capacity = capacity * 2 + 65536;
            text = (char*)realloc(text, capacity);
            if (text == NULL) {
                exit(2);
            }
        }
        got = fread(text + size, 1, capacity - size - 1, pipe);
        if (got == 0) {
            break;
        }
        size += got;
    }
    status = pclose(pipe);
    if (text == NULL) {
        return 0;
    }
    text[size] = '\0';
    if (status != 0) {
        fprintf(stderr, "fbxdump rejects %s (status %d)\n", path, status);
        free(text);
        return 0;
    }
    {
        char* line = text;
        while (*line != '\0') {
            char* end = strchr(line, '\n');
            if (end != NULL) {
                *end = '\0';
            }
            in.lines = (char**)ht_grow(in.lines, in.count, sizeof(char*));
            in.lines[in.count++] = line;
            if (end == NULL) {
                break;
            }
            line = end + 1;
        }
    }
    if (in.count > 0 && in.lines[0][0] == ';') {
        dump->summary = ht_strndup(in.lines[0], strlen(in.lines[0]));
        dump->binary = strncmp(in.lines[0], "; binary", 8) == 0;
    }
    dump->root.name = ht_strndup("", 0);
    dump->root.hasBlock = 1;
    ok = ht_parse_block(&in, &dump->root, 0);
    if (!ok) {
        fprintf(stderr, "unexpected fbxdump output for %s near line %zu: %s\n", path, in.next + 1,
                in.next < in.count ? in.lines[in.next] : "(end)");
    }
    free(in.lines);
    free(text);
    return ok;
}

static inline void ht_record_free(HtRecord* record) {
    size_t i;
    for (i = 0; i < record->valueCount; ++i) {
        free(record->values[i].text);
        free(record->values[i].reals);
    }
    free(record->values);
    for (i = 0; i < record->childCount; ++i) {
        ht_record_free(&record->children[i]);
    }
    free(record->children);
    free(record->name);
}

static inline void ht_dump_free(HtDump* dump) {
    ht_record_free(&dump->root);
    free(dump->summary);
    memset(dump, 0, sizeof *dump);
}

/* The first child of `record` named `name` after `after` (null: from the start), or null. */
static inline const HtRecord* ht_find_next(const HtRecord* record, const char* name,
                                           const HtRecord* after) {
    size_t i;
    if (record == NULL) {
        return NULL;
    }
    i = after == NULL ? 0 : (size_t)(after - record->children) + 1;
    for (; i < record->childCount; ++i) {
        if (strcmp(record->children[i].name, name) == 0) {
            return &record->children[i];
        }
    }
    return NULL;
}

static inline const HtRecord* ht_find(const HtRecord* record, const char* name) {
    return record == NULL ? NULL : ht_find_next(record, name, NULL);
}

static inline size_t ht_count(const HtRecord* record, const char* name) {
    size_t n = 0;
    const HtRecord* child = NULL;
    while ((child = ht_find_next(record, name, child)) != NULL) {
        ++n;
    }
    return n;
}

/* Value `index` of `record` as a string (null when it is none), as an integer, as a real. */
static inline const char* ht_string(const HtRecord* record, size_t index) {
    if (record == NULL || index >= record->valueCount) {
        return NULL;
    }
    return record->values[index].kind == HT_STRING || record->values[index].kind == HT_WORD
               ? record->values[index].text
               : NULL;
}

static inline int64_t ht_integer(const HtRecord* record, size_t index) {
    if (record == NULL || index >= record->valueCount) {
        return INT64_MIN;
    }
    return record->values[index].kind == HT_NUMBER ? record->values[index].integer : INT64_MIN;
}

static inline double ht_real(const HtRecord* record, size_t index) {
    if (record == NULL || index >= record->valueCount) {
        return NAN;
    }
    return record->values[index].kind == HT_NUMBER ? record->values[index].real : NAN;
}

/* True when value `index` of `record` is the string `expected`. */
static inline int ht_is_string(const HtRecord* record, size_t index, const char* expected) {
    const char* text = ht_string(record, index);
    return text != NULL && strcmp(text, expected) == 0;
}

/* The "P" record named `property` in the "Properties70" block of `object`, or null. */
static inline const HtRecord* ht_property(const HtRecord* object, const char* property) {
    const HtRecord* block = ht_find(object, "Properties70");
    const HtRecord* p = NULL;
    while ((p = ht_find_next(block, "P", p)) != NULL) {
        const char* name = ht_string(p, 0);
        if (name != NULL && strcmp(name, property) == 0) {
            return p;
        }
    }
    return NULL;
}

#endif /* VKFBX_HTDUMP_H */
