// Conflicts of the simplex core name the weakest asserted bounds that still
// refute the row, and the search over an unrolled counter with free inputs
// no longer refutes its paths one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/la/Solver.h"
#include "tests/unit/smtsolver/la/simplex_rows.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::la {
namespace {

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// s (3) = x (1) + 2 y (2). Asserted: x <= 0 (1), x <= 2 (2), y <= 0 (3),
// y <= 1 (4), s >= W (6), then s >= L (5). Weakening x to 2 costs 2 of the
// margin L, y to 1 costs 2 (its coefficient), s to W costs L - W; the
// weakened sum must stay strictly below the bound.
TEST(ConflictRelaxationTest, WeakerBoundsReplaceTighterOnesWhileTheMarginLasts) {
  struct Case {
    int lower;
    int weak;
    std::vector<int> conflict;
  };
  const std::vector<Case> cases = {
      {2, -9, {1, 3, 5}},  // no weakening fits: each costs 2, the margin is 2
      {3, -9, {2, 3, 5}},  // x's weakening fits, then 1 is left
      {4, -9, {2, 3, 5}},  // y's would use up the rest exactly: not taken
      {5, -9, {2, 4, 5}},  // both fit (4 < 5)
      {8, 6, {2, 4, 6}},   // x and y take 4 of 8, s >= 6 costs 2 of the rest
      {8, 4, {2, 4, 5}},   // s >= 4 would cost all that is left
      {8, 5, {2, 4, 6}},   // s >= 5 costs 3 of 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("L = " + std::to_string(c.lower) + ", W = " + std::to_string(c.weak));
    Solver s(false, 0);
    s.set_deduction_level(1);
    s.tell_equation(-1, row(3, {{1, 1}, {2, 2}}));
    s.tell_upper_bound(1, 1, DNumber(0, 0));
    s.tell_upper_bound(2, 1, DNumber(2, 0));
    s.tell_upper_bound(3, 2, DNumber(0, 0));
    s.tell_upper_bound(4, 2, DNumber(1, 0));
    s.tell_lower_bound(6, 3, DNumber(c.weak, 0));
    s.tell_lower_bound(5, 3, DNumber(c.lower, 0));
    for (int id : {1, 2, 3, 4}) ASSERT_TRUE(s.push_constraint(id));
    ASSERT_TRUE(s.check(false));
    ASSERT_TRUE(s.push_constraint(6));
    ASSERT_TRUE(s.push_constraint(5));
    ASSERT_FALSE(s.check(false));
    EXPECT_EQ(sorted(s.conflict()), c.conflict);
  }
}

// A strict bound leaves a margin of delta only: no weaker integral bound
// fits in it. x + y > 0 with x <= 0 and y <= 0, and x <= 1 asserted too.
TEST(ConflictRelaxationTest, AStrictMarginAdmitsNoWeakening) {
  Solver s(false, 0);
  s.set_deduction_level(1);
  s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
  s.tell_upper_bound(1, 1, DNumber(0, 0));
  s.tell_upper_bound(2, 1, DNumber(1, 0));
  s.tell_upper_bound(3, 2, DNumber(0, 0));
  s.tell_lower_bound(4, 3, DNumber(0, 1));
  for (int id : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(id));
  ASSERT_TRUE(s.check(false));
  ASSERT_TRUE(s.push_constraint(4));
  ASSERT_FALSE(s.check(false));
  EXPECT_EQ(sorted(s.conflict()), (std::vector<int>{1, 3, 4}));
}

// s (3) = x (1) + y (2) with x = 0 (1), y <= 0 (3) and s >= 1 (4): the
// conflict uses only x's upper side. When the half x <= 0 (2) is asserted
// too, the conflict names it instead of the equality; when it is not, the
// equality is reported as one whose split would give such a half.
TEST(ConflictRelaxationTest, AConflictNamesTheAssertedHalfOfAnEquality) {
  for (const bool half : {true, false}) {
    SCOPED_TRACE(half ? "half asserted" : "half not asserted");
    Solver s(false, 0);
    s.set_deduction_level(1);
    s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
    s.tell_equal_bound(1, 1, DNumber(0, 0));
    s.tell_upper_bound(2, 1, DNumber(0, 0));
    s.tell_upper_bound(3, 2, DNumber(0, 0));
    s.tell_lower_bound(4, 3, DNumber(1, 0));
    ASSERT_TRUE(s.push_constraint(1));
    if (half) {
      ASSERT_TRUE(s.push_constraint(2));
    }
    ASSERT_TRUE(s.push_constraint(3));
    ASSERT_TRUE(s.check(false));
    ASSERT_TRUE(s.push_constraint(4));
    ASSERT_FALSE(s.check(false));
    EXPECT_EQ(sorted(s.conflict()), (std::vector<int>{half ? 2 : 1, 3, 4}));
    EXPECT_EQ(s.wanted_splits(), half ? std::vector<int>{} : std::vector<int>{1});
  }
}

// Random systems with several bounds per variable: every conflict found
// with weakening on must be refuted by its constraints alone.
TEST(ConflictRelaxationTest, EveryRelaxedConflictIsInfeasibleOnItsOwn) {
  std::mt19937 rng(7);
  const int vars = 4;
  const int rows = 3;
  int conflicts = 0;
  int weakened = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<Equation> eqs;
    for (int r = 0; r < rows; ++r) {
      Equation e;
      for (int v = 1; v <= vars; ++v) {
        const int c = static_cast<int>(rng() % 5) - 2;
        if (c != 0) e.add_var(c, v);
      }
      if (e.size() == 0) e.add_var(1, 1);
      e.add_var(-1, vars + 1 + r);
      e.set_basic_var(vars + 1 + r);
      eqs.push_back(e);
    }
    struct Bound {
      int var;
      int kind;
      DNumber b;
    };
    std::vector<Bound> bounds;
    for (int i = 0; i < 14; ++i) {
      const int var = 1 + static_cast<int>(rng() % (vars + rows));
      const int kind = rng() % 2 == 0 ? 1 : 3;
      bounds.push_back({var, kind, DNumber(static_cast<int>(rng() % 11) - 5, rng() % 4 == 0)});
    }
    auto tell = [&](Solver& s, int id) {
      const Bound& b = bounds[id - 1];
      if (b.kind == 1) {
        s.tell_lower_bound(id, b.var, b.b);
      } else {
        s.tell_upper_bound(id, b.var, b.b);
      }
    };
    Solver s(false, 0);
    s.set_deduction_level(1);
    for (int r = 0; r < rows; ++r) s.tell_equation(-1 - r, eqs[static_cast<size_t>(r)]);
    for (int id = 1; id <= static_cast<int>(bounds.size()); ++id) tell(s, id);
    std::vector<int> pushed;
    for (int id = 1; id <= static_cast<int>(bounds.size()); ++id) {
      if (!s.push_constraint(id)) break;
      pushed.push_back(id);
      if (s.check(false)) continue;
      ++conflicts;
      const std::vector<int> conflict = s.conflict();
      Solver alone(false, 0);
      for (int r = 0; r < rows; ++r) alone.tell_equation(-1 - r, eqs[static_cast<size_t>(r)]);
      for (int c : conflict) {
        ASSERT_GE(c, 1);
        ASSERT_TRUE(std::find(pushed.begin(), pushed.end(), c) != pushed.end()) << c;
        tell(alone, c);
      }
      bool ok = true;
      for (int c : conflict) ok = alone.push_constraint(c) && ok;
      EXPECT_FALSE(ok && alone.check(false)) << "round " << round;
      break;
    }
    for (const auto& [name, value] : s.get_stats()) {
      if (name == "num relaxed conflict bounds") weakened += std::stoi(value);
    }
  }
  EXPECT_GT(conflicts, 30);
  EXPECT_GT(weakened, 0);
}

long stat(const Environment& env, const std::string& key) {
  for (const auto& [name, value] : env.get_stats()) {
    if (name == key) return std::stol(value);
  }
  return 0;
}

// A counter c with free inputs: each step it rises by 1 (put, c < n + 1),
// falls by 1 (take, c > 0) or stays; 0 <= c <= n holds up to step k - 1 and
// fails at k. It can fail first at k = n + 1, along the path of puts only.
// Refuting k <= n takes one conflict per choice of branches unless a
// conflict names the loosest bound of each step, c' - c <= 1. (Over the
// reals the refutation of c < 0 has no margin to weaken: c > 0 does not
// give c >= 1 there.)
TEST(ConflictRelaxationTest, UnrolledCounterWithFreeInputsNeedsFewConflicts) {
  const int n = 10;
  for (const int k : {n, n + 1}) {
    SCOPED_TRACE("k = " + std::to_string(k));
    Configuration cfg;
    cfg.model_generation = true;
    Environment env(cfg, true);
    TermManager* m = env.get_term_manager();
    const DataType* sort = m->int_type;
    std::vector<const Term_*> c;
    std::vector<const Term_*> put;
    std::vector<const Term_*> take;
    for (int i = 0; i <= k; ++i) {
      const std::string at = std::to_string(i);
      c.push_back(m->make_constant(env.declare_function("c" + at, sort)));
      put.push_back(m->make_constant(env.declare_function("p" + at, m->bool_type)));
      take.push_back(m->make_constant(env.declare_function("t" + at, m->bool_type)));
    }
    auto in_range = [&](const Term_* x) {
      return m->make_and(m->make_leq(m->make_number(0), x), m->make_leq(x, m->make_number(n)));
    };
    auto ite = [&](const Term_* a, const Term_* b, const Term_* e) {
      return m->make_and(m->make_or(m->make_not(a), b), m->make_or(a, e));
    };
    env.assert_formula(m->make_equal(c[0], m->make_number(0)));
    for (int i = 0; i < k; ++i) {
      const Term_* x = c[static_cast<size_t>(i)];
      const Term_* y = c[static_cast<size_t>(i) + 1];
      const Term_* up = m->make_and(put[static_cast<size_t>(i)],
                                    m->make_not(m->make_leq(m->make_number(n + 1), x)));
      const Term_* down =
          m->make_and(take[static_cast<size_t>(i)], m->make_not(m->make_leq(x, m->make_number(0))));
      const Term_* stay = m->make_equal(y, x);
      const Term_* fall = m->make_equal(y, m->make_plus(x, m->make_number(-1)));
      const Term_* rise = m->make_equal(y, m->make_plus(x, m->make_number(1)));
      env.assert_formula(ite(up, rise, ite(down, fall, stay)));
      env.assert_formula(in_range(x));
    }
    env.assert_formula(m->make_not(in_range(c[static_cast<size_t>(k)])));
    const int result = env.check();
    EXPECT_EQ(result, k > n ? 1 : 0);
    EXPECT_LT(stat(env, ":la-conflicts"), 20L * k);
    if (result != 1) continue;
    for (int i = 0; i <= k; ++i) {
      const Term_* v = env.get_model_value(c[static_cast<size_t>(i)]);
      EXPECT_EQ(m->number_values.find(v->get_symbol())->second, QNumber(i)) << i;
    }
  }
}

// x0 = B; each step x' = 2 x + n - 2 (b) or x' = x (not b), 0 <= n <= 3;
// the last x must exceed 1. From B = -2 every x stays at most -2 (unsat);
// from B = 0 two doublings with n = 3 reach 3 (sat). The equalities occur
// only positively: unless conflicts name one half of each step's equality,
// the choices of b are refuted one path at a time (2^k conflicts).
TEST(ConflictRelaxationTest, GuardedDoublingChainNeedsFewConflicts) {
  const int k = 10;
  for (const int start : {-2, 0}) {
    SCOPED_TRACE("x0 = " + std::to_string(start));
    Configuration cfg;
    cfg.model_generation = true;
    Environment env(cfg, true);
    TermManager* m = env.get_term_manager();
    std::vector<const Term_*> x;
    for (int i = 0; i <= k; ++i) {
      x.push_back(m->make_constant(env.declare_function("x" + std::to_string(i), m->int_type)));
    }
    env.assert_formula(m->make_equal(x[0], m->make_number(start)));
    for (size_t i = 0; i < static_cast<size_t>(k); ++i) {
      const std::string at = std::to_string(i);
      const Term_* n = m->make_constant(env.declare_function("n" + at, m->int_type));
      const Term_* b = m->make_constant(env.declare_function("b" + at, m->bool_type));
      const Term_* twice = m->make_times(m->make_number(2), x[i]);
      const Term_* next = m->make_plus(m->make_plus(twice, n), m->make_number(-2));
      env.assert_formula(m->make_leq(m->make_number(0), n));
      env.assert_formula(m->make_leq(n, m->make_number(3)));
      env.assert_formula(m->make_or(m->make_not(b), m->make_equal(x[i + 1], next)));
      env.assert_formula(m->make_or(b, m->make_equal(x[i + 1], x[i])));
    }
    env.assert_formula(m->make_not(m->make_leq(x[static_cast<size_t>(k)], m->make_number(1))));
    const int result = env.check();
    EXPECT_EQ(result, start == 0 ? 1 : 0);
    EXPECT_LT(stat(env, ":la-conflicts"), 15L * k);
    if (result != 1) continue;
    const Term_* last = env.get_model_value(x[static_cast<size_t>(k)]);
    EXPECT_TRUE(QNumber(1) < m->number_values.find(last->get_symbol())->second);
  }
}

}  // namespace
}  // namespace brox::la
