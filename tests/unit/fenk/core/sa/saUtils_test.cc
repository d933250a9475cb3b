/*
 * Exercises the helper functions of the safety package on one small model, loaded afresh for every
 * test. The fixture first lets SaEnvTest build the environment, then loads the model, and only
 * then fetches the encoder, diagram manager and expression manager the tests share. Results are
 * compared by node pointer where the exact node matters, and through same() where only the meaning
 * does.
 */
#include "fenk/core/sa/saUtils.h"

#include <gtest/gtest.h>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class SaUtilsTest : public SaEnvTest {
 protected:
  void SetUp() override {
    SaEnvTest::SetUp();
    // A fatal failure here ends SetUp, and gtest then skips the test body, so the handles below
    // are never used without a model. The INVAR makes c imply a, which the state count in
    // DiagramHelpers relies on.
    ASSERT_TRUE(
        load_model("MODULE main\n"
                   "VAR a : boolean; b : boolean; c : boolean; m : {idle, busy, off};\n"
                   "DEFINE d := a & b;\n"
                   "INVAR !c | a\n"));
    enc = enc_env_bdd_encoder(env);
    dd = BddEnc_get_dd_manager(enc);
    exprs = wff_env_expr_mgr(env);
  }
  node_ptr v(const char* name) { return get_var_from_string(env, name); }
  // Builds a node of exactly the given shape, so that a test can spell out a conjunction ending in
  // true or a negation with an empty right side.
  node_ptr node(int kind, node_ptr l, node_ptr r) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  // The two expressions denote the same states.
  bool same(node_ptr x, node_ptr y) {
    // Equal functions share one diagram within a manager, so comparing pointers is enough. Both
    // references are held until the comparison: if bx were released earlier, its node could be
    // reclaimed and reused for by.
    bdd_ptr bx = BddEnc_expr_to_bdd(enc, x, nullptr);
    bdd_ptr by = BddEnc_expr_to_bdd(enc, y, nullptr);
    const bool eq = bx == by;
    bdd_free(dd, bx);
    bdd_free(dd, by);
    return eq;
  }
  // Borrowed from the environment and never released here.
  BddEnc_ptr enc = nullptr;
  DDMgr_ptr dd = nullptr;
  ExprMgr_ptr exprs = nullptr;
};

TEST_F(SaUtilsTest, NamesAndTexts) {
  EXPECT_EQ(string_replace_dot("x.y.z"), "x_y_z");
  // The model declares no x.y: turning text into a name needs no declaration.
  EXPECT_EQ(my_sprint_node(env, v("x.y")), "x.y");
  EXPECT_EQ(v("a"), v("a"));
  EXPECT_EQ(get_define_body_string(BaseEnc_get_symb_table(BASE_ENC(enc)), "d"), "(a & b)");
  // An unknown define gives an empty text, not an error.
  EXPECT_EQ(get_define_body_string(BaseEnc_get_symb_table(BASE_ENC(enc)), "e"), "");
  node_ptr list = node(CONS, v("a"), node(CONS, v("b"), nullptr));
  node_ptr count = gen_count_expr(env, list, 1);
  EXPECT_EQ(node_get_type(count), LE);
  EXPECT_EQ(node_get_type(car(count)), COUNT);
  EXPECT_EQ(car(car(count)), list);
  // At most one of two holds exactly when not both do: 00, 01 and 10 pass, 11 does not.
  EXPECT_TRUE(same(count, ExprMgr_not(exprs, ExprMgr_and(exprs, v("a"), v("b")))));
}

TEST_F(SaUtilsTest, ValuesOfImplicants) {
  node_ptr busy = v("busy");
  // An implicant is a chain of equalities nested to the right and closed by true: a = TRUE & (m =
  // busy & TRUE).
  node_ptr imp = node(AND, node(EQUAL, v("a"), ExprMgr_true(exprs)),
                      node(AND, node(EQUAL, v("m"), busy), ExprMgr_true(exprs)));
  EXPECT_EQ(retrieve_var_value(v("a"), imp), ExprMgr_true(exprs));
  EXPECT_EQ(retrieve_var_value(v("m"), imp), busy);
  EXPECT_EQ(retrieve_var_value(v("c"), imp), nullptr);
  EXPECT_EQ(retrieve_var_value(v("a"), ExprMgr_true(exprs)), nullptr);
  // The call runs in a child process, so its exit with code 4 leaves the test program running.
  EXPECT_EXIT(retrieve_var_value(v("a"), node(OR, imp, imp)), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

TEST_F(SaUtilsTest, LeavesAndSupport) {
  node_ptr f =
      node(AND, node(NOT, v("a"), nullptr), node(OR, v("b"), node(EQUAL, v("m"), v("idle"))));
  std::vector<node_ptr> all;
  formula_get_leaves(f, false, &all);
  EXPECT_EQ(all, (std::vector<node_ptr>{v("a"), v("b"), v("m"), v("idle")}));
  std::vector<node_ptr> positive;
  // With the flag set, a is dropped because it stands under the negation.
  formula_get_leaves(f, true, &positive);
  EXPECT_EQ(positive, (std::vector<node_ptr>{v("b"), v("m"), v("idle")}));
  const std::vector<node_ptr> support =
      formula_get_variables(env, ExprMgr_and(exprs, v("a"), v("c")));
  EXPECT_EQ(support.size(), 2u);
}

TEST_F(SaUtilsTest, MinimalCutSetsAsDnf) {
  node_ptr a = v("a"), b = v("b"), c = v("c");
  node_ptr ab = ExprMgr_and(exprs, a, b);
  // In the first case a & b & c is absorbed by both a & b and c. In the last the formula holds
  // with all variables false, so the empty cut set suffices and its conjunction is true.
  struct Case {
    node_ptr formula;
    node_ptr expected;
  } cases[] = {
      {ExprMgr_or(exprs, ExprMgr_or(exprs, ab, ExprMgr_and(exprs, ab, c)), c),
       ExprMgr_or(exprs, c, ab)},
      {ExprMgr_and(exprs, a, ExprMgr_not(exprs, b)), a},  // not monotone
      {ExprMgr_false(exprs), ExprMgr_false(exprs)},
      {ExprMgr_or(exprs, ExprMgr_not(exprs, a), b), ExprMgr_true(exprs)},  // holds with no fault
  };
  for (const Case& k : cases) {
    node_ptr dnf = get_minimal_cutsets_dnf(env, k.formula);
    EXPECT_TRUE(same(dnf, k.expected)) << my_sprint_node(env, dnf);
  }
}

TEST_F(SaUtilsTest, DiagramHelpers) {
  bdd_ptr a = BddEnc_expr_to_bdd(enc, v("a"), nullptr);
  bdd_ptr not_a = bdd_not(dd, a);
  bdd_ptr b = BddEnc_expr_to_bdd(enc, v("b"), nullptr);
  EXPECT_FALSE(is_consistent_bdd(enc, a, not_a));
  EXPECT_TRUE(is_consistent_bdd(enc, a, b));
  add_ptr aa = bdd_to_add(dd, a);
  add_ptr na = bdd_to_add(dd, not_a);
  EXPECT_FALSE(is_consistent_add(enc, aa, na));
  EXPECT_TRUE(is_consistent_add(enc, aa, aa));
  bdd_ptr empty = get_mask_on_vars(enc, {});
  EXPECT_TRUE(bdd_is_true(dd, empty));
  bdd_ptr mask = get_mask_on_vars(enc, {v("m")});
  EXPECT_FALSE(bdd_is_true(dd, mask));  // one of m's four codes is not a value
  auto* fsm = fsm_env_bdd_fsm(env);
  // c holds only where the INVAR lets it: with b free and m's three
  // values (its mask), six states.
  bdd_ptr s = EvaluateSpecFsm(fsm, v("c"));
  // Replaces s in place, so the loop at the end releases the new diagram.
  bdd_and_accumulate(dd, &s, mask);
  EXPECT_EQ(BddEnc_count_states_of_bdd(enc, s), 6.0);
  // For diagrams this order is implication: every state with c also has a.
  EXPECT_TRUE(bdd_leq(dd, s, a));
  for (bdd_ptr x : {a, not_a, b, empty, mask, s}) bdd_free(dd, x);
  add_free(dd, aa);
  add_free(dd, na);
}

TEST_F(SaUtilsTest, UnknownSymbolFailsTheCommandOnly) {
  EXPECT_EQ(string2node(enc, "a"), v("a"));
  // A define resolves to its own name, not to its body.
  EXPECT_EQ(string2node(enc, "d"), v("d"));
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] { string2node(enc, "zz"); });
  EXPECT_FALSE(completed);
  EXPECT_EQ(errors(), "\nSymbol \"zz\" not found\nInternal Error in string2node function\n");
}

}  // namespace
