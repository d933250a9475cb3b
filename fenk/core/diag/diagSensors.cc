/*
 * Works out which observables a sensor configuration switches on, using the BDD encoding of a twin
 * plant, and counts and prints configurations. A record is blanked by init_ds_structures, filled
 * by init_ds_structures_data from the activation names in the twin plant parameters, and released
 * by deinit_ds_structures with the same manager. The printer takes activations and sensor
 * variables from the filled record. Beside these stand helpers that read the condition store and
 * traces, and a pair of functions that swap the environment's scalar machine for a simplified one
 * and later free it with its symbol table.
 */
#include "fenk/core/diag/diagSensors.h"

#include <climits>
#include <vector>

#include "fenk/core/diag/DiagCondition.h"
#include "fenk/core/diag/DiagObservable.h"
#include "fenk/core/diag/diag.h"
#include "fenk/core/diag/diagUtils.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/simp/ModelSimplifierExpr.h"

// The symbol table of a simplified twin plant: the environment's scalar
// machine uses it until the package shuts down.
#define DIAG_SIMPLIFIED_SYMB_TABLE "ediagsimplifiedst"

// Either output may be null and is then skipped. The null pointers matter later:
// deinit_ds_structures frees whatever is not null, so a record has to pass through here before it
// is filled or released. The count starts at -1, which differs from the 0 of a plant without
// activations.
void init_ds_structures(KorvuEnv_ptr env, DiagSynthOptions* options, DiagSynthData* data) {
  if (options != nullptr) {
    *options = DiagSynthOptions{
        {1, 2, 1, 1}, false, nullptr, 0, false, 0, get_bmc_pb_length(node_env_options(env)), 1,
        false};
  }
  if (data != nullptr) {
    *data =
        DiagSynthData{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, nullptr};
  }
}

static std::vector<node_ptr> cons_elements(node_ptr list) {
  std::vector<node_ptr> result;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) result.push_back(car(l));
  return result;
}

// The BDD of an activation expression.
static bdd_ptr activation_bdd(BddEnc_ptr enc, node_ptr activation) {
  return BddEnc_expr_to_bdd(enc, activation, nullptr);
}

void init_ds_structures_data(KorvuEnv_ptr env, DiagSynthData* data, bool with_events, bool) {
  StreamMgr_ptr streams = node_env_streams(env);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 2);
  if (verbose) {
    StreamMgr_print_output(streams, "computing variable lists ");
    StreamMgr_flush_streams(streams);
  }
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
  node_ptr activations = nullptr;
  // Each name is put in front, so observables o1, o2 give the list (a2 a1), and the printer
  // follows that order. Without observables the list stays null and the sensor cube below is the
  // constant true.
  if (params->observables != nullptr) {
    for (Siter it = Slist_first(params->observables); !Siter_is_end(it); it = Siter_next(it)) {
      activations = NodeMgr_cons(
          nodes,
          Diag_Observable_get_activation_name(static_cast<Diag_Observable_ptr>(Siter_element(it))),
          activations);
    }
  }
  data->activations = activations;
  // Each support is a cube, so their product is one cube of the variables that some activation
  // depends on; a variable shared by two activations appears in it once.
  add_ptr support = add_true(dd);
  for (node_ptr a : cons_elements(activations)) {
    add_ptr value = BddEnc_expr_to_add(enc, a, nullptr);
    add_ptr vars = add_support(dd, value);
    add_and_accumulate(dd, &support, vars);
    add_free(dd, vars);
    add_free(dd, value);
  }
  data->sensor_cube = add_to_bdd(dd, support);
  add_free(dd, support);
  // The two cubes split the state, frozen and input variables between them: what is not a sensor
  // variable lands in other_cube.
  bdd_ptr all =
      bdd_and(dd, BddEnc_get_state_frozen_vars_cube(enc), BddEnc_get_input_vars_cube(enc));
  data->other_cube = bdd_cube_diff(dd, all, data->sensor_cube);
  bdd_free(dd, all);
  data->activation_list = NodeList_create();
  for (node_ptr a : cons_elements(activations)) NodeList_append(data->activation_list, a);
  std::vector<int> indexes;
  // A cube has a single path to true, along the then branches, so the walk meets each variable
  // once and stops at the leaf. A constant cube gives no index.
  for (bdd_ptr n = data->sensor_cube; !bdd_isleaf(n); n = bdd_then(dd, n)) {
    indexes.push_back(bdd_index(dd, n));
  }
  data->sensor_var_count = static_cast<int>(indexes.size());
  // The extra slot holds the null entry that ends the loop in deinit_ds_structures: two variables
  // take three slots.
  data->sensor_vars = ALLOC(bdd_ptr, indexes.size() + 1);
  for (size_t i = 0; i < indexes.size(); ++i) {
    data->sensor_vars[i] = bdd_new_var_with_index(dd, indexes[i]);
  }
  data->sensor_vars[indexes.size()] = nullptr;
  if (verbose) {
    StreamMgr_print_output(streams, " done\n");
    StreamMgr_flush_streams(streams);
  }
  // Without events the two expression fields keep the values they had before the call.
  if (with_events) {
    data->tle_disjunct = get_tle_disjunct(env);
    data->ltl_context = get_ltl_context_conjunct(env);
  }
}

// Each pointer is set to null once released, so a second call finds nothing to free.
void deinit_ds_structures(DDMgr_ptr dd, DiagSynthData* data) {
  if (data->other_cube != nullptr) bdd_free(dd, data->other_cube);
  if (data->sensor_cube != nullptr) bdd_free(dd, data->sensor_cube);
  data->other_cube = data->sensor_cube = nullptr;
  if (data->activation_list != nullptr) NodeList_destroy(data->activation_list);
  data->activation_list = nullptr;
  if (data->sensor_vars != nullptr) {
    for (bdd_ptr* v = data->sensor_vars; *v != nullptr; ++v) bdd_free(dd, *v);
    FREE(data->sensor_vars);
    data->sensor_vars = nullptr;
  }
  if (data->extra != nullptr) add_free(dd, data->extra);
  data->extra = nullptr;
}

static Slist_ptr conditions_of(KorvuEnv_ptr env) {
  return Diag_get_condition_store(env)->conditions;
}

// Null for an empty store. Three conditions nest to the left, in list order: (t1 | t2) | t3.
node_ptr get_tle_disjunct(KorvuEnv_ptr env) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr result = nullptr;
  for (Siter it = Slist_first(conditions_of(env)); !Siter_is_end(it); it = Siter_next(it)) {
    node_ptr tle = Diag_Condition_get_tle(static_cast<Diag_Condition_ptr>(Siter_element(it)));
    result = result == nullptr ? tle : ExprMgr_or(exprs, result, tle);
  }
  return result;
}

node_ptr get_ltl_context_conjunct(KorvuEnv_ptr env) {
  auto* top = static_cast<Diag_Condition_ptr>(Slist_top(conditions_of(env)));
  // Null here means that the condition has no LTL context; it does not signal an error.
  if (!Diag_Condition_has_ltl_context(top)) return nullptr;
  return ExprMgr_and(wff_env_expr_mgr(env), Diag_Condition_get_ltl_context_left(top),
                     Diag_Condition_get_ltl_context_right(top));
}

int get_cons_list_length(node_ptr list) {
  return static_cast<int>(cons_elements(list).size());
}

int get_total_observables_cost(KorvuEnv_ptr env) {
  Slist_ptr observables = Diag_get_twin_plant_params(env)->observables;
  // A missing list gives -1, while an empty one gives a total of 0.
  if (observables == nullptr) return -1;
  long long total = 0;
  for (Siter it = Slist_first(observables); !Siter_is_end(it); it = Siter_next(it)) {
    // The sum is kept in a wider type: two costs of 2000000000 add up to 4000000000 without
    // wrapping and come back as 2147483647.
    total += Diag_Observable_get_cost(static_cast<Diag_Observable_ptr>(Siter_element(it)));
  }
  // The sum of 32-bit costs can pass the range: it saturates.
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

// Whether the activation holds in every assignment of the configuration.
static bool active_under(BddEnc_ptr enc, bdd_ptr configuration, node_ptr activation) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr a = activation_bdd(enc, activation);
  bdd_ptr not_a = bdd_not(dd, a);
  bdd_ptr outside = bdd_and(dd, configuration, not_a);
  // A configuration implies an activation when no part of it lies outside; the second test is
  // needed because false implies everything. For a1 & !a2, a1 is active and a2 is not. For a1
  // alone, a2 is free, so it counts as inactive.
  const bool active = bdd_is_false(dd, outside) && !bdd_is_false(dd, configuration);
  bdd_free(dd, outside);
  bdd_free(dd, not_a);
  bdd_free(dd, a);
  return active;
}

int get_cutset_size(BddEnc_ptr enc, bdd_ptr configuration, node_ptr activations) {
  int size = 0;
  for (node_ptr a : cons_elements(activations)) {
    if (active_under(enc, configuration, a)) ++size;
  }
  return size;
}

double count_states(DDMgr_ptr dd, BddEnc_ptr enc, bdd_ptr bdd) {
  // The mask keeps assignments outside the encoder's state mask out of the count. The conjunction
  // is a new reference, so the argument stays the caller's.
  bdd_ptr masked = bdd_and(dd, bdd, BddEnc_get_state_frozen_vars_mask_bdd(enc));
  const double n = BddEnc_count_states_of_bdd(enc, masked);
  bdd_free(dd, masked);
  return n;
}

bool tle_needs_rewriting(KorvuEnv_ptr env, node_ptr tle) {
  SymbTable_ptr st = compile_env_symb_table(env);
  // Defines are expanded first, because an input or a next may hide behind one: with d defined as
  // next(x), the bare name d would not show it.
  node_ptr expanded = Compile_FlattenSexpExpandDefine(st, tle, nullptr);
  Set_t deps = Formula_GetDependenciesByType(
      st, expanded, nullptr,
      static_cast<DependencyFilter>(DEPENDENCY_FILTER_INPUT | DEPENDENCY_FILTER_NEXT), false);
  const bool needs = !Set_IsEmpty(deps);
  Set_ReleaseSet(deps);
  return needs;
}

bool trace_has_loopback(KorvuEnv_ptr env, Trace_ptr trace, bool check_history) {
  node_ptr h = diag_name(env, DIAG_OBS_HISTORY_NAME);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  bool loop = false;
  for (TraceIter step = Trace_first_iter(trace); step != nullptr && !TraceIter_is_end(step);
       step = TraceIter_get_next(step)) {
    // One step with a false history rejects the whole trace, even after a loopback was seen. That
    // is why a loopback only sets the flag and the walk goes on to the end.
    if (check_history && ExprMgr_is_false(exprs, Trace_step_get_value(trace, step, h))) {
      return false;
    }
    if (Trace_step_is_loopback(trace, step)) loop = true;
  }
  return loop;
}

int Diag_simplifyTwinPlant(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (opt_verbose_level_gt(opts, 0)) StreamMgr_print_output(streams, "Simplifying main FSM ... \n");
  auto* old = fsm_env_sexp_fsm(env);
  SexpFsm_ptr simplified = ModelSimplifierExpr_SimplifyModel(old);
  if (opt_verbose_level_gt(opts, 2)) {
    StreamMgr_print_output(streams, "simplified items:\n");
    bool any = false;
    const struct {
      node_ptr (*get)(const SexpFsm_ptr);
      const char* line;
    } parts[] = {{SexpFsm_get_init, "  init changed\n"},
                 {SexpFsm_get_invar, "  invar changed\n"},
                 {SexpFsm_get_trans, "  trans changed\n"},
                 {SexpFsm_get_justice, "  justice changed\n"},
                 {SexpFsm_get_compassion, "  compassion changed\n"}};
    for (const auto& p : parts) {
      // Parts are compared by node pointer, not by meaning. This has to happen here, while the old
      // machine still exists.
      if (p.get(old) != p.get(simplified)) {
        StreamMgr_print_output(streams, "%s", p.line);
        any = true;
      }
    }
    if (NodeList_get_length(SexpFsm_get_vars_list(old)) !=
        NodeList_get_length(SexpFsm_get_vars_list(simplified))) {
      StreamMgr_print_output(streams, "  number of variables changed\n");
      any = true;
    }
    if (!any) StreamMgr_print_output(streams, "  [none]\n");
  }
  // The new machine works over a symbol table of its own, kept until the
  // package shuts down (the machine goes first).
  auto* previous_table =
      static_cast<SymbTable_ptr>(KorvuEnv_has_value(env, DIAG_SIMPLIFIED_SYMB_TABLE)
                                     ? KorvuEnv_remove_value(env, DIAG_SIMPLIFIED_SYMB_TABLE)
                                     : nullptr);
  // The new machine takes its place before the old one is destroyed, so the environment does not
  // hold a freed one. On a second simplification the old machine still works over the table of the
  // first, so that table is destroyed after it. On a first run there is no such table, and the
  // original machine's table is left alone.
  KorvuEnv_set_or_replace_value(env, ENV_SEXP_FSM, simplified);
  SexpFsm_destroy(old);
  if (previous_table != nullptr) SymbTable_destroy(previous_table);
  // Setting the value relies on the key being free, which the removal above ensures.
  KorvuEnv_set_value(env, DIAG_SIMPLIFIED_SYMB_TABLE, SexpFsm_get_symb_table(simplified));
  if (opt_verbose_level_gt(opts, 0)) {
    StreamMgr_print_output(streams, "Simplifying main FSM ... done.\n");
  }
  return 0;
}

void Diag_release_simplified_twin_plant(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, DIAG_SIMPLIFIED_SYMB_TABLE)) return;
  auto* table = static_cast<SymbTable_ptr>(KorvuEnv_remove_value(env, DIAG_SIMPLIFIED_SYMB_TABLE));
  auto* fsm = fsm_env_sexp_fsm(env);
  // The machine is freed only if it works over the recorded table, and before that table. A
  // machine over another table stays in the environment.
  if (fsm != nullptr && SexpFsm_get_symb_table(fsm) == table) {
    KorvuEnv_remove_value(env, ENV_SEXP_FSM);
    SexpFsm_destroy(fsm);
  }
  SymbTable_destroy(table);
}

int Diag_printSensorConfigs(KorvuEnv_ptr env, DiagSynthData* data, bdd_ptr configurations) {
  StreamMgr_ptr streams = node_env_streams(env);
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  // The count ranges over the sensor variables alone, so the argument should depend on no others.
  // It is a double because it can pass the int range: 40 free variables already give 2^40.
  const double n = bdd_count_minterm(dd, configurations, data->sensor_var_count);
  if (n > 2147483647.0) {
    StreamMgr_print_output(streams, "Integer overflow in function diag_show_sensor_configs\n\n");
    return 1;
  }
  // Up to 256 configurations are listed one by one, and beyond that just their number is printed:
  // eight free variables (256) are listed, nine (512) are not.
  if (n > 256) {
    StreamMgr_print_output(streams, "num. activations = %.0f\n", n);
    return 0;
  }
  const int count = static_cast<int>(n);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  std::vector<bdd_ptr> picked(static_cast<size_t>(count), nullptr);
  // Over zero variables the constant true counts as one configuration and there is nothing to pick
  // from, so the BDD itself is taken. The copy gives the release loop below a reference of its
  // own.
  if (count > 0 && data->sensor_var_count == 0) {
    picked[0] = bdd_dup(configurations);  // the one empty configuration
  } else if (count > 0) {
    if (verbose) {
      StreamMgr_print_output(streams, "\nComputing Array of Sensor Configurations (dim = %d) ... ",
                             count);
    }
    if (bdd_pick_all_terms(dd, configurations, data->sensor_vars, data->sensor_var_count,
                           picked.data(), count) != 0) {
      return 1;
    }
    if (verbose) StreamMgr_print_output(streams, "done!\n");
  }
  DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
  for (int i = 0; i < count; ++i) {
    StreamMgr_print_output(streams, "\n%d) -------------------------\n", i + 1);
    bool any = false;
    for (node_ptr a : cons_elements(data->activations)) {
      // A picked term fixes the sensor variables, so each activation is plainly on or off in it.
      if (!active_under(enc, picked[static_cast<size_t>(i)], a)) continue;
      // If the lookup finds no observable, the activation's own name is printed.
      Diag_Observable_ptr o = get_observable_by_name(env, params->observables, a);
      StreamMgr_nprint_output(streams, printer, "    %N\n",
                              o != nullptr ? Diag_Observable_get_name(o) : a);
      any = true;
    }
    if (!any) StreamMgr_print_output(streams, "    [empty sensor configuration]\n");
  }
  if (count == 0) StreamMgr_print_output(streams, "\n    [no sensor configuration found]\n");
  for (bdd_ptr b : picked) {
    if (b != nullptr) bdd_free(dd, b);
  }
  StreamMgr_print_output(streams, "\n");
  return 0;
}
