// Process-wide utilities every package uses: the one allocation wrapper,
// string copying, file-name expansion and search, processor time and the
// data-size limit.
#ifndef KORVU_CORE_UTILS_UTIL_H
#define KORVU_CORE_UTILS_UTIL_H

#include <cstddef>
#include <cstdio>

// The allocation wrapper. No caller is prepared for a null result: on
// exhaustion the out-of-memory hook ends the process.
void* MMalloc(size_t size);
void* MMrealloc(void* block, size_t size);
void MMfree(void* block);

// Typed conveniences over the wrapper.
#define ALLOC(type, num) (static_cast<type*>(MMalloc(sizeof(type) * static_cast<size_t>(num))))
#define REALLOC(type, obj, num) \
  (static_cast<type*>(MMrealloc((obj), sizeof(type) * static_cast<size_t>(num))))
#define FREE(obj) \
  do {            \
    MMfree(obj);  \
    (obj) = 0;    \
  } while (0)

// The hook called with the requested size when an allocation fails.
typedef void (*MMoutOfMemoryHook)(size_t size);
extern MMoutOfMemoryHook MMoutOfMemory;

void MMout_of_memory(size_t size);
void error_out_of_memory(size_t size);
void init_memory();

char* util_strsav(const char* text);
// Whether word is one of the count words, sorted as strcmp orders them.
bool util_is_sorted_word(const char* const* words, size_t count, const char* word);
char* util_tilde_expand(const char* path);
char* util_file_search(const char* name, const char* path_list, const char* mode);
char* util_path_search(const char* name);
long util_cpu_time();
void util_print_cpu_stats(FILE* file);
size_t getSoftDataLimit();

#endif
