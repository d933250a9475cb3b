// When the linear solver runs its integer steps, and what it counts: on
// 2x + 2y = 1 over the integers (rationally satisfiable, with no integer
// point), driven literal by literal as the search would.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/dl/Solver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {
namespace {

struct LaIntegerStepsTest : ::testing::Test {
  LaIntegerStepsTest() {
    logger.out = &log;
    logger.verbosity = 4;
    logger.enable_section("LA");
    la->set_logger(&logger);
  }
  const Term_* ivar(const char* name) {
    return tm.make_constant(tm.make_symbol(name, tm.int_type));
  }
  std::vector<uint64_t> counters() const {
    return {la->num_unsat_checks(), la->num_int_checks(), la->num_int_conflicts()};
  }
  void drain_lemmas() {
    TheorySolver::LitList out;
    while (la->has_lemmas()) la->get_lemma(out);
  }

  Configuration cfg;
  TermManager tm;
  Logger logger;
  std::ostringstream log;
  std::unique_ptr<LaSolverInterface> la = std::make_unique<LaSolverInterface>(&cfg.theory.la, &tm);
  const Term_* x = ivar("x");
  const Term_* y = ivar("y");
  const Term_* eq = tm.make_equal(
      tm.make_plus(tm.make_times(tm.make_number(2), x), tm.make_times(tm.make_number(2), y)),
      tm.make_number(1));
  const Term_* x_low = tm.make_leq(x, tm.make_number(0));
  const Term_* y_low = tm.make_leq(y, tm.make_number(0));
};

TEST_F(LaIntegerStepsTest, ChecksCountWhatRefutedThem) {
  for (const Term_* a : {eq, x_low, y_low}) ASSERT_TRUE(la->tell_atom(a).owned);
  la->new_decision_level();
  ASSERT_TRUE(la->assume(TheoryLit(eq)));
  // No integer conflict yet: an approximate check takes no integer step.
  EXPECT_TRUE(la->check(true));
  EXPECT_EQ(counters(), (std::vector<uint64_t>{0, 0, 0}));
  // The equality's split lemma is due: the search gets it first.
  ASSERT_TRUE(la->has_lemmas());
  EXPECT_TRUE(la->check(false));
  EXPECT_EQ(counters(), (std::vector<uint64_t>{0, 0, 0}));
  drain_lemmas();
  // Then the complete check refutes it over the integers.
  EXPECT_FALSE(la->check(false));
  EXPECT_EQ(counters(), (std::vector<uint64_t>{0, 1, 1}));
  TheorySolver::LitList conflict;
  la->get_conflict(conflict);
  EXPECT_EQ(conflict, TheorySolver::LitList{TheoryLit(eq)});

  // A rational failure counts once the integer solver exists.
  la->cancel_until(0);
  la->new_decision_level();
  for (const Term_* a : {eq, x_low, y_low}) ASSERT_TRUE(la->assume(TheoryLit(a)));
  EXPECT_FALSE(la->check(true));
  EXPECT_EQ(counters(), (std::vector<uint64_t>{1, 1, 1}));
  la->get_conflict(conflict);
  EXPECT_EQ(conflict.size(), 3u);

  const std::string text = log.str();
  size_t at = 0;
  for (const char* line :
       {"LA - tell_atom: ", "LA - assume: ", "LA - check(1): 1", "LA - check(0): 0",
        "LA - get_conflict(Z): [ ", "LA - check(1): 0", "LA - get_conflict(Q): [ "}) {
    at = text.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << text;
  }
}

// Terms of other theories' atoms get variables here without a constraint.
TEST_F(LaIntegerStepsTest, EnsureMappedGivesSubtermsVariables) {
  const Term_* sum = tm.make_plus(x, tm.make_times(tm.make_number(3), y));
  EXPECT_EQ(la->mapper().variable(x, true), 0);
  const int constraints = la->mapper().next_constraint();
  la->ensure_mapped(sum);
  EXPECT_NE(la->mapper().variable(x, true), 0);
  EXPECT_NE(la->mapper().variable(y, true), 0);
  EXPECT_EQ(la->mapper().next_constraint(), constraints);
}

TEST_F(LaIntegerStepsTest, ExtraStatsFollowTheSimplexCoresThenTheGraphs) {
  la->attach_dl_solver();
  ASSERT_TRUE(la->tell_atom(tm.make_leq(x, tm.make_number(3))).owned);
  std::ostringstream core, graph, both;
  la->simplex()->print_stats(core);
  la->dl_solver()->print_stats(graph);
  la->print_extra_stats(both);
  EXPECT_EQ(both.str(), core.str() + graph.str());
  EXPECT_EQ(core.str().rfind("Num of rows in the tableau: ", 0), 0u);
}

}  // namespace
}  // namespace brox
