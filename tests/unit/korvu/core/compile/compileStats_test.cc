// The usage statistics: the process figures vary from run to run, so the
// tests check them against the kernel's own readings taken around the call,
// and the machine's figures against sizes worked out by hand.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/opt/opt.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

namespace {

class CompileStatsTest : public BddFsmTestEnv {
 protected:
  // The text, with its user time and peak resident size checked against
  // the kernel's readings before and after.
  std::string usage() {
    rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(Compile_print_usage(env, out), 0);
    getrusage(RUSAGE_SELF, &after);
    const std::string text = output();
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    double user = -1;
    long peak = -1;
    const size_t at_user = text.find("User time ");
    const size_t at_peak = text.find("Maximum resident size            = ");
    EXPECT_NE(at_user, std::string::npos) << text;
    EXPECT_NE(at_peak, std::string::npos) << text;
    if (at_user == std::string::npos || at_peak == std::string::npos) return text;
    EXPECT_EQ(sscanf(text.c_str() + at_user, "User time %lf seconds", &user), 1);
    EXPECT_EQ(sscanf(text.c_str() + at_peak, "Maximum resident size            = %ldK", &peak), 1);
    // Printed with three decimals: half a millisecond either way.
    EXPECT_GE(user, seconds(before.ru_utime) - 0.0005);
    EXPECT_LE(user, seconds(after.ru_utime) + 0.0005);
    EXPECT_GE(peak, before.ru_maxrss);
    EXPECT_LE(peak, after.ru_maxrss);
    return text;
  }
};

const std::string kLine(70, '#');

// The process figures between two lines, then the BDD figures.
void expect_usage_frame(const std::string& text) {
  ASSERT_EQ(text.compare(0, kLine.size() + 1, kLine + "\n"), 0) << text;
  const size_t second = text.find(kLine + "\n", kLine.size() + 1);
  ASSERT_NE(second, std::string::npos) << text;
  const std::string bdd = text.substr(second + kLine.size() + 1);
  const std::string head = "BDD statistics\n--------------------\nBDD nodes allocated: ";
  EXPECT_EQ(bdd.compare(0, head.size(), head), 0) << bdd;
  EXPECT_NE(bdd.find("\n--------------------\n"), std::string::npos);
}

TEST_F(CompileStatsTest, WithoutAMachineSaysHowToBuildIt) {
  const std::string text = usage();
  expect_usage_frame(text);
  EXPECT_EQ(text.substr(text.size() - 21), "--------------------\n");
  EXPECT_EQ(errors(), "The BddFsm has not been built. Use the command \"go\" to build it.\n");
}

TEST_F(CompileStatsTest, ConeOfInfluenceHidesTheModelStatistics) {
  OptsHandler_set_bool_option_value(opts, OPT_CONE_OF_INFLUENCE, true);
  const std::string text = usage();
  expect_usage_frame(text);
  EXPECT_EQ(errors(),
            "WARNING: Model Statistics is not currently available\n"
            "if cone of influence reduction has been enabled.\n");
}

TEST_F(CompileStatsTest, MainMachineSizesFollowTheBddFigures) {
  read("MODULE main\nVAR x : 0..3;\nINIT x = 0\nTRANS next(x) = x + 1 mod 4\n");
  BddFsm_ptr fsm = machine();
  KorvuEnv_set_value(env, ENV_BDD_FSM, fsm);
  const std::string text = usage();
  KorvuEnv_remove_value(env, ENV_BDD_FSM);
  expect_usage_frame(text);
  const size_t at = text.find("--------------------\nStatistics on BDD FSM machine.\n");
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(errors(), "");

  FILE* f = tmpfile();
  EXPECT_EQ(Compile_print_fsm_stats(env, fsm, f, false), 0);
  const std::string stats = read_all(f);
  fclose(f);
  EXPECT_EQ(stats, text.substr(at + 21));
  // x = 0 is both bits low: two nodes and the constant. No constraint on
  // states (the four values fill the two bits) nor inputs: the constant.
  EXPECT_EQ(stats.substr(0, stats.find("\n", stats.find("input constraints")) + 1),
            "Statistics on BDD FSM machine.\n"
            "BDD nodes representing init set of states: 3\n"
            "BDD nodes representing state constraints: 1\n"
            "BDD nodes representing input constraints: 1\n")
      << stats;
}

TEST_F(CompileStatsTest, FsmStatsWithoutAMachinePrintNothing) {
  FILE* f = tmpfile();
  EXPECT_EQ(Compile_print_fsm_stats(env, nullptr, f, false), 0);
  EXPECT_EQ(read_all(f), "");
  fclose(f);
}

}  // namespace
