// A model read from SMV text, its Boolean and BDD encodings, and the
// machines the builder makes of it. At tear-down no decision-diagram node
// may stay referenced once the machines and encodings are gone.
#ifndef TESTS_UNIT_KORVU_CORE_FSM_BDD_BDD_FSM_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_FSM_BDD_BDD_FSM_TEST_ENV_H

#include <string>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "unit/korvu/core/compile/compile_test_env.h"

class BddFsmTestEnv : public CompileTest {
 protected:
  void TearDown() override {
    // Cleared as released: a test may tear down and set up again.
    for (bdd_ptr b : owned) bdd_free(dd, b);
    owned.clear();
    for (BddFsm_ptr m : machines) BddFsm_destroy(m);
    machines.clear();
    if (sexp != nullptr) SexpFsm_destroy(sexp);
    sexp = nullptr;
    if (builder != nullptr) FsmBuilder_destroy(builder);
    builder = nullptr;
    if (enc != nullptr) {
      Enc_quit_encodings(env);
      EXPECT_EQ(dd_checkzeroref(dd), 0) << "referenced nodes left";
    }
    enc = nullptr;
    CompileTest::TearDown();
  }

  // Reads the model and builds its expression machine over all variables.
  void read(const std::string& model) {
    ASSERT_TRUE(load(model)) << errors();
    if (getenv("FSM_TEST_STDERR") != nullptr) StreamMgr_set_error_stream(streams(), stderr);
    // The static order heuristic is not what these tests are about.
    OptsHandler_set_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    Enc_init_bool_encoding(env);
    Enc_init_bdd_encoding(env, nullptr);
    bool_enc = enc_env_bool_encoder(env);
    enc = enc_env_bdd_encoder(env);
    dd = BddEnc_get_dd_manager(enc);
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    for (int k = 0; k < array_n(layers); ++k) {
      const char* layer = array_fetch(char*, layers, k);
      BaseEnc_commit_layer(BASE_ENC(bool_enc), layer);
      BaseEnc_commit_layer(BASE_ENC(enc), layer);
    }
    builder = FsmBuilder_create(env);
    sexp = FsmBuilder_create_scalar_sexp_fsm(builder, fh(), FlatHierarchy_get_vars(fh()));
  }

  BddFsm_ptr machine(TransType type = TRANS_TYPE_THRESHOLD) {
    machines.push_back(FsmBuilder_create_bdd_fsm(builder, enc, sexp, type));
    return machines.back();
  }

  bdd_ptr keep(bdd_ptr b) {
    owned.push_back(b);
    return b;
  }
  // The BDD of an expression written in SMV syntax.
  bdd_ptr expr(const char* text) {
    node_ptr e = Compile_compile_nextwff_from_string(env, st(), text);
    EXPECT_NE(e, nullptr) << text;
    e = Compile_FlattenSexp(st(), e, nullptr);
    return keep(BddEnc_expr_to_bdd(enc, e, nullptr));
  }
  // States counted on the legal codes only (a value may have several codes).
  double states(bdd_ptr b) {
    bdd_ptr masked = BddEnc_apply_state_frozen_vars_mask_bdd(enc, b);
    const double n = BddEnc_count_states_of_bdd(enc, masked);
    bdd_free(dd, masked);
    return n;
  }
  std::string output() { return read_all(out); }

  BoolEnc_ptr bool_enc = nullptr;
  BddEnc_ptr enc = nullptr;
  DDMgr_ptr dd = nullptr;
  FsmBuilder_ptr builder = nullptr;
  SexpFsm_ptr sexp = nullptr;
  std::vector<BddFsm_ptr> machines;
  std::vector<bdd_ptr> owned;
};

#endif
