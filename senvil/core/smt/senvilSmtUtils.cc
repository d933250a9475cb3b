/*
 * Gathers the helpers through which the hybrid layer uses the SMT solver: reading formulas back
 * from it, adding properties, timing, and setting up or taking down encoders. The encoders form a
 * chain, Boolean, then BDD, then solver, each built on the one before, so they are made in that
 * order and removed in the opposite one. One pair of functions makes and destroys a private chain
 * held by the caller; another fills and empties the chain stored in the environment. Formulas come
 * back as timed expressions joined into one conjunction.
 */
#include "senvil/core/smt/senvilSmtUtils.h"

#include <regex.h>
#include <sys/resource.h>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/utils/OrdGroups.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "smtsolver/api/quendle.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "tabri/core/quendle/exec/BroxEvaluator.h"

namespace {

KorvuEnv_ptr env_of(BroxEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(enc));
}

// The common signature of the solver's unsat core and asserted formula queries, which lets one
// function serve both.
typedef brox_term* (*Query)(brox_env, size_t*);

// The conjunction of the formulas a query lists; null when it failed.
node_ptr conjunction(BroxEnc_ptr enc, Query query, bool log_first) {
  KorvuEnv_ptr env = env_of(enc);
  brox_env solver = BroxEnc_get_environment(enc);
  size_t n = 0;
  brox_term* terms = query(solver, &n);
  // Null means that the query failed. An empty list is different: it passes through the loop
  // untouched and gives the constant true.
  if (terms == nullptr) return nullptr;
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  // Only the first term of the core is logged, and only from verbosity 5 on; n > 0 guards the
  // access to terms[0].
  if (log_first && n > 0 && opt_verbose_level_ge(node_env_options(env), 5)) {
    char* text = brox_term_repr(terms[0]);
    Logger_log(node_env_logger(env), "Unsat core: %s\n", text != nullptr ? text : "");
    brox_free(text);
  }
  node_ptr res = ExprMgr_true(em);
  for (size_t i = 0; i < n; ++i) {
    res = ExprMgr_and(em, res, BroxEnc_term_to_timed_expr(enc, terms[i]));
  }
  // The solver hands the array over to its caller, so it is released here once the terms have been
  // converted.
  brox_free(terms);
  return res;
}

// Turns a failed query into an internal error that carries the solver's last message, so callers
// of the two functions below need not test for null.
node_ptr checked(BroxEnc_ptr enc, Query query, bool log_first) {
  node_ptr res = conjunction(enc, query, log_first);
  if (res == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(enc)),
                            "An error occured while computing the unsat core: %s\n",
                            brox_last_error_message(BroxEnc_get_environment(enc)));
  }
  return res;
}

}  // namespace

node_ptr sen_vil_utils_get_unsat_core(BroxEnc_ptr enc) {
  return checked(enc, brox_get_unsat_core, true);
}

node_ptr sen_vil_utils_get_asserted_formulas(BroxEnc_ptr enc) {
  return checked(enc, brox_get_asserted_formulas, false);
}

// Unlike sen_vil_utils_get_asserted_formulas, a failed query raises nothing and gives true, which
// a caller cannot tell from an empty set of assertions.
node_ptr sen_vil_utils_get_asserted_expr(BroxEnc_ptr enc) {
  node_ptr res = conjunction(enc, brox_get_asserted_formulas, false);
  return res != nullptr ? res : ExprMgr_true(wff_env_expr_mgr(env_of(enc)));
}

int senvil_utils_prop_db_create_and_add(KorvuEnv_ptr env, PropDbAccessor_ptr db, SymbTable_ptr st,
                                        node_ptr expr, Prop_Type type) {
  // A property with a type takes the database's own route. Only an untyped one is built, type
  // checked and added by hand below.
  if (type != Prop_NoType) return PropDbAccessor_prop_create_and_add(db, st, expr, type);
  Prop_ptr prop = Prop_create_partial(env, expr, Prop_NoType);
  if (TypeChecker_is_specification_wellformed(SymbTable_get_type_checker(st),
                                              Prop_get_expr(prop))) {
    const int index = PropDbAccessor_add(db, prop);
    // Once it is added, the property belongs to the database and must not be destroyed here. An
    // ill-typed property, or one the database refuses with a negative index, falls through to
    // Prop_destroy and gives -1.
    if (index >= 0) return index;
  } else {
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_print_error(streams, "ERROR: Property \"");
    Prop_print(prop, StreamMgr_get_error_ostream(streams),
               static_cast<PropDb_PrintFmt>(get_prop_print_method(node_env_options(env))));
    StreamMgr_print_error(streams, "\b\" is not correct or not well typed.\n");
  }
  Prop_destroy(prop);
  return -1;
}

// User CPU time of the whole process, so waiting and time spent in the kernel do not count: 2
// seconds and 500000 microseconds give 2.5.
double sen_vil_stats_get_time() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

void sen_vil_stats_start_timer(double* start) {
  *start = sen_vil_stats_get_time();
}

// The same variable holds the start time before the call and the elapsed seconds after it: started
// at 1.5 and stopped at 4.0, it ends as 2.5. It must be started again before another stop.
void sen_vil_stats_stop_timer(double* start) {
  *start = sen_vil_stats_get_time() - *start;
}

void sen_vil_stats_print_timer(StreamMgr_ptr streams, const char* label, double seconds) {
  StreamMgr_print_error(streams, "%s: %f\n", label, seconds);
}

void sen_vil_stats_print_proc(KorvuEnv_ptr env, const char* label, int id, node_ptr name) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "PROCESS %s: ID: %d\n", label, id);
  StreamMgr_print_error(streams, "PROCESS %s NAME: ", label);
  StreamMgr_nprint_output(streams, node_env_wff_printer(env), "%N", name);
  StreamMgr_print_error(streams, "\n");
}

// The pattern is an extended regular expression and may match anywhere in the text: "ab" is found
// in "xaby", and a full match needs ^ and $. REG_NOSUB is enough because only the yes or no is
// used. Each call compiles the pattern and frees it again.
bool sen_vil_match_pattern(KorvuEnv_ptr env, const char* pattern, const char* text) {
  regex_t re;
  if (regcomp(&re, pattern, REG_EXTENDED | REG_NOSUB) != 0) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: processing regular expression: %s",
                            "senvil/core/utils/senvil_utils", __LINE__, __func__, pattern);
  }
  const bool found = regexec(&re, text, 0, nullptr, 0) == 0;
  regfree(&re);
  return found;
}

BroxEnc_ptr sen_vil_utils_new_menc(BddEnc_ptr bdd, bool unsat_core, bool interpolation,
                                   bool tracing, const char* tracing_file) {
  // Set on the environment before the encoder is made; without tracing the name is set to null, so
  // one from an earlier call does not stay.
  brox_set_tracing_filename(EnvObject_get_environment(ENV_OBJECT(bdd)),
                            tracing ? tracing_file : nullptr);
  // Names and values alternate, and a null ends the list, so an option is added as a pair before
  // that null.
  const char* options[] = {"model_generation",
                           "true",
                           "shallow_incrementality",
                           "false",
                           "dpll.branching_random_frequency",
                           "0",
                           "dpll.branching_initial_phase",
                           // Without a trailing blank: the option reader takes
                           // digits only and would refuse "2 " silently.
                           "2",
                           "theory.la.pure_equality_filtering",
                           "true",
                           "theory.la.split_rat_eq",
                           "false",
                           "theory.la.enabled",
                           "true",
                           "theory.euf.enabled",
                           "true",
                           "theory.arr.enabled",
                           "true",
                           "theory.bv.enabled",
                           "true",
                           "unsat_core_generation",
                           unsat_core ? "1" : "0",
                           "interpolation",
                           interpolation ? "true" : "false",
                           nullptr};
  // Interpolation is passed twice, as an argument and within the options, and both come from the
  // same flag.
  return brox_bmc_new_encoder_ext(bdd, interpolation, options);
}

BroxEnc_ptr sen_vil_utils_create_all_enc(SymbTable_ptr st, bool unsat_core, bool interpolation,
                                         bool tracing, const char* tracing_file) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  BoolEnc_ptr boolean = BoolEnc_create(st);
  // The layers are committed to the Boolean encoder before the BDD encoder is built on it, and to
  // the BDD encoder before the solver encoder is.
  sen_vil_utils_commit_all_st_layers(BASE_ENC(boolean), st, true);
  BddEnc_ptr bdd = BddEnc_create(st, boolean, dd_env_vars_handler(env), OrdGroups_create());
  sen_vil_utils_commit_all_st_layers(BASE_ENC(bdd), st, true);
  return sen_vil_utils_new_menc(bdd, unsat_core, interpolation, tracing, tracing_file);
}

namespace {

void remove_layers_and_destroy(BaseEnc_ptr enc, void (*destroy)(BaseEnc_ptr)) {
  // Works on a copy, because removing a layer changes the encoder's own list of committed layers
  // while the loop would still be walking it. The encoder is destroyed only after its layers are
  // gone.
  NodeList_ptr layers = NodeList_copy(BaseEnc_get_committed_layers(enc));
  NODE_LIST_FOREACH(layers, it) {
    BaseEnc_remove_layer(
        enc, SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it))));
  }
  NodeList_destroy(layers);
  destroy(enc);
}

}  // namespace

void sen_vil_utils_destroy_all_enc(BroxEnc_ptr enc) {
  // Both lower encoders are fetched first, since they are reached through the solver encoder,
  // which is the first to be destroyed.
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(enc);
  BoolEnc_ptr boolean = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd));
  remove_layers_and_destroy(
      BASE_ENC(enc), [](BaseEnc_ptr e) { BroxEnc_destroy(reinterpret_cast<BroxEnc_ptr>(e)); });
  remove_layers_and_destroy(BASE_ENC(bdd), [](BaseEnc_ptr e) { BddEnc_destroy(BDD_ENC(e)); });
  remove_layers_and_destroy(BASE_ENC(boolean), [](BaseEnc_ptr e) { BoolEnc_destroy(BOOL_ENC(e)); });
}

void sen_vil_utils_reset_menc(BroxEnc_ptr enc) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  if (opt_verbose_level_gt(node_env_options(env), 1)) {
    Logger_log(node_env_logger(env),
               "WARNING: resetting menc explicitly adding WORD and LRA theories.\n");
  }
  // The solver takes every theory a term needs: only the reset is left.
  BroxEnc_reset_assertions(enc);
}

// May be called on an environment that has some of the encoders already: a missing one is created,
// and an existing one is kept. The order follows the chain, Boolean before BDD before solver.
void senvil_utils_init_encodings(KorvuEnv_ptr env) {
  auto* st = compile_env_symb_table(env);
  const bool has_model = SymbTable_has_layer(st, "model");
  auto commit = [&](const char* key) {
    auto* enc = BASE_ENC(KorvuEnv_get_value(env, key));
    // Without a "model" layer in the symbol table the encoders are still created, but nothing is
    // committed. The occurrence test keeps the layer from being committed twice to the same
    // encoder.
    if (has_model && !BaseEnc_layer_occurs(enc, "model")) BaseEnc_commit_layer(enc, "model");
  };
  if (!KorvuEnv_has_value(env, ENV_BOOL_ENCODER)) Enc_init_bool_encoding(env);
  commit(ENV_BOOL_ENCODER);
  if (!KorvuEnv_has_value(env, ENV_BDD_ENCODER))
    Enc_init_bdd_encoding(env, get_input_order_file(node_env_options(env)));
  commit(ENV_BDD_ENCODER);
  if (!KorvuEnv_has_value(env, ENV_BROX_ENCODER)) Brox_init_brox_encoding(env);
  commit(ENV_BROX_ENCODER);
  // The evaluator is built on the solver encoder, so this has to follow its creation above.
  TraceMgr_register_evaluator(trace_env_trace_mgr(env),
                              BASE_EVALUATOR(BroxEvaluator_create(Brox_get_brox_encoding(env))));
}

void senvil_utils_deinit_encodings(KorvuEnv_ptr env) {
  // The solver encoder gives up the layer first and the Boolean one last, the reverse of the
  // commits. The encoders themselves stay in the environment, so senvil_utils_init_encodings can
  // commit a new model to them.
  for (const char* key : {ENV_BROX_ENCODER, ENV_BDD_ENCODER, ENV_BOOL_ENCODER}) {
    if (!KorvuEnv_has_value(env, key)) continue;
    auto* enc = BASE_ENC(KorvuEnv_get_value(env, key));
    if (BaseEnc_layer_occurs(enc, "model")) BaseEnc_remove_layer(enc, "model");
  }
}

void senvil_utils_print_res_trace(KorvuEnv_ptr env, StreamMgr_ptr streams, Trace_ptr trace,
                                  const char* header) {
  // With counterexamples switched off, not even the header is printed.
  if (!opt_counter_examples(node_env_options(env))) return;
  StreamMgr_print_output(streams, "%s", header);
  auto* mgr = trace_env_trace_mgr(env);
  NodeList_ptr layers = SymbTable_get_layers(compile_env_symb_table(env));
  // Every layer of the symbol table is made known to the trace manager before printing, including
  // ones added since the last call; the test avoids registering a name twice.
  NODE_LIST_FOREACH(layers, it) {
    const char* name =
        SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it)));
    if (!TraceMgr_is_layer_registered(mgr, name)) TraceMgr_register_layer(mgr, name);
  }
  // Trace identifiers count from 1 and the call takes an index from 0, so trace 3 is passed as 2.
  // The trace must therefore already be registered with this manager.
  TraceMgr_execute_plugin(mgr, nullptr, -1, Trace_get_id(trace) - 1);
}
