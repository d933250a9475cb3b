/*
 * Drives quantifier elimination, model projection, simplification and subprocess calls through the
 * flat C interface. The fixture declares x, y, z and b once in its environment, so tests write
 * formulas as text and fetch constants by name. Results are compared by meaning: equivalent() asks
 * the same environment whether two formulas can differ, inside a backtrack point of its own. The
 * subprocess test needs no environment.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "smtsolver/api/quendle.h"

namespace {

// Formulas read from SMT-LIB text, results checked for equivalence by the
// environment's own solver: unsat of their difference.
struct FlatElim : ::testing::Test {
  FlatElim() {
    cfg = brox_create_config();
    env = brox_create_env(cfg);
    // The returned term is dropped: only the declarations matter, and they stay in the environment
    // for read() and var() to use by name.
    brox_from_smtlib2(env,
                      "(declare-fun x () Real)(declare-fun y () Real)(declare-fun z () Real)"
                      "(declare-fun b () Bool)(assert true)");
  }
  ~FlatElim() override {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  brox_term read(const std::string& text) {
    const brox_term t = brox_from_smtlib2(env, ("(assert " + text + ")").c_str());
    EXPECT_FALSE(BROX_ERROR_TERM(t)) << brox_last_error_message(env);
    return t;
  }
  brox_term var(const char* name) { return brox_make_constant(env, brox_find_decl(env, name)); }
  // Unsat means no assignment tells a and b apart. The pop keeps this assertion out of later
  // checks. It relies on the environment holding nothing contradictory, or every pair would pass;
  // an error counts as not equivalent.
  bool equivalent(brox_term a, brox_term b) {
    brox_push_backtrack_point(env);
    brox_assert_formula(env, brox_make_not(env, brox_make_iff(env, a, b)));
    const brox_result r = brox_solve(env);
    brox_pop_backtrack_point(env);
    return r == BROX_UNSAT;
  }

  brox_config cfg;
  brox_env env;
};

TEST_F(FlatElim, BothAlgorithmsEliminateAndOthersAreRefusedSilently) {
  const brox_term f = read("(and (< x y) (< y z))");
  brox_term y = var("y");
  const brox_exist_elim_options options = {1, 0, 0};
  // Between two reals there is another one, so some y with x < y < z exists exactly when x < z.
  for (int algorithm : {0, 1}) {
    const brox_term r = brox_exist_elim(env, f, &y, 1, algorithm, options);
    ASSERT_FALSE(BROX_ERROR_TERM(r)) << brox_last_error_message(env);
    EXPECT_TRUE(equivalent(r, read("(< x z)"))) << algorithm;
  }
  // The failing pop shows that no backtrack point was left behind. It also sets a message, which
  // the refusal of algorithm 2 must leave unchanged.
  EXPECT_EQ(brox_pop_backtrack_point(env), -1);
  const std::string before = brox_last_error_message(env);
  EXPECT_TRUE(BROX_ERROR_TERM(brox_exist_elim(env, f, &y, 1, 2, options)));
  EXPECT_EQ(brox_last_error_message(env), before);
}

TEST_F(FlatElim, ModelProjectionAndItsErrors) {
  const brox_term f = read("(and (< x y) (< y z))");
  brox_term y = var("y");
  brox_term terms[] = {var("x"), var("y"), var("z")};
  brox_term values[] = {brox_make_number(env, "0"), brox_make_number(env, "1"),
                        brox_make_number(env, "2")};
  const brox_term r = brox_exist_elim_model(env, f, &y, 1, terms, values, 3);
  ASSERT_FALSE(BROX_ERROR_TERM(r)) << brox_last_error_message(env);
  EXPECT_TRUE(equivalent(r, read("(< x z)")));
  // Zero pairs make the model empty, so y has no value.
  EXPECT_TRUE(BROX_ERROR_TERM(brox_exist_elim_model(env, f, &y, 1, terms, values, 0)));
  EXPECT_EQ(std::string(brox_last_error_message(env)), "variable y not in model");
  // With z at -5 the model breaks y < z, as 1 < -5 is false.
  values[2] = brox_make_number(env, "-5");
  EXPECT_TRUE(BROX_ERROR_TERM(brox_exist_elim_model(env, f, &y, 1, terms, values, 3)));
  EXPECT_EQ(std::string(brox_last_error_message(env)), "bad model for formula");
}

TEST_F(FlatElim, SimplifiersKeepTheFormula) {
  const brox_term f = read("(not (or (and b (<= x 5)) (= b (<= x 7))))");
  for (auto simplify : {brox_to_nnf, brox_aig_simplify, brox_lra_simplify}) {
    const brox_term r = simplify(env, f);
    ASSERT_FALSE(BROX_ERROR_TERM(r)) << brox_last_error_message(env);
    EXPECT_TRUE(equivalent(r, f)) << brox_term_repr(r);
  }
  // x <= 7 follows from x <= 5: the simplified formula is x <= 5 alone.
  const brox_term redundant = read("(and (<= x 5) (<= x 7))");
  const brox_term r = brox_lra_simplify(env, redundant);
  EXPECT_TRUE(equivalent(r, redundant));
  char* text = brox_term_repr(r);
  EXPECT_EQ(std::string(text).find('7'), std::string::npos) << text;
  brox_free(text);
}

// The child's status comes back when the communicate function returns 0;
// unrequested pipes reach it as -1.
int close_all(int in, int out, int err, void* seen) {
  *static_cast<int*>(seen) = (in >= 0) + (out >= 0) + (err >= 0);
  for (int fd : {in, out, err}) {
    if (fd >= 0) close(fd);
  }
  return 0;
}

TEST(FlatSubprocess, ExitStatusAndPipes) {
  char sh[] = "/bin/sh", c[] = "-c", code[] = "exit 3";
  char* argv[] = {sh, c, code, nullptr};
  int pipes = -1;
  // The argument 7 yields all three pipes and 0 yields none; the exit status comes back either
  // way.
  EXPECT_EQ(brox_subprocess_popen("/bin/sh", argv, close_all, &pipes, 7, nullptr), 3);
  EXPECT_EQ(pipes, 3);
  EXPECT_EQ(brox_subprocess_popen("/bin/sh", argv, close_all, &pipes, 0, nullptr), 3);
  EXPECT_EQ(pipes, 0);
  char missing[] = "/nonexistent/program";
  char* none[] = {missing, nullptr};
  EXPECT_EQ(brox_subprocess_popen(missing, none, close_all, &pipes, 7, nullptr), 127);
}

}  // namespace
