// A model read from SMV text with its BDD machine and an SMT encoder made
// by the encoder factory over the same encodings.
#ifndef TESTS_UNIT_TABRI_CORE_QUENDLE_BROX_ENC_TEST_ENV_H
#define TESTS_UNIT_TABRI_CORE_QUENDLE_BROX_ENC_TEST_ENV_H

#include <string>
#include <vector>

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"
#include "korvu/core/node/node_env.h"

class BroxEncTest : public BddFsmTestEnv {
 protected:
  void TearDown() override {
    if (brox != nullptr) BroxEnc_destroy(brox);
    brox = nullptr;
    BddFsmTestEnv::TearDown();
  }

  void build(const std::string& model, bool native_words = false) {
    Quendle_init_opt(env);
    if (!native_words) unset_brox_native_word_support(opts);
    read(model);
    if (HasFatalFailure()) return;
    brox = brox_bmc_new_encoder(enc);
  }

  node_ptr parse(const char* text) {
    node_ptr e = Compile_compile_nextwff_from_string(env, st(), text);
    EXPECT_NE(e, nullptr) << text;
    return Compile_FlattenSexp(st(), e, nullptr);
  }
  // A new LTL property (the caller's) of the flattened formula text.
  Prop_ptr property(const char* text) {
    node_ptr spec = Compile_compile_spec_from_string(env, st(), text, Prop_Ltl);
    EXPECT_NE(spec, nullptr) << text;
    return Prop_create_partial(env, Compile_FlattenSexp(st(), spec, nullptr), Prop_Ltl);
  }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }
  node_ptr at(node_ptr e, int t) { return BroxEnc_expr_to_timed_expr(brox, e, t); }
  node_ptr mk(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }

  static std::string solver_name(brox_term t) {
    if (BROX_ERROR_TERM(t)) return "<none>";
    char* text = brox_decl_get_name(brox_term_get_decl(t));
    std::string res = text == nullptr ? "<none>" : text;
    brox_free(text);
    return res;
  }
  std::string timed(const char* var, int t) {
    return solver_name(BroxEnc_term_from_timed_var(brox, name(var), t));
  }
  // The names of all timed variables, in declaration order.
  std::vector<std::string> declared() {
    std::vector<std::string> res;
    for (brox_term t : brox->timed_terms) res.push_back(solver_name(t));
    return res;
  }

  // Runs work; the text of the error that ended it, or "" when it completed.
  template <typename Work>
  std::string failure(Work&& work) {
    clear_errors();
    if (ErrorMgr_protect(errmgr(), work)) return "";
    return errors();
  }

  // What was printed on the output stream since the last call.
  std::string take_output() {
    std::string text = read_all(out);
    fflush(out);
    if (ftruncate(fileno(out), 0) == 0) rewind(out);
    return text;
  }

  BroxEnc_ptr brox = nullptr;
};

#endif
