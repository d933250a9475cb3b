/*
 * Checks that an exception's message grows with what is inserted into it, that the program's
 * version line, times and memory figures have the right shape or agree with the system's own, and
 * that streams laid over C FILE handles write, read and report errors. The figures are compared
 * with a second source read in the same test. The stream tests open a FILE, lay a stream over it
 * and close the FILE themselves.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <cctype>
#include <sstream>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/FileStream.h"
#include "smtsolver/foundation/System.h"
#include "unit/cpu_clock.h"

namespace {

struct Component {
  class error : public brox::Exception {
   public:
    using brox::Exception::Exception;
  };
};

TEST(Exception, MessageFollowsTheStream) {
  brox::Exception e("bad size ");
  e << 42 << " here";
  EXPECT_STREQ(e.what(), "bad size 42 here");
  EXPECT_EQ(e.get_msg(), "bad size 42 here");
  // The text has been read once by now, and a later insertion must still show in it.
  e << "!";
  EXPECT_STREQ(e.what(), "bad size 42 here!");
}

TEST(Exception, CopyCarriesTheWholeMessageAndAssignmentReplaces) {
  brox::Exception e("a");
  e << 1;
  brox::Exception copy(e);
  EXPECT_EQ(copy.get_msg(), "a1");
  // The target starts with the longer text, so any of it left behind would show.
  brox::Exception other("long old text");
  other = e;
  EXPECT_EQ(other.get_msg(), "a1");
  EXPECT_STREQ(brox::Exception("").what(), "");
}

TEST(Exception, DerivedErrorKeepsItsTypeThroughInsertion) {
  try {
    // throw uses the static type of the whole expression: if the last insertion returned a plain
    // Exception, that is what would be thrown, and the handler below would not match.
    throw Component::error("max clause size exceeded (size: ") << 7 << ", max: " << 5 << ")";
  } catch (const Component::error& e) {
    EXPECT_STREQ(e.what(), "max clause size exceeded (size: 7, max: 5)");
    return;
  }
  FAIL() << "the component's error was not caught as itself";
}

TEST(System, VersionLineHasItsFixedShape) {
  const std::string v = brox::program_version();
  EXPECT_EQ(brox::program_name(), "Quendle5");
  const std::string head = "Quendle5 version ";
  ASSERT_EQ(v.compare(0, head.size(), head), 0) << v;
  const std::string rev = v.substr(head.size(), 12);
  EXPECT_EQ(rev.find_first_not_of("0123456789abcdef"), std::string::npos) << v;
  // " (Mmm dd yyyy hh:mm:ss, gmp "
  const std::string date = v.substr(head.size() + 12, 22);
  // Offsets in these 22 characters: month at 2, day at 6, year at 9, hour at 14, colons at 16 and
  // 19. A one-digit day is padded with a space.
  EXPECT_EQ(date.substr(0, 2), " (");
  EXPECT_TRUE(date[5] == ' ' && (date[6] == ' ' || isdigit(date[6])) && isdigit(date[7])) << v;
  EXPECT_EQ(date[16], ':');
  EXPECT_EQ(date[19], ':');
  EXPECT_EQ(v.substr(head.size() + 12 + 22, 6), ", gmp ") << v;
  const std::string tail = sizeof(void*) == 8 ? ", 64-bit)" : ", 32-bit)";
  EXPECT_EQ(v.substr(v.size() - tail.size()), tail);
  EXPECT_EQ(brox::program_license().back(), '\n');
}

TEST(System, CpuTimeAndMemoryFigures) {
  // User plus system time in seconds: between two readings of the kernel's
  // clock, and it follows the work done.
  const int64_t before_us = cpuclock::total_us();
  const double seconds = brox::get_cpu_time_sec();
  const int64_t after_us = cpuclock::total_us();
  EXPECT_GE(seconds, before_us / 1e6 - 1e-9);
  EXPECT_LE(seconds, after_us / 1e6 + 1e-9);
  cpuclock::burn_user_us(30000);
  // 30000 microseconds are 0.030 s, which leaves a millisecond of slack.
  EXPECT_GE(brox::get_cpu_time_sec() - seconds, 0.029);
  EXPECT_GT(brox::get_mem_used_bytes(), 0u);
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  unsigned long kb = 0;
  // The first line holds a label and the total memory in units of 1024 bytes.
  ASSERT_TRUE(meminfo >> key >> kb);
  EXPECT_EQ(brox::get_total_system_memory_bytes(), kb * 1024);
}

TEST(System, LocalTimeMatchesTheCLibrary) {
  const time_t t = 1625190000;
  tm expected{};
  localtime_r(&t, &expected);
  const tm got = brox::get_local_time(&t);
  EXPECT_EQ(got.tm_year, expected.tm_year);
  EXPECT_EQ(got.tm_yday, expected.tm_yday);
  EXPECT_EQ(got.tm_hour, expected.tm_hour);
  EXPECT_EQ(got.tm_sec, expected.tm_sec);
}

TEST(System, OnlyFileBuffersOverATerminalAreTerminals) {
  std::ostringstream s;
  EXPECT_FALSE(brox::is_terminal(s));
  std::istringstream in("x");
  EXPECT_FALSE(brox::is_terminal(in));
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  {
    brox::file_ostream fout(f);
    EXPECT_FALSE(brox::is_terminal(fout));
  }
  fclose(f);
}

TEST(FileStream, WritesThroughAndReadsBack) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  std::string big(3000, 'x');
  {
    // The block destroys the stream before the rewind, so output it still holds reaches the FILE
    // first. The 0xff byte would look like EOF if widened as a signed char.
    brox::file_ostream out(f);
    out << "hello " << 12 << "\n" << big << "\xff";
  }
  rewind(f);
  brox::file_istream in(f);
  std::string word;
  int n = 0;
  in >> word >> n;
  EXPECT_EQ(word, "hello");
  EXPECT_EQ(n, 12);
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, big + "\xff");
  EXPECT_EQ(in.get(), std::char_traits<char>::eof());
  fclose(f);
}

// A read that fails leaves the stream bad, with the reason in errno, through
// the descriptor and through a FILE without one; the end of a file only
// ends it.
TEST(FileStream, AFailedReadIsABadStateNotTheEnd) {
  // Only reading is supplied, and it fails with -1 and EIO.
  const cookie_io_functions_t failing{[](void*, char*, size_t) -> ssize_t {
                                        errno = EIO;
                                        return -1;
                                      },
                                      nullptr, nullptr, nullptr};
  struct Case {
    const char* what;
    FILE* file;
    bool bad;
  };
  // Reading /proc/self/mem at offset 0 gives EIO because nothing is mapped there; the empty
  // temporary file simply ends.
  const Case cases[] = {
      {"descriptor", fopen("/proc/self/mem", "r"), true},
      {"no descriptor", fopencookie(nullptr, "r", failing), true},
      {"end of file", tmpfile(), false},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.file, nullptr) << c.what;
    brox::file_istream in(c.file);
    // Cleared so that the EIO found below comes from this read.
    errno = 0;
    EXPECT_EQ(in.get(), std::char_traits<char>::eof()) << c.what;
    EXPECT_EQ(in.bad(), c.bad) << c.what;
    EXPECT_EQ(in.eof(), !c.bad) << c.what;
    if (c.bad) {
      EXPECT_EQ(errno, EIO) << c.what;
    }
    fclose(c.file);
  }
}

}  // namespace
