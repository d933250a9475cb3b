/*
 * String builders that size their buffer before they write, and memo tables found in the
 * environment by name. A table must be set up before anything is stored or looked up under its
 * name, because the value found there is used without a test for null.
 */
#include "tabri/core/sugar/sugarUtils.h"

#include <cstdio>
#include <cstring>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"

char* util_inttostr(int32_t value) {
  // Digits of the magnitude taken as unsigned, so the most negative value
  // needs no special case.
  uint32_t magnitude = value < 0 ? static_cast<uint32_t>(0) - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  // Counts the terminator and a minus sign; the loop adds the digits and runs once even for 0. For
  // -42 that makes 2 + 2 = 4 characters.
  size_t size = 1 + (value < 0 ? 1 : 0);
  do {
    ++size;
    magnitude /= 10;
  } while (magnitude != 0);
  char* text = ALLOC(char, size);
  snprintf(text, size, "%d", value);
  return text;
}

static char* concat(const char* const* parts, int count) {
  size_t size = 1;
  for (int i = 0; i < count; ++i) size += strlen(parts[i]);
  char* text = ALLOC(char, size);
  char* end = text;
  for (int i = 0; i < count; ++i) {
    const size_t len = strlen(parts[i]);
    memcpy(end, parts[i], len);
    end += len;
  }
  *end = '\0';
  return text;
}

char* util_strcat3(const char* a, const char* b, const char* c) {
  const char* parts[] = {a, b, c};
  return concat(parts, 3);
}

char* util_strcat4(const char* a, const char* b, const char* c, const char* d) {
  const char* parts[] = {a, b, c, d};
  return concat(parts, 4);
}

void sugar_memoize_init(KorvuEnv_ptr env, const char* name) {
  KorvuEnv_set_value(env, name, new_assoc());
}

void sugar_memoize_quit(KorvuEnv_ptr env, const char* name) {
  // The table leaves the environment before it is freed, so the name never leads to released
  // memory.
  hash_ptr table = static_cast<hash_ptr>(KorvuEnv_remove_value(env, name));
  clear_assoc(table);
  free_assoc(table);
}

void sugar_memoize(KorvuEnv_ptr env, void* key, void* value, const char* name) {
  insert_assoc(static_cast<hash_ptr>(KorvuEnv_get_value(env, name)), key, value);
}

void* sugar_memoized(KorvuEnv_ptr env, void* key, const char* name) {
  return find_assoc(static_cast<hash_ptr>(KorvuEnv_get_value(env, name)), key);
}
