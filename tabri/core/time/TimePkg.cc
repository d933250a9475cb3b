/*
 * Joins a timed model in one environment to its untimed translation, whose own discrete
 * environment runs the engines. Setup builds the translation, stores it in the timed environment
 * and binds the trace executors to it; checking, simulating and writing the model start from that
 * stored pointer and return 1 when there is none. On the way down a property is translated into
 * the discrete environment, with its monitors in a temporary layer; on the way back the status is
 * copied and the counterexample is translated into a timed trace. Setup destroys the translation
 * stored before, so a pointer obtained earlier must not be used after it.
 */
#include "tabri/core/time/TimePkg.h"

#include <string>
#include <vector>

#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/hasdel/hasdel.h"
#include "tabri/core/ic3/ic3Smt.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor_private.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "tabri/core/quendle/simulate/quendleSimulate.h"
#include "tabri/core/time/TimedCheckers.h"
#include "tabri/core/time/dumpers/TimedHrcDumper.h"
#include "tabri/core/time/TimedTrace.h"
#include "tabri/core/time/DivergingVars.h"
#include "tabri/core/time/TimedWalkers.h"
#include "tabri/core/time/TranslateUntime.h"

namespace {

// Shared by the property checks and the model writer; both remove the layer before they return, so
// the next use can create it again under the same name.
constexpr const char* kMonitorLayer = "Untime_monitors";

// Null before the first successful setup and again after drop_stored, so callers test the result.
// The environment keeps untyped values, hence the cast.
TranslateUntime_ptr stored(KorvuEnv_ptr env) {
  return KorvuEnv_has_value(env, ENV_TRANSLATE_UNTIME)
             ? static_cast<TranslateUntime_ptr>(KorvuEnv_get_value(env, ENV_TRANSLATE_UNTIME))
             : nullptr;
}

// Runs a timed trace through the untimed model: the trace is discretised
// and executed there by its "smt" executor.
struct TimedExecutor {
  // Must stay the first member: the execute functions and the finalizer get a pointer to the base
  // and cast it back, which holds only with the base at offset 0.
  BaseTraceExecutor_TAG base;
  // Borrowed: finalizing the executor leaves the translation alone. Null once the translation has
  // been dropped, and a run then ends with the "could not be completed" message.
  TranslateUntime_ptr translation;
};

bool timed_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace, int* n_steps) {
  auto* exec = reinterpret_cast<TimedExecutor*>(self);
  TranslateUntime_ptr tr = exec->translation;
  FILE* out = self->output != nullptr ? self->output : stdout;
  FILE* err = self->error != nullptr ? self->error : stderr;
  // Set before the discretisation, so a caller reads 0 steps when the run ends early.
  if (n_steps != nullptr) *n_steps = 0;
  // A missing translation takes the same path as a trace that cannot be discretised: a message on
  // the output stream and a failed result.
  Trace_ptr discrete =
      tr == nullptr ? nullptr : TranslateUntime_discretize_trace(tr, trace, nullptr, err);
  if (discrete == nullptr) {
    fputs("-- Trace could not be completed.\n", out);
    return false;
  }
  BaseTraceExecutor_ptr smt = TraceMgr_get_complete_trace_executor(
      trace_env_trace_mgr(translate_untime_get_disc_env(tr)), "smt");
  // The executor is looked up in the discrete trace manager, not made here, so streams and
  // verbosity are set again on each run to those of the present caller.
  BaseTraceExecutor_set_output_stream(smt, out);
  BaseTraceExecutor_set_error_stream(smt, err);
  BaseTraceExecutor_set_verbosity(smt, self->verbosity);
  const bool ok = CompleteTraceExecutor_execute(smt, discrete, n_steps);
  Trace_destroy(discrete);
  return ok;
}

// A partial timed trace is discretised, completed over the untimed model
// (restarting from a state of the trace when a step cannot be followed, for
// the restarting executor) and translated back into a timed trace.
Trace_ptr timed_execute_partial(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                                NodeList_ptr, int* n_steps) {
  auto* exec = reinterpret_cast<TimedExecutor*>(self);
  TranslateUntime_ptr tr = exec->translation;
  FILE* out = self->output != nullptr ? self->output : stdout;
  FILE* err = self->error != nullptr ? self->error : stderr;
  if (n_steps != nullptr) *n_steps = 0;
  Trace_ptr discrete =
      tr == nullptr ? nullptr : TranslateUntime_discretize_trace(tr, trace, nullptr, err);
  if (discrete == nullptr) {
    fputs("-- Trace could not be completed.\n", out);
    return nullptr;
  }
  KorvuEnv_ptr disc = translate_untime_get_disc_env(tr);
  // The two partial executors share this function; the restart flag given at registration picks
  // the discrete executor, "smt_r" for "timed_r" and "smt" for "timed".
  BaseTraceExecutor_ptr smt = TraceMgr_get_partial_trace_executor(trace_env_trace_mgr(disc),
                                                                  self->restart ? "smt_r" : "smt");
  BaseTraceExecutor_set_output_stream(smt, out);
  BaseTraceExecutor_set_error_stream(smt, err);
  BaseTraceExecutor_set_verbosity(smt, self->verbosity);
  auto* fsm = fsm_env_sexp_fsm(disc);
  // The completion runs over the untimed model, so the symbols to complete are those of the
  // discrete state machine.
  Trace_ptr completed =
      PartialTraceExecutor_execute(smt, discrete, SexpFsm_get_symbols_list(fsm), n_steps);
  Trace_destroy(discrete);
  // The discretised trace is already destroyed here, so a failed completion leaves nothing to
  // release.
  if (completed == nullptr) return nullptr;
  // The timed trace goes to the caller; the discrete one it was made from is destroyed right
  // after.
  Trace_ptr timed = TranslateBase_trans_trace(TRANSLATE_BASE(tr), completed);
  Trace_destroy(completed);
  return timed;
}

// Installed by new_executor. Deinitialises the base part and then frees the whole TimedExecutor,
// whose address is that of its base.
void timed_executor_finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<BaseTraceExecutor_ptr>(object);
  complete_trace_executor_deinit(self);
  FREE(self);
}

// Fills both execute slots, so one kind of object serves as a complete or a partial executor,
// depending on where it is registered. The restart flag matters only to the partial run. A null tr
// is allowed.
TimedExecutor* new_executor(KorvuEnv_ptr env, TranslateUntime_ptr tr, bool restart) {
  TimedExecutor* exec = ALLOC(TimedExecutor, 1);
  complete_trace_executor_init(&exec->base, env);
  OBJECT(&exec->base)->finalize = timed_executor_finalize;
  exec->base.execute_complete = timed_execute;
  exec->base.execute_partial = timed_execute_partial;
  exec->base.restart = restart;
  exec->translation = tr;
  return exec;
}

// Registering under a name replaces the executor registered before.
void register_trace_executors(KorvuEnv_ptr env, TranslateUntime_ptr tr) {
  // Each registration gets an executor of its own, all three bound to the same translation. With a
  // null tr the names stay known to the trace manager, but a run reports that the trace could not
  // be completed.
  auto* mgr = trace_env_trace_mgr(env);
  TraceMgr_register_complete_trace_executor(mgr, "timed", "Timed SMT complete trace execution",
                                            &new_executor(env, tr, false)->base);
  TraceMgr_register_partial_trace_executor(mgr, "timed",
                                           "Timed SMT partial trace execution (no restart)",
                                           &new_executor(env, tr, false)->base);
  TraceMgr_register_partial_trace_executor(mgr, "timed_r",
                                           "Timed SMT partial trace execution (restart)",
                                           &new_executor(env, tr, true)->base);
}

// Destroys the stored translation. The executors bound to it are bound to
// nothing then: none may read a translation that is gone.
void drop_stored(KorvuEnv_ptr env) {
  TranslateUntime_ptr old = stored(env);
  if (old == nullptr) return;
  // Taken out of the environment before it is destroyed, so that stored() cannot hand out a
  // pointer to a destroyed translation.
  KorvuEnv_remove_value(env, ENV_TRANSLATE_UNTIME);
  // The three executors are registered together with one translation, so looking at the complete
  // one tells for the partial ones too.
  auto* exec = reinterpret_cast<TimedExecutor*>(
      TraceMgr_get_complete_trace_executor(trace_env_trace_mgr(env), "timed"));
  // False when setup failed before it registered anything: the executors, if there are any, are
  // then still bound to null or to nothing of this translation, and registering them again is not
  // needed.
  const bool bound = exec != nullptr && exec->translation == old;
  TranslateBase_destroy(TRANSLATE_BASE(old));
  if (bound) register_trace_executors(env, nullptr);
}

// The monitor layer goes to the Boolean, BDD and SMT encodings for the
// duration of one check, and leaves them in the reverse order.
void commit_layer(KorvuEnv_ptr disc, SymbLayer_ptr layer, bool commit) {
  auto* bdd = enc_env_bdd_encoder(disc);
  // The Boolean encoding is reached through the BDD encoder, so without a BDD encoder the first
  // two entries are null and the layer goes to the SMT encoding alone.
  BaseEnc_ptr encs[] = {
      bdd != nullptr ? BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd))) : nullptr,
      BASE_ENC(bdd), BASE_ENC(Brox_get_brox_encoding(disc))};
  const char* name = SymbLayer_get_name(layer);
  if (commit) {
    for (BaseEnc_ptr e : encs) {
      if (e != nullptr) BaseEnc_commit_layer(e, name);
    }
    return;
  }
  // From index 2 down: SMT, BDD, Boolean. The occurrence test passes over an encoding that does
  // not hold the layer.
  for (int i = 2; i >= 0; --i) {
    if (encs[i] != nullptr && BaseEnc_layer_occurs(encs[i], name))
      BaseEnc_remove_layer(encs[i], name);
  }
}

// The SMT IC3 options of an invariant check: implicit abstraction or the
// concrete engine, and no bound on frames, so a verdict is a proof or a
// counterexample.
Ic3BroxOpts invar_ic3_options(KorvuEnv_ptr disc, bool abstraction) {
  Ic3BroxOpts o{};
  Ic3_broxic3_opts_init_invar(&o, disc);
  o.mode = abstraction ? 1 : 0;
  return o;
}

int check_invar_by_ic3(KorvuEnv_ptr disc, Prop_ptr untimed, bool abstraction, std::string* reason) {
  const Ic3BroxOpts o = invar_ic3_options(disc, abstraction);
  // The return value tells only whether the engine succeeded, with 0 for success; check_property
  // reads the verdict from the status of the untimed property.
  return Ic3_smt_check_property_with_reason(disc, untimed, &o, reason);
}

// LTL by k-zeno: only lassos along which time diverges count, and the
// candidates (clocks, `time`, the property's unbounded monitors) may differ
// at the two ends of the loop under their conditions. The variables that
// diverge in the counterexample go to diverged. With bmc the engine searches
// such lassos up to the bound instead of proving: a plain bounded search
// would close its loops with equal times, so every lasso it finds is Zeno
// and not a run of the timed model.
int check_ltl_by_kzeno(KorvuEnv_ptr disc, TranslateUntime_ptr tr, Prop_ptr untimed,
                       SymbLayer_ptr layer, int k, bool bmc, NodeList_ptr diverged,
                       std::string* reason) {
  // A copy: the walk below removes candidates and adds conditions for this one property, and the
  // translation's own map must stay whole for the next property.
  DivergingMap candidates = translate_untime_get_diverging_map(tr);
  auto* st = compile_env_symb_table(disc);
  SymbLayerIter iter;
  SymbLayer_gen_iter(layer, &iter, STT_VAR);
  for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
    node_ptr v = SymbLayer_iter_get_symbol(layer, &iter);
    // Indexing alone inserts the monitor with an empty list of conditions. This has to come before
    // the walk, which judges only the candidates already in the map. Monitors of finite types are
    // left out and must repeat at the loop's ends.
    if (SymbType_is_infinite_precision(SymbTable_get_var_type(st, v))) candidates[v];
  }
  // A fresh walker has an empty visited set, so no expression of this property is skipped because
  // an earlier walk, with other candidates, had met it.
  DivergingVarsWalker walker;
  diverging_vars_walker_init(&walker, disc, tabri_translate_untime_get_time_var(tr));
  // The property reads the model's defines (a port defined over a clock):
  // their bodies are uses of the candidates too.
  collect_diverging_vars(&walker, &candidates,
                         Compile_FlattenSexpExpandDefine(st, Prop_get_expr(untimed), nullptr));
  diverging_vars_walker_deinit(&walker);
  log_diverging_vars_map(disc, candidates, 5);
  HasdelZenoOpts z;
  HasdelZenoOpts_init(&z, disc);
  z.compute_cex = opt_counter_examples(node_env_options(disc));
  // The one bound k limits both the bounded search and the k-zeno iterations.
  z.bmc_max_k = k;
  z.k_zeno_max_k = k;
  z.bmc_lockstep = true;
  z.use_bmc_prover = bmc;
  z.time_var = tabri_translate_untime_get_time_var(tr);
  // Built only after the walk, when the candidates are final. The association and its lists are
  // this function's to free, once the engine has returned.
  hash_ptr map = diverging_vars_to_assoc(disc, candidates);
  const int res = hasdel_check_ltl_property_kzeno_diverging_vars(disc, untimed, nullptr, map,
                                                                 diverged, z, reason);
  diverging_vars_free_assoc(map);
  // Above 4 is the same threshold as the level 5 given to log_diverging_vars_map, so the
  // candidates and the variables that did diverge are logged together.
  if (opt_verbose_level_gt(node_env_options(disc), 4)) {
    auto* printer = node_env_wff_printer(disc);
    Logger_log(node_env_logger(disc), "trace diverging variables:\n");
    NODE_LIST_FOREACH(diverged, it) {
      Logger_nlog(node_env_logger(disc), printer, "\t%N\n", NodeList_get_elem_at(diverged, it));
    }
  }
  return res;
}

// The state variables whose values at the loop start and at the last step
// differ: a lasso of the untimed model closes up to them.
void add_loop_divergence(Trace_ptr lasso, NodeList_ptr diverged) {
  TraceIter loop = nullptr;
  // A trace with no loopback, such as a finite path that violates an invariant, adds nothing.
  if (Trace_get_first_loopback_from(lasso, &loop) < 0 || loop == nullptr) return;
  TraceIter last = Trace_last_iter(lasso);
  NodeList_ptr vars = Trace_get_s_vars(lasso);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    // Values are compared as node addresses, which works because equal nodes are shared. A clock
    // worth 0 at the loop start and 3 at the last step is added; one worth 3 at both is not. The
    // membership test avoids a second entry for a variable the engine has already reported.
    if (Trace_step_get_value(lasso, loop, v) != Trace_step_get_value(lasso, last, v) &&
        !NodeList_belongs_to(diverged, v)) {
      NodeList_append(diverged, v);
    }
  }
}

// The model's variables among those that diverged along the untimed
// counterexample.
void add_diverging_symbols(TranslateUntime_ptr tr, Trace_ptr timed, NodeList_ptr diverged) {
  KorvuEnv_ptr src = EnvObject_get_environment(ENV_OBJECT(tr));
  KorvuEnv_ptr disc = translate_untime_get_disc_env(tr);
  NODE_LIST_FOREACH(diverged, it) {
    node_ptr v = NodeList_get_elem_at(diverged, it);
    if (translate_untime_is_reserved(tr, v)) continue;
    // Nodes belong to an environment, so the discrete variable is rebuilt in the timed one before
    // it is looked up in the timed trace. A symbol which that trace does not have in its language
    // is left out.
    node_ptr copy = E2E_port_node(disc, src, v);
    if (Trace_symbol_in_language(timed, copy)) TimedTrace_add_diverging_symbol(timed, copy);
  }
}

// The untimed model's options are a copy made with the translation; the
// engines there build a counterexample exactly when the timed model's user
// asks for one now.
void follow_counter_examples(KorvuEnv_ptr env, KorvuEnv_ptr disc) {
  OptsHandler_ptr opts = node_env_options(disc);
  if (opt_counter_examples(node_env_options(env))) {
    set_counter_examples(opts);
  } else {
    unset_counter_examples(opts);
  }
}

// One property on one translation; non-zero when the engine failed.
int check_property(KorvuEnv_ptr env, TranslateUntime_ptr tr, Prop_ptr prop, int k, bool abstraction,
                   bool bmc, std::string* reason) {
  // Tested before the layer and the list are created, so this return has nothing to release.
  if (Prop_get_type(prop) != Prop_Invar && Prop_get_type(prop) != Prop_Ltl) {
    StreamMgr_print_error(node_env_streams(env), "Invalid property type\n");
    return 1;
  }
  KorvuEnv_ptr disc = translate_untime_get_disc_env(tr);
  follow_counter_examples(env, disc);
  SymbTable_ptr st = compile_env_symb_table(disc);
  SymbLayer_ptr layer = SymbTable_create_layer(st, kMonitorLayer, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, kMonitorLayer, ARTIFACTS_LAYERS_CLASS);
  Prop_ptr untimed = nullptr;
  NodeList_ptr diverged = NodeList_create();
  OptsHandler_ptr opts = node_env_options(disc);
  // An error during the translation makes this false instead of leaving the function: res stays 1,
  // the engines are skipped and the clean-up at the end still runs, with untimed null.
  const bool protected_ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    untimed = TranslateBase_trans_property(TRANSLATE_BASE(tr), prop, layer);
  });
  int res = 1;
  if (protected_ok) {
    // Committed only now, when the translation has put the property's monitors into the layer, so
    // that the encodings take them in.
    commit_layer(disc, layer, true);
    // The engines speak of the untimed property; the verdict and the trace
    // are the timed model's to report.
    StreamMgr_ptr streams = node_env_streams(disc);
    FILE* shown = StreamMgr_reset_output_stream(streams);
    // Registered for the length of the engine run, with false as its value, and unregistered below
    // so that the next check can register it again.
    OptsHandler_register_bool_option(opts, BROX_BMC_SHOW_TRACE_OPTION, false, false);
    // LTL goes to the k-zeno engine with or without bmc, which only selects its prover. An
    // invariant goes to IC3 or, with bmc, to a bounded search that looks for a violation within k
    // steps. The abstraction flag has an effect on the IC3 run alone.
    if (Prop_get_type(prop) == Prop_Ltl) {
      res = check_ltl_by_kzeno(disc, tr, untimed, layer, k, bmc, diverged, reason);
    } else if (!bmc) {
      res = check_invar_by_ic3(disc, untimed, abstraction, reason);
    } else {
      res = Quendle_bmc_check_invar(disc, untimed, k, 1, BROX_BMC_INVAR_FALSIFICATION, true, false,
                                    false, BROX_DUMP_SMTLIB2, nullptr);
    }
    OptsHandler_unregister_option(opts, BROX_BMC_SHOW_TRACE_OPTION);
    StreamMgr_set_output_stream(streams, shown);
    // LTL checks come here with abstraction set to true, so the hint below can only follow an
    // invariant check.
    if (res != 0 && !abstraction) {
      // The concrete engine takes Boolean and real arithmetic only.
      const Ic3BroxOpts o = invar_ic3_options(disc, abstraction);
      if (!Ic3_smt_check_theory_fsm_constraints(disc, Prop_compute_ground_sexp_fsm(disc, untimed),
                                                &o, false)) {
        StreamMgr_print_error(node_env_streams(env), "Try with abstraction enabled `-a 1`\n");
      }
    }
    if (res == 0) {
      Prop_set_status(prop, Prop_get_status(untimed));
      Prop_set_number(prop, Prop_get_number(untimed));
      // The property may be false without a trace, for instance when counterexamples are turned
      // off; the verdict is then reported alone.
      if (Prop_get_status(untimed) == Prop_False && Prop_get_trace(untimed) > 0) {
        auto* disc_mgr = trace_env_trace_mgr(disc);
        // A property numbers its trace from 1 and the manager counts from 0: trace 3 is at index
        // 2. The 1 is added back below, when the timed trace is registered.
        Trace_ptr lasso = TraceMgr_get_trace_at_index(disc_mgr, Prop_get_trace(untimed) - 1);
        // Completes the list before add_diverging_symbols reads it, and works on the discrete
        // lasso, where the loop is still that of the engine.
        add_loop_divergence(lasso, diverged);
        Trace_ptr timed = TranslateBase_trans_trace(TRANSLATE_BASE(tr), lasso);
        add_diverging_symbols(tr, timed, diverged);
        auto* mgr = trace_env_trace_mgr(env);
        Prop_set_trace(prop, TraceMgr_register_trace(mgr, timed) + 1);
      }
    }
    // First step of the release: the layer leaves the encodings, then the property that may name
    // its monitors is destroyed, and last the layer itself is removed from the symbol table.
    commit_layer(disc, layer, false);
  }
  if (untimed != nullptr) Prop_destroy(untimed);
  NodeList_destroy(diverged);
  SymbTable_remove_layer(st, layer);
  return res;
}

// Properties without a model of their own are checked on the stored
// translation; the others on a translation of their own model, after which
// the stored translation is built again for the environment's model.
int check_properties(KorvuEnv_ptr env, Olist_ptr props, int k, bool abstraction, bool bmc,
                     std::string* reason) {
  TranslateUntime_ptr tr = stored(env);
  if (tr == nullptr) return 1;
  bool others = false;
  int res = 0;
  // Stops at the first property that fails to be checked; the ones after it keep their status. A
  // property found false is no failure and the loop goes on.
  for (Oiter it = Olist_first(props); !Oiter_is_end(it) && res == 0; it = Oiter_next(it)) {
    auto* prop = static_cast<Prop_ptr>(Oiter_element(it));
    SexpFsm_ptr own = Prop_get_scalar_sexp_fsm(prop);
    if (own == nullptr) {
      res = check_property(env, tr, prop, k, abstraction, bmc, reason);
      continue;
    }
    others = true;
    // A temporary translation of the property's own hierarchy, never stored in the environment and
    // destroyed after this one check.
    TranslateUntime_ptr mine = TranslateUntime_create(env, SexpFsm_get_hierarchy(own));
    void* model = nullptr;
    const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      model = TranslateBase_get_dst_model(TRANSLATE_BASE(mine));
    });
    // An error while building the model, or no model at all, counts as a failed check, and the
    // temporary translation is still destroyed.
    res =
        done && model != nullptr ? check_property(env, mine, prop, k, abstraction, bmc, reason) : 1;
    TranslateBase_destroy(TRANSLATE_BASE(mine));
  }
  // Must wait until the loop has ended: setup destroys the stored translation, to which tr points
  // and which later properties without their own model still use.
  if (others) TimePkg_setup_time(env);
  return res;
}

}  // namespace

// Sets up the timed variants of the packages only. No translation exists yet, so the checks and
// the simulation return 1 until TimePkg_setup_time or TimePkg_go has succeeded.
void TimePkg_init(KorvuEnv_ptr env) {
  TimedFlatteningPkg_init(env);
  TimedTypeCheckingPkg_init(env);
  TimedDependencyPkg_init(env);
  TimedPredicateNormaliserPkg_init(env);
  TimedPredicateExtractorPkg_init(env);
  TimedPrinterPkg_init(env);
  TimedTracePkg_init(env);
  TimedHrcPkg_init(env);
}

void TimePkg_quit(KorvuEnv_ptr env) {
  TimedHrcPkg_quit(env);
  TimedTracePkg_quit(env);
  TimedPrinterPkg_quit(env);
  TimedPredicateExtractorPkg_quit(env);
  TimedPredicateNormaliserPkg_quit(env);
  TimedFlatteningPkg_quit(env);
  TimedDependencyPkg_quit(env);
  TimedTypeCheckingPkg_quit(env);
  // Still needs the trace manager of this environment when a translation is stored, since the
  // executors bound to it are looked up and replaced there.
  drop_stored(env);
}

// Returns 0 with a translation stored and the executors bound to it, or 1 with none stored. The
// old translation goes first, so a failure does not bring it back.
int TimePkg_setup_time(KorvuEnv_ptr env) {
  drop_stored(env);
  auto* fh = compile_env_flat_hierarchy(env);
  if (fh == nullptr) return 1;
  TranslateUntime_ptr tr = TranslateUntime_create(env, fh);
  // Stored before its model is built, so that on a failure drop_stored finds it and destroys it.
  KorvuEnv_set_or_replace_value(env, ENV_TRANSLATE_UNTIME, tr);
  void* model = nullptr;
  const bool done = ErrorMgr_protect(
      node_env_error_mgr(env), [&] { model = TranslateBase_get_dst_model(TRANSLATE_BASE(tr)); });
  if (!done || model == nullptr) {
    drop_stored(env);
    return 1;
  }
  // Left until the model is known to exist; after a failure the executors therefore never refer to
  // the new translation.
  register_trace_executors(env, tr);
  return 0;
}

// TimePkg_is_ready is false afterwards, until the next successful setup.
void TimePkg_drop_untimed_model(KorvuEnv_ptr env) {
  drop_stored(env);
}

// Picks up at the first step the model has not been through, while the translation is built anew
// on each call. A parser failure returns the parser's own code, the later steps return 1.
int TimePkg_go(KorvuEnv_ptr env) {
  cmp_struct_ptr state = Compile_get_state(env);
  OptsHandler_ptr opts = node_env_options(env);
  if (!cmp_struct_get_read_model(state)) {
    const int res = Parser_read_model(env, get_input_file(opts));
    if (res != 0) return res;
  }
  if (!cmp_struct_get_flatten_hrc(state) && CompileFlatten_flatten_smv(env, true) != 0) return 1;
  if (!cmp_struct_get_build_flat_model(state) && Compile_create_flat_model(env) != 0) return 1;
  return TimePkg_setup_time(env);
}

// A stored translation is not enough: the variables must not have been encoded in this
// environment, because the engines used here work on the encodings of the discrete one.
bool TimePkg_is_ready(KorvuEnv_ptr env) {
  cmp_struct_ptr state = Compile_get_state(env);
  return cmp_struct_get_read_model(state) && cmp_struct_get_flatten_hrc(state) &&
         cmp_struct_get_build_flat_model(state) && !cmp_struct_get_encode_variables(state) &&
         stored(env) != nullptr;
}

namespace {

// The problems of the timed model's hierarchy, untimed into the copy of
// the untimed model, in the order of the timed model's lists.
void add_untimed_problems(TranslateUntime_ptr tr, FlatHierarchy_ptr copy, SymbLayer_ptr layer) {
  FlatHierarchy_ptr source =
      static_cast<FlatHierarchy_ptr>(TranslateBase_get_src_model(TRANSLATE_BASE(tr)));
  // Adding puts a problem in front: the untimed ones go in backwards.
  std::vector<node_ptr> kltl;
  // Translation follows the source order and only the insertion is reversed: for problems a, b, c
  // the copy receives c, then b, then a, which leaves a in front.
  for (node_ptr l = FlatHierarchy_get_kltl_problems(source); l != nullptr; l = cdr(l))
    kltl.push_back(TranslateUntime_trans_kltlproblem(tr, car(l), layer));
  std::vector<node_ptr> psynth;
  for (node_ptr l = FlatHierarchy_get_psynth_problems(source); l != nullptr; l = cdr(l))
    psynth.push_back(TranslateUntime_trans_psynth(tr, car(l), layer));
  for (auto it = kltl.rbegin(); it != kltl.rend(); ++it) FlatHierarchy_add_kltl_problem(copy, *it);
  for (auto it = psynth.rbegin(); it != psynth.rend(); ++it)
    FlatHierarchy_add_psynth_problem(copy, *it);
  node_ptr patterns = FlatHierarchy_get_property_patterns(source);
  if (patterns == nullptr) return;
  // The patterns are translated and set as one node, so their order needs no care. A null result
  // leaves the copy as it was.
  node_ptr untimed = TranslateUntime_trans_prop_pattern(tr, patterns, layer, nullptr);
  if (untimed != nullptr) FlatHierarchy_set_property_patterns(copy, untimed);
}

}  // namespace

int TimePkg_write_untimed_model(KorvuEnv_ptr env, FILE* out, bool with_properties) {
  TranslateUntime_ptr tr = stored(env);
  if (tr == nullptr) return 1;
  KorvuEnv_ptr disc = translate_untime_get_disc_env(tr);
  // Declared outside the protected block so that the clean-up sees how far it got: a pointer still
  // null means there is nothing to release.
  FlatHierarchy_ptr copy = nullptr;
  SymbLayer_ptr layer = nullptr;
  SymbTable_ptr st = nullptr;
  // The copy and the monitor layer go also when a translation fails.
  const bool written = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    auto* model = static_cast<FlatHierarchy_ptr>(TranslateBase_get_dst_model(TRANSLATE_BASE(tr)));
    // The properties are set on a copy, so the translation's own model stays without them for
    // later checks and writes.
    copy = FlatHierarchy_copy(model);
    st = FlatHierarchy_get_symb_table(copy);
    if (with_properties) {
      layer = SymbTable_create_layer(st, kMonitorLayer, SYMB_LAYER_POS_DEFAULT);
      // The null class is also the one whose layer names are asked for when writing, so the
      // monitors are declared in the output. check_property puts its layer in the artifacts class
      // instead.
      SymbTable_layer_add_to_class(st, kMonitorLayer, nullptr);
      auto* db = prob_env_prop_db(env);
      NodeMgr_ptr nodes = node_env_node_mgr(disc);
      const struct {
        Prop_Type type;
        int kind;
      } kinds[] = {{Prop_Ctl, SPEC},
                   {Prop_Ltl, LTLSPEC},
                   {Prop_Psl, PSLSPEC},
                   {Prop_Invar, INVARSPEC},
                   {Prop_Compute, COMPUTE}};
      for (const auto& k : kinds) {
        NodeList_ptr props = PropDbAccessor_get_props_of_type(db, k.type);
        node_ptr list = nullptr;
        NODE_LIST_FOREACH(props, it) {
          auto prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
          Prop_ptr untimed = TranslateBase_trans_property(TRANSLATE_BASE(tr), prop, layer);
          // The specification node is made in the discrete node manager and stays in the list
          // after the untimed property is destroyed.
          node_ptr spec = NodeMgr_find_node(nodes, k.kind, Prop_get_expr(untimed), nullptr);
          list = NodeMgr_new_node(nodes, CONS, spec, list);
          Prop_destroy(untimed);
        }
        NodeList_destroy(props);
        // With no property of this type the copy keeps what it had in that place.
        if (list == nullptr) continue;
        // Putting each new element in front turned p1, p2, p3 into p3, p2, p1; this second pass
        // restores the order of the property database.
        node_ptr reversed = nullptr;
        for (node_ptr l = list; l != nullptr; l = cdr(l)) {
          reversed = NodeMgr_new_node(nodes, CONS, car(l), reversed);
        }
        if (k.kind == SPEC) FlatHierarchy_set_spec(copy, reversed);
        if (k.kind == LTLSPEC) FlatHierarchy_set_ltlspec(copy, reversed);
        if (k.kind == PSLSPEC) FlatHierarchy_set_pslspec(copy, reversed);
        if (k.kind == INVARSPEC) FlatHierarchy_set_invarspec(copy, reversed);
        if (k.kind == COMPUTE) FlatHierarchy_set_compute(copy, reversed);
      }
      add_untimed_problems(tr, copy, layer);
    }
    Compile_WriteFlattenModel(disc, out, st, SymbTable_get_class_layer_names(st, nullptr),
                              "MODULE main", copy, true);
    fflush(out);
  });
  // The copy goes before the layer, whose symbol table is reached through st, read from the copy
  // while it still existed.
  if (copy != nullptr) FlatHierarchy_destroy(copy);
  if (layer != nullptr) SymbTable_remove_layer(st, layer);
  return written ? 0 : 1;
}

// k counts only with bmc, as the IC3 run has no bound; abstraction counts only without it.
int TimePkg_check_invar_properties(KorvuEnv_ptr env, Olist_ptr props, int k, bool abstraction,
                                   bool bmc, std::string* reason) {
  return check_properties(env, props, k, abstraction, bmc, reason);
}

int TimePkg_check_ltl_properties(KorvuEnv_ptr env, Olist_ptr props, int k, bool bmc,
                                 std::string* reason) {
  // The k-zeno check takes no abstraction flag; true here keeps check_property from advising the
  // user to turn abstraction on. k bounds the run with and without bmc.
  return check_properties(env, props, k, true, bmc, reason);
}

bool TimePkg_can_simulate(KorvuEnv_ptr env) {
  return TimePkg_is_ready(env);
}

int TimePkg_simulate(KorvuEnv_ptr env, const char* constraint, int mode, int steps, bool look_ahead,
                     bool constr_is_curr, bool verbose, bool print) {
  TranslateUntime_ptr tr = stored(env);
  if (tr == nullptr) return 1;
  KorvuEnv_ptr disc = translate_untime_get_disc_env(tr);
  auto* disc_mgr = trace_env_trace_mgr(disc);
  OptsHandler_ptr opts = node_env_options(disc);
  const int saved = get_verbose_level(opts);
  // Raises the level to 1 at least and never lowers it: 0 becomes 1, 3 stays 3. The saved level is
  // put back below whether or not the simulation succeeded.
  if (verbose && saved < 1) set_verbose_level(opts, 1);
  // The simulation logs its steps on the discrete environment's logger,
  // which writes where the model's errors go.
  int res = Quendle_simulate_pick_state(disc, disc_mgr, nullptr, constraint, mode, false, false);
  // The steps start from the state just picked, so they are tried only when the pick succeeded.
  if (res == 0) {
    res = Quendle_simulate(disc, nullptr, constraint, mode, steps, true, look_ahead, constr_is_curr,
                           false, false);
  }
  set_verbose_level(opts, saved);
  Trace_ptr simulated = brox_simulate_get_curr_sim_trace(disc);
  if (res != 0 || simulated == nullptr) return 1;
  // The current simulation trace stays with the simulator and is not destroyed here; its timed
  // translation is registered with the timed trace manager, and the index obtained there is the
  // one printed.
  Trace_ptr timed = TranslateBase_trans_trace(TRANSLATE_BASE(tr), simulated);
  auto* mgr = trace_env_trace_mgr(env);
  const int index = TraceMgr_register_trace(mgr, timed);
  if (print) TraceMgr_execute_plugin(mgr, nullptr, TraceMgr_get_default_plugin(mgr), index);
  return 0;
}
