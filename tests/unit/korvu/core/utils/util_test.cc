/*
 * Tests allocation helpers, home directory expansion, file search along a path list and processor
 * time. Allocation failures end the process, so they run in child processes. Returned strings are
 * heap blocks, which take() copies into a std::string and frees. HOME is changed only inside a
 * guard that restores it.
 */
#include "korvu/core/utils/util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "unit/cpu_clock.h"

// Under the address sanitizer a failed allocation must come back as null, as
// it does in a plain build, so the out-of-memory path can be tested.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

class HomeGuard {
 public:
  explicit HomeGuard(const char* value) {
    const char* old = getenv("HOME");
    // Remembers whether HOME was set at all, since an unset variable and an empty one must be
    // restored differently.
    had_ = old != nullptr;
    // Copied at once, because changing the variable may invalidate the pointer from getenv.
    if (had_) old_ = old;
    if (value)
      setenv("HOME", value, 1);
    else
      unsetenv("HOME");
  }
  ~HomeGuard() {
    if (had_)
      setenv("HOME", old_.c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  bool had_;
  std::string old_;
};

// Null becomes a visible text, so a failed search can be compared like any other result.
std::string take(char* s) {
  std::string r = s ? s : "<null>";
  MMfree(s);
  return r;
}

TEST(Memory, ZeroSizeAndNullAreSafe) {
  char* p = static_cast<char*>(MMalloc(0));
  ASSERT_NE(p, nullptr);
  // Even a request for zero bytes must give a block with room for these 8.
  memset(p, 1, 8);
  p = static_cast<char*>(MMrealloc(p, 0));
  ASSERT_NE(p, nullptr);
  MMfree(p);
  MMfree(nullptr);
  EXPECT_EQ(util_strsav(nullptr), nullptr);
  EXPECT_EQ(take(util_strsav("abc")), "abc");
}

TEST(Memory, ExhaustionEndsTheProcessWithTheRequestedSize) {
  EXPECT_EXIT(MMalloc(static_cast<size_t>(-1) / 2), testing::ExitedWithCode(1),
              "out of memory allocating");
  // init_memory changes the message. It runs in the child, so the parent keeps its original
  // handling.
  EXPECT_EXIT(
      {
        init_memory();
        MMalloc(static_cast<size_t>(-1) / 2);
      },
      testing::ExitedWithCode(1), "### Out of memory allocating");
}

// A bare tilde stands for HOME, while "~other" replaces the last component of HOME: /home/me gives
// /home/other, with or without a trailing slash. Without HOME the path stays as it is.
TEST(TildeExpand, Cases) {
  struct Case {
    const char* home;
    const char* path;
    const char* expected;
  } cases[] = {
      {"/Users/me", "~", "/Users/me"},
      {"/Users/me", "~/a", "/Users/me/a"},
      {"/Users/me", "a~b", "a~b"},
      {"/home/me", "~other/x", "/home/other/x"},
      {"/home/me/", "~other", "/home/other"},
      {nullptr, "~/a", "~/a"},
  };
  for (const Case& c : cases) {
    HomeGuard guard(c.home);
    EXPECT_EQ(take(util_tilde_expand(c.path)), c.expected) << c.path;
  }
}

TEST(FileSearch, FirstDirectoryThatHoldsTheFile) {
  char tmpl[] = "/tmp/tesk-util-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string root = tmpl;
  std::string d1 = root + "/d1", d2 = root + "/d2";
  mkdir(d1.c_str(), 0700);
  mkdir(d2.c_str(), 0700);
  std::string file = d2 + "/f.txt";
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);

  EXPECT_EQ(take(util_file_search("f.txt", (d1 + ":" + d2).c_str(), "r")), file);
  EXPECT_EQ(take(util_file_search("f.txt", d1.c_str(), "r")), "<null>");
  // A full path comes back without a search, and the "x" mode does not reject it although the file
  // is not executable.
  EXPECT_EQ(take(util_file_search(file.c_str(), ".", "x")), file);
  EXPECT_EQ(take(util_path_search("no-such-file-in-cwd")), "<null>");

  // The file goes first because rmdir removes only empty directories.
  remove(file.c_str());
  rmdir(d1.c_str());
  rmdir(d2.c_str());
  rmdir(root.c_str());
}

TEST(Process, LimitsAndTimes) {
  EXPECT_GT(getSoftDataLimit(), 0u);
  // User time in milliseconds, children included: between two readings of
  // the kernel's clock, and it follows the work done.
  auto kernel_user_us = [] {
    rusage self, children;
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return cpuclock::micros(self.ru_utime) + cpuclock::micros(children.ru_utime);
  };
  const int64_t before = kernel_user_us();
  const long ms = util_cpu_time();
  const int64_t after = kernel_user_us();
  EXPECT_GE(ms * 1000, before - 2000);  // each of two figures is truncated
  EXPECT_LE(ms * 1000, after);
  cpuclock::burn_user_us(30000);
  // Both readings are cut to whole milliseconds, so 30 ms of work may show up as slightly less.
  EXPECT_GE(util_cpu_time() - ms, 28);
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  util_print_cpu_stats(mem);
  // Closing completes the buffer, which then has to be released with free.
  fclose(mem);
  EXPECT_NE(std::string(buf).find("Runtime Statistics\n------------------\n"), std::string::npos);
  free(buf);
}

}  // namespace
