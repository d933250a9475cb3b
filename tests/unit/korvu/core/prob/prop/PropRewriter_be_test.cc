// The property rewriter with BE machines: the monitor layer is committed to
// the BE encoding too, the rewritten property carries the synchronous
// product of the monitor with the source machine, and the bounded checks on
// it reach the verdicts known by construction of the counter.

#include <unistd.h>

#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

class PropRewriterBeTest : public McTestEnv {
 protected:
  void SetUp() override {
    McTestEnv::SetUp();
    Bmc_init_opt(env);
    Bmc_Utils_install_hooks();
  }
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    props.clear();
    for (const char* key : {ENV_BE_FSM, ENV_BOOL_FSM}) {
      if (KorvuEnv_has_value(env, key)) KorvuEnv_remove_value(env, key);
    }
    if (be_fsm != nullptr) {
      free_list(node_env_node_mgr(env), BeFsm_get_fairness_list(be_fsm));
      BeFsm_destroy(be_fsm);
    }
    if (bool_fsm != nullptr) BoolSexpFsm_destroy(bool_fsm);
    McTestEnv::TearDown();
  }

  // The counter with its Boolean and BE machines, published in the
  // environment as the bounded-model-checking set-up does.
  void build() {
    read(kMcCounter);
    fsm = machine();
    bool_fsm = FsmBuilder_create_boolean_sexp_fsm(builder, fh(), FlatHierarchy_get_vars(fh()), enc,
                                                  nullptr);
    if (!KorvuEnv_has_value(env, ENV_BE_ENCODER)) Enc_init_be_encoding(env);
    be_enc = enc_env_be_encoder(env);
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    for (int k = 0; k < array_n(layers); ++k) {
      const char* layer = array_fetch(char*, layers, k);
      if (!BaseEnc_layer_occurs(BASE_ENC(be_enc), layer)) {
        BaseEnc_commit_layer(BASE_ENC(be_enc), layer);
      }
    }
    be_fsm = BeFsm_create_from_sexp_fsm(be_enc, bool_fsm);
    KorvuEnv_set_value(env, ENV_BOOL_FSM, bool_fsm);
    KorvuEnv_set_value(env, ENV_BE_FSM, be_fsm);
    state_bits = BeEnc_get_state_vars_num(be_enc);
  }

  // The monitor variables of a rewrite, as names.
  std::vector<node_ptr> monitors(Prop_Rewriter_ptr rw) {
    std::vector<node_ptr> vars;
    Set_t set = FlatHierarchy_get_vars(Prop_Rewriter_get_flat_hierarchy(rw));
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      vars.push_back(static_cast<node_ptr>(Set_GetMember(set, it)));
    }
    return vars;
  }

  BddFsm_ptr fsm = nullptr;
  BoolSexpFsm_ptr bool_fsm = nullptr;
  BeEnc_ptr be_enc = nullptr;
  BeFsm_ptr be_fsm = nullptr;
  int state_bits = 0;
};

TEST_F(PropRewriterBeTest, MonitorsReachTheBeEncodingAndLeaveWithTheRewriter) {
  build();
  for (int kinds : {FSM_TYPE_BE, FSM_TYPE_BE | FSM_TYPE_BOOL_SEXP, FSM_TYPE_BE | FSM_TYPE_BDD}) {
    // The property holds only its BDD and scalar machines: the rewriter
    // fetches the Boolean and BE ones from the environment.
    Prop_ptr p = property("next(x) != 3", Prop_Invar, fsm);
    ASSERT_TRUE(Prop_needs_rewriting(st(), p));
    Prop_Rewriter_ptr rw = Prop_Rewriter_create(env, p, 1, 0, kinds, enc);
    ASSERT_NE(Prop_get_be_fsm(p), nullptr) << kinds;
    ASSERT_NE(Prop_get_bool_sexp_fsm(p), nullptr) << kinds;
    Prop_ptr q = Prop_Rewriter_rewrite(rw);
    EXPECT_EQ(Prop_get_type(q), Prop_Invar);
    BeFsm_ptr qbe = Prop_get_be_fsm(q);
    ASSERT_NE(qbe, nullptr) << kinds;
    EXPECT_EQ(BeFsm_get_be_encoding(qbe), be_enc);
    EXPECT_NE(Prop_get_bool_sexp_fsm(q), nullptr) << kinds;
    EXPECT_NE(Prop_get_scalar_sexp_fsm(q), nullptr) << kinds;
    EXPECT_EQ(Prop_get_bdd_fsm(q) != nullptr, (kinds & FSM_TYPE_BDD) != 0) << kinds;
    // The product keeps the source machine's constraints and adds the
    // monitor's, which speak of variables the encoding now knows.
    EXPECT_NE(BeFsm_get_trans(qbe), BeFsm_get_trans(Prop_get_be_fsm(p)));
    std::vector<node_ptr> vars = monitors(rw);
    ASSERT_FALSE(vars.empty());
    EXPECT_GT(BeEnc_get_state_vars_num(be_enc), state_bits);
    Prop_Rewriter_update_original_property(rw);
    Prop_Rewriter_destroy(rw);
    EXPECT_EQ(BeEnc_get_state_vars_num(be_enc), state_bits) << kinds;
    for (node_ptr v : vars) EXPECT_FALSE(SymbTable_is_symbol_declared(st(), v)) << kinds;
  }
}

TEST_F(PropRewriterBeTest, BoundedInvariantChecksOverTheRewrittenMachine) {
  build();
  struct Case {
    const char* text;
    Prop_Status status;
  } cases[] = {{"next(x) != 6", Prop_True}, {"next(x) != 3", Prop_False}};
  for (const Case& c : cases) {
    Prop_ptr p = property(c.text, Prop_Invar, fsm);
    Prop_set_index(p, 7);
    ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, p, 8, BMC_DUMP_NONE, nullptr, false), 0);
    EXPECT_EQ(Prop_get_status(p), c.status) << c.text << "\n" << errors();
    // The verdict came back; the property's own machine and index stay.
    EXPECT_EQ(Prop_get_index(p), 7);
    EXPECT_EQ(BeFsm_get_trans(Prop_get_be_fsm(p)), BeFsm_get_trans(be_fsm));
  }
  // The counterexample of "next(x) != 3" ends in the step from 2 to 3.
  Prop_ptr p = props.back();
  ASSERT_GT(Prop_get_trace(p), 0);
  Trace_ptr t = trace_of(p);
  node_ptr x = name("x");
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  EXPECT_EQ(Trace_step_get_value(t, Trace_last_iter(t), x),
            NodeMgr_find_node(nodes, NUMBER, reinterpret_cast<node_ptr>(3), nullptr));
}

TEST_F(PropRewriterBeTest, LtlToInvariantOverBeMachines) {
  build();
  struct Case {
    const char* text;
    Prop_Status status;
  } cases[] = {{"G x < 6", Prop_True}, {"G x < 3", Prop_False}};
  for (const Case& c : cases) {
    Prop_ptr p = property(c.text, Prop_Ltl, fsm);
    // Without the request for an invariant, nothing needs rewriting.
    Prop_Rewriter_ptr copy = Prop_Rewriter_create(env, p, 1, 0, FSM_TYPE_BE, enc);
    Prop_ptr same = Prop_Rewriter_rewrite(copy);
    EXPECT_EQ(Prop_get_type(same), Prop_Ltl);
    EXPECT_EQ(Prop_get_expr(same), Prop_get_expr(p));
    Prop_Rewriter_update_original_property(copy);
    Prop_Rewriter_destroy(copy);

    Prop_Rewriter_ptr rw = Prop_Rewriter_create(env, p, 1, 1, FSM_TYPE_BE, enc);
    Prop_ptr q = Prop_Rewriter_rewrite(rw);
    ASSERT_EQ(Prop_get_type(q), Prop_Invar) << c.text;
    // The invariant is checked on the rewritten BE machine itself.
    ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, q, 8, BMC_DUMP_NONE, nullptr, false), 0);
    Prop_Rewriter_update_original_property(rw);
    Prop_Rewriter_destroy(rw);
    EXPECT_EQ(Prop_get_status(p), c.status) << c.text << "\n" << errors();
  }
}

}  // namespace

namespace {

TEST_F(PropRewriterBeTest, VisibleMonitorsAndTheVerboseMonitorModel) {
  build();
  // The log goes to a file of the test's own for the duration.
  FILE* log_file = tmpfile();
  Logger_ptr saved = static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER));
  KorvuEnv_set_value(env, ENV_LOGGER, Logger_create(log_file));
  set_verbose_level(opts, 5);
  for (bool visible : {true, false}) {
    Prop_ptr p = property("next(x) != 3", Prop_Invar, fsm);
    Prop_Rewriter_ptr rw = Prop_Rewriter_create(env, p, 1, 0, FSM_TYPE_BE | FSM_TYPE_BDD, enc);
    if (visible) Prop_Rewriter_make_monitor_vars_visible(rw);
    if (ftruncate(fileno(log_file), 0) == 0) rewind(log_file);
    Prop_Rewriter_rewrite(rw);
    std::vector<node_ptr> vars = monitors(rw);
    ASSERT_FALSE(vars.empty());
    const std::string layer = SymbLayer_get_name(SymbTable_symbol_get_layer(st(), vars.front()));
    EXPECT_EQ(SymbTable_is_layer_in_class(st(), layer.c_str(), MODEL_LAYERS_CLASS), visible);
    EXPECT_EQ(SymbTable_is_layer_in_class(st(), layer.c_str(), ARTIFACTS_LAYERS_CLASS), !visible);
    std::string log = read_all(log_file);
    EXPECT_NE(log.find("prop_rewriter_rewrite: Input property\n"), std::string::npos) << log;
    EXPECT_NE(log.find("prop_rewriter_rewrite: Output property\n"), std::string::npos) << log;
    EXPECT_NE(log.find("MODULE main\n"), std::string::npos) << log;
    Prop_Rewriter_update_original_property(rw);
    Prop_Rewriter_destroy(rw);
    EXPECT_FALSE(SymbTable_has_layer(st(), layer.c_str()));
  }
  set_verbose_level(opts, 0);
  Logger_destroy(static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER)));
  KorvuEnv_set_value(env, ENV_LOGGER, saved);
}

}  // namespace
