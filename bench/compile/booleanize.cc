// Booleanization cost against output size: a 64-bit adder and multiplier
// (compared with a word, so the result is one Boolean expression), and the
// constraint list of a model of many scalar variables. Prints, for each case, the number
// of distinct nodes of the result and the time per node.

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"

// Measures how long it takes to turn word and scalar expressions into Boolean ones and relates
// that to the size of the result. main brings up the packages in one environment, declares two
// 64-bit words and a row of eight-valued variables in a single layer, and commits that layer to
// the Boolean and then the BDD encoding. Only then are expressions passed to the run lambda, which
// times one conversion and afterwards counts the nodes with dag_size, outside the timed span. The
// cases share the environment, and so its node manager and encodings.
static size_t dag_size(node_ptr n, std::unordered_set<node_ptr>& seen) {
  // A node enters the set before its children are visited, so a shared subexpression counts once:
  // a & a gives 2, the operator and one a.
  if (n == nullptr || !seen.insert(n).second) return 0;
  const int k = node_get_type(n);
  // These kinds count as one node and are not descended into. The child field of an ATOM or NUMBER
  // holds a string or an integer cast to a node pointer, so following it would read something that
  // is not a node.
  if (k == ATOM || k == NUMBER || k == NUMBER_UNSIGNED_WORD || k == NUMBER_SIGNED_WORD ||
      k == FAILURE || k == BIT || k == DOT) {
    return 1;
  }
  return 1 + dag_size(car(n), seen) + dag_size(cdr(n), seen);
}

int main(int argc, char** argv) {
  const int scalars = argc > 1 ? std::stoi(argv[1]) : 10000;
  KorvuEnv_ptr env = KorvuEnv_create();
  Stream_init(env);
  Logger_init(env);
  init_string(env);
  Opt_Pkg_init(env);
  Error_init(env);
  node_pkg_init(env);
  set_pkg_init();
  WordNumber_init(env);
  WffPkg_init(env);
  SymbTablePkg_init(env);
  DependencyPkg_init(env);
  auto* st = compile_env_symb_table(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto* strings = utils_env_string_mgr(env);
  // Builds a variable name as a DOT with an empty context over an ATOM, which dag_size counts as a
  // single leaf.
  auto name = [&](const std::string& s) {
    return NodeMgr_find_node(
        nodes, DOT, nullptr,
        NodeMgr_find_node(nodes, ATOM,
                          reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, s.c_str())),
                          nullptr));
  };
  SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
  node_ptr a = name("a");
  node_ptr b = name("b");
  SymbLayer_declare_state_var(layer, a, SymbType_copy(SymbTablePkg_unsigned_word_type(env, 64)));
  SymbLayer_declare_state_var(layer, b, SymbType_copy(SymbTablePkg_unsigned_word_type(env, 64)));
  std::vector<node_ptr> vars;
  node_ptr values = nullptr;
  // Counts down because each value is put at the front, which leaves the list in the order 0 to 7.
  for (int v = 7; v >= 0; --v)
    values = NodeMgr_find_node(nodes, CONS,
                               NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(v), nullptr), values);
  for (int i = 0; i < scalars; ++i) {
    vars.push_back(name("x" + std::to_string(i)));
    SymbLayer_declare_state_var(layer, vars.back(), SymbType_create(env, SYMB_TYPE_ENUM, values));
  }
  Dd_init(env);
  Enc_init_bool_encoding(env);
  auto* bool_enc = enc_env_bool_encoder(env);
  BddEnc_ptr bdd_enc = BddEnc_create(st, bool_enc, dd_env_vars_handler(env), nullptr);
  KorvuEnv_set_value(env, ENV_BDD_ENCODER, bdd_enc);
  // The Boolean encoder goes first, since the BDD encoder was created on top of it.
  BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
  BaseEnc_commit_layer(BASE_ENC(bdd_enc), "model");
  // The encoding's own set-up (its Boolean layers) is not what is timed.
  BaseEnc_commit_layers_list(BASE_ENC(bdd_enc), BaseEnc_get_committed_layers(BASE_ENC(bool_enc)));

  auto run = [&](const char* label, node_ptr e, bool list) {
    const auto t0 = std::chrono::steady_clock::now();
    node_ptr res =
        list ? Compile_detexpr2bexpr_list(bdd_enc, e) : Compile_detexpr2bexpr(bdd_enc, e);
    const auto t1 = std::chrono::steady_clock::now();
    std::unordered_set<node_ptr> seen;
    const size_t size = dag_size(res, seen);
    const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
    std::printf("%-24s nodes %10zu  time %10.0f us  %.3f us/node\n", label, size, us, us / size);
  };
  run("64-bit adder", NodeMgr_find_node(nodes, EQUAL, NodeMgr_find_node(nodes, PLUS, a, b), b),
      false);
  run("64-bit multiplier",
      NodeMgr_find_node(nodes, EQUAL, NodeMgr_find_node(nodes, TIMES, a, b), b), false);
  node_ptr model = nullptr;
  // Makes one equality fewer than there are variables, so the default 10000 gives 9999. With i + 1
  // on the left the test also holds for an empty vector, where size() - 1 would wrap round to a
  // huge unsigned value.
  for (size_t i = 0; i + 1 < vars.size(); ++i) {
    // The remainder keeps the constant inside the declared range 0 to 7: x10 is compared with 2.
    node_ptr eq = NodeMgr_find_node(
        nodes, EQUAL, vars[i],
        NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(static_cast<int>(i % 8)), nullptr));
    model = NodeMgr_find_node(nodes, CONS, eq, model);  // an INIT list, as a model has
  }
  run("scalar model", model, true);
  return 0;
}
