// An assumed theory atom that occurs in no clause is still checked by the
// theories when ghost filtering is on.
#include <gtest/gtest.h>

#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace {

TEST(GhostFiltering, AssumedAtomsOutsideEveryClauseReachTheTheories) {
  for (const bool ghosts : {false, true}) {
    brox::Configuration config;
    config.dpll.ghost_filtering = ghosts;
    brox::Environment env(config, false);
    brox::TermManager* tm = env.get_term_manager();
    auto var = [&](const char* n, const brox::DataType* s) {
      return tm->make_constant(tm->make_symbol(n, s));
    };
    const brox::Term_* x = var("x", tm->int_type);
    const brox::Term_* y = var("y", tm->int_type);
    const brox::Term_* a = var("a", tm->bool_type);
    const brox::Term_* b = var("b", tm->bool_type);
    env.assert_formula(tm->make_or(tm->make_not(a), tm->make_equal(x, tm->make_number(0))));
    env.assert_formula(
        tm->make_or(tm->make_not(b), tm->make_equal(y, tm->make_plus(x, tm->make_number(1)))));
    // y = 1, so y <= 10 cannot be false.
    const brox::TheoryLit big(tm->make_leq(y, tm->make_number(10)), true);
    EXPECT_EQ(env.check_with_assumptions({brox::TheoryLit(a), brox::TheoryLit(b), big}), 0)
        << ghosts;
    EXPECT_EQ(env.check_with_assumptions({brox::TheoryLit(a), big}), 1) << ghosts;
  }
}

}  // namespace
