/*
 * Wraps the C allocator so that exhaustion goes to a replaceable hook, and builds string copying,
 * file-name expansion and resource reporting beside it. MMalloc and MMrealloc call the hook on
 * failure, and both hooks defined here print a message and exit. Strings returned to callers come
 * from util_strsav and are released with MMfree. File search builds a candidate for one directory
 * after another, expands its tilde and tries to open it. Processor and memory figures come from
 * getrusage, getrlimit and /proc/self/status.
 */
#include "korvu/core/utils/util.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Process-wide, as the allocation wrapper it serves.
MMoutOfMemoryHook MMoutOfMemory = MMout_of_memory;

// A zero-byte request still yields a usable block, so callers never see the
// platform's choice between null and a unique pointer.
static size_t effective_size(size_t size) { return size == 0 ? 8 : size; }

// Should an installed hook return instead of ending the process, the null block would reach the
// caller, so a hook has to exit.
void* MMalloc(size_t size) {
  size = effective_size(size);
  void* block = malloc(size);
  if (block == nullptr) MMoutOfMemory(size);
  return block;
}

// Raising a size of zero to 8 also keeps realloc from being asked to free the block. A null block
// makes this a plain allocation.
void* MMrealloc(void* block, size_t size) {
  size = effective_size(size);
  void* result = realloc(block, size);
  if (result == nullptr) MMoutOfMemory(size);
  return result;
}

void MMfree(void* block) { free(block); }

void MMout_of_memory(size_t size) {
  // Flushed first so that output already printed appears before the error message.
  fflush(stdout);
  fprintf(stderr, "\nout of memory allocating %lu bytes\n", static_cast<unsigned long>(size));
  exit(1);
}

void error_out_of_memory(size_t size) {
  fflush(stdout);
  fprintf(stderr, "\n##################################################\n");
  fprintf(stderr, "### Out of memory allocating %lu bytes\n", static_cast<unsigned long>(size));
  fprintf(stderr, "##################################################\n");
  exit(1);
}

void init_memory() { MMoutOfMemory = error_out_of_memory; }

// A binary search, so an unsorted list can miss words that are in it. A count of zero gives false.
bool util_is_sorted_word(const char* const* words, size_t count, const char* word) {
  return std::binary_search(words, words + count, word,
                            [](const char* a, const char* b) { return strcmp(a, b) < 0; });
}

// A null text gives null; otherwise the caller owns the copy and its closing zero byte.
char* util_strsav(const char* text) {
  if (text == nullptr) return nullptr;
  size_t len = strlen(text);
  char* copy = static_cast<char*>(MMalloc(len + 1));
  memcpy(copy, text, len + 1);
  return copy;
}

static char* strsav_std(const std::string& s) { return util_strsav(s.c_str()); }

static bool is_separator(char c) { return c == '/' || c == '\\'; }

// The result is a fresh string even when nothing was expanded, so callers can free it
// unconditionally. With HOME set to /home/me, "~/x" becomes "/home/me/x" and "~other/x" becomes
// "/home/other/x". The second form is derived from HOME alone, without asking the user database,
// and an unset HOME leaves the path as it was.
char* util_tilde_expand(const char* path) {
  if (path[0] != '~') return util_strsav(path);
  const char* home = getenv("HOME");
  if (home == nullptr) return util_strsav(path);

  size_t user_end = 1;
  while (path[user_end] != '\0' && !is_separator(path[user_end])) ++user_end;
  std::string user(path + 1, user_end - 1);

  std::string home_text;
  if (user.empty()) {
    home_text = home;
  } else {
    // ~user: a sibling of the current user's home directory.
    std::string h(home);
    while (!h.empty() && h.back() == '/') h.pop_back();
    // Trailing slashes are gone by now, so the last slash separates the home directory's own name
    // from its parent. For /home/me the part kept is "/home/".
    size_t slash = h.rfind('/');
    home_text = (slash == std::string::npos ? std::string() : h.substr(0, slash + 1)) + user;
  }
  // The limit applies to the home part; the rest of the path is appended in full.
  if (home_text.size() > 255) home_text.resize(255);
  return strsav_std(home_text + (path + user_end));
}

// Returns the expanded name of the first candidate that opens, or null; the caller frees it. A
// null or empty list means the current directory. The test really opens the file, so a mode that
// creates or truncates has that effect here.
char* util_file_search(const char* name, const char* path_list, const char* mode) {
  std::string paths = (path_list == nullptr || path_list[0] == '\0') ? "." : path_list;
  const char* open_mode = strcmp(mode, "x") == 0 ? "r" : mode;
  size_t start = 0;
  while (true) {
    size_t colon = paths.find(':', start);
    std::string dir = paths.substr(start, colon == std::string::npos ? std::string::npos
                                                                     : colon - start);
    // A directory of "." leaves the name as given, so an absolute name works there as well.
    std::string candidate = dir == "." ? std::string(name) : dir + "/" + name;
    char* expanded = util_tilde_expand(candidate.c_str());
    FILE* f = fopen(expanded, open_mode);
    if (f != nullptr) {
      fclose(f);
      return expanded;
    }
    MMfree(expanded);
    if (colon == std::string::npos) return nullptr;
    start = colon + 1;
  }
}

char* util_path_search(const char* name) { return util_file_search(name, nullptr, "x"); }

// User time in milliseconds for this process plus the children it has waited for; system time is
// left out. Microseconds are cut separately for the two, so 1.0009 s and 2.0009 s add up to 3000.
long util_cpu_time() {
  struct rusage self, children;
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return (self.ru_utime.tv_sec + children.ru_utime.tv_sec) * 1000 +
         self.ru_utime.tv_usec / 1000 + children.ru_utime.tv_usec / 1000;
}

// Reads a "Name:   123 kB" figure of /proc/self/status; -1 when absent.
static long proc_status_kb(const char* key) {
  FILE* f = fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long value = -1;
  size_t key_len = strlen(key);
  while (fgets(line, sizeof(line), f) != nullptr) {
    // The colon test keeps a key from matching a longer field name that begins with it.
    if (strncmp(line, key, key_len) == 0 && line[key_len] == ':') {
      // strtol skips the padding and stops before the unit, so "VmData:   1234 kB" gives 1234.
      value = strtol(line + key_len + 1, nullptr, 10);
      break;
    }
  }
  fclose(f);
  return value;
}

void util_print_cpu_stats(FILE* file) {
  struct rusage ru;
  struct rlimit rl;
  char host[257] = {0};
  long text_kb = proc_status_kb("VmExe");
  long data_kb = proc_status_kb("VmData");
  if (getrusage(RUSAGE_SELF, &ru) != 0 || getrlimit(RLIMIT_DATA, &rl) != 0 || text_kb < 0 ||
      data_kb < 0) {
    fprintf(file, "Usage statistics not available\n");
    return;
  }
  // One byte less than the buffer is offered, so the last zero byte survives if a long host name
  // is cut without a terminator.
  gethostname(host, sizeof(host) - 1);
  double user = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6;
  double sys = ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
  double ticks = (user + sys) * 100.0;
  // Avoids a division by zero in a process that has used no measurable time.
  if (ticks == 0) ticks = 0.001;
  // Linux keeps the resident integrals at zero; the averages then read 0.
  int avg_text = static_cast<int>(ru.ru_ixrss / ticks + 0.5);
  int avg_data = static_cast<int>((ru.ru_idrss + ru.ru_isrss) / ticks + 0.5);
  // An unlimited value prints as -1; others are turned from bytes into kilobytes.
  auto limit_kb = [](rlim_t v) {
    return v == RLIM_INFINITY ? -1 : static_cast<int>(v / 1024);
  };
  long data_init_kb = data_kb;  // the platform does not split initialized data
  fprintf(file, "Runtime Statistics\n");
  fprintf(file, "------------------\n");
  fprintf(file, "Machine name: %s\n", host);
  fprintf(file, "User time   %6.3f seconds\n", user);
  fprintf(file, "System time %6.3f seconds\n\n", sys);
  fprintf(file, "Average resident text size       = %5dK\n", avg_text);
  fprintf(file, "Average resident data+stack size = %5dK\n", avg_data);
  fprintf(file, "Maximum resident size            = %5ldK\n\n", ru.ru_maxrss);
  fprintf(file, "Virtual text size                = %5ldK\n", text_kb);
  fprintf(file, "Virtual data size                = %5ldK\n", data_kb);
  fprintf(file, "    data size initialized        = %5ldK\n", data_init_kb);
  fprintf(file, "    data size uninitialized      = %5ldK\n", 0L);
  fprintf(file, "    data size sbrk               = %5ldK\n", 0L);
  fprintf(file, "Virtual memory limit             = %5dK (%dK)\n\n", limit_kb(rl.rlim_cur),
          limit_kb(rl.rlim_max));
  fprintf(file, "Major page faults = %ld\n", ru.ru_majflt);
  fprintf(file, "Minor page faults = %ld\n", ru.ru_minflt);
  fprintf(file, "Swaps = %ld\n", ru.ru_nswap);
  fprintf(file, "Input blocks = %ld\n", ru.ru_inblock);
  fprintf(file, "Output blocks = %ld\n", ru.ru_oublock);
  fprintf(file, "Context switch (voluntary) = %ld\n", ru.ru_nvcsw);
  fprintf(file, "Context switch (involuntary) = %ld\n", ru.ru_nivcsw);
}

// The soft limit in bytes. A failed query or an unlimited setting gives the fallback of 64 * 1024
// * 1024 bytes.
size_t getSoftDataLimit() {
  const size_t fallback = 67108864;
  struct rlimit rl;
  if (getrlimit(RLIMIT_DATA, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return fallback;
  return static_cast<size_t>(rl.rlim_cur);
}
