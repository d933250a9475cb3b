// Equality diamonds through the whole solver: the transitivity lemmas of
// the equality engine must keep every answer, also across backtrack points
// and with proofs on (where no lemma is made).
#include <gtest/gtest.h>

#include <string>

#include "smtsolver/api/quendle.h"

namespace {

constexpr int n = 12;

std::string declarations() {
  std::string s = "(declare-sort U 0)";
  for (int i = 0; i <= n; ++i) s += "(declare-fun x" + std::to_string(i) + " () U)";
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    s += "(declare-fun y" + k + " () U)(declare-fun z" + k + " () U)";
  }
  return s;
}

// n diamonds from x0 to xn: x_i = y_i = x_(i+1) or x_i = z_i = x_(i+1); with
// `broken`, diamond `broken` lacks its link z = x_(i+1).
std::string diamonds(int broken = -1) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    const std::string next = "x" + std::to_string(i + 1);
    const std::string zlink = i == broken ? "true" : "(= z" + k + " " + next + ")";
    s += "(assert (or (and (= x" + k + " y" + k + ") (= y" + k + " " + next + ")) (and (= x" + k +
         " z" + k + ") " + zlink + ")))";
  }
  return s;
}

struct Diamonds : ::testing::TestWithParam<bool> {
  Diamonds() {
    cfg = brox_create_config();
    brox_set_option(cfg, "model_generation", "true");
    if (GetParam()) brox_set_option(cfg, "proof_generation", "true");
    env = brox_create_env(cfg);
    read(declarations());
  }
  ~Diamonds() override {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  brox_term read(const std::string& text) { return brox_from_smtlib2(env, text.c_str()); }

  brox_config cfg;
  brox_env env;
};

TEST_P(Diamonds, AnswersAreKeptAcrossBacktrackPoints) {
  // The y branch of diamond 5 is closed off, and its z branch lacks the link:
  // x0 and x12 can be told apart.
  const std::string sat_text =
      diamonds(5) + "(assert (not (= x5 y5)))(assert (not (= x0 x" + std::to_string(n) + ")))";
  const std::string unsat_text = diamonds() + "(assert (not (= x0 x" + std::to_string(n) + ")))";
  for (int round = 0; round < 2; ++round) {
    brox_push_backtrack_point(env);
    ASSERT_EQ(brox_assert_formula(env, read(unsat_text)), 0);
    EXPECT_EQ(brox_solve(env), BROX_UNSAT) << round;
    brox_pop_backtrack_point(env);
    brox_push_backtrack_point(env);
    ASSERT_EQ(brox_assert_formula(env, read(sat_text)), 0);
    EXPECT_EQ(brox_solve(env), BROX_SAT) << round;
    brox_pop_backtrack_point(env);
  }
}

// With diamond k broken as above, each model must satisfy every diamond, the
// broken one through its z side, and keep x0 and xn apart: checked on the
// model's value of each equality.
TEST_P(Diamonds, ModelsOfOpenDiamondsSatisfyThem) {
  auto eq = [&](const std::string& a, const std::string& b) {
    const brox_term e = read("(assert (= " + a + " " + b + "))");
    return brox_get_model_value(env, e).repr == brox_make_true(env).repr;
  };
  for (int k = 0; k < n; ++k) {
    const std::string b = std::to_string(k);
    brox_push_backtrack_point(env);
    ASSERT_EQ(brox_assert_formula(env, read(diamonds(k) + "(assert (not (= x" + b + " y" + b +
                                            ")))(assert (not (= x0 x" + std::to_string(n) + ")))")),
              0);
    ASSERT_EQ(brox_solve(env), BROX_SAT) << k;
    EXPECT_FALSE(eq("x0", "x" + std::to_string(n))) << k;
    for (int i = 0; i < n; ++i) {
      const std::string x = "x" + std::to_string(i);
      const std::string next = "x" + std::to_string(i + 1);
      const std::string y = "y" + std::to_string(i);
      const std::string z = "z" + std::to_string(i);
      const bool by_y = eq(x, y) && eq(y, next);
      const bool by_z = eq(x, z) && (i == k || eq(z, next));
      EXPECT_TRUE(by_y || by_z) << k << " " << i;
      if (i == k) {
        EXPECT_FALSE(eq(x, y)) << k;
      }
    }
    brox_pop_backtrack_point(env);
  }
}

INSTANTIATE_TEST_SUITE_P(Proofs, Diamonds, ::testing::Bool());

}  // namespace
