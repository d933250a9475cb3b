// TCC environments: assumed theory literals checked one change at a time.
#include <gtest/gtest.h>

#include "smtsolver/api/quendle.h"

namespace {

struct Tcc : ::testing::Test {
  Tcc() {
    cfg = brox_create_config();
    env = brox_create_env(cfg);
    const brox_type real = brox_get_rational_type(env);
    x = brox_make_constant(env, brox_declare_function(env, "x", real));
    zero = brox_make_number(env, "0");
    // x > 0 and x < 0 as negated non-strict inequalities.
    pos = brox_make_not(env, brox_make_leq(env, x, zero));
    neg = brox_make_not(env, brox_make_leq(env, zero, x));
    tcc = brox_create_tcc_env(env, 0);
  }
  ~Tcc() override {
    brox_destroy_tcc_env(tcc);
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  brox_config cfg;
  brox_env env;
  brox_term x, zero, pos, neg;
  brox_tcc_env tcc;
};

TEST_F(Tcc, CulpritIsTheAssumptionSinceTheLastConsistentCheck) {
  ASSERT_EQ(brox_tcc_add_constraint(tcc, pos), 0);
  ASSERT_EQ(brox_tcc_add_constraint(tcc, neg), 0);
  brox_term culprit{nullptr};
  ASSERT_EQ(brox_tcc_assume(tcc, pos, 1), 0);
  EXPECT_EQ(brox_tcc_check(tcc, 0, &culprit), 1);
  ASSERT_EQ(brox_tcc_assume(tcc, neg, 1), 0);
  EXPECT_EQ(brox_tcc_check(tcc, 7, &culprit), 0);
  EXPECT_EQ(culprit.repr, neg.repr);
  ASSERT_EQ(brox_tcc_undo(tcc, neg), 0);
  EXPECT_EQ(brox_tcc_check(tcc, 0, &culprit), 1);
  // Full solving agrees and blames the newest assumption in the core.
  ASSERT_EQ(brox_tcc_assume(tcc, neg, 1), 0);
  culprit = brox_term{nullptr};
  EXPECT_EQ(brox_tcc_solve(tcc, &culprit), 0);
  EXPECT_EQ(culprit.repr, neg.repr);
  EXPECT_EQ(brox_tcc_undo_all(tcc), 0);
  EXPECT_EQ(brox_tcc_solve(tcc, &culprit), 1);
}

// A ground atom reaches the checker folded to a constant (2·n = 1 over the
// integers is FALSE): assuming it against its value is a conflict that
// names it, and undoing it makes the rest consistent again.
TEST_F(Tcc, AssumptionsAgainstAConstantAreConflicts) {
  const brox_type integer = brox_get_integer_type(env);
  const brox_term n = brox_make_constant(env, brox_declare_function(env, "n", integer));
  const brox_term no_solution = brox_make_equal(
      env, brox_make_times(env, brox_make_number(env, "2"), n), brox_make_number(env, "1"));
  ASSERT_TRUE(brox_term_is_false(env, no_solution));
  const struct {
    brox_term atom;
    int polarity;
  } cases[] = {{no_solution, 1}, {brox_make_true(env), 0}, {brox_make_not(env, no_solution), 0}};
  ASSERT_EQ(brox_tcc_add_constraint(tcc, pos), 0);
  for (const auto& c : cases) {
    ASSERT_EQ(brox_tcc_add_constraint(tcc, c.atom), 0);
    brox_term culprit{nullptr};
    ASSERT_EQ(brox_tcc_assume(tcc, pos, 1), 0);
    EXPECT_EQ(brox_tcc_check(tcc, 0, &culprit), 1);
    ASSERT_EQ(brox_tcc_assume(tcc, c.atom, c.polarity), 0);
    EXPECT_EQ(brox_tcc_check(tcc, 0, &culprit), 0);
    EXPECT_EQ(culprit.repr, c.atom.repr);
    culprit = brox_term{nullptr};
    EXPECT_EQ(brox_tcc_solve(tcc, &culprit), 0);
    EXPECT_EQ(culprit.repr, c.atom.repr);
    ASSERT_EQ(brox_tcc_undo(tcc, c.atom), 0);
    EXPECT_EQ(brox_tcc_check(tcc, 0, &culprit), 1);
    EXPECT_EQ(brox_tcc_solve(tcc, &culprit), 1);
    ASSERT_EQ(brox_tcc_undo_all(tcc), 0);
  }
}

// A background formula without model leaves nothing consistent, whether
// the term manager folds it to FALSE (2·n = 1 over the integers) or the
// theory refutes it (x > 0 and x < 0).
TEST_F(Tcc, UnsatisfiableBackgroundMakesEveryCheckAConflict) {
  const brox_type integer = brox_get_integer_type(env);
  const brox_term n = brox_make_constant(env, brox_declare_function(env, "n", integer));
  const brox_term no_solution = brox_make_equal(
      env, brox_make_times(env, brox_make_number(env, "2"), n), brox_make_number(env, "1"));
  for (const brox_term f : {no_solution, brox_make_and(env, pos, neg)}) {
    const brox_tcc_env fresh = brox_create_tcc_env(env, 0);
    ASSERT_EQ(brox_tcc_add_constraint(fresh, pos), 0);
    ASSERT_EQ(brox_tcc_assert_formula(fresh, f), 0);
    brox_term culprit{nullptr};
    EXPECT_EQ(brox_tcc_solve(fresh, &culprit), 0);
    EXPECT_EQ(brox_tcc_check(fresh, 0, &culprit), 0);
    ASSERT_EQ(brox_tcc_assume(fresh, pos, 1), 0);
    EXPECT_EQ(brox_tcc_check(fresh, 0, &culprit), 0);
    EXPECT_EQ(brox_tcc_solve(fresh, &culprit), 0);
    brox_destroy_tcc_env(fresh);
  }
}

TEST_F(Tcc, UndoDropsEverythingAboveAndValuesNeedAnAssignment) {
  const brox_type boolean = brox_get_bool_type(env);
  brox_term a = brox_make_constant(env, brox_declare_function(env, "a", boolean));
  brox_term b = brox_make_constant(env, brox_declare_function(env, "b", boolean));
  brox_term c = brox_make_constant(env, brox_declare_function(env, "c", boolean));
  for (brox_term t : {a, b, c}) ASSERT_EQ(brox_tcc_add_constraint(tcc, t), 0);
  EXPECT_EQ(brox_tcc_get_value(tcc, a), -1);
  ASSERT_EQ(brox_tcc_assume(tcc, a, 1), 0);
  ASSERT_EQ(brox_tcc_assume(tcc, b, 0), 0);
  ASSERT_EQ(brox_tcc_assume(tcc, c, 1), 0);
  brox_tcc_undo(tcc, b);
  brox_term culprit{nullptr};
  ASSERT_EQ(brox_tcc_check(tcc, 0, &culprit), 1);
  EXPECT_EQ(brox_tcc_get_value(tcc, b), -1);  // b went with the undo, c above it too
  EXPECT_EQ(brox_tcc_get_value(tcc, c), -1);
  // A background formula fixes its atom for good.
  ASSERT_EQ(brox_tcc_assert_formula(tcc, a), 0);
  EXPECT_EQ(brox_tcc_get_value(tcc, a), 1);
  EXPECT_EQ(brox_tcc_get_value(tcc, brox_make_not(env, a)), 0);
  // An atom without a variable cannot be assumed.
  brox_term d = brox_make_constant(env, brox_declare_function(env, "d", boolean));
  EXPECT_EQ(brox_tcc_assume(tcc, d, 1), -1);
}

}  // namespace
