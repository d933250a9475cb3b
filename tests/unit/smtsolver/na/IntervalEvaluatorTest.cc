// The true values of terms over exp, sin, log and pi by certified
// enclosures, the variables read through the caller's reader: formulas
// decided where the enclosures keep clear of the bound, and a value given
// only where they settle it, never one made up.
#include <gtest/gtest.h>

#include "smtsolver/api/Environment.h"
#include "smtsolver/na/IntervalEvaluator.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::na::IntervalEvaluator;
using Leaf = IntervalEvaluator::Leaf;

struct TrueValueFixture {
  TrueValueFixture() : env(config, false), m(env.get_term_manager()), series(approx) {
    x = m->make_constant(m->make_symbol("x", m->rat_type));
    y = m->make_constant(m->make_symbol("y", m->rat_type));
    free = m->make_constant(m->make_symbol("free", m->rat_type));
    const auto* binary = m->get_function_type({m->rat_type, m->rat_type}, m->rat_type);
    times = m->make_symbol("times", binary);
  }
  const Term_* num(int64_t n, int64_t d = 1) { return m->make_number(QNumber(n, d)); }
  // x at `at`, y at 0, `free` without a value and exp(y) refused (as an
  // abstract application is by the refinement's reader), every other term
  // by its head.
  IntervalEvaluator at(const QNumber& at) {
    return IntervalEvaluator(
        m, series, 12,
        [this, at](const Term_* t) {
          if (t == x) return Leaf::of({at, at});
          if (t == y) return Leaf::of({QNumber(0), QNumber(0)});
          if (t == free || t == m->make_exp(y)) return Leaf::none();
          return Leaf::walk();
        },
        times);
  }
  brox::Configuration config;
  brox::Environment env;
  brox::TermManager* m;
  brox::na::RationalApproximator approx;
  brox::na::PowerSeriesApproximator series;
  const Term_* x;
  const Term_* y;
  const Term_* free;
  const brox::Symbol* times;
};

TEST(IntervalEvaluator, DecidesFormulasByTheTrueValues) {
  TrueValueFixture f;
  brox::TermManager* m = f.m;
  const Term_* sin_x = m->make_sin(f.x);
  const Term_* half = f.num(1, 2);
  const struct {
    const Term_* formula;
    QNumber x;
    int expected;
  } cases[] = {
      {m->make_leq(sin_x, half), 1, 0},  // sin 1 = 0.841
      {m->make_leq(sin_x, half), 0, 1},
      // Like parts cancel, and sine is odd: exactly 0, where the intervals
      // of the two sines alone would only straddle it.
      {m->make_equal(m->make_plus(sin_x, m->make_sin(m->make_times(f.num(-1), f.x))), f.num(0)), 1,
       1},
      {m->make_equal(m->make_exp(m->make_log(f.x)), f.x), 2, 1},
      // The abstract product of the reader's caller: sin^2 2 = 0.827.
      {m->make_leq(m->make_term(f.times, {sin_x, sin_x}), f.num(4, 5)), 2, 0},
      {m->make_leq(m->make_term(f.times, {sin_x, sin_x}), f.num(5, 6)), 2, 1},
      {m->make_not(m->make_leq(m->make_pi(), f.num(31415, 10000))), 0, 1},
      // No value: a divisor that may be 0, the logarithm of a negative
      // value, a variable the reader has no value for.
      {m->make_leq(m->make_divide(f.num(1), m->make_plus(f.x, f.num(-1))), f.num(0)), 1, -1},
      {m->make_leq(m->make_log(f.x), f.num(0)), -1, -1},
      {m->make_leq(m->make_sin(f.free), f.num(2)), 0, -1},
      {m->make_leq(m->make_exp(f.y), f.num(100)), 0, -1},
      {m->make_leq(m->make_sin(f.y), f.num(0)), 0, 1},
      {m->make_or(m->make_leq(m->make_sin(f.free), f.num(0)), m->make_leq(sin_x, half)), 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.at(c.x).decide(c.formula), c.expected)
        << brox::outterm(m, c.formula) << " at x = " << c.x;
  }
}

TEST(IntervalEvaluator, GivesAValueOnlyWhereTheEnclosuresSettleIt) {
  TrueValueFixture f;
  brox::TermManager* m = f.m;
  const Term_* sin_x = m->make_sin(f.x);
  const struct {
    const Term_* term;
    QNumber x;
    const Term_* expected;
  } cases[] = {
      {sin_x, 0, f.num(0)},
      {m->make_exp(f.x), 0, f.num(1)},
      {m->make_log(f.x), 1, f.num(0)},
      {m->make_plus(f.x, m->make_sin(f.x)), 0, f.num(0)},
      {m->make_leq(sin_x, f.num(1, 2)), 1, m->false_term},
      {m->make_leq(sin_x, f.num(1, 2)), 0, m->true_term},
      // sin 1 is irrational, and nothing bounds sin(free): no value.
      {sin_x, 1, nullptr},
      {m->make_sin(f.free), 0, nullptr},
      {m->make_leq(m->make_sin(f.free), f.num(0)), 0, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.at(c.x).settled_value(c.term), c.expected)
        << brox::outterm(m, c.term) << " at x = " << c.x;
  }
}

}  // namespace
