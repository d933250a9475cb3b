// Rewrites of integer constraints under the asserted equalities, across
// backtracking that pops an equality and asserts one again.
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
  lbool check() {
    EXPECT_TRUE(simplex.check(false));
    EXPECT_TRUE(solver.check_equalities());
    return solver.check_substitute_equalities({}, false);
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

}  // namespace
}  // namespace brox::laz
