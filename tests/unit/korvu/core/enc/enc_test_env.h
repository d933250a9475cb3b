// A symbol table with the decision-diagram wrapper, for the tests of the
// encodings. Every test must leave no referenced node in the manager.
#ifndef TESTS_UNIT_KORVU_CORE_ENC_ENC_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_ENC_ENC_TEST_ENV_H

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

class EncTestEnv : public SymbTestEnv {
 protected:
  // The decision-diagram package is started after the symbol table environment, and the tear-down
  // stops them in reverse order.
  void SetUp() override {
    SymbTestEnv::SetUp();
    DependencyPkg_init(env);
    Dd_init(env);
    dd = dd_env_dd_mgr(env);
    handler = dd_env_vars_handler(env);
  }
  void TearDown() override {
    // The encoders hold references to diagrams, so they have to go before the count of referenced
    // nodes is taken. The manager must still exist for that count, hence Dd_quit comes after it.
    Enc_quit_encodings(env);
    EXPECT_EQ(dd_checkzeroref(dd), 0) << "referenced nodes left";
    Dd_quit(env);
    DependencyPkg_quit(env);
    SymbTestEnv::TearDown();
  }

  // Creates the global Boolean and BDD encodings (no order file).
  void make_encodings(OrdGroups_ptr groups = nullptr) {
    Enc_init_bool_encoding(env);
    bool_enc = enc_env_bool_encoder(env);
    bdd_enc = BddEnc_create(st, bool_enc, handler, groups);
    // The fixture does not destroy bdd_enc itself. Registering it in the environment puts it
    // within reach of Enc_quit_encodings at tear-down.
    KorvuEnv_set_value(env, ENV_BDD_ENCODER, bdd_enc);
  }
  // The Boolean encoder must know the bits of a layer before the BDD encoder can give them
  // variables. For the same reason remove starts with the BDD encoder.
  void commit(const char* name) {
    BaseEnc_commit_layer(BASE_ENC(bool_enc), name);
    BaseEnc_commit_layer(BASE_ENC(bdd_enc), name);
  }
  void remove(const char* name) {
    BaseEnc_remove_layer(BASE_ENC(bdd_enc), name);
    BaseEnc_remove_layer(BASE_ENC(bool_enc), name);
  }
  // Runs f under a recovery point; true when it completed.
  template <typename F>
  bool completes(F&& f) {
    return ErrorMgr_protect(errmgr, f);
  }
  // Usable only once bool_enc is set.
  node_ptr bit(node_ptr v, int i) { return BoolEnc_make_var_bit(bool_enc, v, i); }
  node_ptr nums(std::initializer_list<int> values) {
    // The list is built from its end, so that it keeps the order given: {0, 1} becomes 0 followed
    // by 1, then null. An empty list gives null.
    node_ptr l = nullptr;
    std::vector<int> v(values);
    for (auto it = v.rbegin(); it != v.rend(); ++it) l = find(CONS, num(*it), l);
    return l;
  }
  // A class other than input or frozen declares a state variable. The order of the values matters,
  // since codes are assigned by position in the list.
  node_ptr enum_var(const char* name, node_ptr values, int cls = STT_STATE_VAR) {
    node_ptr v = var(name);
    SymbType_ptr type = SymbType_create(env, SYMB_TYPE_ENUM, values);
    if (cls == STT_INPUT_VAR) {
      SymbLayer_declare_input_var(layer, v, type);
    } else if (cls == STT_FROZEN_VAR) {
      SymbLayer_declare_frozen_var(layer, v, type);
    } else {
      SymbLayer_declare_state_var(layer, v, type);
    }
    return v;
  }

  // These pointers come from the environment, which the tear-down shuts down, so a test must not
  // free them.
  DDMgr_ptr dd = nullptr;
  VarsHandler_ptr handler = nullptr;
  BoolEnc_ptr bool_enc = nullptr;
  BddEnc_ptr bdd_enc = nullptr;
};

#endif
