/*
 * Builds machines of plain expressions from model text and checks their parts by printing them and
 * counting substrings. build() loads the model, has the hierarchy compute its constraints by
 * variable and only then creates the machine; each test destroys the machines it made. The tests
 * cover repeated conjuncts, constraints without variables, copies and products that share parts,
 * and when a machine counts as universal.
 */
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // The search resumes one character after each match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SexpFsmTest : public CompileTest {
 protected:
  SexpFsm_ptr build(const std::string& model) {
    EXPECT_TRUE(load(model)) << errors();
    FlatHierarchy_calculate_vars_constraints(fh());
    return SexpFsm_create(fh(), FlatHierarchy_get_vars(fh()));
  }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }
};

TEST_F(SexpFsmTest, RepeatedConjunctsAreKeptOnce) {
  SexpFsm_ptr fsm = build(
      "MODULE main\n"
      "VAR x : boolean; y : boolean;\n"
      "ASSIGN next(x) := !x;\n"
      "TRANS next(y) = x\n"
      "INIT x = y\n");
  const std::string trans = print(SexpFsm_get_trans(fsm));
  EXPECT_EQ(occurrences(trans, "next(y) = x"), 1) << trans;
  EXPECT_EQ(occurrences(trans, "next(x) := !x"), 1) << trans;
  EXPECT_EQ(occurrences(print(SexpFsm_get_init(fsm)), "x = y"), 1);
  // A variable without an input constraint yields the true expression, not null.
  EXPECT_TRUE(ExprMgr_is_true(exprs(), SexpFsm_get_var_input(fsm, name("x"))));
  EXPECT_EQ(occurrences(print(SexpFsm_get_var_trans(fsm, name("x"))), "next(x) := !x"), 1);
  EXPECT_FALSE(SexpFsm_is_boolean(fsm));
  EXPECT_FALSE(SexpFsm_is_syntactically_universal(fsm));
  SexpFsm_self_check(fsm);
  SexpFsm_destroy(fsm);
}

TEST_F(SexpFsmTest, VariableFreeInitComesOnceThroughTheConstants) {
  SexpFsm_ptr fsm = build(
      "MODULE main\n"
      "VAR x : boolean;\n"
      "FROZENVAR c : 0..3;\n"
      "DEFINE k := 2;\n"
      "INIT k = 2 & x\n"
      "INIT k < 3\n");
  const std::string init = print(SexpFsm_get_init(fsm));
  // The conjunct names no variable of the model, only a define, yet it must still reach the
  // machine, and once.
  EXPECT_EQ(occurrences(init, "k < 3"), 1) << init;
  NodeList_ptr symbols = SexpFsm_get_symbols_list(fsm);
  EXPECT_EQ(NodeList_get_length(symbols), 3u);  // x, c, then the define
  SexpFsm_destroy(fsm);
}

// The copy shares the per-variable parts; destroying either first is fine.
TEST_F(SexpFsmTest, CopiesShareVariableParts) {
  SexpFsm_ptr fsm = build(
      "MODULE main\n"
      "VAR x : boolean;\n"
      "ASSIGN init(x) := TRUE; next(x) := !x;\n");
  SexpFsm_ptr copy = SexpFsm_copy(fsm);
  // Equal pointers show that the part is shared and not rebuilt.
  EXPECT_EQ(SexpFsm_get_var_trans(copy, name("x")), SexpFsm_get_var_trans(fsm, name("x")));
  SexpFsm_destroy(fsm);
  EXPECT_EQ(occurrences(print(SexpFsm_get_var_init(copy, name("x"))), "init(x) := TRUE"), 1);
  SexpFsm_ptr other = SexpFsm_copy(copy);
  // The product must leave its result independent of the second operand, which is destroyed right
  // after.
  SexpFsm_apply_synchronous_product(other, copy);
  SexpFsm_destroy(copy);
  EXPECT_NE(SexpFsm_get_var_trans(other, name("x")), nullptr);
  SexpFsm_destroy(other);
}

TEST_F(SexpFsmTest, NoConstraintsIsUniversal) {
  SexpFsm_ptr fsm = build("MODULE main\nVAR x : boolean;\n");
  EXPECT_TRUE(SexpFsm_is_syntactically_universal(fsm));
  SexpFsm_destroy(fsm);
}

TEST_F(SexpFsmTest, JusticeIsNotUniversal) {
  // Fairness alone is enough to lose universality, even with no init, invar or trans.
  SexpFsm_ptr fsm = build("MODULE main\nVAR x : boolean;\nJUSTICE x\n");
  EXPECT_FALSE(SexpFsm_is_syntactically_universal(fsm));
  SexpFsm_destroy(fsm);
}

}  // namespace
