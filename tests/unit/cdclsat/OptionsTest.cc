/*
 * Checks the solver's surroundings: command-line options, resource limits, the DIMACS writer and
 * the printed statistics. The options are global objects shared by the whole test program, so a
 * test that changes one saves the value and puts it back. parse has three outcomes: true when the
 * text was taken, false when it names something else, and a thrown Error when the value is out of
 * range.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cdclsat/Options.h"
#include "cdclsat/Solver.h"
#include "cdclsat/System.h"

using namespace Cdcl;

namespace {

// A file that cannot be opened reads as an empty string, which then fails the caller's comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string tempPath(const char* name) {
  return std::string(::testing::TempDir()) + "/cdclsat_" + name;
}

}  // namespace

TEST(CdclOptions, InclusiveAndExclusiveBounds) {
  double saved = opt_random_var_freq;
  EXPECT_TRUE(opt_random_var_freq.parse("-rnd-freq=1"));
  EXPECT_EQ(double(opt_random_var_freq), 1.0);
  opt_random_var_freq = saved;
  EXPECT_FALSE(opt_random_var_freq.parse("-rnd-freqx=1"));
  EXPECT_FALSE(opt_random_var_freq.parse("rnd-freq=1"));
  // Out of range: an error for the caller, the value unchanged.
  struct Case {
    Option* option;
    const char* text;
    const char* message;
  };
  // The bounds of var-decay are exclusive, so 0 and 1 are both refused. Those of ccmin-mode are
  // inclusive, 0 to 2, so -1 and 3 are the nearest values outside.
  const Case cases[] = {
      {&opt_var_decay, "-var-decay=1", "ERROR! value <1> is too large for option \"var-decay\"."},
      {&opt_var_decay, "-var-decay=0", "ERROR! value <0> is too small for option \"var-decay\"."},
      {&opt_ccmin_mode, "-ccmin-mode=3",
       "ERROR! value <3> is too large for option \"ccmin-mode\"."},
      {&opt_ccmin_mode, "-ccmin-mode=-1",
       "ERROR! value <-1> is too small for option \"ccmin-mode\"."},
  };
  const double decay = opt_var_decay;
  const int ccmin = opt_ccmin_mode;
  for (const Case& c : cases) {
    try {
      c.option->parse(c.text);
      // Reached whenever parse returns without throwing, whatever it returned.
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(double(opt_var_decay), decay);
  EXPECT_EQ(int(opt_ccmin_mode), ccmin);
}

TEST(CdclOptions, BooleanOptionsTakeTheNoPrefix) {
  bool saved = opt_luby_restart;
  EXPECT_TRUE(opt_luby_restart.parse("-no-luby"));
  EXPECT_FALSE(bool(opt_luby_restart));
  EXPECT_TRUE(opt_luby_restart.parse("-luby"));
  EXPECT_TRUE(bool(opt_luby_restart));
  EXPECT_FALSE(opt_luby_restart.parse("-lubyx"));
  EXPECT_FALSE(opt_luby_restart.parse("-no-lubyx"));
  opt_luby_restart = saved;
}

TEST(CdclOptions, HelpLines) {
  ::testing::internal::CaptureStderr();
  opt_luby_restart.help();
  opt_ccmin_mode.help();
  opt_grow.help();
  std::string out = ::testing::internal::GetCapturedStderr();
  // The padding lines up the columns: 17 characters plus 25 spaces put 42 before "(default", as in
  // the numeric lines. Bounds are four wide, and the limits of int print as imin and imax.
  EXPECT_EQ(out, "  -luby, -no-luby" + std::string(25, ' ') + "(default: on)\n" +
                     "  -ccmin-mode   = <int32>  [   0 ..    2] (default: 2)\n"
                     "  -grow         = <int32>  [imin .. imax] (default: 0)\n");
}

TEST(CdclOptions, EveryOptionIsRegisteredInItsCategory) {
  int core = 0, simp = 0;
  for (int i = 0; i < Option::options().size(); i++) {
    std::string cat = Option::options()[i]->getCategory();
    core += cat == "CORE";
    simp += cat == "SIMP";
  }
  // These totals have to follow whenever an option is added to or removed from either category.
  EXPECT_EQ(core, 12);
  EXPECT_EQ(simp, 7);
}

TEST(CdclSystem, ZeroLimitsChangeNothing) {
  rlimit cpuBefore, asBefore, cpuAfter, asAfter;
  getrlimit(RLIMIT_CPU, &cpuBefore);
  getrlimit(RLIMIT_AS, &asBefore);
  // Zero stands for no limit. A real limit would stay on the process and affect the tests that run
  // after this one.
  limitTime(0);
  limitMemory(0);
  getrlimit(RLIMIT_CPU, &cpuAfter);
  getrlimit(RLIMIT_AS, &asAfter);
  EXPECT_EQ(cpuBefore.rlim_cur, cpuAfter.rlim_cur);
  EXPECT_EQ(asBefore.rlim_cur, asAfter.rlim_cur);
}

#ifdef __linux__
TEST(CdclSystem, MemoryFiguresComeFromProc) {
  EXPECT_GT(memUsed(), 0.0);
  // Memory use can change between the two calls, hence the slack of 1.0.
  EXPECT_GE(memUsedPeak(true), memUsed() - 1.0);
  EXPECT_GT(memUsedPeak(false), 0.0);
}
#endif

TEST(CdclDimacs, AssumptionOnAFreshVariableIsCounted) {
  Solver s;
  for (int i = 0; i < 4; i++) s.newVar();
  vec<Lit> c;
  c.push(mkLit(0));
  c.push(mkLit(1, true));
  s.addClause_(c);
  c.clear();
  c.push(mkLit(2));  // a unit: satisfied clauses are skipped
  s.addClause_(c);
  vec<Lit> assumps;
  assumps.push(mkLit(3, true));
  std::string path = tempPath("dimacs.cnf");
  {
    // The inner scope closes this stream before toDimacs opens the path. The junk is longer than
    // the expected output, so any part not truncated would show.
    std::ofstream junk(path);
    junk << std::string(500, 'x') << "\n";
  }
  s.toDimacs(path.c_str(), assumps);
  // Variables are renumbered by use: those of the clause become 1 and 2, and the assumed one,
  // index 3, becomes 3. The header's 2 clauses are the assumption, written as a unit, and the one
  // clause not yet satisfied.
  EXPECT_EQ(readFile(path), "p cnf 3 2\n-3 0\n1 -2 0\n") << "the file is rewritten, not appended";
  std::remove(path.c_str());
}

TEST(CdclDimacs, AnInconsistentSolverWritesTwoContradictingUnits) {
  Solver s;
  s.newVar();
  vec<Lit> c;
  c.push(mkLit(0));
  s.addClause_(c);
  c.clear();
  c.push(mkLit(0, true));
  s.addClause_(c);
  std::string path = tempPath("unsat.cnf");
  s.toDimacs(path.c_str());
  // Once the solver is inconsistent, a fixed contradictory formula stands in for its clauses, so a
  // reader of the file still gets the unsatisfiable verdict.
  EXPECT_EQ(readFile(path), "p cnf 1 2\n1 0\n-1 0\n");
  std::remove(path.c_str());
}

TEST(CdclDimacs, UnopenableFileIsAnErrorForTheCaller) {
  Solver s;
  try {
    s.toDimacs("/nonexistent-dir/x.cnf");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "could not open file /nonexistent-dir/x.cnf");
  }
}

TEST(CdclDiagnostics, StatisticsAndSearchTable) {
  Solver s;
  s.verbosity = 1;
  for (int i = 0; i < 3; i++) s.newVar();
  vec<Lit> c;
  c.push(mkLit(0));
  c.push(mkLit(1));
  s.addClause_(c);
  ::testing::internal::CaptureStdout();
  s.solve_();
  s.printStats();
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(
      out.find(
          "============================[ Search Statistics ]=============================="
          "\n| Conflicts |          ORIGINAL         |          LEARNT          | Progress |\n"),
      std::string::npos);
  EXPECT_NE(out.find("restarts              : 1\n"), std::string::npos);
  EXPECT_NE(out.find("conflicts             : 0 "), std::string::npos);
  // The time differs from run to run, so the label is matched without its value.
  EXPECT_NE(out.find("CPU time              : "), std::string::npos);
}
