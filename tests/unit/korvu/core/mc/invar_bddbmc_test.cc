// The bdd-bmc invariant strategy: BDD reachability handing the rest of the
// search over to SAT, on Boolean models whose verdicts are known.

#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/opt/opt.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

// b stays false, so !a holds, but not inductively: from the unreachable
// state !a & b the next state has a.
const char* const kHoldsByReachability =
    "MODULE main\n"
    "VAR a : boolean; b : boolean;\n"
    "INIT !a & !b\n"
    "TRANS next(a) = b & next(b) = b\n";

// 00 -> 10 -> 11: !b fails after two steps.
const char* const kFailsAfterTwo =
    "MODULE main\n"
    "VAR a : boolean; b : boolean;\n"
    "INIT !a & !b\n"
    "TRANS next(a) = TRUE & next(b) = a\n";

class BddBmcTest : public McTestEnv {
 protected:
  void SetUp() override {
    McTestEnv::SetUp();
    Bmc_init_opt(env);
    Bmc_Utils_install_hooks();
  }

  // The model with both machines; the property checked by bdd-bmc.
  Prop_ptr load_with(const char* model, const char* text) {
    read(model);
    Enc_init_be_encoding(env);
    BeEnc_ptr be_enc = enc_env_be_encoder(env);
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    for (int k = 0; k < array_n(layers); ++k)
      BaseEnc_commit_layer(BASE_ENC(be_enc), array_fetch(char*, layers, k));
    Prop_ptr p = property(text, Prop_Invar, machine());
    BeFsm_ptr be_fsm = BeFsm_create_from_sexp_fsm(be_enc, sexp);
    Prop_set_be_fsm(p, be_fsm);  // takes a copy
    BeFsm_destroy(be_fsm);
    set_check_invar_strategy(opts, BDD_BMC);
    set_check_invar_bddbmc_heuristic(opts, 0);
    set_counter_examples(opts);
    return p;
  }
};

TEST_F(BddBmcTest, ClassicInductionCannotProveAnUnreachableCounterexample) {
  Prop_ptr p = load_with(kHoldsByReachability, "!a");
  set_check_invar_bddbmc_heuristic_threshold(opts, 0);  // SAT from the first turn
  set_bmc_invar_alg(opts, "Classic");                   // the case is ignored
  Mc_CheckInvar(env, p);
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
  ASSERT_GT(Prop_get_trace(p), 0);
  EXPECT_NE(output().find("-- cannot prove the invariant !a  is true or false : the induction "
                          "fails\n-- as demonstrated by the following execution sequence\n"),
            std::string::npos);
}

TEST_F(BddBmcTest, EenSorenssonProvesWhatInductionCannot) {
  Prop_ptr p = load_with(kHoldsByReachability, "!a");
  set_check_invar_bddbmc_heuristic_threshold(opts, 0);
  set_bmc_invar_alg(opts, "een-sorensson");
  set_bmc_pb_length(opts, 5);
  Mc_CheckInvar(env, p);
  EXPECT_EQ(Prop_get_status(p), Prop_True);
  EXPECT_EQ(output(), "-- invariant !a  is true\n");
}

TEST_F(BddBmcTest, AViolationFoundBySatIsCompletedIntoARealPath) {
  // One forward BDD step first, so that the trace needs a prefix.
  Prop_ptr p = load_with(kFailsAfterTwo, "!b");
  set_check_invar_bddbmc_heuristic_threshold(opts, 1);
  set_bmc_invar_alg(opts, "een-sorensson");
  set_bmc_pb_length(opts, 5);
  Mc_CheckInvar(env, p);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  ASSERT_GT(Prop_get_trace(p), 0);
  EXPECT_EQ(Trace_get_length(trace_of(p)), 2u);
  EXPECT_TRUE(executes(p, machines.back())) << executed;
}

}  // namespace
