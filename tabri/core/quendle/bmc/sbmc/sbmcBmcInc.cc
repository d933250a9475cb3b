/*
 * Checks an LTL property by growing one solver problem bound by bound, looking for a
 * counterexample at each bound and, if completeness is asked for, for a proof that none can
 * follow. A run is started once, extended for k = 0, 1, 2 and so on without gaps, closed at a
 * bound inside a backtrack point, and finished once. BroxSbmcRun carries the formula, variable
 * record, translation map and loop expressions between these steps. What extending asserts stays
 * for later bounds, while what closing asserts is popped. The outer entry points own the encoder
 * and turn errors into a return code.
 */
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"

namespace {

// Setup and shutdown find the layer by this name, so both must use the same one.
constexpr const char* kLayer = "LTL translation vars";

void assert_all(BroxEnc_ptr enc, const BroxSbmcConstraints& constraints) {
  for (node_ptr c : constraints) BroxEnc_assert_expr(enc, c);
}

void print_property(KorvuEnv_ptr env, OStream_ptr stream, Prop_ptr prop) {
  print_spec(stream, prop, get_prop_print_method(node_env_options(env)));
}

// Looks at the declared state variables only (STT_VAR) and stops at the first hit.
bool has_infinite_precision_var(SymbTable_ptr st) {
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_VAR); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr v = SymbTable_iter_get_symbol(st, &iter);
    if (SymbType_is_infinite_precision(SymbTable_get_var_type(st, v))) return true;
  }
  return false;
}

}  // namespace

// Sets up what does not depend on the bound. The order matters: the layer setup fills the map that
// the state vectors and the base constraints use, and the relevant variables are looked up once
// the record exists.
void brox_sbmc_run_start(KorvuEnv_ptr env, BroxEnc_ptr enc, SexpFsm_ptr fsm, Prop_ptr prop,
                         bool virtual_unrolling, BroxSbmcRun* run) {
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  node_ptr f = brox_sbmc_make_boolean_formula(env, prop);
  run->formula = f;
  // Assertions left in the encoder from earlier use would otherwise constrain this run.
  BroxEnc_reset_assertions(enc);
  run->record = brox_sbmc_state_vars_create(env);
  NodeList_ptr state_vars = Brox_Bmc_Model_GetStateVars(enc, fsm);
  NodeList_concat_unique(run->record->trans_state_vars, state_vars);
  NodeList_destroy(state_vars);
  node_ptr simple_path = nullptr;
  Brox_Sbmc_inc_setup_layer(fsm, enc, kLayer, run->record, f, virtual_unrolling, false,
                            &simple_path, &run->map);
  brox_sbmc_find_relevant_vars(env, run->record, fsm, f);
  // Taken at time 0 once and reused at every bound, so all loop constraints speak of the same
  // variable.
  run->loop_exists = BroxBmc_untimed_expr_to_time(mgr, run->record->LoopExists_var, 0);
  const int L = brox_sbmc_L_state(), E = brox_sbmc_E_state();
  brox_sbmc_init_state_vector(enc, f, run->map, L, run->record->LastState_var, run->loop_exists);
  brox_sbmc_init_state_vector(enc, f, run->map, E, run->record->LastState_var, run->loop_exists);
  BroxEnc_assert_expr(enc, BroxBmc_Model_GetInitI(enc, fsm, brox_sbmc_real_k(0)));
  assert_all(enc, brox_sbmc_unroll_base(enc, f, run->map, run->loop_exists, true));
}

// Adds the permanent constraints of bound k. It must be called with consecutive k from 0, because
// it links state tk to tk - 1 and relies on vectors made by the call before. previous is the bound
// extended last and is passed on to the invariant unrolling.
void brox_sbmc_run_extend(BroxEnc_ptr enc, SexpFsm_ptr fsm, BroxSbmcRun* run, int previous, int k) {
  ExprMgr_ptr mgr = wff_env_expr_mgr(brox_enc_env(enc));
  brox_sbmc_state_vars* record = run->record;
  node_ptr f = run->formula;
  const int tk = brox_sbmc_real_k(k);
  if (k == 0)
    brox_sbmc_init_state_vector(enc, f, run->map, tk, record->LastState_var, run->loop_exists);
  // The vector one past tk is prepared ahead. Bound 0 therefore makes two, at tk and tk + 1, and a
  // later bound only the new one at tk + 1.
  brox_sbmc_init_state_vector(enc, f, run->map, tk + 1, record->LastState_var, run->loop_exists);
  if (k > 0) BroxEnc_assert_expr(enc, BroxBmc_Model_GetUnrolling(enc, fsm, tk - 1, tk));
  node_ptr l_k = BroxBmc_untimed_expr_to_time(mgr, record->l_var, tk);
  // No loop can close at bound 0, so l_k is fixed to false there. From bound 1 on, choosing l_k
  // forces state tk - 1 to equal the E state on the simple path variables.
  if (k == 0) {
    BroxEnc_assert_expr(enc, ExprMgr_iff(mgr, l_k, ExprMgr_false(mgr)));
  } else {
    BroxEnc_assert_expr(
        enc, ExprMgr_implies(mgr, l_k,
                             brox_sbmc_equal_vectors_formula(enc, record->simple_path_system_vars,
                                                             tk - 1, brox_sbmc_E_state())));
    // The former end of the path is now an inner state. This contradicts what
    // brox_sbmc_run_close_at asserted for k - 1, so that assertion must have been popped by now.
    BroxEnc_assert_expr(
        enc, ExprMgr_iff(mgr, BroxBmc_untimed_expr_to_time(mgr, record->LastState_var, tk - 1),
                         ExprMgr_false(mgr)));
  }
  // Also updates run->in_loop, which the invariant below and the later closing step read, so it
  // has to come first.
  node_ptr in_loop_constraint = brox_sbmc_build_InLoop_i(enc, record, &run->in_loop, k);
  if (in_loop_constraint != nullptr) BroxEnc_assert_expr(enc, in_loop_constraint);
  BroxEnc_assert_expr(enc, ExprMgr_implies(mgr, l_k, run->loop_exists));
  assert_all(enc, brox_sbmc_unroll_invariant(enc, f, previous, k, record, run->in_loop, run->map,
                                             run->loop_exists, true));
  // Requiring the formula at the first state is needed once, as the assertion persists over later
  // bounds.
  if (k == 0) BroxEnc_assert_expr(enc, brox_sbmc_x(enc, run->map, f, tk, 0));
}

// Makes k the last state and adds the constraints that hold only for that choice. Call it after
// extending to k and between a push and a pop, or the next extension becomes unsatisfiable.
void brox_sbmc_run_close_at(BroxEnc_ptr enc, BroxSbmcRun* run, int k) {
  ExprMgr_ptr mgr = wff_env_expr_mgr(brox_enc_env(enc));
  BroxEnc_assert_expr(enc, ExprMgr_iff(mgr,
                                       BroxBmc_untimed_expr_to_time(mgr, run->record->LastState_var,
                                                                    brox_sbmc_real_k(k)),
                                       ExprMgr_true(mgr)));
  assert_all(enc, brox_sbmc_dependent(enc, run->formula, k, run->record, run->in_loop,
                                      run->loop_exists, run->map));
}

void brox_sbmc_run_finish(BroxEnc_ptr enc, SexpFsm_ptr fsm, BroxSbmcRun* run) {
  // The layer goes also when an error ended the run: a later run must not
  // find its variables.
  if (run->map != nullptr) Brox_Sbmc_inc_shutdown_layer(fsm, enc, kLayer, &run->map);
  brox_sbmc_state_vars_destroy(run->record);
  run->record = nullptr;
}

// Each bound is extended, optionally tested for termination, then closed and solved. With max_k 2
// and no counterexample, bounds 0, 1 and 2 are tried and the status is left unset unless the
// completeness test succeeds. Verdicts go to the property from the check record, while messages
// print the one passed in.
int Brox_Sbmc_zigzag_incr(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int max_k,
                          bool virtual_unrolling, bool completeness) {
  // A property that already has a verdict is not checked again, and this counts as success.
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  Logger_ptr logger = node_env_logger(env);
  BroxInvarCheck check;
  brox_invar_check_start(env, prop, enc, nullptr, &check);
  Prop_ptr checked = check.prop;
  SexpFsm_ptr fsm = check.fsm;
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  BroxSbmcRun run;
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // Errors raised inside end the lambda rather than the function, so the layer, the record and the
  // check are still released below.
  const bool completed = ErrorMgr_protect(errors, [&] {
    if (completeness && has_infinite_precision_var(st)) {
      StreamMgr_print_error(
          streams,
          "*** Warning: Performing completeness check with models that contain ***\n"
          "*** Warning: infinite precision variables is still experimental and ***\n"
          "*** Warning: may result in errors or strange behaviors              ***\n");
    }
    brox_sbmc_run_start(env, enc, fsm, checked, virtual_unrolling, &run);

    // Left to the implementer: a negative bound examines nothing and
    // reports no bound (there is none to report).
    int previous = -1000;
    bool found = false;
    for (int k = 0; k <= max_k; ++k) {
      if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(logger, "\nGenerating problem with bound %d, all possible loopbacks...\n", k);
      }
      brox_sbmc_run_extend(enc, fsm, &run, previous, k);
      if (completeness) {
        // Asserted outside the backtrack point, so the simple path constraints accumulate over the
        // bounds.
        assert_all(enc, brox_sbmc_SimplePaths(enc, run.record, run.in_loop, k));
        // No last state is fixed yet, so an unsatisfiable answer means that no path of this or a
        // greater length can violate the property, and the search ends with true.
        if (BroxEnc_solve(enc) == 0) {
          StreamMgr_print_output(streams, "-- terminating with bound %d.\n", k);
          StreamMgr_print_output(streams, "-- ");
          print_property(env, StreamMgr_get_output_ostream(streams), prop);
          StreamMgr_print_output(streams, "  is true\n");
          Prop_set_status(checked, Prop_True);
          break;
        }
        StreamMgr_print_output(streams, "-- could not terminate yet with bound %d", k);
        if (opt_verbose_level_gt(opts, 2)) {
          Logger_log(logger, " for ");
          print_property(env, Logger_get_ostream(logger), prop);
        }
        StreamMgr_print_output(streams, "\n");
      }
      // Keeps the closing constraints of this bound apart from those the next bound builds on.
      BroxEnc_push_backtrack_point(enc);
      brox_sbmc_run_close_at(enc, &run, k);
      if (BroxEnc_solve(enc) == 1) {
        StreamMgr_print_output(streams, "-- terminating with bound %d.\n", k);
        StreamMgr_print_output(streams, "-- ");
        print_property(env, StreamMgr_get_output_ostream(streams), prop);
        StreamMgr_print_output(streams, "  is false\n");
        Prop_set_status(checked, Prop_False);
        // The trace is read from the solver's model, so it has to be built before the pop below.
        if (opt_counter_examples(opts)) {
          Trace_ptr trace = Brox_Sbmc_Utils_generate_and_print_cntexample(
              enc, SexpFsm_get_symbols_list(fsm), run.record->l_var, k);
          if (trace != nullptr) Prop_set_trace(checked, Trace_get_id(trace));
        }
        found = true;
      } else {
        StreamMgr_print_output(streams, "-- no counterexample found with bound %d", k);
        if (opt_verbose_level_gt(opts, 2)) {
          Logger_log(logger, " for ");
          print_property(env, Logger_get_ostream(logger), prop);
        }
        StreamMgr_print_output(streams, "\n");
      }
      BroxEnc_pop_backtrack_point(enc);
      previous = k;
      // Leaving here rather than by the loop condition allows the final message and also avoids
      // incrementing k past max_k.
      if (k >= max_k || found) {
        if (!found) StreamMgr_print_output(streams, "-- terminating with bound %d.\n", k);
        break;
      }
    }
  });
  brox_sbmc_run_finish(enc, fsm, &run);
  brox_invar_check_close(&check);
  // Comes after the cleanup, since control is not expected to return from the exit call.
  if (!completed) ErrorMgr_korvu_exit(errors, 1);
  return 0;
}

// Returns 0 when the check ran to its end, whatever the verdict, and 1 when an error stopped it. A
// false property is thus still a 0.
int Quendle_sbmc_check_zigzag_inc(KorvuEnv_ptr env, Prop_ptr prop, int max_k,
                                  bool virtual_unrolling, bool completeness) {
  auto* bdd_enc = enc_env_bdd_encoder(env);
  // Declared outside the lambda so that it can be destroyed after an error too; it stays null if
  // creating the encoder failed.
  BroxEnc_ptr enc = nullptr;
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    enc = brox_bmc_new_encoder(bdd_enc);
    Brox_Sbmc_zigzag_incr(env, enc, prop, max_k, virtual_unrolling, completeness);
  });
  if (enc != nullptr) BroxEnc_destroy(enc);
  return completed ? 0 : 1;
}

// Each property gets its own encoder. A false property does not stop the list, but an error does,
// and the 1 is returned.
int Quendle_sbmc_check_props_zigzag_inc(KorvuEnv_ptr env, NodeList_ptr props, int max_k,
                                        bool virtual_unrolling, bool completeness) {
  return brox_bmc_check_each_prop(props, [&](Prop_ptr prop) {
    return Quendle_sbmc_check_zigzag_inc(env, prop, max_k, virtual_unrolling, completeness);
  });
}

int Brox_Sbmc_zigzag_incr_assume(BroxEnc_ptr enc) {
  ErrorMgr_internal_error(node_env_error_mgr(brox_enc_env(enc)), "currently not implemented");
}
