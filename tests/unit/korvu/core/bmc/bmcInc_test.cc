/*
 * Checks the incremental LTL and invariant engines on small models. For LTL the expected bound is
 * computed on the spot, by solving the complete problem of one bound after the other until one has
 * a solution; for invariants the verdicts and the positions of violations are written out. A model
 * has to be built before formulas are converted with to_node() and handed to an engine together
 * with the machines.
 */
#include <gtest/gtest.h>

#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/bmc/bmcGen.h"
#include "korvu/core/bmc/bmcInc.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

using L = Ltl;

class BmcIncTest : public BmcTestEnv {};

// The incremental engine finds its first witness at the bound where
// enumeration finds the first path, for every loop choice.
TEST_F(BmcIncTest, LtlFirstWitnessMatchesEnumeration) {
  for (TestModel (*make)() : {counter_model, free_model}) {
    build(make());
    const std::string a = model.state_vars[0], b = model.state_vars[1];
    const std::vector<LtlP> formulas = {
        l1(L::F, l2(L::And, lv(a), lv(b))),
        l1(L::G, l1(L::F, lv(a))),
        l1(L::F, l2(L::And, lv(a), l1(L::Y, l1(L::Y, lv(b))))),
        l2(L::V, l2(L::And, lv(a), lv(b)), l2(L::Or, ln(a), ln(b))),
        l1(L::G, l1(L::O, lv(a))),
    };
    const int max_k = 5;
    for (const LtlP& f : formulas) {
      node_ptr wff = to_node(f);
      for (int loop : {Bmc_Utils_GetAllLoopbacks(), Bmc_Utils_GetNoLoopback(), -1}) {
        int expected = -1;
        for (int k = 0; k <= max_k && expected < 0; ++k) {
          const int l = Bmc_Utils_RelLoop2AbsLoop(loop, k);
          // A single loop counted back from the bound can start before state 0: loop -1 at bound 0
          // gives -1. There is no such path, so the first bound tried for that loop is k = 1.
          if (Bmc_Utils_IsSingleLoopback(l) && l < 0) continue;
          if (solve(Bmc_Gen_LtlProblem(fsm, wff, k, l), k)) expected = k;
        }
        EXPECT_EQ(Bmc_inc_ltl_first_witness(env, fsm, wff, max_k, loop, true), expected)
            << print(wff) << " loop " << loop;
        // The limit is inclusive: set to the witness's own bound, it must still let the engine
        // find it, here with the last flag off.
        if (expected >= 0) {
          EXPECT_EQ(Bmc_inc_ltl_first_witness(env, fsm, wff, expected, loop, false), expected);
        }
      }
    }
    rebuild();
  }
}

TEST_F(BmcIncTest, InvariantAlgorithms) {
  build(counter_model());
  node_ptr not_both = NodeMgr_find_node(nodes(), OR, to_node(ln("a")), to_node(ln("b")));
  node_ptr tautology = NodeMgr_find_node(nodes(), OR, to_node(lv("a")), to_node(ln("a")));
  int at = -1;
  // Both variables are first true together at step 3, so limit 2 leaves the property open and
  // limit 5 finds the violation.
  EXPECT_EQ(Bmc_inc_invar_zigzag(env, fsm, sexp, not_both, 2, &at), BMC_INVAR_UNKNOWN);
  EXPECT_EQ(Bmc_inc_invar_zigzag(env, fsm, sexp, not_both, 5, &at), BMC_INVAR_FALSE);
  EXPECT_EQ(at, 3);
  EXPECT_EQ(Bmc_inc_invar_dual_forward(env, fsm, sexp, not_both, 5, &at), BMC_INVAR_FALSE);
  EXPECT_EQ(at, 3);
  // Windows [0, 3) and [3, 6): the violation at 3 shows with the window's end.
  EXPECT_EQ(Bmc_inc_invar_falsification(env, fsm, not_both, 7, 3, &at), BMC_INVAR_FALSE);
  EXPECT_EQ(at, 5);
  EXPECT_EQ(Bmc_inc_invar_falsification(env, fsm, not_both, 2, 1, &at), BMC_INVAR_UNKNOWN);
  EXPECT_EQ(Bmc_inc_invar_zigzag(env, fsm, sexp, tautology, 3, &at), BMC_INVAR_TRUE);
  EXPECT_EQ(Bmc_inc_invar_dual_forward(env, fsm, sexp, tautology, 3, &at), BMC_INVAR_TRUE);
  EXPECT_EQ(Bmc_inc_invar_dual_backward(env, fsm, sexp, not_both, 5, &at), BMC_INVAR_FALSE);
  EXPECT_EQ(at, 3);
  EXPECT_EQ(Bmc_inc_invar_dual_backward(env, fsm, sexp, not_both, 2, &at), BMC_INVAR_UNKNOWN);
  EXPECT_EQ(Bmc_inc_invar_dual_backward(env, fsm, sexp, tautology, 3, &at), BMC_INVAR_TRUE);
  // A property false initially: counterexample of length 0.
  EXPECT_EQ(Bmc_inc_invar_zigzag(env, fsm, sexp, to_node(lv("a")), 3, &at), BMC_INVAR_FALSE);
  EXPECT_EQ(at, 0);
  // A negative limit leaves no bound to try, so even a property that fails within reach stays
  // unknown.
  EXPECT_EQ(Bmc_inc_invar_zigzag(env, fsm, sexp, not_both, -1, &at), BMC_INVAR_UNKNOWN);
}

TEST_F(BmcIncTest, InvariantsNeedingLoopFreePaths) {
  // x keeps its value, y copies x, z copies y; "!z" holds from the only
  // initial state but needs paths of three states to be proved.
  build(
      {"MODULE main\nVAR x : boolean; y : boolean; z : boolean;\n"
       "INIT !x & !y & !z\nTRANS next(x) = x & next(y) = x & next(z) = y\n",
       {"x", "y", "z"},
       {},
       [](auto& s) { return !s[0] && !s[1] && !s[2]; },
       [](auto& s, auto&, auto& n) { return n[0] == s[0] && n[1] == s[0] && n[2] == s[1]; },
       {}});
  // From the unreachable state x, !y, !z the path goes on to x, y, !z and then to x, y, z. Two
  // states with !z can thus come before one with z, but not three, because y equals x after any
  // step. Hence limit 2 leaves the property open and limit 3 proves it.
  node_ptr not_z = to_node(ln("z"));
  EXPECT_EQ(Bmc_inc_invar_zigzag(env, fsm, sexp, not_z, 2, nullptr), BMC_INVAR_UNKNOWN);
  EXPECT_EQ(Bmc_inc_invar_zigzag(env, fsm, sexp, not_z, 3, nullptr), BMC_INVAR_TRUE);
  EXPECT_EQ(Bmc_inc_invar_dual_forward(env, fsm, sexp, not_z, 3, nullptr), BMC_INVAR_TRUE);
  EXPECT_EQ(Bmc_inc_invar_dual_backward(env, fsm, sexp, not_z, 3, nullptr), BMC_INVAR_TRUE);
  EXPECT_EQ(Bmc_een_sorensson_algorithm_without_dump(env, fsm, sexp, not_z, 3, false, nullptr),
            BMC_INVAR_TRUE);
}

TEST_F(BmcIncTest, BackwardClosureRefusesInputs) {
  build(input_model());
  node_ptr not_x = to_node(ln("x"));
  int at = -1;
  // The refusal comes even at limit 0, and as an error instead of an unknown verdict. The forward
  // variant accepts the same model.
  EXPECT_EQ(Bmc_inc_invar_dual_backward(env, fsm, sexp, not_x, 0, &at), BMC_INVAR_ERROR);
  EXPECT_NE(errors().find("Dual algorithm with backward closure strategy\ncan not be used"),
            std::string::npos)
      << errors();
  EXPECT_EQ(Bmc_inc_invar_dual_forward(env, fsm, sexp, not_x, 3, &at), BMC_INVAR_FALSE);
  EXPECT_EQ(at, 1);
}

}  // namespace
