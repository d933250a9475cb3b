/*
 * Checks machines over Boolean expressions (BE), once converted from an expression machine and
 * once built by hand and combined by a product. Expected formulas are rebuilt in the same manager
 * and compared by pointer, which relies on the manager returning the same node for the same
 * formula.
 */
#include <gtest/gtest.h>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "unit/korvu/core/enc/be/be_enc_test_env.h"

namespace {

class BeFsmTest : public BeEncTestEnv {};

TEST_F(BeFsmTest, FromExpressionMachine) {
  encode(
      "MODULE main\n"
      "VAR a : boolean; b : boolean;\n"
      "INIT a & !b\n"
      "INVAR a | b\n"
      "TRANS next(a) = b\n"
      "JUSTICE a\n"
      "JUSTICE b\n");
  FlatHierarchy_calculate_vars_constraints(fh());
  SexpFsm_ptr sexp = SexpFsm_create(fh(), FlatHierarchy_get_vars(fh()));
  BeFsm_ptr fsm = BeFsm_create_from_sexp_fsm(enc, sexp);
  be_ptr a = var("a"), b = var("b");
  EXPECT_EQ(BeFsm_get_init(fsm), Be_And(be, a, Be_Not(be, b)));
  EXPECT_EQ(BeFsm_get_invar(fsm), Be_Or(be, a, b));
  EXPECT_EQ(BeFsm_get_trans(fsm), Be_Iff(be, next_var("a"), b));
  node_ptr fairness = BeFsm_get_fairness_list(fsm);
  ASSERT_EQ(llength(fairness), 2);
  EXPECT_EQ(reinterpret_cast<be_ptr>(car(fairness)), a);
  EXPECT_EQ(reinterpret_cast<be_ptr>(car(cdr(fairness))), b);
  EXPECT_EQ(BeFsm_get_be_encoding(fsm), enc);

  // Destroying the copy must leave the formulas of the original usable.
  BeFsm_ptr copy = BeFsm_copy(fsm);
  BeFsm_destroy(copy);
  EXPECT_EQ(BeFsm_get_init(fsm), Be_And(be, a, Be_Not(be, b)));
  // The caller frees the cells of the returned list; the expressions in it stay with the manager.
  free_list(nodes(), fairness);
  BeFsm_destroy(fsm);
  SexpFsm_destroy(sexp);
}

TEST_F(BeFsmTest, ProductPrependsTheOtherFairness) {
  encode("MODULE main\nVAR a : boolean; b : boolean; c : boolean;\n");
  be_ptr a = var("a"), b = var("b"), c = var("c");
  auto list = [&](std::initializer_list<be_ptr> bes) {
    node_ptr l = nullptr;
    // Cons adds at the head, so going backwards keeps the written order: list({b, c}) has b first.
    for (auto it = std::rbegin(bes); it != std::rend(bes); ++it) {
      l = NodeMgr_cons(nodes(), reinterpret_cast<node_ptr>(*it), l);
    }
    return l;
  };
  BeFsm_ptr left = BeFsm_create(enc, a, Be_Truth(be), b, list({a}));
  BeFsm_ptr right = BeFsm_create(enc, b, c, Be_Truth(be), list({b, c}));
  // Elements of the right list go in front one at a time: {a} becomes {b, a}, then {c, b, a}.
  BeFsm_apply_synchronous_product(left, right);
  node_ptr fairness = BeFsm_get_fairness_list(left);
  ASSERT_EQ(llength(fairness), 3);
  EXPECT_EQ(reinterpret_cast<be_ptr>(car(fairness)), c);
  EXPECT_EQ(reinterpret_cast<be_ptr>(car(cdr(fairness))), b);
  EXPECT_EQ(reinterpret_cast<be_ptr>(car(cdr(cdr(fairness)))), a);
  EXPECT_EQ(BeFsm_get_init(left), Be_And(be, a, b));
  // Each part is the conjunction of both sides. Truth is neutral, so invar is c itself and trans
  // is b itself.
  EXPECT_EQ(BeFsm_get_invar(left), c);
  EXPECT_EQ(BeFsm_get_trans(left), b);
  free_list(nodes(), fairness);
  free_list(nodes(), BeFsm_get_fairness_list(right));
  BeFsm_destroy(left);
  BeFsm_destroy(right);
}

}  // namespace
