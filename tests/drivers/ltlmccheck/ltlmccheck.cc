// Test driver of LTL checking on a trace: reads a finite model whose only
// run is a lasso (one initial state, a deterministic transition relation,
// no inputs), has the BDD checker decide its LTL properties, and checks
// every property on every counterexample trace found, with the SMT
// encoding and with the SAT solver. As the model has one run, every trace
// is that run: a property is satisfied on it exactly when the BDD checker
// says it is true. Then a variable the traces do not know is declared,
// and every property must be refused on a trace.
//
//   ltlmccheck model.smv
//   ltlmccheck --rigid model.smv
//
// Prints one line per property and trace, "P<index> T<trace> bdd=<0|1>
// smt=<r> sat=<r>" (bdd 0: true; r the answer of the check: 0 satisfied,
// 1 not satisfied, -1 refused), after the check's own messages. Exit
// status 0 when every answer agrees with the BDD verdict (a refused
// property must be refused by both), 1 on a disagreement or a model that
// does not read, 2 on a bad command line.
//
// With --rigid the model declares a state variable c, constant 0, and an
// uninterpreted function f over integers; its properties are checked with
// the SMT encoding on a hand-made trace on which c stays 0 and f(0) is 2:
// the trace's value of f decides them. Prints "P<index> smt=<r>"; exit
// status 0 when the properties naming the value 2 are satisfied and the
// others not.

#include <cstdio>
#include <string>

#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/reqan/ltlmc.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/read_smv.h"

namespace {

int check_all(KorvuEnv_ptr env) {
  auto* db = prob_env_prop_db(env);
  PropDbAccessor_verify_all_type(db, Prop_Ltl);
  auto* streams = node_env_streams(env);
  StreamMgr_reset_indent_size(streams);
  auto* traces = trace_env_trace_mgr(env);
  NodeList_ptr props = PropDbAccessor_get_props_of_type(db, Prop_Ltl);
  int disagreements = 0;
  const int count = TraceMgr_get_size(traces);
  NODE_LIST_FOREACH(props, it) {
    auto* p = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
    const int bdd = Prop_get_status(p) == Prop_True ? 0 : 1;
    for (int t = 0; t < count; ++t) {
      Trace_ptr trace = TraceMgr_get_trace_at_index(traces, t);
      const int loop = Trace_get_first_loopback_from(trace, nullptr);
      const int smt = Ltlmc_check_ltlspec_on_trace(env, p, trace, loop, true);
      const int sat = Ltlmc_check_ltlspec_on_trace(env, p, trace, loop, false);
      StreamMgr_print_output(streams, "P%d T%d bdd=%d smt=%d sat=%d\n", Prop_get_index(p),
                             Trace_get_id(trace), bdd, smt, sat);
      const bool agree = smt == sat && (smt == bdd || smt == -1);
      if (!agree) ++disagreements;
    }
  }
  // A variable the traces do not know: the properties' language is no
  // longer part of theirs, and every check is refused.
  SymbTable_ptr st = compile_env_symb_table(env);
  SymbLayer_ptr extra = SymbTable_create_layer(st, "ltlmccheck_unknown", SYMB_LAYER_POS_DEFAULT);
  SymbLayer_declare_state_var(extra, sym_intern(env, "ltlmccheck_unknown"),
                              SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  NODE_LIST_FOREACH(props, it) {
    auto* p = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
    if (count == 0) break;
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces, 0);
    const int loop = Trace_get_first_loopback_from(trace, nullptr);
    const int smt = Ltlmc_check_ltlspec_on_trace(env, p, trace, loop, true);
    const int sat = Ltlmc_check_ltlspec_on_trace(env, p, trace, loop, false);
    StreamMgr_print_output(streams, "P%d T%d unknown symbol: smt=%d sat=%d\n", Prop_get_index(p),
                           Trace_get_id(trace), smt, sat);
    if (smt != -1 || sat != -1) ++disagreements;
  }
  SymbTable_remove_layer(st, extra);
  NodeList_destroy(props);
  return disagreements == 0 ? 0 : 1;
}

// A two-step trace of c = 0 that loops back to its first step, with the
// rigid value f(0) = 2.
int check_rigid(KorvuEnv_ptr env) {
  auto* db = prob_env_prop_db(env);
  auto* streams = node_env_streams(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The flattened names of main's symbols.
  node_ptr c = NodeMgr_find_node(nodes, DOT, nullptr, sym_intern(env, "c"));
  node_ptr f = NodeMgr_find_node(nodes, DOT, nullptr, sym_intern(env, "f"));
  NodeList_ptr symbols = NodeList_create();
  NodeList_append(symbols, c);
  Trace_ptr trace = Trace_create(st, "rigid", TRACE_TYPE_EXECUTION, symbols, false);
  NodeList_destroy(symbols);
  Trace_step_put_value(trace, Trace_first_iter(trace), c, ExprMgr_number(exprs, 0));
  Trace_step_put_value(trace, Trace_append_step(trace), c, ExprMgr_number(exprs, 0));
  node_ptr zero = ExprMgr_number(exprs, 0);
  node_ptr application =
      NodeMgr_find_node(nodes, NFUNCTION, f, NodeMgr_find_node(nodes, CONS, zero, nullptr));
  Trace_rigidfunctions_put_value(trace, application, ExprMgr_number(exprs, 2));
  const int loop = Trace_get_first_loopback_from(trace, nullptr);
  NodeList_ptr props = PropDbAccessor_get_props_of_type(db, Prop_Ltl);
  int wrong = 0;
  NODE_LIST_FOREACH(props, it) {
    auto* p = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
    const int smt = Ltlmc_check_ltlspec_on_trace(env, p, trace, loop, true);
    StreamMgr_print_output(streams, "P%d smt=%d\n", Prop_get_index(p), smt);
    // Properties 0, 2, ... name the trace's value, the others another one.
    if (smt != Prop_get_index(p) % 2) ++wrong;
  }
  NodeList_destroy(props);
  Trace_destroy(trace);
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool rigid = argc == 3 && std::string(argv[1]) == "--rigid";
  if (argc != 2 && !rigid) {
    fprintf(stderr, "usage: ltlmccheck [--rigid] model.smv\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), path);
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (rigid) {
      // No BDD machine exists over an uninterpreted function: the check
      // needs only the flattened model, its encoded variables and its
      // expression machine.
      if (!driver_read_smv(env, path, SmvStage::flattened)) return;
      if (Compile_encode_variables(env, nullptr, false) != 0) return;
      if (Compile_create_flat_model(env) != 0) return;
      status = check_rigid(env);
      return;
    }
    if (!driver_read_smv(env, path, SmvStage::boolean)) return;
    status = check_all(env);
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}
