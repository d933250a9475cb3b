// A hybrid-layer environment with a "model" layer to declare variables in,
// and expressions read from zemo text as the compiler leaves them:
// normalised, with names flattened at the top level.
#ifndef TESTS_UNIT_SENVIL_CORE_FLOW_ENV_H
#define TESTS_UNIT_SENVIL_CORE_FLOW_ENV_H

#include <string>
#include <utility>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/parser/SenvilParser.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

class FlowEnvTest : public ZemoEnvTest {
 protected:
  void SetUp() override {
    ZemoEnvTest::SetUp();
    st = compile_env_symb_table(env);
    model = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    em = wff_env_expr_mgr(env);
    nm = node_env_node_mgr(env);
  }

  void TearDown() override {
    if (brox != nullptr) {
      BroxEnc_destroy(brox);
      Enc_quit_encodings(env);
    }
    ZemoEnvTest::TearDown();
  }

  // The SMT encoder over the variables declared so far (declare none
  // afterwards).
  BroxEnc_ptr encoder() {
    if (brox != nullptr) return brox;
    Enc_init_bool_encoding(env);
    Enc_init_bdd_encoding(env, nullptr);
    auto* bool_enc = enc_env_bool_encoder(env);
    auto* bdd = enc_env_bdd_encoder(env);
    BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
    BaseEnc_commit_layer(BASE_ENC(bdd), "model");
    brox = BroxEnc_create(bdd, false);
    BaseEnc_commit_layer(BASE_ENC(brox), "model");
    return brox;
  }

  // Runs work; the text of the error that ended it, or "" when it
  // completed.
  template <typename Work>
  std::string failure(Work&& work) {
    errors();
    if (ErrorMgr_protect(node_env_error_mgr(env), work)) return "";
    const std::string text = errors();
    return text.empty() ? "<failed without a message>" : text;
  }

  // The solver proves a and b the same for all values of their variables:
  // equal terms, or equivalent formulas.
  bool proved_same(node_ptr a, node_ptr b) {
    BroxEnc_ptr enc = encoder();
    BroxEnc_push_backtrack_point(enc);
    const int kind = node_get_type(a);
    const bool formulas = (kind >= EQUAL && kind <= GE) || kind == AND || kind == OR ||
                          kind == NOT || kind == IMPLIES || kind == IFF || kind == CASE ||
                          kind == TRUE || kind == FALSE;
    BroxEnc_assert_expr(
        enc, ExprMgr_not(em, formulas ? ExprMgr_iff(em, a, b) : ExprMgr_equal(em, a, b, st)));
    const int sat = BroxEnc_solve(enc);
    BroxEnc_pop_backtrack_point(enc);
    return sat == 0;
  }

  // e with the listed names replaced by their values.
  node_ptr at(node_ptr e, const std::vector<std::pair<node_ptr, node_ptr>>& values) {
    if (e == nullptr || node_is_leaf(e)) return e;
    for (const auto& [var, value] : values) {
      if (e == var) return value;
    }
    if (node_get_type(e) == DOT || node_get_type(e) == ATOM) return e;
    return NodeMgr_find_node(nm, node_get_type(e), at(car(e), values), at(cdr(e), values));
  }
  // Whether two constant expressions have the same exact value (reals and
  // integers alike).
  bool same_value(node_ptr a, node_ptr b) {
    BroxEnc_ptr enc = encoder();
    node_ptr va = BroxEnc_normalize_expr(enc, a);
    node_ptr vb = BroxEnc_normalize_expr(enc, b);
    const bool formulas = node_get_type(va) == TRUE || node_get_type(va) == FALSE;
    return node_get_type(BroxEnc_normalize_expr(
               enc, NodeMgr_find_node(nm, formulas ? IFF : EQUAL, va, vb))) == TRUE;
  }

  node_ptr name(const char* text) {
    return CompileFlatten_concat_contexts(env, nullptr, sym_intern(env, text));
  }
  node_ptr real(const char* n) { return declare(n, SymbTablePkg_real_type(env)); }
  node_ptr cont(const char* n) { return declare(n, SymbTablePkg_continuous_type(env)); }
  node_ptr integer(const char* n) { return declare(n, SymbTablePkg_integer_type(env)); }
  node_ptr boolean(const char* n) { return declare(n, SymbTablePkg_boolean_type(env)); }
  node_ptr declare(const char* n, SymbType_ptr type) {
    SymbLayer_declare_state_var(model, name(n), type);
    return name(n);
  }

  // The expression of zemo text; a parse failure fails the test.
  node_ptr expr(const std::string& text) {
    node_ptr command = nullptr;
    int failed = 1;
    // The HRELTL form admits every operator a flow may hold.
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      failed = SenvilParser_ReadCmdFromString(env, text.c_str(), "HRELTLWFF ", ";", &command);
    });
    EXPECT_EQ(failed, 0) << text << "\n" << errors();
    if (failed != 0) return nullptr;
    auto* normalizer = node_env_normalizer(env);
    return flatten(MasterNormalizer_normalize_node(normalizer, car(command)));
  }

  std::string print(node_ptr e) {
    auto* printer = node_env_wff_printer(env);
    char* text = sprint_node(printer, e);
    std::string s = text;
    FREE(text);
    return s;
  }

  SymbTable_ptr st = nullptr;
  SymbLayer_ptr model = nullptr;
  ExprMgr_ptr em = nullptr;
  NodeMgr_ptr nm = nullptr;
  BroxEnc_ptr brox = nullptr;

 private:
  node_ptr flatten(node_ptr e) {
    if (e == nullptr || node_is_leaf(e)) return e;
    switch (node_get_type(e)) {
      case ATOM:
      case DOT:
        return CompileFlatten_concat_contexts(env, nullptr, e);
      case CONTEXT:
        return flatten(cdr(e));
      default:
        return NodeMgr_find_node(nm, node_get_type(e), flatten(car(e)), flatten(cdr(e)));
    }
  }
};

#endif
