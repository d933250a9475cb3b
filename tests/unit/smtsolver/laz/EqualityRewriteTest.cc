// Rewrites of integer constraints under the asserted equalities, across
// backtracking that pops an equality and asserts one again, and under the
// equalities that pairs of bounds pin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/smtsolver/laz/IntegerSolverFixture.h"

namespace brox::laz {
namespace {

struct RewriteFixture : IntegerSolverFixture {
  RewriteFixture() : IntegerSolverFixture(false) {}

  const Term_* n(int k) { return tm.make_number(k); }
  int tell(const Term_* atom) {
    la::LinearTerm lt = mapper.make_linear(atom, false);
    const int c = mapper.new_constraint();
    cmapper.tell_constraint(&simplex, c, lt, nullptr);
    solver.set_linear_term(c, lt);
    return c;
  }
  void push(int c) {
    ASSERT_TRUE(simplex.push_constraint(c));
    solver.notify_pushed_constraint(c);
  }
  void pop() { solver.pop_constraint(simplex.pop_constraint()); }
  lbool check(bool complete = false) {
    EXPECT_TRUE(simplex.check(false));
    EXPECT_TRUE(solver.check_equalities());
    return solver.check_substitute_equalities({}, complete);
  }
};

TEST(EqualityRewriteTest, SameRewriteAfterBacktrackingKeepsItsTightenedConstraint) {
  // 6 <= x + y <= 7 under x = k*y: (k + 1) y in [6, 7] has an integer
  // point for k = 2 (y = 2) and none for k = 3 (4y in [6, 7]).
  RewriteFixture f;
  const Term_* x = f.tm.make_constant(f.tm.make_symbol("x", f.tm.int_type));
  const Term_* y = f.tm.make_constant(f.tm.make_symbol("y", f.tm.int_type));
  const Term_* sum = f.tm.make_plus(x, y);
  const int low = f.tell(f.tm.make_leq(f.n(6), sum));
  const int high = f.tell(f.tm.make_leq(sum, f.n(7)));
  auto equality = [&](int k) { return f.tell(f.tm.make_equal(x, f.tm.make_times(f.n(k), y))); };
  const int twice = equality(2);
  const int thrice = equality(3);
  f.push(low);
  f.push(high);
  const struct {
    int eq;
    lbool answer;
    // Constraint ids the round takes from the mapper: one per bound whose
    // rewrite differs from the last one made for it. The lower bound is
    // y >= 2 under both equalities, the upper one y <= 2 or y <= 1.
    int new_ids;
  } rounds[] = {{twice, l_Undef, 2},
                {thrice, l_False, 1},
                {thrice, l_False, 0},
                {thrice, l_False, 0},
                {twice, l_Undef, 1}};
  for (size_t i = 0; i < std::size(rounds); ++i) {
    SCOPED_TRACE("round " + std::to_string(i));
    const auto& r = rounds[i];
    f.push(r.eq);
    const int before = f.mapper.next_constraint();
    EXPECT_EQ(f.check(), r.answer);
    EXPECT_EQ(f.mapper.next_constraint() - before, r.new_ids);
    if (r.answer == l_False) {
      // The equality asserted now, never one popped before, also for the
      // lower bound's rewrite made under the other equality.
      std::vector<int> conflict;
      f.solver.get_conflict(&conflict);
      std::sort(conflict.begin(), conflict.end());
      conflict.erase(std::unique(conflict.begin(), conflict.end()), conflict.end());
      std::vector<int> expected = {low, high, r.eq};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(conflict, expected);
    }
    f.pop();
  }
}

TEST(EqualityRewriteTest, PinnedFormsRewriteTheConstraintsTheyDefineAVariableOf) {
  // x - 3y pinned to 1 defines x = 3y + 1, under which 2 <= x + 3z <= 3
  // leaves no integer y + z. With 2 <= x + 3z <= 4, or y + z >= 1 and
  // x + 3z <= 4, it pins y + z to 1 instead; that defines y or z, under
  // which 2 <= y + z + 3w <= 3 leaves no integer w, a pair no form joining
  // before read. Each conflict needs the rewrites of the constraints over
  // the variable the last form defined; the others keep theirs, premises
  // included. A row left as it was keeps its form pinned, and the rounds
  // that join it again never end.
  const struct {
    int upper_xz;
    bool lower_xz;  // 2 <= x + 3z, else y + z >= 1
    bool with_w;
    lbool answer;
  } cases[] = {{3, true, false, l_False},
               {4, true, false, l_Undef},
               {4, true, true, l_False},
               {4, false, true, l_False}};
  for (const auto& tc : cases) {
    SCOPED_TRACE("x + 3z <= " + std::to_string(tc.upper_xz) + (tc.lower_xz ? "" : " y + z >= 1") +
                 (tc.with_w ? " with w" : ""));
    RewriteFixture f;
    // The answer is the pinned forms' alone.
    f.cfg.theory.la.laz_internal_branch_and_bound = false;
    auto var = [&](const char* name) {
      return f.tm.make_constant(f.tm.make_symbol(name, f.tm.int_type));
    };
    const Term_* x = var("x");
    const Term_* y = var("y");
    const Term_* z = var("z");
    const Term_* w = var("w");
    auto sum = [&](const Term_* a, int k, const Term_* b) {
      return f.tm.make_plus(a, f.tm.make_times(f.n(k), b));
    };
    const Term_* x3y = sum(x, -3, y);
    const Term_* x3z = sum(x, 3, z);
    const Term_* yz3w = f.tm.make_plus(f.tm.make_plus(y, z), f.tm.make_times(f.n(3), w));
    std::vector<int> all = {f.tell(f.tm.make_leq(f.n(1), x3y)), f.tell(f.tm.make_leq(x3y, f.n(1))),
                            f.tell(f.tm.make_leq(x3z, f.n(tc.upper_xz))),
                            tc.lower_xz ? f.tell(f.tm.make_leq(f.n(2), x3z))
                                        : f.tell(f.tm.make_leq(f.n(1), f.tm.make_plus(y, z)))};
    if (tc.with_w) {
      all.push_back(f.tell(f.tm.make_leq(f.n(2), yz3w)));
      all.push_back(f.tell(f.tm.make_leq(yz3w, f.n(3))));
    }
    // Read by no pinned form: never a premise.
    const int loose = f.tell(f.tm.make_leq(f.tm.make_plus(z, w), f.n(50)));
    for (int c : all) f.push(c);
    f.push(loose);
    EXPECT_EQ(f.check(true), tc.answer);
    if (tc.answer != l_False) continue;
    std::vector<int> conflict;
    f.solver.get_conflict(&conflict);
    std::sort(conflict.begin(), conflict.end());
    conflict.erase(std::unique(conflict.begin(), conflict.end()), conflict.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(conflict, all);
  }
}

}  // namespace
}  // namespace brox::laz
