/*
 * Gathers small services for the other packages: named timers, text substitution, number parsing
 * and printing, XML escaping, path splitting, temporary files, file tests and option scanning. The
 * timers live in a table stored in the environment, so Utils_pkg_init must run before the timer
 * functions and Utils_pkg_quit after the last of them. The rest keeps no state between calls,
 * except that option scanning holds its position in a record supplied by the caller. Functions
 * returning a newly built string hand it over to the caller to free.
 */
#include "korvu/core/utils/utils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/TimerBench.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/list.h"
#include "korvu/core/utils/util.h"

#define UTILS_HASH_TIMERS "hash_timers"

static hash_ptr utils_timers(KorvuEnv_ptr env) {
  return static_cast<hash_ptr>(KorvuEnv_get_value(env, UTILS_HASH_TIMERS));
}

// The result is null for a name that has no timer yet, which Utils_start_timer relies on to create
// one at first use.
static TimerBench_ptr utils_timer(KorvuEnv_ptr env, const char* name) {
  return TIMER_BENCH(find_assoc(utils_timers(env), name));
}

// Called for the entries while the table is being cleared; returning ST_DELETE has the walk drop
// the entry whose timer was just destroyed.
static enum st_retval utils_timer_destroyer(void* /*key*/, void* timer, void* /*arg*/) {
  TimerBench_destroy(TIMER_BENCH(timer));
  return ST_DELETE;
}

void Utils_pkg_init(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, UTILS_HASH_TIMERS, new_assoc());
}

void Utils_pkg_quit(KorvuEnv_ptr env) {
  // The table leaves the environment first, so nothing can look it up there while its timers are
  // destroyed. The timers must go before the table, which holds the pointers to them.
  hash_ptr timers = static_cast<hash_ptr>(KorvuEnv_remove_value(env, UTILS_HASH_TIMERS));
  clear_assoc_and_free_entries(timers, utils_timer_destroyer);
  free_assoc(timers);
}

void Utils_start_timer(KorvuEnv_ptr env, const char* name) {
  TimerBench_ptr timer = utils_timer(env, name);
  if (timer == nullptr) {
    timer = TimerBench_create(name);
    insert_assoc(utils_timers(env), name, timer);
  }
  TimerBench_start(timer);
}

// Does not create a timer, and passes the lookup result straight on, so the name must have been
// started before. The same holds for resetting and printing.
void Utils_stop_timer(KorvuEnv_ptr env, const char* name) {
  TimerBench_stop(utils_timer(env, name));
}

void Utils_reset_timer(KorvuEnv_ptr env, const char* name) {
  TimerBench_reset(utils_timer(env, name));
}

void Utils_print_timer(KorvuEnv_ptr env, const char* name, const char* message) {
  StreamMgr_ptr streams = static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
  TimerBench_print(utils_timer(env, name), StreamMgr_get_error_stream(streams), message);
}

static void utils_destroy_inner_list(lsGeneric data) {
  lsDestroy(static_cast<lsList>(data), nullptr);
}

// Passes a destructor for the inner lists, which in turn are destroyed without one for their
// elements, so the elements stay with their owners.
void Utils_FreeListOfLists(lsList list) {
  lsDestroy(list, utils_destroy_inner_list);
}

// Replaces occurrences of the pattern in place, from left to right. The format must suit the kind
// of value, as it goes to snprintf unchecked. With the pattern "NAME" and the value "ab", the text
// "x NAME y" becomes "x ab y", for which new_len is 2 + 2 + 2 = 6 and the buffer needs 7 bytes. If
// a replacement does not fit, the earlier ones remain.
void apply_string_macro_expansion(const SubstString* subst, char* text, size_t size) {
  char szSubst[256];
  const size_t pattern_len = strlen(subst->pattern);
  // strstr finds an empty pattern at any position, so the loop would have no end.
  if (pattern_len == 0) return;
  char* at = strstr(text, subst->pattern);
  while (at != nullptr) {
    int chars;
    switch (subst->kind) {
      case SUBST_INTEGER:
        chars = snprintf(szSubst, sizeof szSubst, subst->format, subst->value.integer);
        break;
      case SUBST_FLOATING:
        chars = snprintf(szSubst, sizeof szSubst, subst->format, subst->value.floating);
        break;
      case SUBST_UNDEF:
        UTIL_REACHED_INVALID_CODE();
      case SUBST_STRING:
        chars = snprintf(szSubst, sizeof szSubst, subst->format, subst->value.string);
        break;
      default:
        chars = snprintf(szSubst, sizeof szSubst, subst->format, subst->value.pointer);
        break;
    }
    SNPRINTF_CHECK(chars, sizeof szSubst);
    const size_t value_len = static_cast<size_t>(chars);
    const size_t rest_len = strlen(at + pattern_len);
    const size_t new_len = static_cast<size_t>(at - text) + value_len + rest_len;
    // What does not fit stays as written rather than overrunning the buffer.
    if (new_len + 1 > size) return;
    // The tail, with its zero byte, moves before the value is written, since a longer value would
    // overwrite its start. The two areas can overlap, hence memmove.
    memmove(at + value_len, at + pattern_len, rest_len + 1);
    memcpy(at, szSubst, value_len);
    // The search resumes after the inserted value, so a value that contains its own pattern is not
    // expanded again.
    at = strstr(at + value_len, subst->pattern);
  }
}

// Returns 0 on success and 1 on failure. A number may be followed by a blank or tab and further
// text, so "12 abc" gives 12 while "12abc" fails.
int util_str2int(const char* text, int* out) {
  if (text == nullptr) return 1;
  char* end = nullptr;
  const long long value = strtoll(text, &end, 10);
  if (*end != '\0' && *end != ' ' && *end != '\t') return 1;
  *out = static_cast<int>(value);
  // strtoll clamps what exceeds 64 bits to its own limits, which lie outside the int range, so
  // this test catches that case without errno. The output has been written by then and means
  // nothing when 1 is returned.
  return (value < INT_MIN || value > INT_MAX) ? 1 : 0;
}

// A value beyond 64 bits is a failure too, rather than a silent limit.
int util_str2long(const char* text, int64_t* out) {
  if (text == nullptr) return 1;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would look
  // like a failure here.
  errno = 0;
  const long long value = strtoll(text, &end, 10);
  if (*end != '\0' && *end != ' ' && *end != '\t') return 1;
  *out = value;
  return errno == ERANGE ? 1 : 0;
}

// Parses a number at the start of a longer text and leaves *end at the first character not
// consumed, so that the caller can go on from there: "12,34" gives 12 with *end at the comma.
// Unlike util_str2int, it leaves *out untouched on failure.
int util_str2int_incr(const char* text, char** end, int* out) {
  errno = 0;
  const long long value = strtoll(text, end, 10);
  if ((errno == ERANGE && (value == LLONG_MAX || value == LLONG_MIN)) ||
      (errno != 0 && value == 0) || value < INT_MIN || value > INT_MAX)
    return 1;
  *out = static_cast<int>(value);
  return 0;
}

bool util_is_string_null(const char* text) {
  return text == nullptr || *text == '\0';
}

int Utils_strcasecmp(const char* a, const char* b) {
  return strcasecmp(a, b);
}

// Expects a value of zero or more; zero counts as one digit.
static int decimal_digits(long long n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// For n <= 0, where ceil(log10(n)) has no value, the size of n's own text.
int Utils_int_size_as_string(int n) {
  // Widened before the negation, because -INT_MIN does not fit in an int. For -42 the size is 2
  // digits, the sign and the zero byte, 4 in total.
  if (n <= 0) return decimal_digits(-static_cast<long long>(n)) + (n < 0 ? 1 : 0) + 1;
  // Handled apart because ceil(log10(1)) is 0, whereas decimal_digits(0) is 1.
  if (n == 1) return 2;
  // For n above 1, the digits of n - 1 equal ceil(log10(n)). So 100 gives 2 + 2 = 4, an exact fit,
  // and 42 also gives 4, one byte more than it needs.
  return decimal_digits(n - 1) + 2;
}

char* Utils_int_to_str(int n) {
  const size_t size = static_cast<size_t>(Utils_int_size_as_string(n));
  char* text = ALLOC(char, size);
  SNPRINTF_CHECK(snprintf(text, size, "%d", n), size);
  return text;
}

// Gives the number of bits n occupies: 7 gives 3 and 8 gives 4. Zero is taken apart because
// __builtin_clzll is undefined for it.
int Utils_log2_round(uint64_t n) {
  return n == 0 ? 1 : 64 - __builtin_clzll(n);
}

// The sign of the difference, without computing it: INT_MIN - 1 overflows.
int Utils_ptr_compar(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

// Tab, line feed and carriage return, the blank and "!" become three-digit
// references. XML 1.0 admits no other control character, not even as a
// reference, so those become the replacement character. A silenced stream
// hands no file: the text is dropped, as the stream's printf drops it.
void Utils_str_escape_xml_file(const char* text, FILE* file) {
  if (text == nullptr || file == nullptr) return;
  // Read as unsigned so that bytes above 127, as in UTF-8 text, are not negative and do not fall
  // under the control-character test.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; ++p) {
    const unsigned char c = *p;
    switch (c) {
      case '\t':
      case '\n':
      case '\r':
      case ' ':
      case '!':
        fprintf(file, "&#%03d;", c);
        break;
      case '"':
        fputs("&quot;", file);
        break;
      case '&':
        fputs("&amp;", file);
        break;
      case '\'':
        fputs("&apos;", file);
        break;
      case '<':
        fputs("&lt;", file);
        break;
      case '>':
        fputs("&gt;", file);
        break;
      default:
        if (c < 32)
          fputs("&#65533;", file);
        else
          fputc(c, file);
    }
  }
}

// The result points into the path itself, so it lives as long as the path and must not be freed. A
// path ending in a slash gives an empty name.
const char* Utils_StripPath(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

// Cuts at the last dot, so "d.x/run.tar.gz" gives "run.tar". Stripping the directory first keeps a
// dot there from being taken for the extension. The caller supplies a buffer large enough for the
// name and its zero byte.
void Utils_StripPathNoExtension(const char* path, char* out) {
  const char* name = Utils_StripPath(path);
  const char* dot = strrchr(name, '.');
  const size_t len = dot == nullptr ? strlen(name) : static_cast<size_t>(dot - name);
  memcpy(out, name, len);
  out[len] = '\0';
}

// Keeps what stands before the last slash: "/a/b/c.x" gives "/a/b", and a bare file name gives an
// empty string.
void Utils_StripPathNoFilenameNoExtension(const char* path, char* out) {
  const char* slash = strrchr(path, '/');
  const size_t len = slash == nullptr ? 0 : static_cast<size_t>(slash - path);
  memcpy(out, path, len);
  out[len] = '\0';
}

// mkstemp on directory/template, then on the bare template; the descriptor
// or -1, with the generated path.
static int utils_make_temp(const char* directory, const char* templ, std::string& path) {
  std::string dir;
  if (!util_is_string_null(directory)) {
    dir = directory;
    if (dir.back() == '/') dir.pop_back();
  } else {
    const char* tempdir = getenv("TEMPDIR");
    dir = util_is_string_null(tempdir) ? "/tmp" : tempdir;
  }
  path = dir + "/" + templ;
  int fd = mkstemp(path.data());
  if (fd < 0) {
    // Set afresh from the template, as the first attempt used the directory and may have altered
    // the placeholder characters that mkstemp fills in.
    path = templ;
    fd = mkstemp(path.data());
  }
  return fd;
}

// The file remains on disk, empty and closed, which keeps the name taken; the caller removes it
// and frees the string.
char* Utils_get_temp_filename_in_dir(const char* directory, const char* templ) {
  std::string path;
  const int fd = utils_make_temp(directory, templ, path);
  if (fd < 0) return nullptr;
  close(fd);
  return util_strsav(path.c_str());
}

FILE* Utils_open_temp_file_in_dir(const char* directory, const char* templ, char** path) {
  std::string name;
  const int fd = utils_make_temp(directory, templ, name);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w+");
  if (file == nullptr) {
    // The caller gets no name on this path, so the file just created has to be removed here.
    close(fd);
    unlink(name.c_str());
    return nullptr;
  }
  *path = util_strsav(name.c_str());
  return file;
}

bool Utils_file_exists(const char* path) {
  return access(path, F_OK) == 0;
}

bool Utils_is_directory(const char* path) {
  struct stat info;
  return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool Utils_exe_file_exists(const char* path) {
  return access(path, X_OK) == 0;
}

// Opening for append leaves existing content alone, but creates the file when it is absent, so a
// successful test can leave an empty file behind.
bool Utils_file_can_be_written(const char* path) {
  FILE* file = fopen(path, "a");
  if (file == nullptr) return false;
  fclose(file);
  return true;
}

// Compares device and inode, so different paths, hard links and symbolic links to one file count
// as the same. If either cannot be examined, the answer is false.
bool Utils_files_are_the_same(const char* path1, const char* path2) {
  struct stat s1, s2;
  if (stat(path1, &s1) != 0 || stat(path2, &s2) != 0) return false;
  return s1.st_dev == s2.st_dev && s1.st_ino == s2.st_ino;
}

// Compares whole entry names, so a name containing a slash is not found.
bool Utils_file_exists_in_directory(const char* name, const char* directory) {
  DIR* dir = opendir(directory);
  if (dir == nullptr) return false;
  bool found = false;
  for (struct dirent* entry = readdir(dir); entry != nullptr && !found; entry = readdir(dir))
    found = strcmp(entry->d_name, name) == 0;
  closedir(dir);
  return found;
}

bool Utils_file_exists_in_paths(const char* name, const char* paths, const char* separators) {
  // strtok_r writes zero bytes into its input, so it works on a copy. The separators form a set of
  // characters, and empty pieces between them are skipped.
  std::string copy = paths;
  char* state = nullptr;
  for (char* dir = strtok_r(copy.data(), separators, &state); dir != nullptr;
       dir = strtok_r(nullptr, separators, &state))
    if (Utils_file_exists_in_directory(name, dir)) return true;
  return false;
}

char* Utils_util_tilde_expand(const char* path) {
  return util_tilde_expand(path);
}

// Copies from the current positions and leaves both files open; a short write ends the copy with
// false.
bool Utils_fcopy(FILE* from, FILE* to) {
  char block[1024];
  size_t n;
  while ((n = fread(block, 1, sizeof block, from)) > 0)
    if (fwrite(block, 1, n, to) != n) return false;
  return true;
}

// An optind of 0 marks a scan that has not begun, and a null scan pointer means that no argument
// is partly read.
void Utils_getopt_init(UtilsGetopt* state) {
  state->optarg = nullptr;
  state->optind = 0;
  state->scan = nullptr;
}

// Returns the next option letter, '?' after an error or -1 at the end, when optind is the index of
// the first operand. In letters, a colon after a letter means that it takes an argument. With
// "vo:" and the arguments "-vo out f", the calls return 'v', then 'o' with optarg "out", then -1
// with optind 3. The argument is a pointer into argv, not a copy.
int Utils_getopt(UtilsGetopt* state, int argc, char** argv, const char* letters) {
  state->optarg = nullptr;
  if (state->scan == nullptr || *state->scan == '\0') {
    if (state->optind == 0) state->optind = 1;
    if (state->optind >= argc) return -1;
    char* element = argv[state->optind];
    // An operand, or a lone "-", ends the scan without being consumed.
    if (element[0] != '-' || element[1] == '\0') return -1;
    state->optind += 1;
    // The index has already moved past "--", so the operands begin right after it.
    if (strcmp(element, "--") == 0) return -1;
    state->scan = element + 1;
  }
  const char letter = *state->scan++;
  const char* spec = strchr(letters, letter);
  // The colon is a marker within letters and so cannot be an option itself.
  if (letter == ':' || spec == nullptr) {
    fprintf(stderr, "%s: unknown option %c\n", argv[0], letter);
    return '?';
  }
  if (spec[1] != ':') return letter;
  // The rest of the same element serves as the argument if there is one, so "-oout" and "-o out"
  // are equivalent.
  if (*state->scan != '\0') {
    state->optarg = state->scan;
  } else if (state->optind < argc) {
    state->optarg = argv[state->optind];
    state->optind += 1;
  } else {
    state->scan = nullptr;
    fprintf(stderr, "%s: %c requires an argument\n", argv[0], letter);
    return '?';
  }
  // The argument used up the current element, so the next call must begin with a new one.
  state->scan = nullptr;
  return letter;
}
