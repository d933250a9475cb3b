/*
 * Drives a logger and compares the exact bytes it writes, to a string stream in the fixture tests
 * and through a pseudo-terminal in the last one. A sectioned statement begins with log(section),
 * takes marks and values, and ends with endlog, which adds a newline, or flushlog, which does not.
 * Section, level and terminal checks drop or print the statement as a whole, and the level is back
 * at 0 once it ends.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <sstream>
#include <string>

#include "smtsolver/foundation/FileStream.h"
#include "smtsolver/foundation/Logger.h"

namespace {

struct LoggerFixture : ::testing::Test {
  LoggerFixture() { log.out = &out; }
  // Declared before the logger that points to it, so the stream is destroyed after the logger.
  std::ostringstream out;
  brox::Logger log;
};

TEST_F(LoggerFixture, LevelsAgainstVerbosity) {
  log.enable_section("LAZ");
  // The guard hot paths ask agrees with what prints.
  EXPECT_TRUE(log.logs("LAZ", 0));
  EXPECT_FALSE(log.logs("LAZ", 1));
  log("LAZ") << brox::loglevel(1) << "hidden" << brox::endlog;
  // Sets no level of its own: it prints because the endlog above put the level back from 1 to 0.
  log("LAZ") << "LAZ - " << 3 << brox::endlog;
  EXPECT_EQ(out.str(), "LAZ - 3\n");
  EXPECT_EQ(log.level, 0);
  log.verbosity = 2;
  EXPECT_TRUE(log.logs("LAZ", 2));
  EXPECT_FALSE(log.logs("LAZ", 3));
  log("LAZ") << brox::loglevel(2) << "two" << brox::flushlog;
  EXPECT_EQ(out.str(), "LAZ - 3\ntwo");
  log.verbosity = -1;
  log("LAZ") << "none" << brox::endlog;
  EXPECT_EQ(out.str(), "LAZ - 3\ntwo");
}

TEST_F(LoggerFixture, DisabledSectionsPrintNothingNotEvenTheNewline) {
  log.enable_section("DPLL");
  EXPECT_FALSE(log.logs("BV", 0));
  EXPECT_TRUE(log.logs("DPLL", 0));
  log("BV") << "bv" << brox::endlog;
  log("DPLL") << "dpll" << brox::endlog;
  log("") << "always" << brox::endlog;
  EXPECT_EQ(out.str(), "dpll\nalways\n");
  log.disable_section("DPLL");
  log.disable_section("NEVER");
  log("DPLL") << "gone" << brox::endlog;
  EXPECT_EQ(out.str(), "dpll\nalways\n");
  log.enable_all_sections(true);
  EXPECT_TRUE(log.section_enabled("ANYTHING"));
  log("BV") << "all" << brox::endlog;
  EXPECT_EQ(out.str(), "dpll\nalways\nall\n");
}

TEST_F(LoggerFixture, SectionNamesAreCopiedAndStoredOnce) {
  std::string name = "EUF";
  log.enable_section(name.c_str());
  log.enable_section("EUF");
  // Had the logger kept the caller's pointer, the stored name would now read XUF and the lookup of
  // EUF would fail.
  name[0] = 'X';
  EXPECT_TRUE(log.section_enabled("EUF"));
  // One call undoes two enables, so a repeated enable leaves no second entry behind.
  log.disable_section("EUF");
  EXPECT_FALSE(log.section_enabled("EUF"));
}

TEST_F(LoggerFixture, TtyMarkDropsTheStatementOnAPlainStream) {
  // The loglevel after the mark must not bring the dropped statement back.
  log("") << brox::TTYLog{} << brox::loglevel(0) << "tty only" << brox::endlog;
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(log.level, 0);
  log("") << "next" << brox::endlog;
  EXPECT_EQ(out.str(), "next\n");
}

TEST_F(LoggerFixture, ProgressNeedsATerminal) {
  log.enable_interactive_progress(true);
  log.show_interactive_progress();
  log("") << "a" << brox::endlog << "b" << brox::endlog;
  // Not a terminal: no spinner and no carriage return, only the lines.
  EXPECT_EQ(out.str(), "a\nb\n");
}

// Stands in for the SMT-LIB 2 term printer: prints the atom's address tag.
struct FakePrinter {
  FakePrinter(brox::TermManager*, const brox::Term_* t) : atom(t) {}
  const brox::Term_* atom;
  friend std::ostream& operator<<(std::ostream& o, const FakePrinter& p) {
    // Bits 4 to 7 of the address make the text, so an address ending in 0x10 prints as atom16.
    return o << "atom" << (reinterpret_cast<uintptr_t>(p.atom) & 0xF0);
  }
};

TEST_F(LoggerFixture, NegatedTheoryLiteralIsWrappedInNot) {
  // The alignment leaves the low address bit free to carry the negation mark. The storage is used
  // for its address and is never read as a term.
  alignas(16) static char storage[32];
  const auto* atom = reinterpret_cast<const brox::Term_*>(storage + 16);
  const auto* neg = reinterpret_cast<const brox::Term_*>(reinterpret_cast<uintptr_t>(atom) | 1);
  // FakePrinter cannot be deduced from the argument, so the operator is called by name with an
  // explicit template argument.
  log.operator<< <FakePrinter>(brox::outtlit(nullptr, neg));
  log << " ";
  log.operator<< <FakePrinter>(brox::outtlit(nullptr, atom));
  const std::string tag = "atom" + std::to_string(reinterpret_cast<uintptr_t>(atom) & 0xF0);
  EXPECT_EQ(out.str(), "(not " + tag + ") " + tag);
}

}  // namespace

namespace {

// A pseudo-terminal: what the logger writes to its slave side is read back
// from the master side.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // An early return leaves slave null, which the test takes as a reason to skip.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    termios raw{};
    slave_fd = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave_fd < 0) return;
    tcgetattr(slave_fd, &raw);
    // Raw mode stops the terminal from turning a newline into carriage return and newline, which
    // would upset the byte counts below.
    cfmakeraw(&raw);
    tcsetattr(slave_fd, TCSANOW, &raw);
    slave = fdopen(slave_fd, "w");
  }
  ~Pty() {
    // fclose also closes slave_fd, so that descriptor must not be closed again.
    if (slave != nullptr) fclose(slave);
    if (master >= 0) close(master);
  }
  // Reads n bytes; a pty may hand written bytes to the master side a little
  // later, so this blocks for them (the timeout only guards against a hang).
  std::string read_exactly(size_t n) {
    std::string text;
    char buf[256];
    pollfd p{master, POLLIN, 0};
    while (text.size() < n && poll(&p, 1, 5000) > 0) {
      // Asks for no more than is still missing, so later output stays queued for the next call.
      const ssize_t got = read(master, buf, std::min(sizeof(buf), n - text.size()));
      if (got <= 0) break;
      text.append(buf, static_cast<size_t>(got));
    }
    return text;
  }
  int master = -1;
  int slave_fd = -1;
  FILE* slave = nullptr;
};

TEST(LoggerOnATerminal, SpinnerAndCarriageReturns) {
  Pty pty;
  if (pty.slave == nullptr) GTEST_SKIP() << "no pseudo-terminal available";
  brox::file_ostream tty(pty.slave);
  brox::Logger log;
  log.out = &tty;
  EXPECT_TRUE(brox::is_terminal(tty));
  log.show_interactive_progress();  // progress is off: nothing
  log.enable_interactive_progress(true);
  // The spinner has four characters, so the fifth call is back at '-'. Five calls of two bytes
  // each give the 10 bytes read.
  for (int i = 0; i < 5; ++i) log.show_interactive_progress();
  EXPECT_EQ(pty.read_exactly(10), "\r-\r\\\r|\r/\r-");
  log("") << "line" << brox::endlog;
  log.show_interactive_progress();
  log("") << "next" << 1 << brox::endlog;
  // The spinner goes on with the backslash, so log lines do not restart it. The bytes are 5 for
  // the first line, 2 for the spinner and 7 for the return and the second line.
  EXPECT_EQ(pty.read_exactly(14), "line\n\r\\\rnext1\n");
  // The mark that drops a statement on a string stream lets it through here, with a carriage
  // return in front.
  log("") << brox::TTYLog{} << "shown" << brox::flushlog;
  EXPECT_EQ(pty.read_exactly(6), "\rshown");
}

}  // namespace
