// Interpolation groups, interpolants and exported proofs through the flat
// interface. Every interpolant is checked as one: A implies it, it
// contradicts B, and it speaks only of the symbols A and B share.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "smtsolver/api/quendle.h"

namespace {

struct FlatInterpolation : ::testing::Test {
  void make(bool interpolation, bool proofs = false) {
    cfg = brox_create_config();
    if (interpolation) {
      EXPECT_EQ(brox_set_option(cfg, "interpolation", "true"), 0);
    }
    if (proofs) {
      EXPECT_EQ(brox_set_option(cfg, "proof_generation", "true"), 0);
    }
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

// The refutation of the four clauses over a and b as a tree: every clause
// holds literal leaves, each node reached twice is one node, and the
// accessors answer leaves and inner nodes as documented.
TEST_F(FlatInterpolation, ExportedProofIsATreeOfInputClausesAndResolutions) {
  make(false, true);
  brox_term a = con("a"), b = con("b");
  brox_proof_manager none = brox_get_proof_manager(env);
  EXPECT_TRUE(BROX_ERROR_PROOF_MANAGER(none));
  brox_destroy_proof_manager(none);
  brox_term na = brox_make_not(env, a), nb = brox_make_not(env, b);
  std::vector<brox_term> inputs = {brox_make_or(env, a, b), brox_make_or(env, na, b),
                                   brox_make_or(env, a, nb), brox_make_or(env, na, nb)};
  for (brox_term f : inputs) brox_assert_formula(env, f);
  ASSERT_EQ(brox_solve(env), BROX_UNSAT);
  brox_proof_manager pm = brox_get_proof_manager(env);
  ASSERT_FALSE(BROX_ERROR_PROOF_MANAGER(pm));
  brox_proof root = brox_get_proof(pm);
  ASSERT_FALSE(BROX_ERROR_PROOF(root));
  EXPECT_EQ(brox_get_proof(pm).repr, root.repr);
  EXPECT_EQ(brox_proof_is_term(root), 0);
  EXPECT_TRUE(BROX_ERROR_TERM(brox_proof_get_term(root)));
  EXPECT_STREQ(brox_proof_get_name(root), "res-chain");
  EXPECT_TRUE(BROX_ERROR_PROOF(brox_proof_get_child(root, brox_proof_get_arity(root))));
  std::set<void*> literals;
  for (brox_term t : {a, b}) {
    literals.insert(t.repr);
    literals.insert(brox_make_not(env, t).repr);
  }
  std::map<size_t, void*> node_of_id;
  std::map<std::string, int> rules;
  std::vector<brox_proof> stack{root};
  while (!stack.empty()) {
    brox_proof p = stack.back();
    stack.pop_back();
    auto [it, fresh] = node_of_id.insert({brox_proof_id(p), p.repr});
    EXPECT_EQ(it->second, p.repr) << "two nodes share id " << brox_proof_id(p);
    if (!fresh) continue;
    if (brox_proof_is_term(p) == 1) {
      EXPECT_EQ(brox_proof_get_name(p), nullptr);
      EXPECT_EQ(brox_proof_get_arity(p), 0u);
      EXPECT_TRUE(BROX_ERROR_PROOF(brox_proof_get_child(p, 0)));
      EXPECT_EQ(literals.count(brox_proof_get_term(p).repr), 1u);
      continue;
    }
    ++rules[brox_proof_get_name(p)];
    for (size_t i = 0; i < brox_proof_get_arity(p); ++i) {
      brox_proof child = brox_proof_get_child(p, i);
      ASSERT_FALSE(BROX_ERROR_PROOF(child));
      // A clause hypothesis holds literal leaves only.
      if (std::string(brox_proof_get_name(p)) == "clause-hyp") {
        EXPECT_EQ(brox_proof_is_term(child), 1);
      }
      stack.push_back(child);
    }
  }
  // The input clauses, and the chains that resolve them.
  EXPECT_GE(rules["clause-hyp"], 3);
  EXPECT_GE(rules["res-chain"], 1);
  EXPECT_EQ(rules.size(), 2u);
  brox_destroy_proof_manager(pm);
}

}  // namespace
