// Equality splits decided as the arithmetic model has them: on a chain of
// nested ite terms over x = k tests, every disequality the model satisfies
// is split without moving the model, so the check needs no pivot per link
// (it took one pivot per link, n + 1 in all, when the split atoms were
// tried against the model). Each model is checked against the chain's
// value computed by hand.
#include <gtest/gtest.h>

#include <string>

#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

long stat(const brox::Environment& env, const std::string& key) {
  for (const auto& [name, value] : env.get_stats()) {
    if (name == key) return std::stol(value);
  }
  return 0;
}

long pivots(const brox::Environment& env) {
  return stat(env, ":la-num-pivot-operations");
}

struct Chain {
  const Term_* x;
  const Term_* y;
};

// Asserts x + 1 = ite(x = 0, 2(y + 0), ite(x = 1, 2(y + 1), ... y)).
Chain assert_chain(brox::Environment& env, int n, const brox::DataType* sort) {
  brox::TermManager* m = env.get_term_manager();
  const Term_* x = m->make_constant(env.declare_function("x", sort));
  const Term_* y = m->make_constant(env.declare_function("y", sort));
  const Term_* chain = y;
  for (int k = n - 1; k >= 0; --k) {
    const Term_* branch = m->make_times(m->make_number(2), m->make_plus(y, m->make_number(k)));
    chain = m->make_term_ite(m->make_equal(x, m->make_number(k)), branch, chain);
  }
  env.assert_formula(m->make_equal(m->make_plus(x, m->make_number(1)), chain));
  return {x, y};
}

// The model against the chain's value computed by hand.
void expect_chain_model(brox::Environment& env, const Chain& c, int n) {
  brox::TermManager* m = env.get_term_manager();
  const brox::QNumber vx = m->number_values.find(env.get_model_value(c.x)->get_symbol())->second;
  const brox::QNumber vy = m->number_values.find(env.get_model_value(c.y)->get_symbol())->second;
  brox::QNumber expected = vy;
  if (vx.is_integer() && vx >= 0 && vx < brox::QNumber(n)) {
    expected = brox::QNumber(2) * (vy + vx);
  }
  EXPECT_EQ(vx + brox::QNumber(1), expected);
}

TEST(SplitPhaseTest, IteChainsSplitWithoutWalkingTheModel) {
  const int n = 150;
  for (const bool ints : {true, false}) {
    SCOPED_TRACE(ints ? "Int" : "Real");
    brox::Configuration cfg;
    cfg.dpll.branching_random_frequency = 0;
    cfg.model_generation = true;
    brox::Environment env(cfg, true);
    brox::TermManager* m = env.get_term_manager();
    const Chain c = assert_chain(env, n, ints ? m->int_type : m->rat_type);
    ASSERT_EQ(env.check(), 1);
    EXPECT_LE(pivots(env), 1);
    expect_chain_model(env, c, n);
  }
}

// With random decisions (seed 34 takes one that sets an else-equality
// false), x is forced to a link's number and the links before it are
// pinned one decision at a time: every pivot makes the rows of a column one
// term longer. Summing each such row for implied bounds after every pivot
// cost about n^2 terms (91,000 at n = 300; cubic once a conflict makes the
// search pin the chain again).
TEST(SplitPhaseTest, PinnedChainsSumNoLongRowsForImpliedBounds) {
  const int n = 300;
  brox::Configuration cfg;
  cfg.random_seed = 34;
  cfg.model_generation = true;
  cfg.theory.euf.enabled = false;
  brox::Environment env(cfg, true);
  const Chain c = assert_chain(env, n, env.get_term_manager()->int_type);
  ASSERT_EQ(env.check(), 1);
  EXPECT_GT(pivots(env), n);
  EXPECT_LT(stat(env, ":la-num-range-implication-terms"), 10L * n);
  expect_chain_model(env, c, n);
}

}  // namespace

// A random decision that sets x = k true must make every other x = j false
// at once: the split equalities' disequalities are never pushed, and
// without them implied the search went on to decide x = k - 1, x = k - 2
// ... true, learning one binary clash per value and jumping back over every
// level between the two each time (hundreds of conflicts per seed at
// n = 200, thousands of levels re-made; past a few thousand links the
// default settings never answered).
TEST(SplitPhaseTest, AnAssertedLinkRulesOutEveryOtherValueAtOnce) {
  const int n = 200;
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    brox::Configuration cfg;
    cfg.random_seed = seed;
    cfg.dpll.branching_random_frequency = 0.01;
    cfg.model_generation = true;
    cfg.theory.euf.enabled = false;
    brox::Environment env(cfg, true);
    const Chain c = assert_chain(env, n, env.get_term_manager()->int_type);
    ASSERT_EQ(env.check(), 1);
    EXPECT_LT(stat(env, ":sat-conflicts"), 10);
    expect_chain_model(env, c, n);
  }
}
