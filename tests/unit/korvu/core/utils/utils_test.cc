/*
 * Covers the general helpers: number parsing and printing, macro and XML text expansion, path and
 * file queries, temporary files, option parsing and timers. Text written to a FILE is read back
 * with read_all, and file tests work in a scratch directory that is deleted with its content.
 * Option parsing keeps its position in a caller's state struct, which has to be initialised before
 * each new argument list. Timers are tested first as single objects and then by name through an
 * environment.
 */
#include "korvu/core/utils/utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "unit/cpu_clock.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/UtilsIO.h"
#include "korvu/core/utils/list.h"
#include "korvu/core/utils/TimerBench.h"
#include "korvu/core/utils/util.h"

namespace {

// Rewinding first makes a file that was just written readable from its start.
std::string read_all(FILE* f) {
  rewind(f);
  std::string out;
  // An int keeps EOF distinct from every byte value, including 0xff.
  int c;
  while ((c = fgetc(f)) != EOF) out += static_cast<char>(c);
  return out;
}

std::string escaped(const char* text) {
  FILE* f = tmpfile();
  Utils_str_escape_xml_file(text, f);
  std::string out = read_all(f);
  fclose(f);
  return out;
}

// A scratch directory removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp fills in the name in place, so the template must be a writable array.
    char templ[] = "/tmp/utils_testXXXXXX";
    path_ = mkdtemp(templ);
  }
  ~ScratchDir() {
    std::string cmd = "rm -rf '" + path_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  const std::string& path() const { return path_; }
  // Creates the file, or empties an existing one, and returns its full path. Without content the
  // file is still created.
  std::string file(const char* name, const char* content = "") const {
    std::string p = path_ + "/" + name;
    FILE* f = fopen(p.c_str(), "w");
    fputs(content, f);
    fclose(f);
    return p;
  }

 private:
  std::string path_;
};

TEST(Utils, StrToInt) {
  struct Case {
    const char* text;
    int result;
    int value;
  };
  const Case cases[] = {
      {" 42 \t", 0, 42},          {"-17", 0, -17},      {"", 0, 0}, {"42x", 1, -1}, {"abc", 1, -1},
      {"2147483647", 0, INT_MAX}, {"4294967296", 1, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows which failures leave the value alone: "42x" and "abc" do, while
    // 4294967296 is reported as an error but stores its low 32 bits, which are 0. An empty text
    // succeeds with 0.
    int value = -1;
    EXPECT_EQ(util_str2int(c.text, &value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  int value = 0;
  EXPECT_EQ(util_str2int(nullptr, &value), 1);
  int64_t big = 0;
  EXPECT_EQ(util_str2long("4294967296", &big), 0);
  EXPECT_EQ(big, int64_t{4294967296});
  EXPECT_EQ(util_str2long("99999999999999999999", &big), 1);
  char* end = nullptr;
  const char* text = "12,34";
  // Parsing stops at the first character that is not part of the number, and end then points at
  // the comma.
  EXPECT_EQ(util_str2int_incr(text, &end, &value), 0);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(end, text + 2);
  // This number fits in 64 bits but not in an int, while the next one fits in neither, so two
  // different range limits are tested.
  EXPECT_EQ(util_str2int_incr("4294967296", &end, &value), 1);
  EXPECT_EQ(util_str2int_incr("99999999999999999999", &end, &value), 1);
  EXPECT_TRUE(util_is_string_null(nullptr));
  EXPECT_TRUE(util_is_string_null(""));
  EXPECT_FALSE(util_is_string_null(" "));
  EXPECT_EQ(Utils_strcasecmp("AbC", "aBc"), 0);
}

TEST(Utils, NumberTexts) {
  // The size includes the terminator and is an upper bound, not an exact count: 9 gives 3 although
  // "9" needs 2.
  EXPECT_EQ(Utils_int_size_as_string(1), 2);
  EXPECT_EQ(Utils_int_size_as_string(9), 3);
  EXPECT_EQ(Utils_int_size_as_string(10), 3);
  EXPECT_EQ(Utils_int_size_as_string(11), 4);
  EXPECT_EQ(Utils_int_size_as_string(100), 4);
  // INT_MIN matters because its magnitude does not fit in an int.
  for (int n : {1, 9, 10, 99, 100, 12345, INT_MAX, 0, -1, INT_MIN}) {
    char* text = Utils_int_to_str(n);
    EXPECT_EQ(std::string(text), std::to_string(n));
    EXPECT_LE(strlen(text) + 1, static_cast<size_t>(Utils_int_size_as_string(n)));
    MMfree(text);
  }
  // The result is the number of bits needed to write the value: 8 is 1000 in binary and gives 4.
  // Zero still counts as one bit.
  EXPECT_EQ(Utils_log2_round(0), 1);
  EXPECT_EQ(Utils_log2_round(1), 1);
  EXPECT_EQ(Utils_log2_round(8), 4);
  EXPECT_EQ(Utils_log2_round(UINT64_MAX), 64);
  // A comparator that subtracts would overflow here.
  std::vector<int> v = {3, INT_MIN, INT_MAX, -1, 0};
  qsort(v.data(), v.size(), sizeof(int), Utils_ptr_compar);
  EXPECT_EQ(v, (std::vector<int>{INT_MIN, -1, 0, 3, INT_MAX}));
}

TEST(Utils, MacroExpansion) {
  // The expansion happens in place, so the array is larger than its text and the call gets the
  // full size.
  char text[64] = "out_$N_$N.txt";
  SubstString subst{};
  subst.pattern = "$N";
  // The kind tells which member of value is used, and the format has to match that member.
  subst.kind = SUBST_INTEGER;
  subst.value.integer = 42;
  subst.format = "%d";
  apply_string_macro_expansion(&subst, text, sizeof text);
  EXPECT_STREQ(text, "out_42_42.txt");
  // The value may contain the pattern: the search goes on after it.
  char again[64] = "a$Xb";
  SubstString self{};
  self.pattern = "$X";
  self.kind = SUBST_STRING;
  self.value.string = "[$X]";
  self.format = "%s";
  apply_string_macro_expansion(&self, again, sizeof again);
  EXPECT_STREQ(again, "a[$X]b");
  // An expansion that would not fit stays unexpanded.
  char small[12] = "x$N$N";
  apply_string_macro_expansion(&subst, small, sizeof small);
  EXPECT_STREQ(small, "x4242");
  // The first expansion gives "x12345$N", whose 8 characters and terminator fill the 9 bytes
  // exactly. The second would need 12, so the last pattern stays.
  char tight[9] = "x$N$N";
  subst.value.integer = 12345;
  apply_string_macro_expansion(&subst, tight, sizeof tight);
  EXPECT_STREQ(tight, "x12345$N");
}

TEST(Utils, XmlEscaping) {
  // Whitespace and "!" become three-digit decimal references, while characters special to XML get
  // their named forms.
  EXPECT_EQ(escaped("a<b c"), "a&lt;b&#032;c");
  EXPECT_EQ(escaped("\"&'>!"), "&quot;&amp;&apos;&gt;&#033;");
  EXPECT_EQ(escaped("\t\n\r"), "&#009;&#010;&#013;");
  // Other control characters have no well-formed XML 1.0 form at all.
  EXPECT_EQ(escaped("x\x01\x0b\x0c\x1fy"), "x&#65533;&#65533;&#65533;&#65533;y");
  // Bytes from 0x7f up pass unchanged, so UTF-8 sequences stay whole.
  EXPECT_EQ(escaped("z\x7f\xc3\xa9"), "z\x7f\xc3\xa9");
  EXPECT_EQ(escaped(nullptr), "");
}

TEST(Utils, Paths) {
  EXPECT_STREQ(Utils_StripPath("a/b/c.txt"), "c.txt");
  EXPECT_STREQ(Utils_StripPath("plain"), "plain");
  char out[64];
  // Only the last extension is removed, so "name.tar.gz" keeps ".tar".
  Utils_StripPathNoExtension("dir/name.tar.gz", out);
  EXPECT_STREQ(out, "name.tar");
  Utils_StripPathNoExtension("dir/noext", out);
  EXPECT_STREQ(out, "noext");
  Utils_StripPathNoFilenameNoExtension("a/b/c.txt", out);
  EXPECT_STREQ(out, "a/b");
  // A file in the root directory gives an empty text, the same as a name with no directory at all.
  Utils_StripPathNoFilenameNoExtension("/c.txt", out);
  EXPECT_STREQ(out, "");
  Utils_StripPathNoFilenameNoExtension("c.txt", out);
  EXPECT_STREQ(out, "");
}

TEST(Utils, Files) {
  ScratchDir dir;
  const std::string a = dir.file("a.txt", "hello");
  const std::string b = dir.file("b.txt", "hello");
  const std::string link = dir.path() + "/link.txt";
  // A hard link gives one file two names. The other file has equal content but is separate, so the
  // comparison goes by identity, not by content.
  ASSERT_EQ(::link(a.c_str(), link.c_str()), 0);
  EXPECT_TRUE(Utils_file_exists(a.c_str()));
  EXPECT_FALSE(Utils_file_exists((dir.path() + "/none").c_str()));
  EXPECT_FALSE(Utils_exe_file_exists(a.c_str()));
  EXPECT_TRUE(Utils_files_are_the_same(a.c_str(), link.c_str()));
  EXPECT_FALSE(Utils_files_are_the_same(a.c_str(), b.c_str()));
  EXPECT_FALSE(Utils_files_are_the_same(a.c_str(), (dir.path() + "/none").c_str()));
  // The check has a side effect that the next line confirms: a file that did not exist is created.
  EXPECT_TRUE(Utils_file_can_be_written((dir.path() + "/new.txt").c_str()));
  EXPECT_TRUE(Utils_file_exists((dir.path() + "/new.txt").c_str()));
  EXPECT_TRUE(Utils_file_exists_in_directory("a.txt", dir.path().c_str()));
  // The whole name has to match, not just its beginning.
  EXPECT_FALSE(Utils_file_exists_in_directory("a.tx", dir.path().c_str()));
  EXPECT_FALSE(Utils_file_exists_in_directory("a.txt", "/nonexistent-dir"));
  // The first directory does not exist, and the search must go on to the next one.
  const std::string paths = "/nonexistent-dir:" + dir.path();
  EXPECT_TRUE(Utils_file_exists_in_paths("b.txt", paths.c_str(), ":"));
  EXPECT_FALSE(Utils_file_exists_in_paths("c.txt", paths.c_str(), ":"));

  FILE* from = fopen(a.c_str(), "r");
  FILE* to = tmpfile();
  EXPECT_TRUE(Utils_fcopy(from, to));
  EXPECT_EQ(read_all(to), "hello");
  fclose(from);
  fclose(to);
}

// Two files on different devices can share an inode number (the roots of
// /proc and /sys both have inode 1): they are still different files.
TEST(Utils, SameInodeOnAnotherDeviceIsAnotherFile) {
  struct stat p, s;
  // The case needs two paths with equal inode numbers on different devices. Where the system
  // offers none, the test is skipped.
  if (stat("/proc", &p) != 0 || stat("/sys", &s) != 0 || p.st_ino != s.st_ino ||
      p.st_dev == s.st_dev)
    GTEST_SKIP() << "no two devices with a shared inode number here";
  EXPECT_FALSE(Utils_files_are_the_same("/proc", "/sys"));
  EXPECT_TRUE(Utils_files_are_the_same("/proc", "/proc/"));
}

TEST(Utils, TemporaryFiles) {
  ScratchDir dir;
  // The trailing slash must not be doubled in the result, which the exact length check below
  // confirms.
  const std::string with_slash = dir.path() + "/";
  char* name = Utils_get_temp_filename_in_dir(with_slash.c_str(), "KorvuXXXXXX");
  ASSERT_NE(name, nullptr);
  // rfind with position 0 tests whether the name starts with this prefix.
  EXPECT_EQ(std::string(name).rfind(dir.path() + "/Korvu", 0), 0u) << name;
  // The 12 characters are the slash, the five of "Korvu" and the six that replace the X's.
  EXPECT_EQ(strlen(name), dir.path().size() + 12);
  // The name stays reserved: the file exists, private to its owner.
  struct stat st;
  ASSERT_EQ(stat(name, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  char* other = Utils_get_temp_filename_in_dir(dir.path().c_str(), "KorvuXXXXXX");
  ASSERT_NE(other, nullptr);
  EXPECT_STRNE(name, other);
  MMfree(name);
  MMfree(other);

  char* path = nullptr;
  // The caller receives an open stream and, separately, the path, which has to be freed. The file
  // stays on disk after closing, so it can be opened again by name.
  FILE* f = Utils_open_temp_file_in_dir(dir.path().c_str(), "KorvuXXXXXX", &path);
  ASSERT_NE(f, nullptr);
  fputs("data", f);
  fflush(f);
  EXPECT_EQ(read_all(f), "data");
  fclose(f);
  FILE* again = fopen(path, "r");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(read_all(again), "data");
  fclose(again);
  MMfree(path);

  // TEMPDIR serves when no directory is given.
  const char* old = getenv("TEMPDIR");
  // Copied before setenv, which may invalidate the pointer in old.
  std::string saved = old ? old : "";
  setenv("TEMPDIR", dir.path().c_str(), 1);
  name = Utils_get_temp_filename_in_dir(nullptr, "tXXXXXX");
  // The variable is restored before the assertion, since a failing ASSERT leaves the test at once.
  if (old)
    setenv("TEMPDIR", saved.c_str(), 1);
  else
    unsetenv("TEMPDIR");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name).rfind(dir.path() + "/t", 0), 0u) << name;
  MMfree(name);
  // A template mkstemp refuses fails in both places.
  EXPECT_EQ(Utils_get_temp_filename_in_dir(dir.path().c_str(), "bad"), nullptr);
}

TEST(Utils, Getopt) {
  char prog[] = "prog", ab[] = "-ab", file[] = "file";
  char* argv1[] = {prog, ab, file, nullptr};
  UtilsGetopt state;
  Utils_getopt_init(&state);
  // Both options share one word: "a" takes no argument, and "b" then takes the next word, which
  // leaves optind at 3.
  EXPECT_EQ(Utils_getopt(&state, 3, argv1, "ab:"), 'a');
  EXPECT_EQ(state.optarg, nullptr);
  EXPECT_EQ(Utils_getopt(&state, 3, argv1, "ab:"), 'b');
  EXPECT_STREQ(state.optarg, "file");
  EXPECT_EQ(Utils_getopt(&state, 3, argv1, "ab:"), -1);
  EXPECT_EQ(state.optind, 3);

  char dashes[] = "--", a[] = "-a";
  char* argv2[] = {prog, dashes, a, nullptr};
  Utils_getopt_init(&state);
  // The double dash ends the options and is itself skipped, so optind points at "-a", now an
  // ordinary argument.
  EXPECT_EQ(Utils_getopt(&state, 3, argv2, "a"), -1);
  EXPECT_EQ(state.optind, 2);

  char bval[] = "-bval", x[] = "-x", dash[] = "-", b[] = "-b";
  char* argv3[] = {prog, bval, x, dash, nullptr};
  Utils_getopt_init(&state);
  // An argument can also follow its option in the same word, so "-bval" gives "val".
  EXPECT_EQ(Utils_getopt(&state, 4, argv3, "ab:"), 'b');
  EXPECT_STREQ(state.optarg, "val");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Utils_getopt(&state, 4, argv3, "ab:"), '?');
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: unknown option x\n");
  // A lone dash is an ordinary argument: parsing stops there without stepping past it, so optind
  // stays at 3.
  EXPECT_EQ(Utils_getopt(&state, 4, argv3, "ab:"), -1);
  EXPECT_EQ(state.optind, 3);

  char* argv4[] = {prog, b, nullptr};
  Utils_getopt_init(&state);
  testing::internal::CaptureStderr();
  // The word list ends after "-b", so the required argument is missing. The error still uses up
  // the word, and the next call reports the end.
  EXPECT_EQ(Utils_getopt(&state, 2, argv4, "ab:"), '?');
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: b requires an argument\n");
  EXPECT_EQ(Utils_getopt(&state, 2, argv4, "ab:"), -1);
}

TEST(Utils, Timers) {
  TimerBench_ptr t = TimerBench_create("t");
  EXPECT_FALSE(TimerBench_is_running(t));
  FILE* f = tmpfile();
  TimerBench_print(t, f, nullptr);
  EXPECT_EQ(read_all(f), "TIMER t # # 0 # 0 laps # Stopped\n");
  fclose(f);
  TimerBench_start(t);
  // Starting a running timer again counts another lap and leaves it running.
  TimerBench_start(t);
  EXPECT_TRUE(TimerBench_is_running(t));
  EXPECT_EQ(TimerBench_get_laps(t), 2);
  f = tmpfile();
  TimerBench_print(t, f, "msg");
  static const char kRunning[] = " # 2 laps # Running\n";
  const std::string line = read_all(f);
  // The time in the middle varies from run to run, so only the start and end of the line are
  // compared.
  EXPECT_EQ(line.rfind("TIMER t # msg # ", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - std::strlen(kRunning)), kRunning) << line;
  fclose(f);
  // The lap measures the processor time used while it ran, in milliseconds.
  const int64_t lap_start_us = cpuclock::user_us();
  TimerBench_start(t);
  cpuclock::burn_user_us(20000);
  const int64_t lap = TimerBench_stop(t);
  const int64_t lap_end_us = cpuclock::user_us();
  EXPECT_GE(lap, 19);
  EXPECT_LE(lap, (lap_end_us - lap_start_us) / 1000 + 1);
  EXPECT_FALSE(TimerBench_is_running(t));
  // The total is the stopped lap alone: the two earlier starts added laps but no time.
  EXPECT_EQ(TimerBench_get_time(t), lap);
  EXPECT_EQ(TimerBench_get_laps(t), 3);
  TimerBench_reset(t);
  EXPECT_EQ(TimerBench_get_laps(t), 0);
  EXPECT_EQ(TimerBench_get_time(t), 0);
  TimerBench_destroy(t);

  KorvuEnv_ptr env = KorvuEnv_create();
  Utils_pkg_init(env);
  static const char kName[] = "phase";
  // A name is enough here, with no separate creation step.
  Utils_start_timer(env, kName);
  Utils_stop_timer(env, kName);
  Utils_start_timer(env, kName);
  // The timer is reset while it is still running.
  Utils_reset_timer(env, kName);
  Utils_pkg_quit(env);
  // Quitting the package removes its table of timers from the environment, which must still exist
  // at that point and is destroyed afterwards.
  EXPECT_FALSE(KorvuEnv_has_value(env, "hash_timers"));
  KorvuEnv_destroy(env);
}

}  // namespace
