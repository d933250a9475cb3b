#include "tesk/core/param/TeskGetParamRegion.h"

#include <string>
#include <unordered_map>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/reqan/ReqanProxy.h"
#include "tabri/core/reqan/ltlmc.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

std::string text_of(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  MMfree(text);
  return result;
}

// Past and hybrid operators have no meaning on the trace read as a lasso
// from its first step. (The search enters a node shared by several parents
// once: nested max and min repeat their operands.)
bool has_past_or_hybrid(node_ptr e) {
  static const int kinds[] = {Y, Z, O, H, S, T, DER, TIME_UNTIL, TIME_SINCE};
  return TeskNode_contains_node_types(e, sizeof kinds / sizeof kinds[0], kinds);
}

// The refinement problem of the component as a temporary model over which
// formulas are checked on one trace; the environment's symbol table,
// machines and output stream are put back whatever way it ends.
struct TraceModel {
  KorvuEnv_ptr env;
  FILE* saved_output;
  HrcNode_ptr root = nullptr;
  SymbTable_ptr st = nullptr;
  FlatHierarchy_ptr fh = nullptr;
  ReqanProxy_ptr proxy = nullptr;
  Prop_ptr prop = nullptr;

  explicit TraceModel(KorvuEnv_ptr e)
      : env(e), saved_output(StreamMgr_reset_output_stream(node_env_streams(e))) {}
  ~TraceModel() {
    drop_property();
    TeskSat_release_proxy(env, proxy, fh);
    if (st != nullptr) TeskSymbTable_destroy(st);
    if (root != nullptr) HrcNode_destroy_recur(root);
    StreamMgr_set_output_stream(node_env_streams(env), saved_output);
  }
  void drop_property() {
    if (prop != nullptr) Prop_destroy(prop);
    prop = nullptr;
  }
};

// The candidates for which the formula holds on the trace, each read with
// its parameters replaced by their values. A check that cannot be set up
// or made fails through the error manager: such a trace refutes nothing.
void region_by_check(TeskSpec_ptr spec, TeskComponent_ptr component, Set_t candidates,
                     Trace_ptr trace, node_ptr obligation, Set_t* out) {
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const int loopback = Trace_get_first_loopback_from(trace, nullptr);
  node_ptr f = tesk_normalize(env, obligation);

  TraceModel m{env};
  set_dynamic_reorder(node_env_options(env));
  m.root = TeskSat_build_problem_hrc(spec, component, TESK_SAT_REFINEMENT_PROBLEM);
  m.st = TeskSymbTable_create(env);
  m.fh = TeskSat_flatten_hierarchy(env, m.root, m.st);
  // Parameters are mostly integers: the check then needs the SMT solver
  // whatever the rest of the language. The SMT set-up also gives the BDD
  // encoding the check reads the trace with, and builds no BDD machine.
  const bool use_smt = TeskSpec_does_language_require_quendle(spec) ||
                       SymbTable_contains_infinite_precision_variables(m.st);
  m.proxy =
      ReqanProxy_create(env, m.fh, REQAN_PROXY_TYPE_DISCRETE, REQAN_PROXY_LANGUAGE_DEFAULT, false);
  if (ReqanProxy_set_up(m.proxy, REQAN_PROXY_SETUP_SMT) != 0) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error: the model of the trace check could not be set up\n");
  }
  node_ptr context = Tesk2Hrc_component_context(env, component);
  SymbTable_ptr own = TeskComponent_get_symb_table(component);
  for (node_ptr candidate : tesk_set_members(candidates)) {
    node_ptr fc = f;
    for (node_ptr l = candidate; l != nullptr; l = cdr(l)) {
      node_ptr parameter =
          tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, car(car(l))));
      fc = TeskNode_substitute(nodes, fc, parameter, cdr(car(l)));
    }
    // The obligation was read over unbounded integers; the simplification
    // folds at 32 bits.
    TeskNode_refuse_wrapped_substitution(env, f, fc, 0);
    fc = ExprMgr_simplify(exprs, own, fc);
    m.drop_property();
    m.prop = Prop_create_partial(env, Compile_FlattenSexp(m.st, fc, context), Prop_Ltl);
    switch (Ltlmc_check_ltlspec_on_trace(env, m.prop, trace, loopback, use_smt)) {
      case 0:
        *out = Set_AddMember(*out, candidate);
        break;
      case 1:
        break;
      case -1:
        // The check has reported why it failed.
        ErrorMgr_korvu_exit(errors, 1);
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }
}

// The first candidate whose every parameter has its value among the frozen
// variables of the trace's first step, the problem's names carrying the
// component's module instance in front.
void region_by_values(TeskComponent_ptr component, Set_t candidates, Trace_ptr trace, Set_t* out) {
  KorvuEnv_ptr env = node_env_of(component);
  std::unordered_map<std::string, std::string> frozen;
  TraceStepIter iter;
  Trace_step_iter(&iter, trace, Trace_first_iter(trace), TRACE_ITER_F_VARS);
  node_ptr symbol = nullptr;
  node_ptr value = nullptr;
  while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
    frozen[text_of(env, symbol)] = text_of(env, value);
  }
  const std::string instance =
      text_of(env, TeskImplementation_get_module_instance_name(env, component)) + ".";
  for (node_ptr candidate : tesk_set_members(candidates)) {
    bool matches = true;
    for (node_ptr l = candidate; l != nullptr && matches; l = cdr(l)) {
      const std::string name =
          text_of(env, TeskNode_remove_nil_context_from_expr(env, car(car(l))));
      const std::string wanted = text_of(env, cdr(car(l)));
      auto found = frozen.find(instance + name);
      if (found == frozen.end()) found = frozen.find(name);
      matches = found != frozen.end() && found->second == wanted;
    }
    if (matches) {
      *out = Set_AddMember(*out, candidate);
      return;
    }
  }
}

}  // namespace

int TeskGetParamRegion_find_region(TeskSpec_ptr spec, TeskComponent_ptr component, Set_t candidates,
                                   Trace_ptr trace, node_ptr obligation, Set_t* out) {
  KorvuEnv_ptr env = node_env_of(component);
  const bool by_check = obligation != nullptr && Trace_has_loopback(trace) &&
                        !has_past_or_hybrid(obligation) &&
                        TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_DISCRETE;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (by_check) {
      region_by_check(spec, component, candidates, trace, obligation, out);
    } else {
      region_by_values(component, candidates, trace, out);
    }
  });
  return done ? 0 : 1;
}
