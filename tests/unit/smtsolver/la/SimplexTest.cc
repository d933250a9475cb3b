// The simplex core on small hand-made systems whose answers are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "smtsolver/la/Solver.h"
#include "tests/unit/smtsolver/la/simplex_rows.h"
#include "smtsolver/la/Tableau.h"

namespace brox::la {
namespace {

TEST(SimplexTest, RowConflictListsViolatedBoundFirst) {
  // x (3) = y (1) + z (2); y <= 1, z <= 1, x >= 3.
  Solver s(true, 0);
  s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
  s.tell_upper_bound(1, 1, DNumber(1, 0));
  s.tell_upper_bound(2, 2, DNumber(1, 0));
  s.tell_lower_bound(3, 3, DNumber(3, 0));
  ASSERT_TRUE(s.push_constraint(1));
  ASSERT_TRUE(s.push_constraint(2));
  ASSERT_TRUE(s.check(false));
  ASSERT_TRUE(s.push_constraint(3));
  EXPECT_FALSE(s.check(false));
  // y enters first and overshoots its bound, then z enters and fails: z's
  // violated upper bound comes first, then the bounds pinning x and y.
  EXPECT_EQ(s.conflict(), (std::vector<int>{2, 1, 3}));
  for (int v : {1, 2, 3}) EXPECT_EQ(s.cur_beta().at(v), DNumber()) << v;
  proof::Proof* p = s.get_conflict_proof();
  auto* top = dynamic_cast<LaComb*>(p);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->kind, 2);
  proof::unref(p);
  EXPECT_EQ(s.pop_constraint(), 3);
  EXPECT_FALSE(s.in_conflict());
}

// A failed check keeps its pivots but takes its values back: a variable it
// pivoted out of the basis must not stay outside a bound pushed while it was
// basic, or the next successful check answers with a model that breaks it.
TEST(SimplexTest, CheckAfterAFailedOneKeepsEveryBound) {
  // x (3) = y (1) + z (2); x >= 3 first, then y <= 1 and z <= 1 refute it.
  Solver s(false, 0);
  s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
  s.tell_lower_bound(3, 3, DNumber(3, 0));
  s.tell_upper_bound(1, 1, DNumber(1, 0));
  s.tell_upper_bound(2, 2, DNumber(1, 0));
  ASSERT_TRUE(s.push_constraint(3));
  ASSERT_TRUE(s.check(false));
  ASSERT_TRUE(s.push_constraint(1));
  ASSERT_TRUE(s.push_constraint(2));
  EXPECT_FALSE(s.check(false));
  EXPECT_EQ(s.pop_constraint(), 2);
  ASSERT_TRUE(s.check(false));
  const DNumber& y = s.cur_beta().at(1);
  const DNumber& z = s.cur_beta().at(2);
  const DNumber& x = s.cur_beta().at(3);
  EXPECT_EQ(x, y + z);
  EXPECT_GE(cmp(x, DNumber(3, 0)), 0);
  EXPECT_LE(cmp(y, DNumber(1, 0)), 0);
}

TEST(SimplexTest, TwoPivotsReachTheLowerBound) {
  Solver s(false, 0);
  s.tell_equation(-1, row(3, {{1, 1}, {2, 1}}));
  s.tell_upper_bound(1, 1, DNumber(1, 0));
  s.tell_upper_bound(2, 2, DNumber(1, 0));
  s.tell_lower_bound(3, 3, DNumber(2, 0));
  for (int c : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(c));
  ASSERT_TRUE(s.check(false));
  EXPECT_EQ(s.pivot_count(), 2);
  for (auto [v, value] : {std::pair{1, 1}, {2, 1}, {3, 2}}) {
    EXPECT_EQ(s.cur_beta().at(v), DNumber(value, 0)) << v;
    EXPECT_EQ(s.saved_beta().at(v), s.cur_beta().at(v)) << v;
  }
  EXPECT_TRUE(s.tableau().is_basic(2));
  EXPECT_FALSE(s.tableau().is_basic(3));
}

TEST(SimplexTest, BoundConflictAndPop) {
  Solver s(true, 0);
  s.tell_lower_bound(1, 1, DNumber(3, 0));
  s.tell_upper_bound(2, 1, DNumber(2, 0));
  ASSERT_TRUE(s.push_constraint(1));
  EXPECT_FALSE(s.push_constraint(2));
  EXPECT_EQ(s.conflict(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(s.in_conflict());
  EXPECT_EQ(s.stack_size(), 2u);
  s.pop_constraint();
  EXPECT_FALSE(s.in_conflict());
  EXPECT_EQ(s.bounds(1).lower(), DNumber(3, 0));
  // A bound no tighter than the current one only leaves a placeholder.
  s.tell_lower_bound(3, 1, DNumber(3, 0));
  ASSERT_TRUE(s.push_constraint(3));
  EXPECT_EQ(s.bounds(1).stack.size(), 2u);
  s.pop_constraint();
  EXPECT_EQ(s.bounds(1).lower(), DNumber(3, 0));
}

TEST(SimplexTest, EqualityTakesTwoEntriesAndOnePop) {
  Solver s(false, 0);
  s.tell_equal_bound(1, 1, DNumber(5, 0));
  s.tell_upper_bound(2, 2, DNumber(0, 0));
  s.tell_equal_bound(3, 2, DNumber(5, 0));
  ASSERT_TRUE(s.push_constraint(1));
  EXPECT_EQ(s.cur_beta().at(1), DNumber(5, 0));
  EXPECT_EQ(s.stack_size(), 2u);
  s.pop_constraint();
  EXPECT_EQ(s.stack_size(), 0u);
  EXPECT_TRUE(s.bounds(1).lower().is_minus_inf());
  EXPECT_TRUE(s.bounds(1).upper().is_plus_inf());
  ASSERT_TRUE(s.push_constraint(2));
  EXPECT_FALSE(s.push_constraint(3));
  EXPECT_EQ(s.stack_size(), 3u);
}

TEST(SimplexTest, PivotRuleChoices) {
  // Two violated rows: 3 entries (x5) and 2 entries (x6); greedy repairs the
  // shorter first; Bland (threshold 1) the smaller index.
  for (uint64_t threshold : {0u, 1u}) {
    Solver s(false, 0);
    s.tell_equation(-1, row(5, {{1, 1}, {2, 1}}));
    s.tell_equation(-2, row(6, {{3, 1}}));
    s.tell_lower_bound(1, 5, DNumber(1, 0));
    s.tell_lower_bound(2, 6, DNumber(2, 0));
    s.tell_upper_bound(3, 1, DNumber(9, 0));
    s.tell_upper_bound(4, 2, DNumber(9, 0));
    s.tell_upper_bound(5, 3, DNumber(9, 0));
    s.set_pivot_threshold(threshold);
    for (int c : {3, 4, 5, 1, 2}) ASSERT_TRUE(s.push_constraint(c));
    ASSERT_EQ(s.get_violating_basic(s.cur_beta_ref(), 1), threshold == 1 ? 5 : 6);
  }
}

TEST(SimplexTest, ImpliedBoundsFromOnePush) {
  Solver s(false, 0);
  s.set_deduction_level(2);
  s.tell_lower_bound(1, 1, DNumber(5, 0));
  s.tell_lower_bound(2, 1, DNumber(3, 0));
  s.tell_lower_bound(3, 1, DNumber(7, 0));
  s.tell_diseq_bound(4, 1, DNumber(4, 0));
  s.tell_diseq_bound(5, 1, DNumber(5, 0));
  s.tell_equal_bound(6, 1, DNumber(6, 0));
  ASSERT_TRUE(s.push_constraint(1));
  std::vector<int> got;
  for (int c; (c = s.get_next_implied()) != 0;) got.push_back(c);
  EXPECT_EQ(got, (std::vector<int>{2, 4}));
  std::vector<int> reason;
  ASSERT_TRUE(s.get_explanation(4, reason));
  EXPECT_EQ(reason, std::vector<int>{1});
  // Asked twice, the reason is still complete.
  reason.clear();
  ASSERT_TRUE(s.get_explanation(4, reason));
  EXPECT_EQ(reason, std::vector<int>{1});
  s.pop_constraint();
  EXPECT_EQ(s.num_implied(), 0u);
  EXPECT_EQ(s.get_next_implied(), 0);
}

TEST(SimplexTest, RangeImplication) {
  // x (3) = y (1) - z (2), y in [0, 2], z >= 1: x <= 1 follows, x >= -5 not.
  Solver s(false, 0);
  s.set_deduction_level(2);
  s.tell_equation(-1, row(3, {{1, 1}, {2, -1}}));
  s.tell_lower_bound(1, 1, DNumber(0, 0));
  s.tell_upper_bound(2, 1, DNumber(2, 0));
  s.tell_lower_bound(3, 2, DNumber(1, 0));
  s.tell_upper_bound(4, 3, DNumber(1, 0));
  s.tell_lower_bound(5, 3, DNumber(-5, 0));
  for (int c : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(c));
  ASSERT_TRUE(s.try_range_implications(3));
  EXPECT_EQ(s.get_next_implied(), 4);
  EXPECT_EQ(s.get_next_implied(), 0);
  std::vector<int> reason;
  ASSERT_TRUE(s.get_explanation(4, reason));
  EXPECT_EQ(reason, (std::vector<int>{2, 3}));
}

TEST(SimplexTest, BoundRetractedOutOfTellingOrder) {
  // The row of RangeImplication; x >= -5 is told before x <= 1 and
  // retracted first. x <= 1 must still follow, and the retracted id must
  // leave no record behind: one that a later pass over x's bounds made
  // anew had no kind, and pushing its id again aborted.
  Solver s(false, 0);
  s.set_deduction_level(2);
  s.tell_equation(-1, row(3, {{1, 1}, {2, -1}}));
  s.tell_lower_bound(1, 1, DNumber(0, 0));
  s.tell_upper_bound(2, 1, DNumber(2, 0));
  s.tell_lower_bound(3, 2, DNumber(1, 0));
  s.tell_lower_bound(5, 3, DNumber(-5, 0));
  s.tell_upper_bound(4, 3, DNumber(1, 0));
  s.retract_bound(5);
  for (int c : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(c));
  ASSERT_TRUE(s.try_range_implications(3));
  EXPECT_EQ(s.get_next_implied(), 4);
  EXPECT_EQ(s.get_next_implied(), 0);
  EXPECT_FALSE(s.has_constraint(5));
}

TEST(SimplexTest, DisequalityMovesOffTheValue) {
  Solver s(false, 0);
  s.tell_lower_bound(1, 1, DNumber(0, 0));
  s.tell_upper_bound(2, 1, DNumber(10, 0));
  s.tell_equal_bound(3, 1, DNumber(5, 0));
  s.tell_diseq_bound(4, 1, DNumber(5, 0));
  for (int c : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(c));
  ASSERT_TRUE(s.check(false));
  s.pop_constraint();  // x stays at 5 within [0, 10]
  ASSERT_TRUE(s.push_constraint(4));
  ASSERT_TRUE(s.check(false));
  EXPECT_EQ(s.cur_beta().at(1), DNumber(5, 0));
  s.adjust_model_for_disequalities();
  EXPECT_EQ(s.cur_beta().at(1), DNumber(5, 1));
  EXPECT_EQ(s.bounds(1).upper(), DNumber(10, 0));
  EXPECT_EQ(s.bounds(1).stack.size(), 3u);
  // x = 5 and x != 5 together are refuted on both sides.
  ASSERT_TRUE(s.push_constraint(3));
  EXPECT_FALSE(s.check(false));
  EXPECT_EQ(s.conflict(), (std::vector<int>{3, 4}));
}

TEST(SimplexTest, ModelChoosesDelta) {
  // 0 < x < 1 with x at δ: δ = 1/2 makes x = 1/2.
  Solver s(false, 0);
  s.tell_lower_bound(1, 1, DNumber(0, 1));
  s.tell_upper_bound(2, 1, DNumber(1, -1));
  ASSERT_TRUE(s.push_constraint(1));
  ASSERT_TRUE(s.push_constraint(2));
  ASSERT_TRUE(s.check(false));
  s.build_model({});
  QNumber v;
  ASSERT_TRUE(s.get_value(1, v));
  EXPECT_EQ(v, QNumber(1, 2));
}

TEST(SimplexTest, ModelReadsEliminatedVariablesByTheirRows) {
  // s (3) = x (1) + u (2) with x = 2 and s = 5: u has no bound of its own,
  // so it is eliminated and its row gives it 3 whatever delta is. The wish
  // u != 3 is one no delta grants: it is passed over, not tried at every
  // halving of delta until the model gives up.
  Solver s(false, 0);
  s.tell_equation(10, row(3, {{1, 1}, {2, 1}}));
  s.tell_equal_bound(1, 1, DNumber(2, 0));
  s.tell_equal_bound(2, 3, DNumber(5, 0));
  for (int c : {1, 2}) ASSERT_TRUE(s.push_constraint(c));
  ASSERT_TRUE(s.check(false));
  ASSERT_TRUE(s.tableau().is_eliminated(2));
  Equation u_is_3;
  u_is_3.add_var(1, 2);
  u_is_3.add_const(-3);
  s.build_model({u_is_3});
  QNumber v;
  ASSERT_TRUE(s.get_value(2, v));
  EXPECT_EQ(v, QNumber(3));
}

TEST(SimplexTest, VariablesWithoutValuesAreEqualAtZero) {
  // x = 2 is told; 7 and 9 never reach the simplex, and the model gives
  // them 0: theory combination must not keep them apart from each other or
  // from a variable at 0.
  Solver s(false, 0);
  s.tell_lower_bound(1, 1, DNumber(2, 0));
  s.tell_upper_bound(2, 2, DNumber(0, 0));
  s.tell_lower_bound(3, 2, DNumber(0, 0));
  for (int c : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(c));
  ASSERT_TRUE(s.check(false));
  EXPECT_TRUE(s.are_equal(7, 9));
  EXPECT_TRUE(s.are_equal(2, 9));
  EXPECT_FALSE(s.are_equal(1, 9));
  EXPECT_FALSE(s.are_equal(1, 2));
}

TEST(SimplexTest, RetractedRowLeavesItsBasicVariableWithinBounds) {
  // s (3) = x (1) - y (2); x >= 1, s = 0, y >= 2. The check pivots x into
  // the row (x = s + y = 2). Popped and retracted, y's bound sets y back
  // to 0, which drops x below its bound while still basic; retracting the
  // row then pivots x out of the basis. The check repairs rows only, so x
  // must come back within its bound there, in both assignments.
  Solver s(false, 0);
  s.tell_equation(10, row(3, {{1, 1}, {2, -1}}));
  s.tell_lower_bound(1, 1, DNumber(1, 0));
  s.tell_equal_bound(2, 3, DNumber(0, 0));
  s.tell_lower_bound(3, 2, DNumber(2, 0));
  for (int c : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(c));
  ASSERT_TRUE(s.check(false));
  ASSERT_TRUE(s.tableau().is_basic(1));
  EXPECT_EQ(s.cur_beta().at(1), DNumber(2, 0));
  EXPECT_EQ(s.pop_constraint(), 3);
  EXPECT_EQ(s.pop_constraint(), 2);
  s.retract_bound(3);
  s.retract_bound(2);
  s.retract_equation(10, 3);
  ASSERT_FALSE(s.tableau().is_basic(1));
  EXPECT_EQ(s.cur_beta().at(1), DNumber(1, 0));
  EXPECT_EQ(s.saved_beta().at(1), DNumber(1, 0));
  ASSERT_TRUE(s.check(false));
  EXPECT_EQ(s.cur_beta().at(1), DNumber(1, 0));
}

// Random pushes, checks and pops on one solver against a fresh solver given
// the same pushed constraints: equalities and tight bound pairs fix
// variables that pivots then move out of the basis, and pops unfix them,
// so rows must keep every such variable exactly. Each satisfying
// assignment must meet the original rows and every pushed bound.
TEST(SimplexTest, PushesAndPopsAnswerAsAFreshSolver) {
  struct Bound {
    int var;
    int kind;  // 1 lower, 2 equal, 3 upper
    int value;
  };
  std::mt19937 rng(11);
  int fixed_checks = 0;
  for (int round = 0; round < 30; ++round) {
    const int vars = 4 + round % 4;
    const int rows = 3 + round % 5;
    std::vector<Equation> eqs;
    for (int r = 0; r < rows; ++r) {
      Equation e;
      // A chain link to the next row's first variable, then random terms.
      e.add_var(1, 1 + r % vars);
      e.add_var(-1, 1 + (r + 1) % vars);
      e.add_var(static_cast<int>(rng() % 5) - 2, 1 + static_cast<int>(rng() % vars));
      e.add_var(-1, vars + 1 + r);
      e.set_basic_var(vars + 1 + r);
      eqs.push_back(e);
    }
    std::vector<Bound> pool;
    for (int c = 0; c < 24; ++c) {
      pool.push_back({1 + static_cast<int>(rng() % (vars + rows)), 1 + static_cast<int>(rng() % 3),
                      static_cast<int>(rng() % 5) - 2});
    }
    auto tell = [&](Solver& s) {
      for (int r = 0; r < rows; ++r) s.tell_equation(-1 - r, eqs[r]);
      for (int c = 0; c < static_cast<int>(pool.size()); ++c) {
        const Bound& b = pool[c];
        const DNumber d(b.value, 0);
        if (b.kind == 1) s.tell_lower_bound(c + 1, b.var, d);
        if (b.kind == 2) s.tell_equal_bound(c + 1, b.var, d);
        if (b.kind == 3) s.tell_upper_bound(c + 1, b.var, d);
      }
    };
    Solver s(false, 0);
    s.set_remove_unconstrained(false);
    tell(s);
    std::vector<int> pushed;
    for (int step = 0; step < 60; ++step) {
      const bool pop = !pushed.empty() && (s.in_conflict() || rng() % 3 == 0);
      if (pop) {
        s.pop_constraint();
        pushed.pop_back();
      } else {
        const int c = 1 + static_cast<int>(rng() % pool.size());
        if (std::find(pushed.begin(), pushed.end(), c) != pushed.end()) continue;
        s.push_constraint(c);
        pushed.push_back(c);
      }
      const bool ok = !s.in_conflict() && s.check(false);
      Solver fresh(false, 0);
      fresh.set_remove_unconstrained(false);
      tell(fresh);
      bool expect = true;
      for (int c : pushed) expect = fresh.push_constraint(c) && expect;
      expect = expect && fresh.check(false);
      ASSERT_EQ(ok, expect) << "round " << round << " step " << step;
      if (!ok) continue;
      const Solver::Beta& beta = s.cur_beta();
      auto value = [&beta](int v) {
        return static_cast<size_t>(v) < beta.size() ? beta.at(v) : DNumber();
      };
      for (const Equation& e : eqs) {
        DNumber sum(0, 0);
        for (const Equation::VarCoeff& t : e.terms()) sum += value(t.var) * t.coeff;
        EXPECT_EQ(sum, DNumber(0, 0)) << "round " << round << " step " << step;
      }
      for (int c : pushed) {
        const Bound& b = pool[c - 1];
        const int k = cmp(value(b.var), DNumber(b.value, 0));
        EXPECT_TRUE(b.kind == 1   ? k >= 0
                    : b.kind == 2 ? k == 0
                                  : k <= 0)
            << "round " << round << " step " << step << " bound " << c;
        fixed_checks += b.kind == 2 ? 1 : 0;
      }
    }
  }
  // Enough satisfiable checks held fixed variables for the test to mean
  // something.
  EXPECT_GT(fixed_checks, 200);
}

TEST(TableauTest, PivotKeepsColumnsInStep) {
  Tableau t;
  Equation a = row(4, {{1, 1}, {2, 1}});
  Equation b = row(5, {{2, 2}, {3, 1}});
  t.add_equation(a, false, nullptr);
  t.add_equation(b, false, nullptr);
  ASSERT_TRUE(t.check());
  ASSERT_TRUE(t.check());
  EXPECT_EQ(t.to_str(), "ROWS:\ns: 4 <--> 1*x1 + 1*x2 = 0\ns: 5 <--> 2*x2 + 1*x3 = 0\n\nCOLS:\n");
  t.pivot(4, 2);
  EXPECT_FALSE(t.is_basic(4));
  EXPECT_TRUE(t.is_basic(2));
  EXPECT_EQ(t.row(5).to_str(false), "-2*x1 + 1*x3 + 2*x4 = 0");
  // Columns agree with the rows.
  for (int v : {1, 3, 4}) {
    std::vector<int> col(t.column(v).begin(), t.column(v).end());
    std::vector<int> expect;
    for (int r : {2, 5}) {
      if (!t.row(r).coeff(v).is_zero()) expect.push_back(r);
    }
    EXPECT_EQ(col, expect) << v;
  }
  EXPECT_TRUE(t.column(2).empty());
  Tableau empty;
  EXPECT_EQ(empty.to_str(), "ROWS:\n\nCOLS:\n");
}

// Long random pivot sequences, rows merged in place: after every pivot each
// row still holds at a solution of the original system, each column lists
// exactly the rows that mention its variable, and the variable list is the
// basic variables and the non-basic ones some row mentions. In the second
// pass half of the leaving variables, and other random ones, have their
// columns frozen, and only some columns are read after each pivot: frozen
// ones then live through many pivots and must come back exact when read.
TEST(TableauTest, RandomPivotsKeepRowsAndColumnsExact) {
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    const bool freezing = round >= 20;
    const int vars = 6 + round % 5;
    const int rows = 4 + round % 7;
    Tableau t;
    for (int r = 0; r < rows; ++r) {
      Equation e;
      for (int i = 0; i < 3; ++i) {
        const int c = static_cast<int>(rng() % 7) - 3;
        e.add_var(round % 4 == 0 && i == 0 ? QNumber(mpz_class("36893488147419103233"), 2)
                                           : QNumber(c == 0 ? 1 : c),
                  1 + static_cast<int>(rng() % vars));
      }
      e.add_var(-1, vars + 1 + r);
      e.set_basic_var(vars + 1 + r);
      t.add_equation(e, false, nullptr);
    }
    ASSERT_TRUE(t.check());
    // A solution: random structural values, slacks computed from them.
    std::vector<mpq_class> point(static_cast<size_t>(vars + rows) + 1);
    for (int v = 1; v <= vars; ++v) {
      point[v] = mpq_class(static_cast<int>(rng() % 19) - 9, 1 + rng() % 3);
      point[v].canonicalize();
    }
    t.for_each_row([&](int b, const Equation& e) {
      mpq_class sum = 0;
      for (const Equation::VarCoeff& x : e.terms())
        if (x.var != b) sum += x.coeff.to_mpq() * point[x.var];
      point[b] = sum;
    });
    for (int step = 0; step < 40; ++step) {
      std::vector<int> basics;
      t.for_each_row([&](int b, const Equation& e) {
        if (e.size() > 1) basics.push_back(b);
      });
      if (basics.empty()) break;
      const int b = basics[rng() % basics.size()];
      const Equation& e = t.row(b);
      int y;
      do {
        y = e.terms()[rng() % e.size()].var;
      } while (y == b);
      if (freezing && rng() % 2 == 0) t.freeze_column(b);
      if (freezing && rng() % 2 == 0)
        t.freeze_column(1 + static_cast<int>(rng() % (point.size() - 1)));
      t.pivot(b, y);
      std::vector<int> expect_vars;
      std::vector<std::vector<int>> expect_cols(point.size());
      t.for_each_row([&](int basic, const Equation& row) {
        expect_vars.push_back(basic);
        mpq_class sum = 0;
        for (const Equation::VarCoeff& x : row.terms()) {
          ASSERT_FALSE(x.coeff.is_zero());
          sum += x.coeff.to_mpq() * point[x.var];
          if (x.var != basic) expect_cols[x.var].push_back(basic);
        }
        EXPECT_EQ(sum, 0) << "round " << round << " step " << step << ": " << row.to_str();
      });
      for (size_t v = 1; v < point.size(); ++v) {
        if (!expect_cols[v].empty()) expect_vars.push_back(static_cast<int>(v));
      }
      // Counted before any column is read, so frozen ones count unread.
      std::vector<int> all = t.get_all_variables();
      std::sort(all.begin(), all.end());
      std::sort(expect_vars.begin(), expect_vars.end());
      EXPECT_EQ(all, expect_vars);
      EXPECT_EQ(t.get_num_variables(), expect_vars.size());
      for (size_t v = 1; v < point.size(); ++v) {
        if (freezing && rng() % 4 != 0) continue;
        const VarSet& col = t.column(static_cast<int>(v));
        EXPECT_EQ(std::vector<int>(col.begin(), col.end()), expect_cols[v]) << v;
      }
    }
  }
}

// Rows that leave for good (eliminated or removed variables) take their
// frozen variables with them: the count of variables, kept as rows come and
// go, must still be the basic variables and the non-basic ones some row
// mentions, frozen or not.
TEST(TableauTest, VariableCountFollowsRowsThatLeaveFrozenColumns) {
  std::mt19937 rng(11);
  for (int round = 0; round < 30; ++round) {
    const int vars = 5 + round % 4;
    const int rows = 4 + round % 5;
    Tableau t;
    for (int r = 0; r < rows; ++r) {
      Equation e;
      for (int i = 0; i < 3; ++i)
        e.add_var(1 + static_cast<int>(rng() % 3), 1 + static_cast<int>(rng() % vars));
      e.add_var(-1, vars + 1 + r);
      e.set_basic_var(vars + 1 + r);
      t.add_equation(e, false, nullptr);
    }
    ASSERT_TRUE(t.check());
    for (int step = 0; step < 12; ++step) {
      for (int v = 1; v <= vars; ++v) {
        if (rng() % 3 == 0 && !t.is_basic(v)) t.freeze_column(v);
      }
      std::vector<int> basics;
      t.for_each_row([&](int b, const Equation&) { basics.push_back(b); });
      if (basics.empty()) break;
      const int b = basics[rng() % basics.size()];
      if (step % 2 == 0) {
        t.remove_variable(b);
      } else {
        VarSet one;
        one.insert(b);
        t.eliminate_variables(one);
      }
      std::set<int> expect;
      t.for_each_row([&](int basic, const Equation& row) {
        expect.insert(basic);
        for (const Equation::VarCoeff& x : row.terms()) expect.insert(x.var);
      });
      // Counted before the list, which reads the frozen logs.
      EXPECT_EQ(t.get_num_variables(), expect.size()) << "round " << round << " step " << step;
      EXPECT_EQ(t.get_all_variables().size(), expect.size())
          << "round " << round << " step " << step;
    }
  }
}

// The rows of a chain of n if-then-else terms over a shared operand y:
// s_k = 2y - t_k for the branch taken, l_k = t_k - t_(k+1) for the next
// link. Eliminating the free t's and y must keep the rows short (y taken
// first spreads into every row, and each later pivot lengthens them all),
// and the rows left must still hold at a point of the original system.
TEST(TableauTest, EliminationOfAChainKeepsRowsShort) {
  constexpr int n = 300;
  const int y = 1;
  auto t_var = [](int k) { return 2 + k; };
  auto s_var = [](int k) { return 1000 + k; };
  auto l_var = [](int k) { return 2000 + k; };
  Tableau t;
  for (int k = 0; k < n; ++k) {
    t.add_equation(row(s_var(k), {{y, 2}, {t_var(k), -1}}), false, nullptr);
    t.add_equation(row(l_var(k), {{t_var(k), 1}, {t_var(k + 1), -1}}), false, nullptr);
  }
  t.check();
  VarSet free;
  free.insert(y);
  for (int k = 0; k <= n; ++k) free.insert(t_var(k));
  t.eliminate_variables(free);
  EXPECT_LE(t.num_row_entries(), 4 * t.num_rows());
  std::vector<QNumber> point(3000);
  point[y] = QNumber(3);
  for (int k = 0; k <= n; ++k) point[t_var(k)] = QNumber(k * k);
  for (int k = 0; k < n; ++k) {
    point[s_var(k)] = QNumber(2) * point[y] - point[t_var(k)];
    point[l_var(k)] = point[t_var(k)] - point[t_var(k + 1)];
  }
  t.for_each_row([&](int basic, const Equation& r) {
    QNumber sum(0);
    for (const Equation::VarCoeff& term : r.terms()) sum += term.coeff * point[term.var];
    EXPECT_EQ(sum, QNumber(0)) << basic << ": " << r.to_str();
  });
}

TEST(TableauTest, EliminationAndReturn) {
  Tableau t;
  t.add_equation(row(7, {{9, 1}, {1, 1}}), false, nullptr);
  t.add_equation(row(9, {{2, QNumber(1, 2)}}), false, nullptr);
  t.check();
  VarSet first;
  first.insert(7);
  t.eliminate_variables(first);
  EXPECT_TRUE(t.eliminated_integral());
  VarSet second;
  second.insert(9);
  t.eliminate_variables(second);
  EXPECT_FALSE(t.eliminated_integral());
  std::vector<int> back;
  t.add_equation(row(10, {{7, 1}, {9, 1}}), true, &back);
  EXPECT_EQ(back, (std::vector<int>{9, 7}));
  EXPECT_EQ(t.row(7).to_str(false), "1*x1 + 1/2*x2 = 0");
  EXPECT_EQ(t.row(10).to_str(false), "1*x1 + 1*x2 = 0");
  VarSet none;
  none.insert(42);
  t.eliminate_variables(none);
  EXPECT_FALSE(t.is_eliminated(42));
}

TEST(SimplexTest, ModelMutationSeparatesSharedValuesWithinBounds) {
  auto no_ints = [](int) { return false; };
  {
    // x1 and x2 both at 2, in no row; x1 unbounded below moves to 1, x2
    // keeps 2 as the only holder left.
    Solver s(false, 0);
    s.tell_lower_bound(1, 2, DNumber(2, 0));
    ASSERT_TRUE(s.push_constraint(1));
    s.update(1, DNumber(2, 0), s.cur_beta_ref());
    ASSERT_TRUE(s.check(false));
    s.interface_vars().insert(1);
    s.interface_vars().insert(2);
    s.do_model_mutation(no_ints);
    EXPECT_EQ(s.cur_beta().at(1), DNumber(1, 0));
    EXPECT_EQ(s.cur_beta().at(2), DNumber(2, 0));
    EXPECT_EQ(s.saved_beta().at(1), DNumber(1, 0));
  }
  {
    // x3 = x1 - x2 pinned to 0: the two must stay equal, so neither moves.
    Solver s(false, 0);
    s.tell_equation(-1, row(3, {{1, 1}, {2, -1}}));
    s.tell_equal_bound(1, 3, DNumber(0, 0));
    s.tell_lower_bound(2, 1, DNumber(-10, 0));
    s.tell_lower_bound(3, 2, DNumber(-10, 0));
    for (int c : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(c));
    ASSERT_TRUE(s.check(false));
    s.interface_vars().insert(1);
    s.interface_vars().insert(2);
    s.do_model_mutation(no_ints);
    EXPECT_EQ(s.cur_beta().at(1), s.cur_beta().at(2));
    EXPECT_EQ(s.cur_beta().at(3), DNumber(0, 0));
  }
  {
    // x1 in [0, 1] shares 0 with x2 (fixed at 0): x1 moves to 0 + δ.
    Solver s(false, 0);
    s.tell_lower_bound(1, 1, DNumber(0, 0));
    s.tell_upper_bound(2, 1, DNumber(1, 0));
    s.tell_equal_bound(3, 2, DNumber(0, 0));
    for (int c : {1, 2, 3}) ASSERT_TRUE(s.push_constraint(c));
    ASSERT_TRUE(s.check(false));
    s.interface_vars().insert(1);
    s.interface_vars().insert(2);
    s.do_model_mutation(no_ints);
    EXPECT_EQ(s.cur_beta().at(1), DNumber(0, 1));
    EXPECT_EQ(s.cur_beta().at(2), DNumber(0, 0));
  }
}

// The bounds a push implies, against the rule itself applied to every
// constraint told on the variable: long random lists on two variables,
// pushes and pops, constraints told and retracted between them, some made
// never deducible; with and without proofs. The longest lists span several
// blocks of the index, so places move between blocks as they split.
TEST(SimplexTest, TrivialImplicationsAreExactlyWhatTheRuleDeduces) {
  size_t implications = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (bool proofs : {false, true}) {
      std::mt19937 rng(seed);
      auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      Solver s(proofs, 0);
      s.set_deduction_level(1);
      std::vector<int> told;  // in telling order
      std::vector<int> stack;
      int next_id = 1;
      auto tell = [&] {
        const int id = next_id++;
        const int var = pick(1, 2);
        const DNumber b(pick(-40, 40), pick(-1, 1));
        const int kind = pick(1, 4);
        if (kind == 1) s.tell_lower_bound(id, var, b);
        if (kind == 2) s.tell_equal_bound(id, var, b);
        if (kind == 3) s.tell_upper_bound(id, var, b);
        if (kind == 4) s.tell_diseq_bound(id, var, b);
        told.push_back(id);
      };
      const int initial = seed % 8 == 0 ? 5000 : seed % 2 == 0 ? 700 : 60;
      for (int i = 0; i < initial; ++i) tell();
      for (int step = 0; step < 400; ++step) {
        const int what = pick(0, 9);
        if (what == 0) {
          tell();
          continue;
        }
        if (what == 1 && !stack.empty()) {
          s.pop_constraint();
          stack.pop_back();
          continue;
        }
        if (what == 2) {
          const int id = told[static_cast<size_t>(pick(0, static_cast<int>(told.size()) - 1))];
          s.set_never_deducible(id, pick(0, 1) == 1);
          continue;
        }
        if (what == 3 && told.size() > 1 && stack.empty()) {
          s.retract_bound(told.back());
          told.pop_back();
          continue;
        }
        const int c = told[static_cast<size_t>(pick(0, static_cast<int>(told.size()) - 1))];
        if (std::find(stack.begin(), stack.end(), c) != stack.end()) continue;
        const RangeConstraint r = s.constraint(c);
        const VariableBounds& vb = s.bounds(r.var);
        const DNumber lo = vb.lower();
        const DNumber up = vb.upper();
        bool tighter = false;
        if (r.kind == RangeConstraint::LOWER || r.kind == RangeConstraint::EQUAL) {
          tighter = r.bound > lo;
        }
        if (r.kind == RangeConstraint::UPPER || r.kind == RangeConstraint::EQUAL) {
          tighter = tighter || r.bound < up;
        }
        const bool fits = r.bound >= lo && r.bound <= up;
        std::vector<int> expected;
        auto rule = [&](int restriction) {
          for (int d : told) {
            const RangeConstraint& o = s.constraint(d);
            if (d == c || o.var != r.var || !o.inactive || o.never_deducible || o.implied) {
              continue;
            }
            if (proofs && (o.kind == RangeConstraint::EQUAL || o.kind == RangeConstraint::DISEQ)) {
              continue;
            }
            if (r.can_deduce(o, restriction)) expected.push_back(d);
          }
        };
        if (r.kind != RangeConstraint::DISEQ && tighter && fits && !r.implied) {
          if (r.kind == RangeConstraint::EQUAL && proofs) {
            // Each half of an equality implies the other side's kind.
            if (r.bound > lo) rule(RangeConstraint::UPPER);
            if (r.bound < up) rule(RangeConstraint::LOWER);
          } else {
            rule(0);
          }
        }
        const size_t before = s.num_implied();
        const bool ok = s.push_constraint(c);
        stack.push_back(c);
        if (!ok) {
          s.pop_constraint();
          stack.pop_back();
          continue;
        }
        std::vector<int> got;
        for (int d; (d = s.get_next_implied()) != 0;) got.push_back(d);
        ASSERT_EQ(got.size(), s.num_implied() - before) << "seed " << seed;
        ASSERT_EQ(got, expected) << "seed " << seed << " step " << step << " push " << c;
        implications += got.size();
      }
    }
  }
  // Enough implications were compared for the test to mean something.
  EXPECT_GT(implications, 2000u);
}

}  // namespace
}  // namespace brox::la
