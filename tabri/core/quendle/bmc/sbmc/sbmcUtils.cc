/*
 * Keeps the variable lists of an incremental SBMC run, declares the run's fresh boolean variables,
 * builds the formula to search for and turns a solver model back into a trace. A run starts with
 * brox_sbmc_state_vars_create, which advances the run count that later variable names are built
 * from. The record's transition variables must be filled in before brox_sbmc_find_relevant_vars,
 * which merges them with the variables of the formula. Path steps and solver times differ by two
 * throughout, and the trace code relies on that shift when it reads values.
 */
#include <string>
#include <vector>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

// The environment's count of engine runs: the number of the latest run
// prefixes every variable it declares, so that runs never share names.
constexpr const char* kRunCount = "brox_sbmc_run_count";

// Membership is tested against the growing target, so a node that occurs twice in the source is
// still added once. The order of first occurrence is kept.
void append_new(NodeList_ptr to, NodeList_ptr from) {
  for (ListIter_ptr it = NodeList_get_first_iter(from); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr v = NodeList_get_elem_at(from, it);
    if (!NodeList_belongs_to(to, v)) NodeList_append(to, v);
  }
}

}  // namespace

int brox_sbmc_L_state() {
  return 0;
}
int brox_sbmc_E_state() {
  return 1;
}
// Times 0 and 1 belong to the L and E states, so the path proper starts at time 2: step 0 is at
// time 2 and step 3 at time 5.
int brox_sbmc_real_k(int k) {
  return k + 2;
}
// The inverse shift. Times 0 and 1 come out as -2 and -1, which are no steps of the path.
int brox_sbmc_model_k(int t) {
  return t - 2;
}
// The number is read from the environment at each call and is not kept in the record: with a count
// of 1 it is 0. Once another record is created, new variables get the new run's number, whichever
// record they are meant for.
int brox_sbmc_get_unique_id(KorvuEnv_ptr env) {
  return static_cast<int>(KorvuEnv_get_count(env, kRunCount)) - 1;
}

brox_sbmc_state_vars* brox_sbmc_state_vars_create(KorvuEnv_ptr env) {
  KorvuEnv_next_count(env, kRunCount);
  // The values match the record's fields by position, so a field added to or moved in the struct
  // must be added or moved here too.
  return new brox_sbmc_state_vars{
      env,     NodeList_create(), NodeList_create(), NodeList_create(), NodeList_create(), nullptr,
      nullptr, nullptr,           NodeList_create(), NodeList_create(), NodeList_create()};
}

// Accepts null. It frees the seven lists and the record; the variables in the lists are nodes of
// the node manager and stay alive.
void brox_sbmc_state_vars_destroy(brox_sbmc_state_vars* record) {
  if (record == nullptr) return;
  for (NodeList_ptr l :
       {record->trans_state_vars, record->translation_vars_pd0, record->translation_vars_pdx,
        record->translation_vars_aux, record->formula_state_vars, record->formula_input_vars,
        record->simple_path_system_vars}) {
    NodeList_destroy(l);
  }
  delete record;
}

// The name is the run number, an underscore and the given name: in run 0, "a" becomes 0_a. The
// variable is a boolean state variable of the given layer.
node_ptr brox_sbmc_add_new_state_variable(KorvuEnv_ptr env, SymbLayer_ptr layer, const char* name) {
  // Composed as a string: any run number and name length fit.
  const std::string text = std::to_string(brox_sbmc_get_unique_id(env)) + "_" + name;
  auto* strings = utils_env_string_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr atom = NodeMgr_find_node(
      nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())),
      nullptr);
  // The symbol is the DOT node with an empty left side, not the bare atom. This node is what gets
  // declared and returned, so lookups must use it.
  node_ptr var = NodeMgr_find_node(nodes, DOT, nullptr, atom);
  // Asking for one name twice within a run builds the same node again, which ends here instead of
  // being declared a second time.
  if (!SymbLayer_can_declare_var(layer, var)) {
    ErrorMgr_error_redefining(node_env_error_mgr(env), var);
  }
  SymbLayer_declare_state_var(layer, var, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  return var;
}

// The caller has to release the returned set, as brox_sbmc_find_relevant_vars does.
Set_t brox_sbmc_find_formula_vars(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula) {
  if (opt_verbose_level_ge(node_env_options(env), 5)) {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), "Finding vars occurring in %N\n",
                formula);
  }
  return Formula_GetDependencies(st, formula, nullptr);
}

namespace {

void log_map(KorvuEnv_ptr env, const char* fmt, node_ptr a, node_ptr b) {
  if (!opt_verbose_level_ge(node_env_options(env), 2)) return;
  Logger_nlog(node_env_logger(env), node_env_wff_printer(env), fmt, a, b);
}

}  // namespace

// Writes one line for each past depth, the index into trans_vars being the depth. The output goes
// to the logger and the stream argument is ignored.
void brox_sbmc_print_varmap(KorvuEnv_ptr env, FILE* /*out*/, node_ptr node,
                            brox_sbmc_node_info* info) {
  if (!opt_verbose_level_ge(node_env_options(env), 2)) return;
  for (unsigned d = 0; d < info->trans_vars.size(); ++d) {
    Logger_nlog(node_env_logger(env), node_env_wff_printer(env), "[[%N]]^%u = %N;\n", node, d,
                info->trans_vars[d]);
  }
}

// The format names the formula first and its variable second, the reverse of the parameter order
// here and in brox_sbmc_print_Gvarmap.
void brox_sbmc_print_Fvarmap(KorvuEnv_ptr env, FILE* /*out*/, node_ptr var, node_ptr node) {
  log_map(env, "<<F %N>> = %N;\n", node, var);
}

void brox_sbmc_print_Gvarmap(KorvuEnv_ptr env, FILE* /*out*/, node_ptr var, node_ptr node) {
  log_map(env, "<<G %N>> = %N;\n", node, var);
}

// Replaces three lists of the record on every call, so pointers to the old lists must not be kept
// across it. The list trans_state_vars is only read.
void brox_sbmc_find_relevant_vars(KorvuEnv_ptr env, brox_sbmc_state_vars* record, SexpFsm_ptr fsm,
                                  node_ptr formula) {
  for (NodeList_ptr* field : {&record->formula_state_vars, &record->formula_input_vars,
                              &record->simple_path_system_vars}) {
    NodeList_destroy(*field);
    *field = NodeList_create();
  }
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  Set_t deps = brox_sbmc_find_formula_vars(env, st, formula);
  for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr var = static_cast<node_ptr>(Set_GetMember(deps, it));
    // State and input variables go to their own lists. Frozen ones are accepted but listed
    // nowhere, since they keep one value along the whole path.
    if (SymbTable_is_symbol_state_var(st, var)) {
      NodeList_append(record->formula_state_vars, var);
    } else if (SymbTable_is_symbol_input_var(st, var)) {
      NodeList_append(record->formula_input_vars, var);
    } else if (!SymbTable_is_symbol_frozen_var(st, var)) {
      // The set is released before the error is raised, because the release after the loop is not
      // reached on this path.
      Set_ReleaseSet(deps);
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "%s:%d: Unknown variable type (nor state nor input nor frozen)",
                              "tabri/core/quendle/bmc/sbmc/sbmcUtils", __LINE__);
    }
  }
  Set_ReleaseSet(deps);
  // The order is transition variables, then state variables, then inputs of the formula. A
  // variable found in two of the lists is entered once, at its first place.
  append_new(record->simple_path_system_vars, record->trans_state_vars);
  append_new(record->simple_path_system_vars, record->formula_state_vars);
  append_new(record->simple_path_system_vars, record->formula_input_vars);
}

// The result describes a counterexample: the negated property together with "globally eventually
// j" for each justice constraint j. For a property p with constraints a and b this is !p & G F a &
// G F b, then put in negation normal form.
node_ptr brox_sbmc_make_boolean_formula(KorvuEnv_ptr env, Prop_ptr prop) {
  SexpFsm_ptr fsm = Prop_get_scalar_sexp_fsm(prop);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr f = Wff_make_not(nodes, Prop_get_flattened_expr(prop, st));
  node_ptr fair = Bmc_CheckFairnessListForPropositionalFormulae(env, SexpFsm_get_justice(fsm));
  for (node_ptr l = fair; l != nullptr; l = cdr(l)) {
    f = Wff_make_and(nodes, f, Wff_make_globally(nodes, Wff_make_eventually(nodes, car(l))));
  }
  // Only the cells of the list are given back. The formula uses their elements, not the cells.
  free_list(nodes, fair);
  // Only justice is turned into formulas above. Going on with compassion constraints present would
  // admit paths that break them.
  if (SexpFsm_get_compassion(fsm) != nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d: Compassion not handled",
                            "tabri/core/quendle/bmc/sbmc/sbmcUtils", __LINE__);
  }
  return brox_bmc_make_nnf(st, f);
}

// Fills the given trace from the model and returns that same trace; its ownership does not change.
// The trace must already have its first step.
Trace_ptr Brox_Sbmc_Utils_fill_cntexample(BroxEnc_ptr enc, node_ptr l_var, int k, Trace_ptr trace) {
  SymbTable_ptr st = brox_enc_st(enc);
  std::vector<node_ptr> vars;
  NodeList_ptr symbols = Trace_get_symbols(trace);
  for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr s = NodeList_get_elem_at(symbols, it);
    if (SymbTable_is_symbol_var(st, s)) vars.push_back(s);
  }
  // Values exist only up to the encoder's largest time, so the bound is cut to fit: a largest time
  // of 7 allows steps 0 to 5.
  k = std::min(k, BroxEnc_get_max_time(enc) - 2);
  // After the loop steps[i] is the iterator of path step i, with k + 1 entries in all.
  std::vector<TraceIter> steps = {Trace_first_iter(trace)};
  for (int i = 1; i <= k; ++i) steps.push_back(Trace_append_step(trace));
  auto* exprs = wff_env_expr_mgr(brox_enc_env(enc));
  int loop = -1;
  for (int t = 2; t <= k + 2; ++t) {
    node_ptr l = Brox_get_timed_var_value(enc, l_var, t);
    // If the loop variable is true at several times, the last one decides. At time 5 it gives loop
    // = 3.
    if (l != nullptr && node_get_type(l) == TRUE) loop = t - 2;
    for (node_ptr v : vars) {
      node_ptr value = Brox_get_timed_var_value(enc, v, t);
      if (value == nullptr) value = ExprMgr_false(exprs);
      // With k = 3, time 2 gives the state of step 0 and the inputs stored in step 1. Time 5 gives
      // the state of step 3, and its inputs are dropped.
      if (SymbTable_is_symbol_input_var(st, v)) {
        // The inputs of a step lead to the next one; the last ones lead
        // nowhere.
        if (t + 1 <= k + 2) Trace_step_put_value(trace, steps[t - 1], v, value);
      } else {
        Trace_step_put_value(trace, steps[t - 2], v, value);
      }
    }
  }
  Trace_freeze(trace);
  // With l_j true, step j - 1 equals the last step: the path goes on at j.
  if (loop > 0) Trace_step_force_loopback(trace, Trace_ith_iter(trace, loop));
  return trace;
}

// Returns null when the solver has no model, after a message, and when a value cannot be written
// as an expression. Otherwise the trace returned has been registered with the trace manager.
Trace_ptr Brox_Sbmc_Utils_generate_and_print_cntexample(BroxEnc_ptr enc, NodeList_ptr symbols,
                                                        node_ptr l_var, int k) {
  KorvuEnv_ptr env = brox_enc_env(enc);
  // Read one by one, the values of such a model come out as defaults and
  // make a trace that breaks the very constraints it should satisfy.
  if (Brox_model_not_available(enc)) {
    StreamMgr_print_output(node_env_streams(env), "-- counterexample trace not available\n");
    return nullptr;
  }
  Trace_ptr trace = Trace_create(brox_enc_st(enc), "BROX SBMC Counterexample",
                                 TRACE_TYPE_CNTEXAMPLE, symbols, false);
  // A value the model holds that no expression can spell (an integer past
  // the int range) leaves no trace to show; any other error stops the
  // command while the trace is still ours.
  try {
    Brox_Sbmc_Utils_fill_cntexample(enc, l_var, k, trace);
  } catch (const BroxUnshownModelValue&) {
    Trace_destroy(trace);
    return nullptr;
  } catch (...) {
    Trace_destroy(trace);
    throw;
  }
  // The heading is printed only after the trace has been filled, so a failed fill never leaves a
  // heading with nothing below it.
  StreamMgr_print_output(node_env_streams(env),
                         "-- as demonstrated by the following execution sequence\n");
  auto* traces = trace_env_trace_mgr(env);
  // The plugin call is given no trace, so the trace has to be registered with the manager first.
  TraceMgr_register_trace(traces, trace);
  TraceMgr_execute_plugin(traces, nullptr, -1, -1);
  return trace;
}
