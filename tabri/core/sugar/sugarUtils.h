// String builders and formula-keyed memo tables shared by the PSL
// translation.
//
// Ownership: every string builder returns a new string the caller frees
// (MMfree); the inputs are only read. A memo table lives in the environment
// under its name from sugar_memoize_init to sugar_memoize_quit and owns
// neither its keys nor its values.
#ifndef TABRI_CORE_SUGAR_SUGAR_UTILS_H
#define TABRI_CORE_SUGAR_SUGAR_UTILS_H

#include <cstdint>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The decimal text of value, in a buffer of exactly the size it needs.
char* util_inttostr(int32_t value);
// a, b, c (and d) one after another; none may be null.
char* util_strcat3(const char* a, const char* b, const char* c);
char* util_strcat4(const char* a, const char* b, const char* c, const char* d);

void sugar_memoize_init(KorvuEnv_ptr env, const char* name);
void sugar_memoize_quit(KorvuEnv_ptr env, const char* name);
// Replaces an existing entry for key.
void sugar_memoize(KorvuEnv_ptr env, void* key, void* value, const char* name);
// Null when key has no entry.
void* sugar_memoized(KorvuEnv_ptr env, void* key, const char* name);

#endif
