#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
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
  VtsExistElim vts(m, nullptr, nullptr, f, {x}, nullptr);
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

// Comparisons of a word kept as a parameter. Taken for free propositions,
// p = 3 and p = 6 could both hold in one model of the search, whose word
// values could then not be read; under the words' meaning the first
// disjunct is empty and the elimination leaves p = 5.
TEST(VtsExistElimWords, KeptComparisonsOfWordsKeepTheirMeaning) {
  brox::Configuration config;
  brox::Environment env(config, false);
  brox::TermManager* m = env.get_term_manager();
  const Term_* x = m->make_constant(m->make_symbol("x", m->int_type));
  const Term_* p = m->make_constant(m->make_symbol("p", m->get_bv_type(4)));
  auto is = [&](int k) { return m->make_equal(p, m->make_bv_number(k, 4)); };
  const Term_* f =
      m->make_or(m->make_and(m->make_leq(x, m->make_number(0)), m->make_and(is(3), is(6))),
                 m->make_and(m->make_leq(m->make_number(1), x), is(5)));
  const Term_* r = brox::existelim::exist_elim(m, nullptr, f, {x},
                                               brox::existelim::VIRTUAL_TERM_SUBSTITUTION,
                                               brox::existelim::ExistElimOptions());
  EXPECT_TRUE(brox::existelim::collect_constants(m, r) == std::vector<const Term_*>{p});
  brox::Environment check(config, m, false);
  check.assert_formula(m->make_not(m->make_iff(r, is(5))));
  EXPECT_EQ(check.check(), 0);
}

}  // namespace

// Long cubes of next-state definitions, each next copy also bounded and
// related to the next one, as a preimage sees them. Eliminating y_i moves
// x_i into the conjuncts that still hold y_{i+1}, so the elimination of
// y_{i+1} must find them there.
struct ChainShape {
  const char* name;
  bool integer;
  int scale;     // the relation: scale·y_i <= y_{i+1} + 7
  bool guarded;  // each bound as (not g_i or y_i <= 5), g_i a Boolean to eliminate
};

class VtsChain : public ::testing::TestWithParam<ChainShape> {};

TEST_P(VtsChain, ProjectionIsExactAndBuildsLinearlyManyTerms) {
  const ChainShape c = GetParam();
  const int n = 150;
  brox::Configuration config;
  brox::Environment env(config, false);
  brox::TermManager* m = env.get_term_manager();
  const brox::DataType* sort = c.integer ? m->int_type : m->rat_type;
  auto var = [&](const std::string& name, const brox::DataType* s) {
    return m->make_constant(m->make_symbol(name, s));
  };
  auto num = [&](int k) { return m->make_number(k); };
  std::vector<const Term_*> xs, ys, gs, elim;
  brox::existelim::Model model;
  for (int i = 0; i < n; ++i) {
    xs.push_back(var("x" + std::to_string(i), sort));
    ys.push_back(var("y" + std::to_string(i), sort));
    gs.push_back(var("g" + std::to_string(i), m->bool_type));
    // x_i = 0 satisfies every constraint below; where g_i is false, the
    // guarded bound is false too (x_i = 5), so that the implicant has one
    // choice at each disjunction.
    const bool on = i % 2 == 0 || !c.guarded;
    model[xs[i]] = num(on ? 0 : 5);
    model[ys[i]] = num(on ? 1 : 6);
    model[gs[i]] = on ? m->true_term : m->false_term;
    elim.push_back(ys[i]);
    if (c.guarded) elim.push_back(gs[i]);
  }
  const Term_* f = m->true_term;
  const Term_* expected = m->true_term;  // exists ys, gs. f, by hand
  // What the model's implicant projects to: the guarded bounds where g_i
  // is true are kept.
  const Term_* picked = m->true_term;
  for (int i = 0; i < n; ++i) {
    f = m->make_and(f, m->make_equal(ys[i], m->make_plus(xs[i], num(1))));
    const Term_* bound = m->make_leq(ys[i], num(5));
    if (c.guarded) {
      f = m->make_and(f, m->make_or(m->make_not(gs[i]), bound));
      if (i % 2 == 0) picked = m->make_and(picked, m->make_leq(xs[i], num(4)));
    } else {
      f = m->make_and(f, bound);
      expected = m->make_and(expected, m->make_leq(xs[i], num(4)));
    }
    if (i + 1 < n) {
      f = m->make_and(
          f, m->make_leq(m->make_times(num(c.scale), ys[i]), m->make_plus(ys[i + 1], num(7))));
      // scale·(x_i + 1) <= x_{i+1} + 8
      expected = m->make_and(expected,
                             m->make_leq(m->make_times(num(c.scale), m->make_plus(xs[i], num(1))),
                                         m->make_plus(xs[i + 1], num(8))));
    }
  }
  VtsExistElim vts(m, nullptr, nullptr, f, elim, nullptr);
  const size_t before = m->term_bank->size();
  const Term_* projection = vts(model);
  // Rebuilding the whole cube for every variable would add about n² terms.
  EXPECT_LT(m->term_bank->size() - before, static_cast<size_t>(60 * n)) << c.name;
  brox::existelim::Evaluator eval(m, model);
  EXPECT_TRUE(eval.holds(projection)) << c.name;
  for (const Term_* k : brox::existelim::collect_constants(m, projection)) {
    EXPECT_TRUE(std::find(elim.begin(), elim.end(), k) == elim.end())
        << c.name << ": " << k->to_shallow_str() << " left";
  }
  // Every next copy has a definition, so the projection is exact: it
  // implies the existential and is implied by what the implicant picked.
  picked = m->make_and(picked, expected);
  for (const bool forward : {true, false}) {
    brox::Environment check(config, m, false);
    const Term_* a = forward ? projection : picked;
    const Term_* b = forward ? expected : projection;
    check.assert_formula(m->make_and(a, m->make_not(b)));
    EXPECT_EQ(check.check(), 0) << c.name << (forward ? ": too wide" : ": too narrow");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, VtsChain,
                         ::testing::Values(ChainShape{"reals", false, 1, false},
                                           ChainShape{"integers, scaled", true, 2, false},
                                           ChainShape{"reals, guarded", false, 1, true}),
                         [](const ::testing::TestParamInfo<ChainShape>& info) {
                           std::string s = info.param.name;
                           std::erase_if(s, [](char ch) { return !std::isalnum(ch); });
                           return s;
                         });
