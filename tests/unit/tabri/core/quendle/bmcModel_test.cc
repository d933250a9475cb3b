// The model unrolling's shapes, the encoder factory and the environment's
// global encoder.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

using BroxBmcModelTest = BroxEncTest;

// Most results are compared by node pointer, so the expected formulas must be built with the same
// nesting and the same neutral elements as the encoder uses.
TEST_F(BroxBmcModelTest, IntervalsAndPathsAtTheirEdges) {
  build("MODULE main\nVAR b : boolean;\nIVAR i : boolean;\nINIT b\nTRANS next(b) = (b xor i)\n");
  ExprMgr_ptr m = exprs();
  node_ptr b = name("b");
  // An interval whose start lies after its end is empty and gives the neutral element: TRUE for
  // the conjunction, FALSE for the disjunction.
  EXPECT_EQ(BroxBmc_untimed_to_timed_and_interval(m, b, 3, 2), ExprMgr_true(m));
  EXPECT_EQ(BroxBmc_untimed_to_timed_or_interval(m, b, 3, 2), ExprMgr_false(m));
  EXPECT_EQ(BroxBmc_untimed_to_timed_and_interval(m, b, 1, 2), ExprMgr_and(m, at(b, 1), at(b, 2)));
  // Both ends are included. The disjunction is folded from the right onto FALSE, and the expected
  // value repeats that fold.
  EXPECT_EQ(BroxBmc_untimed_to_timed_or_interval(m, b, 1, 2),
            ExprMgr_or(m, at(b, 1), ExprMgr_or(m, at(b, 2), ExprMgr_false(m))));
  EXPECT_EQ(BroxBmc_untimed_expr_to_time(m, ExprMgr_true(m), 4), ExprMgr_true(m));

  // Only Booleans: no masks, and the initial condition is I & V at 0.
  EXPECT_EQ(brox_bmc_model_generate_bitmasks_invar(bool_enc, sexp), ExprMgr_true(m));
  // A path of length 0 has no transition, and this model has no invariant or mask to add, so
  // nothing remains without the initial condition.
  EXPECT_EQ(BroxBmc_Model_GetPathNoInit(brox, sexp, 0), ExprMgr_true(m));
  EXPECT_EQ(BroxBmc_Model_GetPathWithInit(brox, sexp, 0), BroxBmc_Model_GetInit0(brox, sexp));
  EXPECT_EQ(BroxBmc_Model_GetInit0(brox, sexp),
            at(ExprMgr_and(m, SexpFsm_get_init(sexp), SexpFsm_get_invar(sexp)), 0));

  // No justice: every lasso is fair, even without a loop.
  EXPECT_EQ(BroxBmc_Model_GetFairness(brox, sexp, 3, Bmc_Utils_GetNoLoopback()), ExprMgr_true(m));
  NodeList_ptr none = NodeList_create();
  // With no variables to compare, any two times close a loop.
  EXPECT_EQ(BroxBmc_GetLoopCondition(st(), none, 0, 2), ExprMgr_true(m));
  NodeList_destroy(none);
  NodeList_ptr state = Brox_Bmc_Model_GetStateVars(brox, sexp);
  // The input i is left out: a loop needs equal states at both ends, not equal inputs.
  ASSERT_EQ(NodeList_get_length(state), 1U);
  EXPECT_EQ(NodeList_get_elem_at(state, NodeList_get_first_iter(state)), b);
  EXPECT_EQ(BroxBmc_GetLoopCondition(st(), state, 0, 2),
            ExprMgr_and(m, ExprMgr_true(m), mk(EQUAL, at(b, 0), at(b, 2))));
  NodeList_destroy(state);
}

// Three values need two bits, which have four codes, so each variable gets a mask that excludes
// the spare code.
TEST_F(BroxBmcModelTest, MasksOfStatesAndInputs) {
  build("MODULE main\nVAR c : {r, g, y};\nIVAR d : {u, v, w};\n");
  ExprMgr_ptr m = exprs();
  node_ptr mc = BoolEnc_get_var_mask(bool_enc, name("c"));
  node_ptr md = BoolEnc_get_var_mask(bool_enc, name("d"));
  // The invariant masks cover the state variable alone; the input's mask must not appear here.
  EXPECT_EQ(brox_bmc_model_generate_bitmasks_invar(bool_enc, sexp),
            ExprMgr_and(m, ExprMgr_true(m), mc));
  // From 1 to 3: the state's mask at 1 .. 3, the input's at 1 .. 2.
  node_ptr path = BroxBmc_Model_GetUnrolling(brox, sexp, 1, 3);
  ASSERT_EQ(BroxEnc_assert_expr(brox, path), 0);
  for (int t = 1; t <= 3; ++t) {
    ASSERT_EQ(BroxEnc_push_backtrack_point(brox), 0);
    // Asserting the negated mask asks whether the path already implies it: 0 means it does. Each
    // query has its own backtrack point so that the negations do not add up.
    ASSERT_EQ(BroxEnc_assert_expr(brox, at(ExprMgr_not(m, mc), t)), 0);
    EXPECT_EQ(BroxEnc_solve(brox), 0) << "state mask at " << t;
    BroxEnc_pop_backtrack_point(brox);
    ASSERT_EQ(BroxEnc_push_backtrack_point(brox), 0);
    ASSERT_EQ(BroxEnc_assert_expr(brox, at(ExprMgr_not(m, md), t)), 0);
    // Inputs belong to steps. The path from 1 to 3 has steps at 1 and 2, so at time 3 the input is
    // unconstrained and its mask can be violated.
    EXPECT_EQ(BroxEnc_solve(brox), t == 3 ? 1 : 0) << "input mask at " << t;
    BroxEnc_pop_backtrack_point(brox);
  }
}

TEST_F(BroxBmcModelTest, FairnessOfLassos) {
  build("MODULE main\nVAR b : boolean;\nJUSTICE b\n");
  ExprMgr_ptr m = exprs();
  node_ptr b = name("b");
  // A loop back to the bound itself contains no step, so the justice condition cannot be met;
  // without a loop it fails as well.
  EXPECT_EQ(BroxBmc_Model_GetFairness(brox, sexp, 3, 3), ExprMgr_false(m));
  EXPECT_EQ(BroxBmc_Model_GetFairness(brox, sexp, 3, Bmc_Utils_GetNoLoopback()), ExprMgr_false(m));
  // For a loop from 3 back to 1, b must hold at 1 or 2. Time 3 is omitted because it repeats the
  // state at time 1.
  EXPECT_EQ(BroxBmc_Model_GetFairness(brox, sexp, 3, 1),
            ExprMgr_and(m, ExprMgr_true(m),
                        ExprMgr_or(m, at(b, 1), ExprMgr_or(m, at(b, 2), ExprMgr_false(m)))));
}

TEST_F(BroxBmcModelTest, FactoryCommitsNoBooleanLayer) {
  build("MODULE main\nVAR c : {r, g, y};\n");
  auto* bool_layers = const_cast<array_t*>(BaseEnc_get_committed_layer_names(BASE_ENC(bool_enc)));
  auto* mine = const_cast<array_t*>(BaseEnc_get_committed_layer_names(BASE_ENC(brox)));
  // The Boolean encoding has two layers, but the SMT encoder takes only the one that is not
  // Boolean.
  ASSERT_EQ(array_n(bool_layers), 2);
  ASSERT_EQ(array_n(mine), 1);
  EXPECT_FALSE(BoolEnc_is_bool_layer(array_fetch(const char*, mine, 0)));
}

TEST_F(BroxBmcModelTest, GlobalEncoder) {
  build("MODULE main\nVAR b : boolean;\n");
  // The encoder made by build belongs to the fixture and is not registered, so the environment has
  // none yet. Quitting in that state must also work.
  EXPECT_EQ(Brox_get_brox_encoding(env), nullptr);
  Brox_quit_encodings(env);
  Brox_init_brox_encoding(env);
  BroxEnc_ptr global = Brox_get_brox_encoding(env);
  ASSERT_NE(global, nullptr);
  EXPECT_NE(BroxEnc_term_from_timed_var(global, name("b"), 1).repr, nullptr);
  BroxEnc_ptr itp = Brox_init_brox_encoding_with_itp_modelgen_proofgen(env);
  // The second initialisation replaces the registered encoder, so the pointer in global is no
  // longer the environment's.
  EXPECT_EQ(Brox_get_brox_encoding(env), itp);
  Brox_quit_encodings(env);
  EXPECT_EQ(Brox_get_brox_encoding(env), nullptr);
}

}  // namespace
