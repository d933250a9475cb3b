/*
 * Decides a CTL property by an emptiness test: it holds when no initial state is at once fair,
 * within the state constraints and outside the set that satisfies the formula. When such states
 * remain and counterexamples are enabled, one of them seeds a path that explain extends, and the
 * path becomes a registered trace tied to the property. The logging helper here also serves the
 * COMPUTE checks.
 */
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"

void print_spec(OStream_ptr stream, Prop_ptr prop, int method) {
  OStream_printf(stream, "specification ");
  Prop_print(prop, stream, static_cast<PropDb_PrintFmt>(method));
  OStream_printf(stream, " ");
}

void mc_log_evaluating(KorvuEnv_ptr env, Prop_ptr prop) {
  OptsHandler_ptr opts = node_env_options(env);
  if (get_verbose_level(opts) <= 0) return;
  Logger_ptr logger = node_env_logger(env);
  Logger_log(logger, "evaluating ");
  // The property text goes to the logger's own stream so that it lands between the two Logger_log
  // calls, on one line.
  print_spec(Logger_get_ostream(logger), prop, get_prop_print_method(opts));
  Logger_log(logger, "\n");
}

void mc_show_counterexample(KorvuEnv_ptr env, Prop_ptr prop, Trace_ptr trace) {
  StreamMgr_ptr streams = node_env_streams(env);
  OStream_ptr out = StreamMgr_get_output_ostream(streams);
  OStream_printf(out, "-- as demonstrated by the following execution sequence\n");
  OStream_flush(out);
  TraceMgr_ptr tmgr = trace_env_trace_mgr(env);
  const int index = TraceMgr_register_trace(tmgr, trace);
  TraceMgr_execute_plugin(tmgr, nullptr, -1, -1);
  // The property stores the index plus one, so a trace registered at index 0 is recorded as number
  // 1.
  Prop_set_trace(prop, index + 1);
}

void Mc_CheckCTLSpec(KorvuEnv_ptr env, Prop_ptr prop) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  const int method = get_prop_print_method(opts);
  mc_log_evaluating(env, prop);
  BddFsm_ptr fsm = Prop_compute_ground_bdd_fsm(env, prop);
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  node_ptr f = Prop_get_expr_core(prop);

  bdd_ptr sat = eval_ctl_spec(fsm, enc, f, nullptr);
  bdd_ptr inv = BddFsm_get_state_constraints(fsm);
  // The formula fails in the complement of sat, which is then cut down to constrained, fair and
  // initial states. With initial states {s0, s1}, both fair, and sat = {s0}, bad_init ends as {s1}
  // and the verdict is false.
  bdd_ptr not_sat = bdd_not(dd, sat);
  bdd_ptr bad = bdd_and(dd, inv, not_sat);
  bdd_free(dd, sat);
  bdd_free(dd, inv);
  bdd_free(dd, not_sat);
  bdd_ptr fair = BddFsm_get_fair_states(fsm);
  // With no fair state, bad becomes empty below and the property is reported true whatever the
  // formula says; the warning tells the user why.
  if (bdd_is_false(dd, fair)) {
    ErrorMgr_warning_fsm_fairness_empty(node_env_error_mgr(env));
  }
  bdd_and_accumulate(dd, &bad, fair);
  bdd_free(dd, fair);
  bdd_ptr init = BddFsm_get_init(fsm);
  bdd_ptr bad_init = bdd_and(dd, init, bad);
  bdd_free(dd, init);
  bdd_free(dd, bad);

  OStream_ptr out = StreamMgr_get_output_ostream(streams);
  OStream_printf(out, "-- ");
  print_spec(out, prop, method);
  const bool holds = bdd_is_false(dd, bad_init);
  OStream_printf(out, holds ? "is true\n" : "is false\n");
  Prop_set_status(prop, holds ? Prop_True : Prop_False);

  if (!holds && opt_counter_examples(opts)) {
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    bdd_ptr s = BddEnc_pick_one_state(enc, bad_init);
    // The cell takes over the reference to s; the loop at the end gives it back.
    node_ptr start = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(s), nullptr);
    node_ptr path = explain(fsm, enc, start, f, nullptr);
    // Null means the formula offered nothing to extend, and the trace then shows just the chosen
    // initial state.
    if (path == nullptr) path = start;
    node_ptr ordered = reverse(path);  // oldest first
    std::string desc = std::string(Prop_get_type_as_string(prop)) + " Counterexample";
    SexpFsm_ptr sexp = Prop_get_scalar_sexp_fsm(prop);
    if (sexp == nullptr) sexp = fsm_env_sexp_fsm(env);
    Trace_ptr trace = Mc_create_trace_from_bdd_state_input_list(
        enc, SexpFsm_get_symbols_list(sexp), desc.c_str(), TRACE_TYPE_CNTEXAMPLE, ordered);
    mc_show_counterexample(env, prop, trace);
    for (node_ptr l = ordered; l != nullptr;) {
      node_ptr next = cdr(l);
      bdd_free(dd, reinterpret_cast<bdd_ptr>(car(l)));
      NodeMgr_free_node(nodes, l);
      l = next;
    }
  }
  bdd_free(dd, bad_init);
  OStream_flush(out);
}
