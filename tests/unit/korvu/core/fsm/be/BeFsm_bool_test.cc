#include <gtest/gtest.h>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

namespace {

// The road of the SAT engines: a model read from text, its Boolean machine
// over the bits of a scalar variable, and the BE machine of that.
class BeFsmFromModelTest : public BddFsmTestEnv {};

TEST_F(BeFsmFromModelTest, ScalarVariableThroughItsBits) {
  read(
      "MODULE main\n"
      "VAR x : 0..3;\n"
      "INIT x = 0\n"
      "TRANS next(x) = (x + 1) mod 4\n"
      "JUSTICE x = 3\n");
  BoolSexpFsm_ptr bfsm =
      FsmBuilder_create_boolean_sexp_fsm(builder, fh(), FlatHierarchy_get_vars(fh()), enc, nullptr);
  BeEnc_ptr be_enc = BeEnc_create(st(), bool_enc);
  array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
  for (int k = 0; k < array_n(layers); ++k) {
    BaseEnc_commit_layer(BASE_ENC(be_enc), array_fetch(char*, layers, k));
  }
  EXPECT_EQ(BeEnc_get_state_vars_num(be_enc), 2);  // the two bits of x
  BeFsm_ptr fsm = BeFsm_create_from_sexp_fsm(be_enc, bfsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  EXPECT_EQ(BeFsm_get_init(fsm), Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_init(bfsm)));
  EXPECT_EQ(BeFsm_get_trans(fsm), Bmc_Conv_Bexp2Be(be_enc, SexpFsm_get_trans(bfsm)));
  EXPECT_FALSE(Be_IsConstant(be, BeFsm_get_init(fsm)));
  EXPECT_EQ(llength(BeFsm_get_fairness_list(fsm)), 1);
  // Unrolled, the transition relation speaks of times 0 and 1 only.
  be_ptr step = BeEnc_untimed_expr_to_timed(be_enc, BeFsm_get_trans(fsm), 0);
  EXPECT_FALSE(Be_IsConstant(be, step));
  EXPECT_EQ(BeEnc_get_max_time(be_enc), 1);
  free_list(NODE_MGR(KorvuEnv_get_value(env, ENV_NODE_MGR)), BeFsm_get_fairness_list(fsm));
  BeFsm_destroy(fsm);
  BeEnc_destroy(be_enc);
  BoolSexpFsm_destroy(bfsm);
}

}  // namespace
