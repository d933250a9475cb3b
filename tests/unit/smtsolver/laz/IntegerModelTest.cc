// The integer solver's own model handling on small hand-made problems: the
// candidate equations of the integrality test, and model mutation, whose
// moved model must still satisfy every asserted constraint.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"
#include "smtsolver/terms/TermManager.h"
#include "tests/unit/smtsolver/laz/IntegerSolverFixture.h"

namespace brox::laz {
namespace {

struct Fixture : IntegerSolverFixture {
  Fixture() : IntegerSolverFixture(false) {}

  const Term_* var(const char* name, const DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  // Registers sum <= 10 and answers the equation variable standing for sum.
  int tell_sum_bound(const Term_* sum) {
    la::LinearTerm lt = mapper.make_linear(tm.make_leq(sum, tm.make_number(10)), false);
    cmapper.tell_constraint(&simplex, mapper.new_constraint(), lt, nullptr);
    for (int r : cmapper.get_all_equation_vars()) {
      if (std::find(seen.begin(), seen.end(), r) == seen.end()) {
        seen.push_back(r);
        return r;
      }
    }
    ADD_FAILURE() << "no new equation variable";
    return 0;
  }
  void set(int v, const QNumber& q) { simplex.cur_beta_ref()[v] = la::DNumber(q, 0); }
  const Term_* n(int k) { return tm.make_number(k); }
  // 3x + 5y = 1.
  const Term_* three_x_five_y(const Term_* x, const Term_* y) {
    return tm.make_equal(tm.make_plus(tm.make_times(n(3), x), tm.make_times(n(5), y)), n(1));
  }
  // Asserts the atoms in the simplex as the front does; whether the
  // simplex finds them satisfiable.
  bool assert_all(const std::vector<const Term_*>& atoms) {
    for (const Term_* atom : atoms) {
      la::LinearTerm lt = mapper.make_linear(atom, false);
      const int c = mapper.new_constraint();
      cmapper.tell_constraint(&simplex, c, lt, nullptr);
      solver.set_linear_term(c, lt);
      if (!simplex.push_constraint(c)) return false;
      solver.notify_pushed_constraint(c);
    }
    return simplex.check(false);
  }
  // The value of a linear term in the abstract model.
  QNumber value(const la::LinearTerm& lt) {
    QNumber sum;
    for (const la::Equation::VarCoeff& t : lt.coeffs_.terms()) {
      la::DNumber d;
      EXPECT_TRUE(solver.get_abstract_model_value(t.var, &d));
      EXPECT_TRUE(d.delta().is_zero() && d.value().is_integer()) << d.to_str();
      sum.self_addmul(t.coeff, d.value());
    }
    return sum;
  }
  void build_abstract_model(std::initializer_list<const Term_*> terms) {
    hsh::HashSet<const Term_*> interface;
    for (const Term_* t : terms) interface.insert(t);
    solver.build_abstract_model(interface);
  }
  // Every atom holds in the abstract model, with integral values.
  void expect_model_satisfies(const std::vector<const Term_*>& atoms) {
    for (const Term_* a : atoms) {
      const la::LinearTerm lt = mapper.make_linear(a, false);
      const QNumber v = value(lt);
      SCOPED_TRACE(v.to_str());
      if (lt.op_ == la::LinearTerm::EQ) {
        EXPECT_EQ(v, lt.constant_);
      } else {
        EXPECT_EQ(lt.op_, la::LinearTerm::LEQ);
        EXPECT_FALSE(lt.constant_ < v);
      }
    }
  }
  std::vector<int> seen;
};

TEST(IntegerModelTest, CandidateEquationsAreNonIntegralSumsOfIntegerVariables) {
  Fixture f;
  const Term_* x = f.var("x", f.tm.int_type);
  const Term_* y = f.var("y", f.tm.int_type);
  const Term_* z = f.var("z", f.tm.rat_type);
  const Term_* two = f.tm.make_number(2);
  const int over_ints = f.tell_sum_bound(f.tm.make_plus(x, f.tm.make_times(two, y)));
  const int with_real = f.tell_sum_bound(f.tm.make_plus(x, z));
  const int integral = f.tell_sum_bound(f.tm.make_plus(x, f.tm.make_times(two, z)));
  ASSERT_NE(over_ints, 0);
  const int vx = f.mapper.variable(x, true);
  const int vy = f.mapper.variable(y, true);
  const int vz = f.mapper.variable(z, true);
  f.set(vx, QNumber(1));
  f.set(vy, QNumber(1, 4));
  f.set(vz, QNumber(1, 2));
  f.set(over_ints, QNumber(3, 2));
  f.set(with_real, QNumber(3, 2));
  f.set(integral, QNumber(2));
  EXPECT_FALSE(f.solver.model_is_integral(false));
  EXPECT_EQ(f.solver.get_non_integral_vars(), std::vector<int>{vy});
  // x + z has a real variable, and x + 2z is integral.
  EXPECT_EQ(f.solver.get_candidate_equations(), std::vector<int>{over_ints});
}

TEST(IntegerModelTest, MutationKeepsTheDiophantineModelWithinTheConstraints) {
  // 3x + 5y = 1 with 0 <= x <= 5 has the one integer point x = 2, y = -1;
  // x and y are eliminated and their values follow a fresh variable k that
  // the simplex does not constrain. Moving k off the value it shares with
  // z (fixed at 0) would move x out of its bounds, so k must stay; w, free,
  // does move.
  Fixture f;
  const Term_* x = f.var("x", f.tm.int_type);
  const Term_* y = f.var("y", f.tm.int_type);
  const Term_* z = f.var("z", f.tm.int_type);
  const Term_* w = f.var("w", f.tm.int_type);
  const std::vector<const Term_*> atoms = {f.three_x_five_y(x, y),   f.tm.make_leq(f.n(0), x),
                                           f.tm.make_leq(x, f.n(5)), f.tm.make_leq(z, f.n(0)),
                                           f.tm.make_leq(f.n(0), z), f.tm.make_leq(w, f.n(9)),
                                           f.tm.make_leq(f.n(-9), w)};
  ASSERT_TRUE(f.assert_all(atoms));
  f.solver.model_is_integral();
  ASSERT_TRUE(f.solver.check_equalities());
  ASSERT_TRUE(f.solver.model_is_integral(false));
  ASSERT_EQ(f.solver.get_model_state(), 1);
  f.build_abstract_model({x, y, z, w});
  f.expect_model_satisfies(atoms);
  la::LinearTerm only_x = f.mapper.make_linear(f.tm.make_leq(x, f.n(0)), false);
  EXPECT_EQ(f.value(only_x), QNumber(2));
  la::DNumber wv, zv;
  ASSERT_TRUE(f.solver.get_abstract_model_value(f.mapper.variable(w, true), &wv));
  ASSERT_TRUE(f.solver.get_abstract_model_value(f.mapper.variable(z, true), &zv));
  EXPECT_NE(wv, zv);
}

TEST(IntegerModelTest, MutationKeepsEliminatedVariablesIntegralInTheSimplexModel) {
  // The simplex's own assignment x = 2, y = -1 is integral, so it is the
  // model although x and y were eliminated. x shares 2 with u (fixed): any
  // move of x within [2, 5] leaves y = (1 - 3x)/5 fractional, so x stays.
  Fixture f;
  const Term_* x = f.var("x", f.tm.int_type);
  const Term_* y = f.var("y", f.tm.int_type);
  const Term_* u = f.var("u", f.tm.int_type);
  const std::vector<const Term_*> atoms = {f.three_x_five_y(x, y), f.tm.make_leq(f.n(2), x),
                                           f.tm.make_leq(x, f.n(5)), f.tm.make_leq(u, f.n(2)),
                                           f.tm.make_leq(f.n(2), u)};
  ASSERT_TRUE(f.assert_all(atoms));
  ASSERT_TRUE(f.solver.check_equalities());
  ASSERT_TRUE(f.solver.model_is_integral());
  ASSERT_EQ(f.solver.get_model_state(), 2);
  ASSERT_TRUE(f.solver.get_elimination_system().has_substitution(f.mapper.variable(x, true)));
  f.build_abstract_model({x, y, u});
  f.expect_model_satisfies(atoms);
}

TEST(IntegerModelTest, InternalSearchesGiveTheirVariableNumbersBack) {
  // A solver asked the same problem again and again under one more bound
  // each time, as a solver of the initial states under a cube's literals
  // is: each check copies the constraints into the internal search, whose
  // slack variables take numbers from the shared mapper. Kept, every
  // search left them behind and the next copy's maps, sized by the highest
  // number, grew with the count of searches.
  // 1 <= 3x - 2y + 7z <= top, 5 <= 2x + 3y - 5z <= 6, 5x + y + z = 3:
  // rationally feasible; an integer point (x = -4, y = 16, z = 7) with top
  // 6, none with top 2 (z3 says so).
  const struct {
    int top;
    bool sat;
  } cases[] = {{6, true}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("top " + std::to_string(c.top));
    Fixture f;
    const Term_* x = f.var("x", f.tm.int_type);
    const Term_* y = f.var("y", f.tm.int_type);
    const Term_* z = f.var("z", f.tm.int_type);
    auto lin = [&](int a, int b, int d) {
      return f.tm.make_plus(f.tm.make_plus(f.tm.make_times(f.n(a), x), f.tm.make_times(f.n(b), y)),
                            f.tm.make_times(f.n(d), z));
    };
    const std::vector<const Term_*> atoms = {
        f.tm.make_leq(f.n(1), lin(3, -2, 7)), f.tm.make_leq(lin(3, -2, 7), f.n(c.top)),
        f.tm.make_leq(f.n(5), lin(2, 3, -5)), f.tm.make_leq(lin(2, 3, -5), f.n(6)),
        f.tm.make_equal(lin(5, 1, 1), f.n(3))};
    ASSERT_TRUE(f.assert_all(atoms));
    // Fresh variables of the equality's elimination take numbers at the
    // first check and keep them.
    int next = 0;
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const Term_* extra = f.tm.make_leq(x, f.n(10 + round));
      ASSERT_TRUE(f.assert_all({extra}));
      f.solver.model_is_integral();
      ASSERT_TRUE(f.solver.check_equalities());
      const lbool answer = f.solver.check_substitute_equalities({}, true);
      EXPECT_EQ(answer, c.sat ? l_True : l_False);
      // The model is the internal search's.
      EXPECT_EQ(f.solver.get_model_state() >= Solver::internal_model, c.sat);
      if (round == 0) next = f.mapper.next_var();
      EXPECT_EQ(f.mapper.next_var(), next);
      if (c.sat) {
        // The search's copy still answers for the model after its numbers
        // went back.
        f.build_abstract_model({x, y, z});
        std::vector<const Term_*> all = atoms;
        all.push_back(extra);
        f.expect_model_satisfies(all);
      }
      f.solver.pop_constraint(f.simplex.pop_constraint());
    }
  }
}

}  // namespace
}  // namespace brox::laz
