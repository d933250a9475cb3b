#include "korvu/core/utils/invalid_code.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Source positions are reported relative to the core's tree (for example
// "utils/assoc.cc"), not as the build machine's absolute path.
static const char* core_relative(const char* file) {
  static const char kRoot[] = "korvu/core/";
  const char* found = nullptr;
  for (const char* p = strstr(file, kRoot); p != nullptr; p = strstr(p + 1, kRoot)) found = p;
  return found != nullptr ? found + sizeof(kRoot) - 1 : file;
}

void util_reached_invalid_code(const char* file, int line, const char* function) {
  fflush(stdout);
  fprintf(stderr, "%s:%d:%s: reached invalid code\n", core_relative(file), line, function);
  exit(4);
}
