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

long pivots(const brox::Environment& env) {
  for (const auto& [name, value] : env.get_stats()) {
    if (name == ":la-num-pivot-operations") return std::stol(value);
  }
  return -1;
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
    const brox::DataType* sort = ints ? m->int_type : m->rat_type;
    const Term_* x = m->make_constant(env.declare_function("x", sort));
    const Term_* y = m->make_constant(env.declare_function("y", sort));
    // x + 1 = ite(x = 0, 2(y + 0), ite(x = 1, 2(y + 1), ... y))
    const Term_* chain = y;
    for (int k = n - 1; k >= 0; --k) {
      const Term_* branch = m->make_times(m->make_number(2), m->make_plus(y, m->make_number(k)));
      chain = m->make_term_ite(m->make_equal(x, m->make_number(k)), branch, chain);
    }
    env.assert_formula(m->make_equal(m->make_plus(x, m->make_number(1)), chain));
    ASSERT_EQ(env.check(), 1);
    EXPECT_LE(pivots(env), 1);
    const brox::QNumber vx = m->number_values.find(env.get_model_value(x)->get_symbol())->second;
    const brox::QNumber vy = m->number_values.find(env.get_model_value(y)->get_symbol())->second;
    brox::QNumber expected = vy;
    if (vx.is_integer() && vx >= 0 && vx < brox::QNumber(n)) {
      expected = brox::QNumber(2) * (vy + vx);
    }
    EXPECT_EQ(vx + brox::QNumber(1), expected);
  }
}

}  // namespace
