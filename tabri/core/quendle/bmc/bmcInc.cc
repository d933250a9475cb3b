/*
 * Checks invariants one bound after another on incremental SMT encoders, either by searching for
 * counterexamples alone or by k-induction with one encoder (zigzag) or two (dual). Each check
 * fills a BroxInvarCheck with machine and invariant, runs its queries in a guarded callback and
 * closes the check at the end. Path increments stay asserted from bound to bound, while the
 * negated property goes above a backtrack point so that it can be popped before the next bound. A
 * counterexample has to be read from the encoder before that pop. Results leave the callback
 * through locals captured by reference, and the verdict is reported after it, except in the
 * single-step variant, which returns its trace.
 */
#include "tabri/core/quendle/bmc/bmcInc.h"

#include <algorithm>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcGen.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

node_ptr negated_at(KorvuEnv_ptr env, node_ptr p, int t) {
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  return ExprMgr_not(mgr, BroxBmc_untimed_expr_to_time(mgr, p, t));
}

void print_undecided(const BroxInvarCheck& check, int bound) {
  StreamMgr_print_output(node_env_streams(check.env),
                         "-- no proof or counter-example found with bound %d\n", bound);
  brox_bmc_log_for_invar(check.env, check.prop);
}

// The verdict of zigzag and dual.
void report(BroxInvarCheck* check, bool proved, bool refuted, int bound, int trace_index,
            bool hidden) {
  if (proved) {
    StreamMgr_ptr streams = node_env_streams(check->env);
    StreamMgr_print_output(streams, "-- ");
    brox_bmc_print_invar(check->env, check->prop);
    StreamMgr_print_output(streams, "is true\n");
    Prop_set_status(check->prop, Prop_True);
  } else if (refuted) {
    // The verdict is always printed, the trace only when traces are shown.
    brox_bmc_report_false(check, trace_index, bound, true, !hidden);
  }
}

}  // namespace

// Examines the bounds in windows of step times, with one query per window. For k = 7 and step = 3
// the windows are 0 .. 2, 3 .. 5 and 6 .. 7, the last one cut off at k. It can refute the property
// but never proves it.
int BroxBmc_SolveInvar_falsification_incremental(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop,
                                                 int k, int step) {
  const bool shown = !brox_bmc_traces_hidden(env);
  BroxInvarCheck check;
  if (!brox_invar_check_open(
          env, prop, enc, nullptr,
          "\nGenerating BMC invariant problem for falsification incremental algorithm.\n",
          &check)) {
    return 0;
  }
  // A step below 1 would never advance: it is taken as 1.
  if (step < 1) step = 1;
  bool found = false;
  int last = 0, trace_index = -1;
  brox_invar_check_guarded(&check, [&] {
    BroxEnc_reset_assertions(enc);
    // With a negative bound no query is made and found stays false, so nothing is reported.
    if (k < 0) return;
    ExprMgr_ptr mgr = wff_env_expr_mgr(env);
    SexpFsm_ptr fsm = check.fsm;
    node_ptr p = check.invariant;
    StreamMgr_ptr streams = node_env_streams(env);
    for (int first = 0;; first += step) {
      last = std::min(first + step - 1, k);
      BroxEnc_assert_expr(enc,
                          Brox_Bmc_Gen_InvarProblem_Falsification_incremental(enc, fsm, p, first));
      for (int t = first + 1; t <= last; ++t) {
        // Inside the window the path grows without assuming the property, because the query below
        // asks whether it fails at any of these times.
        BroxEnc_assert_expr(enc, Brox_Bmc_Gen_unrolling_fragment(enc, fsm, t));
      }
      // Only the disjunction of violations goes above this point. The path below it is kept for
      // the following windows.
      BroxEnc_push_backtrack_point(enc);
      node_ptr violated = negated_at(env, p, first);
      for (int t = first + 1; t <= last; ++t)
        violated = ExprMgr_or(mgr, violated, negated_at(env, p, t));
      BroxEnc_assert_expr(enc, violated);
      if (BroxEnc_solve(enc) == 1) {
        found = true;
        // Leaves without popping, as the model is still needed for the trace; the pop follows once
        // the trace has been built.
        break;
      }
      StreamMgr_print_output(streams, "-- no counterexample ");
      if (shown) {
        StreamMgr_print_output(streams, "found for ");
        brox_bmc_print_invar(env, check.prop);
      }
      StreamMgr_print_output(streams, "up to %d\n", first);
      BroxEnc_pop_backtrack_point(enc);
      // Now that the window is done, the property is added for its times except the last. After 0
      // .. 2 this asserts it at 0 and 1, and the increment for 3, which opens the next window,
      // adds it at 2.
      for (int t = first + 1; t <= last; ++t) {
        BroxEnc_assert_expr(enc,
                            Brox_Bmc_Gen_InvarProblem_Falsification_incremental(enc, fsm, p, t));
      }
      if (first + step > k) break;
    }
    if (!found) return;
    // The trace extends to the end of the window, so the violation may lie at an earlier time than
    // last.
    trace_index = brox_bmc_counterexample(&check, enc, "BROX BMC counterexample", last);
    BroxEnc_pop_backtrack_point(enc);
  });
  if (found) brox_bmc_report_false(&check, trace_index, last, shown, shown);
  brox_invar_check_close(&check);
  return 0;
}

// Leaves the increment of k on the encoder and withdraws only the negated property, so calls must
// come with k = 0, 1, 2 and so on, on the same encoder. The assertions are not reset here, and no
// verdict is set on the property. Returns null when the query finds no counterexample.
Trace_ptr BroxBmc_SolveInvar_falsification_incremental_step(KorvuEnv_ptr env, BroxEnc_ptr enc,
                                                            Prop_ptr prop, int k) {
  // Runs whatever the property's status: the caller drives the bounds.
  BroxInvarCheck check;
  brox_invar_check_start(env, prop, enc, nullptr, &check);
  Trace_ptr trace = nullptr;
  brox_invar_check_guarded(&check, [&] {
    BroxEnc_assert_expr(enc, Brox_Bmc_Gen_InvarProblem_Falsification_incremental(
                                 enc, check.fsm, check.invariant, k));
    BroxEnc_push_backtrack_point(enc);
    BroxEnc_assert_expr(enc, negated_at(env, check.invariant, k));
    if (BroxEnc_solve(enc) == 1) {
      SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
      // The trace covers the state, frozen and input variables of the layers committed to this
      // encoder. The list is owned here and destroyed once the trace has been built.
      NodeList_ptr vars =
          SymbTable_get_layers_sf_i_vars(st, BaseEnc_get_committed_layer_names(BASE_ENC(enc)));
      trace = Brox_create_trace_from_brox_model(enc, vars, TRACE_TYPE_CNTEXAMPLE,
                                                "BROX BMC Counterexample", k);
      NodeList_destroy(vars);
      if (trace != nullptr && opt_verbose_level_gt(node_env_options(env), 0)) {
        Logger_log(node_env_logger(env),
                   "-- a trace is available as demonstrated by the following execution sequence\n");
        auto* traces = trace_env_trace_mgr(env);
        TraceOpt_ptr opts = TraceOpt_create_from_env(env);
        TracePlugin_action(
            TraceMgr_get_plugin_at_index(traces, TraceMgr_get_default_plugin(traces)), trace, opts);
        TraceOpt_destroy(opts);
      }
    }
    BroxEnc_pop_backtrack_point(enc);
  });
  brox_invar_check_close(&check);
  return trace;
}

// One encoder answers both queries of a bound. The common path lies at the bottom, the negated
// property above it, and on top INIT for the base query, which is then replaced by uniqueness for
// the step query.
int BroxBmc_SolveInvar_ZigZag(KorvuEnv_ptr env, Prop_ptr prop, BroxEnc_ptr enc, int k) {
  const bool hidden = brox_bmc_traces_hidden(env);
  BroxInvarCheck check;
  if (!brox_invar_check_open(env, prop, enc, nullptr,
                             "\nGenerating BMC invariant problem for zigzag algorithm.\n",
                             &check)) {
    return 0;
  }
  bool proved = false, refuted = false;
  int bound = 0, trace_index = -1;
  brox_invar_check_guarded(&check, [&] {
    SexpFsm_ptr fsm = check.fsm;
    node_ptr p = check.invariant;
    // Declared outside the callback because the report needs the bound at which the loop stopped.
    // If all bounds are used up it ends at k+1, which is not reported.
    for (bound = 0; bound <= k; ++bound) {
      BroxEnc_assert_expr(enc, Brox_Bmc_Gen_InvarProblem_Zigzag_common(enc, fsm, p, bound));
      BroxEnc_push_backtrack_point(enc);
      BroxEnc_assert_expr(enc, negated_at(env, p, bound));
      BroxEnc_push_backtrack_point(enc);
      BroxEnc_assert_expr(enc, Brox_Bmc_Gen_InvarProblem_Zigzag_base_init(enc, fsm));
      if (BroxEnc_solve(enc) == 1) {
        refuted = true;
        trace_index = brox_bmc_counterexample(&check, enc, "BROX BMC Counterexample", bound);
        BroxEnc_pop_backtrack_point(enc);
        return;
      }
      // INIT must go before the step query, which has to cover paths from any state. Otherwise an
      // unsatisfiable answer would only repeat the base result.
      BroxEnc_pop_backtrack_point(enc);
      BroxEnc_assert_expr(enc, Brox_Bmc_Gen_InvarProblem_Zigzag_uniqueness(enc, fsm, bound));
      // Only the answer 0 is a proof; anything else leaves this bound undecided. The proof also
      // rests on the base queries of bounds 0 .. bound, which is why the base query comes first.
      // At bound 1 the step query asks for a transition from a state with the property to a
      // different state without it.
      proved = BroxEnc_solve(enc) == 0;
      BroxEnc_pop_backtrack_point(enc);
      if (proved) return;
      print_undecided(check, bound);
    }
  });
  report(&check, proved, refuted, bound, trace_index, hidden);
  brox_invar_check_close(&check);
  return 0;
}

// Keeps the two halves of the induction on separate encoders, so INIT can stay asserted on
// base_enc and uniqueness on step_enc, and neither has to be withdrawn between bounds.
int BroxBmc_SolveInvar_Dual(KorvuEnv_ptr env, BroxEnc_ptr base_enc, BroxEnc_ptr step_enc,
                            Prop_ptr prop, int k) {
  const bool hidden = brox_bmc_traces_hidden(env);
  BroxInvarCheck check;
  if (!brox_invar_check_open(env, prop, base_enc, step_enc,
                             "\nGenerating BMC invariant problem for dual algorithm.\n", &check)) {
    return 0;
  }
  bool proved = false, refuted = false;
  int bound = 0, trace_index = -1;
  brox_invar_check_guarded(&check, [&] {
    SexpFsm_ptr fsm = check.fsm;
    node_ptr p = check.invariant;
    for (bound = 0; bound <= k; ++bound) {
      BroxEnc_assert_expr(base_enc, Brox_Bmc_Gen_InvarProblem_Dual_base(base_enc, fsm, p, bound));
      BroxEnc_push_backtrack_point(base_enc);
      BroxEnc_assert_expr(base_enc, negated_at(env, p, bound));
      refuted = BroxEnc_solve(base_enc) == 1;
      if (refuted) {
        // Read before the pop below, while the solver still holds the model of this query.
        trace_index = brox_bmc_counterexample(&check, base_enc, "BROX BMC counterxample", bound);
      }
      BroxEnc_pop_backtrack_point(base_enc);
      // A refuted bound ends the search before step_enc is extended, so proved and refuted are
      // never both true.
      if (refuted) return;
      BroxEnc_assert_expr(step_enc, Brox_Bmc_Gen_InvarProblem_Dual_step(step_enc, fsm, p, bound));
      BroxEnc_push_backtrack_point(step_enc);
      BroxEnc_assert_expr(step_enc, negated_at(env, p, bound));
      proved = BroxEnc_solve(step_enc) == 0;
      BroxEnc_pop_backtrack_point(step_enc);
      if (proved) return;
      print_undecided(check, bound);
    }
  });
  report(&check, proved, refuted, bound, trace_index, hidden);
  brox_invar_check_close(&check);
  return 0;
}
