// Small services of the core: the package's timers, text and number helpers,
// path and file helpers, XML escaping and a re-entrant option parser.
#ifndef KORVU_CORE_UTILS_UTILS_H
#define KORVU_CORE_UTILS_UTILS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct lsDesc_TAG* lsList;

// Package hooks: the timer table stored under "hash_timers".
void Utils_pkg_init(KorvuEnv_ptr env);
void Utils_pkg_quit(KorvuEnv_ptr env);

// Timers by name, keyed by the name's address: pass the same text pointer.
void Utils_start_timer(KorvuEnv_ptr env, const char* name);
void Utils_stop_timer(KorvuEnv_ptr env, const char* name);
void Utils_reset_timer(KorvuEnv_ptr env, const char* name);
void Utils_print_timer(KorvuEnv_ptr env, const char* name, const char* message);

// Destroys a generic list whose data are generic lists, and those lists
// (their own data are not freed).
void Utils_FreeListOfLists(lsList list);

// Value kinds of a macro substitution.
enum SubstValueKind { SUBST_STRING = 0, SUBST_INTEGER = 1, SUBST_FLOATING = 2, SUBST_UNDEF = 4 };

typedef struct SubstString {
  const char* pattern;
  int kind;  // a SubstValueKind; any other kind is formatted like a pointer
  union {
    const char* string;
    int integer;
    double floating;
    void* pointer;
  } value;
  const char* format;  // printf-style, for the value
} SubstString;

// Replaces in place, left to right, every occurrence of the pattern in text
// (a buffer of size bytes) by the formatted value. A replacement that would
// not fit in the buffer is left unexpanded and the expansion stops there.
void apply_string_macro_expansion(const SubstString* subst, char* text, size_t size);

// Decimal readers: 0 on success, 1 on failure (see the definitions).
int util_str2int(const char* text, int* out);
int util_str2long(const char* text, int64_t* out);
int util_str2int_incr(const char* text, char** end, int* out);
bool util_is_string_null(const char* text);
int Utils_strcasecmp(const char* a, const char* b);
// Decimal text of n (MMalloc); any int, not only positive ones.
char* Utils_int_to_str(int n);
// ceil(log10(n)) + 2 for n > 0: enough for n's text and its terminator.
int Utils_int_size_as_string(int n);
// Number of significant bits of n; 1 for 0.
int Utils_log2_round(uint64_t n);
// Three-way comparator of two ints, for qsort.
int Utils_ptr_compar(const void* a, const void* b);
// Writes text with XML's special characters escaped and every control
// character made well-formed; nothing for a null text.
void Utils_str_escape_xml_file(const char* text, FILE* file);

// Paths and files.
const char* Utils_StripPath(const char* path);
void Utils_StripPathNoExtension(const char* path, char* out);
void Utils_StripPathNoFilenameNoExtension(const char* path, char* out);
// Creates a unique empty file from a template ending in "XXXXXX" in the
// directory (null: TEMPDIR, else "/tmp"; on failure the working directory)
// and returns its new path (MMalloc), or null. The file is left in place,
// so the name stays reserved until the caller removes it.
char* Utils_get_temp_filename_in_dir(const char* directory, const char* templ);
// The same, returning the file open for reading and writing and its path in
// *path (MMalloc): no one can swap the file between creating and opening it.
FILE* Utils_open_temp_file_in_dir(const char* directory, const char* templ, char** path);
bool Utils_file_exists(const char* path);
bool Utils_is_directory(const char* path);
bool Utils_exe_file_exists(const char* path);
bool Utils_file_can_be_written(const char* path);
// Both exist and are the same file: same device and same inode.
bool Utils_files_are_the_same(const char* path1, const char* path2);
bool Utils_file_exists_in_directory(const char* name, const char* directory);
bool Utils_file_exists_in_paths(const char* name, const char* paths, const char* separators);
char* Utils_util_tilde_expand(const char* path);
// Copies the rest of from into to; false at the first short write.
bool Utils_fcopy(FILE* from, FILE* to);

// A re-entrant getopt: one state per parse.
typedef struct UtilsGetopt {
  char* optarg;  // the current option's argument, or null
  int optind;    // next element of argv to examine; 0 before the first call
  char* scan;    // rest of the current cluster of option letters, or null
} UtilsGetopt;

void Utils_getopt_init(UtilsGetopt* state);
// The next option letter, '?' for an unknown one or a missing argument, -1
// at the end of the options.
int Utils_getopt(UtilsGetopt* state, int argc, char** argv, const char* letters);

#endif
