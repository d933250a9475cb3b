#include <gtest/gtest.h>

#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/existelim/Support.h"
#include "smtsolver/existelim/VtsExistElim.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::QNumber;
using brox::Term_;
using brox::existelim::VtsExistElim;

// The integer point chosen for delta·x: strictly beyond the bound, not
// beyond delta·v, and congruent to delta·v modulo delta·m, so that every
// atom and congruence true in the model stays true.
struct IntegerPivot {  // the bound is delta·x + y with y = 0
  int lower;           // 1: lower side
  int delta;           // x's coefficient in the bound atom
  int bound;           // delta·x >= bound (lower side) or delta·x <= bound
  int modulus;         // the congruence x = 1 (mod modulus)
  int value;           // x's value in the model
  int expected;        // the point for delta·x
};

class VtsPivot : public ::testing::TestWithParam<IntegerPivot> {};

TEST_P(VtsPivot, IntegerPointKeepsBoundAndResidues) {
  const IntegerPivot c = GetParam();
  brox::Configuration config;
  brox::Environment env(config, false);
  brox::TermManager* m = env.get_term_manager();
  const Term_* x = m->make_constant(m->make_symbol("x", m->int_type));
  // y (0 in the model) keeps the atom from being divided by delta.
  const Term_* y = m->make_constant(m->make_symbol("y", m->int_type));
  const Term_* dx = m->make_plus(m->make_times(m->make_number(c.delta), x), y);
  const Term_* bound =
      c.lower ? m->make_leq(m->make_number(c.bound), dx) : m->make_leq(dx, m->make_number(c.bound));
  const Term_* congruence =
      m->make_int_modular_congruence(QNumber(c.modulus), x, m->make_number(1));
  const Term_* f = m->make_and(bound, congruence);
  VtsExistElim vts(&env, nullptr, f, {x}, nullptr);
  VtsExistElim::Bounds bounds;
  ASSERT_TRUE(vts.collect_bounds(x, f, bounds));
  EXPECT_EQ(bounds.coeff_lcm, QNumber(c.delta));
  EXPECT_EQ(bounds.modulus_lcm, QNumber(c.modulus));
  brox::existelim::Model model;
  model[x] = m->make_number(c.value);
  model[y] = m->make_number(0);
  const VtsExistElim::Value v = vts.eval_pivots(c.lower != 0, x, QNumber(c.value), bounds, model);
  ASSERT_EQ(v.vt_kind, VtsExistElim::VT_TERM);
  brox::existelim::Evaluator eval(m, model);
  const QNumber p = eval.value(v.vt_term);
  EXPECT_EQ(p, QNumber(c.expected));
  // The facts the projection relies on, independent of the formula above.
  const QNumber dv(c.delta * c.value);
  EXPECT_TRUE(c.lower ? !(p < QNumber(c.bound)) && !(dv < p)
                      : !(QNumber(c.bound) < p) && !(p < dv));
  QNumber q, r;
  (dv - p).divmod(QNumber(c.delta * c.modulus), q, r);
  EXPECT_EQ(r, QNumber(0));
  // The projection holds in the model.
  const Term_* projection = vts(model);
  EXPECT_TRUE(eval.holds(projection));
}

INSTANTIATE_TEST_SUITE_P(Table, VtsPivot,
                         ::testing::Values(
                             // x >= 2, x = 1 (mod 3), x = 7: 4.
                             IntegerPivot{1, 1, 2, 3, 7, 4},
                             // x <= 9, x = 1 (mod 3), x = 4: 7.
                             IntegerPivot{0, 1, 9, 3, 4, 7},
                             // 2x >= 3, x = 1 (mod 3), x = 7: 2x in {8, 14}, 8 first.
                             IntegerPivot{1, 2, 3, 3, 7, 8},
                             // 3x <= 20, x = 1 (mod 2), x = -3: 3x in {-9, ..., 15}, 15 first.
                             IntegerPivot{0, 3, 20, 2, -3, 15}));

TEST(VtsModel, MissingVariableIsNamed) {
  brox::Configuration config;
  brox::Environment env(config, false);
  brox::TermManager* m = env.get_term_manager();
  const Term_* x = m->make_constant(m->make_symbol("x", m->rat_type));
  const Term_* y = m->make_constant(m->make_symbol("y", m->rat_type));
  brox::existelim::Model model;
  model[y] = m->make_number(1);
  try {
    brox::existelim::exist_elim_model(m, nullptr, m->make_leq(x, y), {x}, model);
    FAIL() << "no error";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "variable x not in model");
  }
}

}  // namespace
