/*
 * Checks the conversions between node expressions and BE circuits in both directions, and the
 * filter that keeps propositional fairness formulae. A small model with two state variables and a
 * frozen one is encoded before each test, and expected results are put together by hand from its
 * variables. Nodes and circuits are compared by pointer, which relies on equal structures being
 * shared by their managers.
 */
#include <gtest/gtest.h>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "unit/korvu/core/enc/be/be_enc_test_env.h"

namespace {

class BmcConvTest : public BeEncTestEnv {
 protected:
  void SetUp() override {
    BeEncTestEnv::SetUp();
    encode(
        "MODULE main\n"
        "VAR a : boolean; b : boolean;\n"
        "FROZENVAR f : boolean;\n");
  }
  // Going through find_node makes an expression built twice the same node, as the pointer
  // comparisons need.
  node_ptr mk(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nodes(), kind, l, r);
  }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }
};

TEST_F(BmcConvTest, Expressions) {
  node_ptr a = name("a"), b = name("b"), f = name("f");
  EXPECT_TRUE(Be_IsTrue(be, Bmc_Conv_Bexp2Be(enc, nullptr)));
  be_ptr e = Bmc_Conv_Bexp2Be(enc, mk(AND, mk(OR, a, mk(NOT, b)), mk(IFF, mk(NEXT, a), f)));
  EXPECT_EQ(e, Be_And(be, Be_Or(be, var("a"), Be_Not(be, var("b"))),
                      Be_Iff(be, next_var("a"), var("f"))));
  // next of a frozen variable is the variable itself.
  EXPECT_EQ(Bmc_Conv_Bexp2Be(enc, mk(NEXT, f)), var("f"));
  EXPECT_EQ(Bmc_Conv_Bexp2Be(enc, mk(XNOR, a, b)), Be_Not(be, Be_Xor(be, var("a"), var("b"))));
  EXPECT_EQ(Bmc_Conv_Bexp2Be(enc, mk(IMPLIES, a, b)), Be_Implies(be, var("a"), var("b")));
  EXPECT_TRUE(Be_IsFalse(be, Bmc_Conv_Bexp2Be(enc, ExprMgr_number(exprs(), 0))));
  // A case whose first condition is true is its first value.
  node_ptr c = mk(CASE, mk(COLON, ExprMgr_true(exprs()), a), b);
  EXPECT_EQ(Bmc_Conv_Bexp2Be(enc, c), var("a"));
  // The last operand of CASE is the bare default value, so this reads: if f then a, else b.
  node_ptr ite = mk(CASE, mk(COLON, f, a), b);
  EXPECT_EQ(Bmc_Conv_Bexp2Be(enc, ite), Be_Ite(be, var("f"), var("a"), var("b")));
  // A time-stamped expression uses the timed variables.
  node_ptr timed = ExprMgr_attime(exprs(), mk(AND, a, f), 2, st());
  // Only a moves to time 2; the frozen f has one variable for the whole path.
  EXPECT_EQ(Bmc_Conv_Bexp2Be(enc, timed), Be_And(be, at("a", 2), var("f")));

  node_ptr list = NodeMgr_cons(nodes(), a, NodeMgr_cons(nodes(), b, nullptr));
  // The order of the input is kept. The cells carry circuits cast to nodes, so each car is cast
  // back before it is compared.
  node_ptr bes = Bmc_Conv_BexpList2BeList(enc, list);
  ASSERT_EQ(llength(bes), 2);
  EXPECT_EQ(reinterpret_cast<be_ptr>(car(bes)), var("a"));
  EXPECT_EQ(reinterpret_cast<be_ptr>(car(cdr(bes))), var("b"));
  free_list(nodes(), bes);
  free_list(nodes(), list);
}

TEST_F(BmcConvTest, BesBackToExpressions) {
  node_ptr a = name("a"), b = name("b"), f = name("f");
  // A timed variable is its untimed one under as many X as its time.
  EXPECT_EQ(Bmc_Conv_Be2Bexp(enc, at("a", 2)), mk(X, mk(X, a)));
  EXPECT_EQ(Bmc_Conv_Be2Bexp(enc, at("a", 0)), a);
  EXPECT_EQ(Bmc_Conv_Be2Bexp(enc, Be_Not(be, var("a"))), mk(NOT, a));
  EXPECT_EQ(Bmc_Conv_Be2Bexp(enc, Be_Truth(be)), mk(TRUE, nullptr));
  EXPECT_EQ(Bmc_Conv_Be2Bexp(enc, Be_Falsity(be)), mk(FALSE, nullptr));
  EXPECT_EQ(Bmc_Conv_Be2Bexp(enc, Be_Iff(be, var("a"), var("f"))), mk(IFF, a, f));
  // Back and forth gives the same circuit, shared parts included.
  be_ptr shared = Be_And(be, var("a"), Be_Not(be, var("b")));
  for (be_ptr e : {Be_Or(be, shared, Be_Iff(be, shared, var("f"))),
                   Be_And(be, Be_Not(be, shared), Be_Or(be, var("b"), var("f")))}) {
    EXPECT_EQ(Bmc_Conv_Bexp2Be(enc, Bmc_Conv_Be2Bexp(enc, e)), e);
  }
  EXPECT_EQ(Bmc_Conv_Be2Bexp(enc, shared), mk(AND, a, mk(NOT, b)));
}

TEST_F(BmcConvTest, NumbersOtherThanZeroAndOneAreRefused) {
  // The statement runs in a child process whose stderr is matched against the message, so the
  // error stream is pointed there first; the parent's streams stay as they were.
  EXPECT_DEATH(
      {
        StreamMgr_set_error_stream(streams(), stderr);
        Bmc_Conv_Bexp2Be(enc, ExprMgr_number(exprs(), 2));
      },
      "Unexpected case value. Node type = 166");
}

TEST_F(BmcConvTest, FairnessFilterKeepsThePropositionalFormulae) {
  node_ptr a = name("a"), b = name("b");
  node_ptr list = nullptr;
  // Each formula is put in front, so the list reads a, next a, b, G b. Counting from 0, the
  // offending ones are at 1 and 3, and a and b are kept in that order.
  for (node_ptr e : {mk(G, b), b, mk(NEXT, a), a}) list = NodeMgr_cons(nodes(), e, list);
  set_verbose_level(opts, 1);
  testing::internal::CaptureStderr();
  node_ptr kept = Bmc_CheckFairnessListForPropositionalFormulae(env, list);
  // The capture ends and the verbose level is reset before the first ASSERT, which could otherwise
  // leave the test with both still changed.
  const std::string log = testing::internal::GetCapturedStderr();
  set_verbose_level(opts, 0);
  ASSERT_EQ(llength(kept), 2);
  EXPECT_EQ(car(kept), a);
  EXPECT_EQ(car(cdr(kept)), b);
  EXPECT_NE(log.find("  2 offending fairness formulae contain one or more temporal operators.\n"
                     "  The offending formulae have been found at indexes [1, 3] into the "
                     "fairness list.\n"),
            std::string::npos)
      << log;
  free_list(nodes(), kept);
  free_list(nodes(), list);
}

}  // namespace
