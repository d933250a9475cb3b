// Interpolation groups and interpolants through the flat interface. Every
// interpolant is checked as one: A implies it, it contradicts B, and it
// speaks only of the symbols A and B share.
#include <gtest/gtest.h>

#include <string>

#include "smtsolver/api/quendle.h"

namespace {

struct FlatInterpolation : ::testing::Test {
  void make(bool interpolation) {
    cfg = brox_create_config();
    if (interpolation) EXPECT_EQ(brox_set_option(cfg, "interpolation", "true"), 0);
    env = brox_create_env(cfg);
    ASSERT_FALSE(BROX_ERROR_ENV(env));
    boolean = brox_get_bool_type(env);
  }
  ~FlatInterpolation() override {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  brox_term con(const char* name) {
    return brox_make_constant(env, brox_declare_function(env, name, boolean));
  }
  std::string error() const { return brox_last_error_message(env); }
  // Satisfiability of the conjunction of the formulas, in an environment
  // of its own over the same terms.
  int solve_apart(std::initializer_list<brox_term> formulas) {
    brox_config plain = brox_create_config();
    brox_env other = brox_create_shared_env(plain, env);
    for (brox_term f : formulas) brox_assert_formula(other, f);
    const int res = brox_solve(other);
    brox_destroy_env(other);
    brox_destroy_config(plain);
    return res;
  }

  brox_config cfg{};
  brox_env env{};
  brox_type boolean{};
};

TEST_F(FlatInterpolation, InterpolantOfTwoGroupsSeparatesThem) {
  make(true);
  brox_term a = con("a"), b = con("b"), c = con("c");
  const int ga = brox_create_itp_group(env);
  const int gb = brox_create_itp_group(env);
  ASSERT_GE(ga, 0) << error();
  ASSERT_NE(ga, gb);
  // A = a & (!a | b), B = !b & c: they share b only.
  ASSERT_EQ(brox_set_itp_group(env, ga), 0) << error();
  brox_term A = brox_make_and(env, a, brox_make_or(env, brox_make_not(env, a), b));
  brox_assert_formula(env, A);
  ASSERT_EQ(brox_set_itp_group(env, gb), 0);
  brox_term B = brox_make_and(env, brox_make_not(env, b), c);
  brox_assert_formula(env, B);
  ASSERT_EQ(brox_solve(env), BROX_UNSAT);
  int groups[] = {ga};
  brox_term itp = brox_get_interpolant(env, groups, 1);
  ASSERT_FALSE(BROX_ERROR_TERM(itp)) << error();
  EXPECT_EQ(solve_apart({A, brox_make_not(env, itp)}), BROX_UNSAT);
  EXPECT_EQ(solve_apart({itp, B}), BROX_UNSAT);
  // Over b alone: it cannot constrain a or c.
  EXPECT_EQ(solve_apart({itp, brox_make_not(env, a), brox_make_not(env, c)}), BROX_SAT);
  // The other direction gives an interpolant of B against A.
  int other[] = {gb};
  brox_term back = brox_get_interpolant(env, other, 1);
  ASSERT_FALSE(BROX_ERROR_TERM(back)) << error();
  EXPECT_EQ(solve_apart({B, brox_make_not(env, back)}), BROX_UNSAT);
  EXPECT_EQ(solve_apart({back, A}), BROX_UNSAT);
}

TEST_F(FlatInterpolation, ErrorsComeBackAsStatusAndMessage) {
  make(false);
  EXPECT_EQ(brox_create_itp_group(env), -1);
  EXPECT_EQ(error(), "Interpolation not enabled in this environment");
}

TEST_F(FlatInterpolation, UnknownGroupAndInterpolantBeforeUnsat) {
  make(true);
  const int g = brox_create_itp_group(env);
  ASSERT_GE(g, 0);
  EXPECT_EQ(brox_set_itp_group(env, g + 5), -1);
  EXPECT_EQ(error(), "Invalid interpolation group");
  brox_assert_formula(env, con("a"));
  ASSERT_EQ(brox_solve(env), BROX_SAT);
  int groups[] = {g};
  EXPECT_TRUE(BROX_ERROR_TERM(brox_get_interpolant(env, groups, 1)));
  EXPECT_EQ(error(), "the environment status is not UNSAT");
}

}  // namespace
