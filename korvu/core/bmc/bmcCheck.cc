/*
 * Checks LTL, PSL and invariant properties with a SAT solver and records the verdict in the
 * property. A check starts from a property that is still unchecked, computes its BE machine, and
 * lets a rewriter produce a second property on which the work is done. LTL checks then build a
 * problem per bound, while invariant checks hand the prepared property to an induction or
 * incremental algorithm. Status and trace are set on the rewritten property, so the rewriter must
 * copy them back to the original before it is destroyed, also when an error unwinds.
 */
#include "korvu/core/bmc/bmcCheck.h"

#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcGen.h"
#include "korvu/core/bmc/bmcInc.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTableau.h"
#include "korvu/core/bmc/bmcTrace.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff.h"

namespace {

// The verdict of a satisfiable bound: the property is false, with its
// counterexample when counterexamples are on.
void report_counterexample(KorvuEnv_ptr env, Prop_ptr prop, Prop_ptr checked, BeEnc_ptr enc,
                           SatSolver_ptr solver, be_ptr problem, int k) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "-- ");
  // The text shows the property as the caller gave it, while the status goes to the rewritten one;
  // Prop_Rewriter_update_original_property later carries it back.
  print_spec(StreamMgr_get_output_ostream(streams), prop, get_prop_print_method(opts));
  StreamMgr_print_output(streams, "  is false\n");
  Prop_set_status(checked, Prop_False);
  // Without counterexamples the property ends up false but with no trace attached.
  if (!opt_counter_examples(opts)) return;
  SexpFsm_ptr bool_fsm = Prop_get_bool_sexp_fsm(checked);
  if (bool_fsm == nullptr) bool_fsm = fsm_env_bool_fsm(env);
  // The path is taken from the solver that has just answered satisfiable, so callers report before
  // they destroy the solver or the group of this bound.
  Trace_ptr trace = Bmc_Utils_generate_and_print_cntexample(enc, trace_env_trace_mgr(env), solver,
                                                            problem, k, "BMC Counterexample",
                                                            SexpFsm_get_symbols_list(bool_fsm));
  Prop_set_trace(checked, Trace_get_id(trace));
}

void report_no_counterexample(KorvuEnv_ptr env, Prop_ptr prop, int k, int l,
                              const char* loop_text) {
  // One output line is put together from pieces. With k = 5 and no loopback it reads "-- no
  // counterexample found with bound 5 and no loop"; with all loopbacks it stops after the bound.
  // The status is left alone, since an unsatisfiable bound does not prove the property.
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "-- no counterexample found with bound %d", k);
  if (Bmc_Utils_IsNoLoopback(l)) {
    StreamMgr_print_output(streams, " and no loop");
  } else if (!Bmc_Utils_IsAllLoopbacks(l)) {
    StreamMgr_print_output(streams, " and loop at %s", loop_text);
  }
  if (opt_verbose_level_gt(node_env_options(env), 2)) {
    // The property goes through the logger in the middle of the output line, which is why the
    // newline is printed last.
    Logger_log(node_env_logger(env), " for ");
    print_spec(Logger_get_ostream(node_env_logger(env)), prop,
               get_prop_print_method(node_env_options(env)));
  }
  StreamMgr_print_output(streams, "\n");
}

void log_generating(KorvuEnv_ptr env, int k, int l, const char* loop_text) {
  if (!opt_verbose_level_gt(node_env_options(env), 0)) return;
  if (Bmc_Utils_IsNoLoopback(l)) {
    Logger_log(node_env_logger(env), "\nGenerating problem with bound %d, no loopback...\n", k);
  } else if (Bmc_Utils_IsAllLoopbacks(l)) {
    Logger_log(node_env_logger(env),
               "\nGenerating problem with bound %d, all possible loopbacks...\n", k);
  } else if (l >= 0 && l < k) {
    Logger_log(node_env_logger(env), "\nGenerating problem with bound %d, loopback %s...\n", k,
               loop_text);
  }
}

// A single loopback outside the bound skips it with a warning.
bool skip_bound(KorvuEnv_ptr env, int k, int l, const char* loop_text) {
  // The no-loop and all-loops cases pass straight through; a fixed loopback is tested against k.
  // On true the callers move on to the next bound, where the same relative loop may fit.
  if (!Bmc_Utils_IsSingleLoopback(l) || Bmc_Utils_Check_k_l(k, l) == BMC_OUTCOME_SUCCESS) {
    return false;
  }
  StreamMgr_print_error(
      node_env_streams(env),
      "\nWarning: problem with bound %d and loopback %s is not allowed: skipped\n", k, loop_text);
  return true;
}

}  // namespace

// A path that satisfies the negation is a counterexample, hence the negation before the problem is
// built. The expression is made Boolean first, and the normal form then pushes the negation down
// towards the atoms.
node_ptr bmc_negated_nnf(KorvuEnv_ptr env, Prop_ptr prop) {
  auto bdd_enc = enc_env_bdd_encoder(env);
  auto nodes = node_env_node_mgr(env);
  node_ptr bexpr = Compile_detexpr2bexpr(bdd_enc, Prop_get_expr_core(prop));
  return Wff2Nnf(env, Wff_make_not(nodes, bexpr));
}

// Tries the bounds in rising order and stops at the first satisfiable one. With k = 3,
// must_inc_length gives the bounds 0, 1, 2, 3; without it bound 3 alone is tried. The result is 1
// when no solver could be created and 0 otherwise, including for a property that already has a
// verdict.
int bmc_solve_ltl_by_bounds(KorvuEnv_ptr env, Prop_ptr prop, const int k, const int relative_loop,
                            const bool must_inc_length, const bool must_solve,
                            const Bmc_DumpType dump_type, const char* dump_fname_template,
                            const BmcLtlEngine& engine) {
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  // The rewriter below is asked for a property over the BE machine, so that machine is computed
  // first.
  Prop_compute_ground_be_fsm(env, prop);
  Prop_Rewriter_ptr rewriter =
      Prop_Rewriter_create(env, prop, 1, 0, FSM_TYPE_BE, KorvuEnv_get_value(env, ENV_BDD_ENCODER));
  BeFsm_ptr fsm = nullptr;
  // A non-null fsm doubles as the mark that prepare has completed; before that there is nothing
  // for finish to undo.
  auto finish = [&] {
    if (fsm != nullptr && engine.finish) engine.finish(fsm);
  };
  const int cnf_alg = get_rbc2cnf_algorithm(opts);
  char loop_text[16];
  // Messages quote the loop as the user gave it, because the absolute loopback is worked out again
  // for every bound.
  Bmc_Utils_ConvertLoopFromInteger(relative_loop, loop_text, sizeof(loop_text));
  int result = 0;
  bool found = false;
  // An error while rewriting the property (a bounded operator too wide to
  // expand) or within a bound (a solver failure, a formula nested too deeply
  // to unroll) unwinds through here: the rewritten property goes with it.
  try {
    Prop_ptr checked = Prop_Rewriter_rewrite(rewriter);
    BeFsm_ptr checked_fsm = Prop_get_be_fsm(checked);
    BeEnc_ptr enc = BeFsm_get_be_encoding(checked_fsm);
    Be_Manager_ptr be = BeEnc_get_be_manager(enc);
    if (engine.prepare) engine.prepare(checked_fsm);
    // Assigned after prepare returns, so an error thrown by prepare itself does not trigger
    // finish.
    fsm = checked_fsm;
    for (int i = must_inc_length ? 0 : k; i <= k && !found; ++i) {
      const int l = Bmc_Utils_RelLoop2AbsLoop(relative_loop, i);
      log_generating(env, i, l, loop_text);
      if (skip_bound(env, i, l, loop_text)) continue;
      be_ptr problem = Bmc_Utils_apply_inlining(be, engine.problem(fsm, checked, i, l));
      // Stays null until a CNF exists. A CNF made for the dump is used again for solving, so the
      // conversion is done at most once per bound.
      Be_Cnf_ptr cnf = nullptr;
      if (dump_type != BMC_DUMP_NONE) {
        cnf = Be_ConvertToCnf(be, problem, engine.cnf_polarity_of_dumps, cnf_alg);
        Bmc_Dump_WriteProblem(enc, cnf, checked, i, l, dump_type, dump_fname_template);
      }
      // A run that just dumps goes through all its bounds and leaves the property unchecked.
      if (!must_solve) {
        if (cnf != nullptr) Be_Cnf_Delete(cnf);
        continue;
      }
      // A new solver per bound means that no clause of a shorter problem carries over to a longer
      // one; Bmc_GenSolveLtlInc is the variant that keeps its solver.
      SatSolver_ptr solver = Sat_CreateNonIncSolver(env, get_sat_solver(opts));
      if (solver == nullptr) {
        StreamMgr_print_error(streams, "Non-incremental sat solver '%s' is not available.\n",
                              get_sat_solver(opts));
        if (cnf != nullptr) Be_Cnf_Delete(cnf);
        // Leaves the loop instead of returning, so that finish and the rewriter's copy and
        // destruction below still run.
        result = 1;
        break;
      }
      if (cnf == nullptr) cnf = Be_ConvertToCnf(be, problem, 1, cnf_alg);
      SatSolver_add(solver, cnf, SatSolver_get_permanent_group(solver));
      // Polarity 1 asks for the problem itself to be true. It is set in the same permanent group
      // that holds the clauses.
      SatSolver_set_polarity(solver, cnf, 1, SatSolver_get_permanent_group(solver));
      const SatSolverResult answer = SatSolver_solve_all_groups(solver);
      if (answer == SAT_SOLVER_SATISFIABLE_PROBLEM) {
        report_counterexample(env, prop, checked, enc, solver, problem, i);
        found = true;
      } else if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
        report_no_counterexample(env, prop, i, l, loop_text);
      } else {
        // The failure call unwinds to the catch below, which knows nothing of this bound's solver
        // and CNF, so both are released beforehand.
        SatSolver_destroy(solver);
        Be_Cnf_Delete(cnf);
        Bmc_Utils_solver_failure(env, answer, "Bmc_GenSolveLtl: Unexpected value in sat result");
      }
      SatSolver_destroy(solver);
      Be_Cnf_Delete(cnf);
    }
  } catch (...) {
    // Same order as the normal ending: finish still needs the machine of the rewritten property,
    // and the copy back needs the rewriter. The error then travels on to the caller.
    finish();
    Prop_Rewriter_update_original_property(rewriter);
    Prop_Rewriter_destroy(rewriter);
    throw;
  }
  finish();
  Prop_Rewriter_update_original_property(rewriter);
  Prop_Rewriter_destroy(rewriter);
  return result;
}

int Bmc_GenSolveLtl(KorvuEnv_ptr env, Prop_ptr prop, const int k, const int relative_loop,
                    const bool must_inc_length, const bool must_solve, const Bmc_DumpType dump_type,
                    const char* dump_fname_template) {
  // The lambda captures this by reference and fills it at the first bound. It cannot be computed
  // here, since the rewritten property does not exist until the shared loop has run the rewriter;
  // later bounds reuse it.
  node_ptr negated = nullptr;
  BmcLtlEngine engine;
  engine.problem = [&](BeFsm_ptr fsm, Prop_ptr checked, int i, int l) {
    if (negated == nullptr) negated = bmc_negated_nnf(env, checked);
    return Bmc_Gen_LtlProblem(fsm, negated, i, l);
  };
  // prepare and finish stay empty for this engine, and the shared loop tests them before calling.
  // Polarity 1 matches the one used when no dump is made, so dumping does not change the CNF that
  // is solved.
  engine.cnf_polarity_of_dumps = 1;
  return bmc_solve_ltl_by_bounds(env, prop, k, relative_loop, must_inc_length, must_solve,
                                 dump_type, dump_fname_template, engine);
}

namespace {

// The property rewritten for its BE machine, with its Boolean machine's
// symbols; finish copies the verdict back.
struct InvarCheck {
  // Must be released exactly once: by finish_invar_check on the normal path, or by guarded when an
  // error passes through.
  Prop_Rewriter_ptr rewriter;
  // Verdict and trace are set here, not on the caller's property, until the rewriter copies them
  // back.
  Prop_ptr checked;
  BeFsm_ptr fsm;
  SexpFsm_ptr bool_fsm;
  // Boolean and in negation normal form, but not negated, unlike the formula of the LTL checks.
  node_ptr property;
};

void finish_invar_check(InvarCheck& check) {
  // Call it after the last use of the check. It must not follow a guarded call that threw, because
  // that one has already done the same work.
  Prop_Rewriter_update_original_property(check.rewriter);
  Prop_Rewriter_destroy(check.rewriter);
}

// Runs an algorithm of the check; an error ending the command does not
// leave the rewriter behind.
template <typename Work>
void guarded(InvarCheck& check, Work&& work) {
  // On success the rewriter is left alive, so several guarded steps can follow one another on the
  // same check.
  try {
    work();
  } catch (...) {
    Prop_Rewriter_update_original_property(check.rewriter);
    Prop_Rewriter_destroy(check.rewriter);
    throw;
  }
}

InvarCheck start_invar_check(KorvuEnv_ptr env, Prop_ptr prop) {
  Prop_compute_ground_be_fsm(env, prop);
  Prop_Rewriter_ptr rewriter =
      Prop_Rewriter_create(env, prop, 1, 0, FSM_TYPE_BE, KorvuEnv_get_value(env, ENV_BDD_ENCODER));
  // The rewriter is stored before any work starts, so guarded can release it if the rewriting
  // fails. The other fields are null until the lambda fills them.
  InvarCheck check{rewriter, nullptr, nullptr, nullptr, nullptr};
  // Booleanizing the property may end the command ("Division by zero").
  guarded(check, [&] {
    check.checked = Prop_Rewriter_rewrite(rewriter);
    check.fsm = Prop_get_be_fsm(check.checked);
    check.bool_fsm = Prop_get_bool_sexp_fsm(check.checked);
    // A property without a Boolean machine of its own falls back on the environment's; its symbols
    // are used later when traces are built.
    if (check.bool_fsm == nullptr) check.bool_fsm = fsm_env_bool_fsm(env);
    auto bdd_enc = enc_env_bdd_encoder(env);
    check.property =
        Wff2Nnf(env, Compile_detexpr2bexpr(bdd_enc, Prop_get_expr_core(check.checked)));
  });
  return check;
}

void print_invar_verdict(KorvuEnv_ptr env, Prop_ptr prop, const char* tail) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "-- ");
  // Prints the original property. The tail brings its own leading spaces and newline, so the
  // verdict line is complete after this call.
  print_invar(StreamMgr_get_output_ostream(streams), prop,
              get_prop_print_method(node_env_options(env)));
  StreamMgr_print_output(streams, "%s", tail);
}

}  // namespace

int Bmc_GenSolveInvar(KorvuEnv_ptr env, Prop_ptr prop, const bool must_solve,
                      const Bmc_DumpType dump_type, const char* dump_fname_template) {
  // Dumping and solving are independent here: the dump builds its own problem, and the induction
  // algorithm starts again from the property. With must_solve off, no verdict is set.
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  OptsHandler_ptr opts = node_env_options(env);
  InvarCheck check = start_invar_check(env, prop);
  int result = 0;
  guarded(check, [&] {
    BeEnc_ptr enc = BeFsm_get_be_encoding(check.fsm);
    Be_Manager_ptr be = BeEnc_get_be_manager(enc);
    if (opt_verbose_level_gt(opts, 0))
      Logger_log(node_env_logger(env), "\nGenerating invariant problem\n");
    if (dump_type != BMC_DUMP_NONE) {
      be_ptr problem =
          Bmc_Utils_apply_inlining(be, Bmc_Gen_InvarProblem(check.fsm, check.property));
      Be_Cnf_ptr cnf = Be_ConvertToCnf(be, problem, 0, get_rbc2cnf_algorithm(opts));
      // Written as bound 1 without a loopback, since the induction looks at a single step.
      Bmc_Dump_WriteProblem(enc, cnf, check.checked, 1, Bmc_Utils_GetNoLoopback(), dump_type,
                            dump_fname_template);
      Be_Cnf_Delete(cnf);
    }
    if (must_solve) {
      Trace_ptr trace = nullptr;
      const int answer = Bmc_induction_algorithm(env, check.fsm, check.property, &trace,
                                                 SexpFsm_get_symbols_list(check.bool_fsm));
      // A proof sets the status; a failed induction leaves it unchecked. The failing step may
      // start in a state that no run reaches, so it does not show the invariant to be false.
      if (answer == BMC_INVAR_TRUE) {
        print_invar_verdict(env, prop, "  is true\n");
        Prop_set_status(check.checked, Prop_True);
      } else if (answer == BMC_INVAR_UNKNOWN) {
        StreamMgr_ptr streams = node_env_streams(env);
        StreamMgr_print_output(streams, "-- cannot prove the ");
        print_invar(StreamMgr_get_output_ostream(streams), prop, get_prop_print_method(opts));
        StreamMgr_print_output(streams, " is true or false : the induction fails\n");
        // Null when counterexamples are switched off; the message above is then all that is
        // printed.
        if (trace != nullptr) {
          StreamMgr_print_output(streams,
                                 "-- as demonstrated by the following induction step sequence\n");
          // The step sequence is not a real counterexample, so it is shown through a temporary
          // manager. It stays out of the environment's trace manager and is not attached to the
          // property.
          TraceMgr_ptr shown = TraceMgr_create(env);
          TraceMgr_register_plugin(shown, TRACE_PLUGIN(TraceExplainer_create(true)));
          TraceMgr_register_trace(shown, trace);
          TraceMgr_execute_plugin(shown, nullptr, 0, 0);
          TraceMgr_destroy(shown);
        }
      } else if (answer == BMC_INVAR_ERROR) {
        result = 1;
      }
    }
  });
  finish_invar_check(check);
  return result;
}

int Bmc_GenSolveInvar_EenSorensson(KorvuEnv_ptr env, Prop_ptr prop, const int max_k,
                                   const Bmc_DumpType dump_type, const char* dump_fname_template,
                                   bool use_extra_step) {
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  InvarCheck check = start_invar_check(env, prop);
  Trace_ptr trace = nullptr;
  // Starts as an error so that the value is defined before the algorithm assigns it; if the
  // algorithm throws, the code below is not reached.
  int answer = BMC_INVAR_ERROR;
  guarded(check, [&] {
    // The rewritten property is passed along because dumps need one, and print_steps is true so
    // that open bounds are reported while the search runs.
    answer = Bmc_een_sorensson_algorithm(env, check.fsm, check.bool_fsm, check.property, max_k,
                                         dump_type, dump_fname_template, check.checked, 0, true,
                                         use_extra_step, &trace);
  });
  StreamMgr_ptr streams = node_env_streams(env);
  if (answer == BMC_INVAR_TRUE) {
    print_invar_verdict(env, prop, "  is true\n");
    Prop_set_status(check.checked, Prop_True);
  } else if (answer == BMC_INVAR_FALSE) {
    print_invar_verdict(env, prop, "  is false\n");
    Prop_set_status(check.checked, Prop_False);
    // Here the trace is a genuine run from an initial state, so unlike a failed induction step it
    // goes to the environment's manager and its id is stored in the property.
    if (trace != nullptr) {
      StreamMgr_print_output(streams, "-- as demonstrated by the following execution sequence\n");
      auto tm = trace_env_trace_mgr(env);
      TraceMgr_register_trace(tm, trace);
      TraceMgr_execute_plugin(tm, nullptr, -1, -1);
      Prop_set_trace(check.checked, Trace_get_id(trace));
    }
  } else if (answer == BMC_INVAR_UNKNOWN) {
    StreamMgr_print_output(streams, "-- cannot prove the ");
    print_invar(StreamMgr_get_output_ostream(streams), prop,
                get_prop_print_method(node_env_options(env)));
    StreamMgr_print_output(streams, " is true or false.\n");
  }
  finish_invar_check(check);
  return 0;
}

namespace {

// The verdict and counterexample of a violation, and the line of each bound
// left open, as the incremental invariant algorithms meet them.
BmcIncInvarHooks invar_hooks(KorvuEnv_ptr env, Prop_ptr prop, const InvarCheck& check,
                             bool windows) {
  BmcIncInvarHooks hooks;
  // check is captured by reference, so it must outlive the hooks; solve_invar_incrementally keeps
  // both as locals for the whole run. The solver passed in must still hold the satisfying answer
  // for bound k.
  hooks.on_violation = [env, prop, &check](SatSolver_ptr solver, int k) {
    print_invar_verdict(env, prop, "  is false\n");
    Prop_set_status(check.checked, Prop_False);
    if (!opt_counter_examples(node_env_options(env))) return;
    Trace_ptr trace = Bmc_Utils_generate_and_print_cntexample(
        BeFsm_get_be_encoding(check.fsm), trace_env_trace_mgr(env), solver, nullptr, k,
        "BMC Counterexample", SexpFsm_get_symbols_list(check.bool_fsm));
    Prop_set_trace(check.checked, Trace_get_id(trace));
  };
  hooks.on_open_bound = [env, prop, windows](int first, int last) {
    // windows selects the wording. For first = 4 and last = 6 it gives "with bound between 4 and
    // 6" when true, and "with bound 4" when false.
    Bmc_print_open_bound(env, prop, first, last, windows);
  };
  return hooks;
}

void log_algorithm(KorvuEnv_ptr env, const char* text) {
  if (opt_verbose_level_gt(node_env_options(env), 2)) Logger_log(node_env_logger(env), "%s", text);
}

// Runs one incremental invariant algorithm on the prepared property; 1 when
// it could not run (no solver, or a closure the model does not allow).
int solve_invar_incrementally(
    KorvuEnv_ptr env, Prop_ptr prop, bool windows,
    const std::function<int(const InvarCheck&, const BmcIncInvarHooks*)>& algorithm) {
  // The algorithm reports through the hooks while it runs: a violation sets the false verdict
  // there, and open bounds print their own lines. That leaves a proof to be reported after it
  // returns.
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  InvarCheck check = start_invar_check(env, prop);
  const BmcIncInvarHooks hooks = invar_hooks(env, prop, check, windows);
  int answer = BMC_INVAR_ERROR;
  // The error value above survives unless the algorithm returns another answer, and it becomes
  // result 1 at the end.
  guarded(check, [&] { answer = algorithm(check, &hooks); });
  if (answer == BMC_INVAR_TRUE) {
    print_invar_verdict(env, prop, "  is true\n");
    Prop_set_status(check.checked, Prop_True);
  }
  finish_invar_check(check);
  return answer == BMC_INVAR_ERROR ? 1 : 0;
}

}  // namespace

int Bmc_GenSolveInvarZigzag(KorvuEnv_ptr env, Prop_ptr prop, const int max_k) {
  log_algorithm(env, "The invariant solving algorithm is ZigZag\n");
  return solve_invar_incrementally(
      env, prop, false, [&](const InvarCheck& check, const BmcIncInvarHooks* hooks) {
        return Bmc_inc_invar_zigzag(env, check.fsm, check.bool_fsm, check.property, max_k, nullptr,
                                    hooks);
      });
}

int Bmc_GenSolveInvarDual(KorvuEnv_ptr env, Prop_ptr prop, const int max_k, const int strategy) {
  // Rejected before the property is touched, so the lambda below can take any value other than
  // forward to mean backward.
  if (strategy != BMC_DUAL_FORWARD_CLOSURE && strategy != BMC_DUAL_BACKWARD_CLOSURE) {
    UTIL_REACHED_INVALID_CODE();
  }
  log_algorithm(env, "The invariant solving algorithm is Dual\n");
  log_algorithm(env, strategy == BMC_DUAL_FORWARD_CLOSURE ? "using forward closure strategy\n"
                                                          : "using backward closure strategy\n");
  return solve_invar_incrementally(
      env, prop, false, [&](const InvarCheck& check, const BmcIncInvarHooks* hooks) {
        if (strategy == BMC_DUAL_FORWARD_CLOSURE) {
          return Bmc_inc_invar_dual_forward(env, check.fsm, check.bool_fsm, check.property, max_k,
                                            nullptr, hooks);
        }
        return Bmc_inc_invar_dual_backward(env, check.fsm, check.bool_fsm, check.property, max_k,
                                           nullptr, hooks);
      });
}

int Bmc_GenSolveInvarFalsification(KorvuEnv_ptr env, Prop_ptr prop, const int max_k,
                                   const int step) {
  log_algorithm(env, "The invariant solving algorithm is Falsification\n");
  return solve_invar_incrementally(
      env, prop, step > 1, [&](const InvarCheck& check, const BmcIncInvarHooks* hooks) {
        return Bmc_inc_invar_falsification(env, check.fsm, check.property, max_k, step, nullptr,
                                           hooks);
      });
}

int Bmc_GenSolveLtlInc(KorvuEnv_ptr env, Prop_ptr prop, const int k, const int relative_loop,
                       const bool must_inc_length) {
  // Initial states and transitions go into the permanent group and stay there, while each bound's
  // tableau gets a group that is dropped again. For k = 2 with must_inc_length the solver receives
  // the initial states once, then the steps 0 to 1 and 1 to 2, plus one tableau per bound.
  if (Prop_get_status(prop) != Prop_Unchecked) return 0;
  OptsHandler_ptr opts = node_env_options(env);
  Prop_compute_ground_be_fsm(env, prop);
  Prop_Rewriter_ptr rewriter =
      Prop_Rewriter_create(env, prop, 1, 0, FSM_TYPE_BE, KorvuEnv_get_value(env, ENV_BDD_ENCODER));
  // Null until created, which tells the catch below whether there is a solver to destroy.
  SatIncSolver_ptr solver = nullptr;
  // As in bmc_solve_ltl_by_bounds: an error while rewriting or within a
  // bound takes the solver and the rewritten property with it.
  try {
    Prop_ptr checked = Prop_Rewriter_rewrite(rewriter);
    BeFsm_ptr fsm = Prop_get_be_fsm(checked);
    BeEnc_ptr enc = BeFsm_get_be_encoding(fsm);
    node_ptr negated = bmc_negated_nnf(env, checked);
    solver = Sat_CreateIncSolver(env, get_sat_solver(opts));
    if (solver == nullptr) {
      StreamMgr_print_error(node_env_streams(env),
                            "Incremental sat solver '%s' is not available.\n",
                            get_sat_solver(opts));
      // This return bypasses both the catch and the normal ending, so the rewriter is finished
      // here.
      Prop_Rewriter_update_original_property(rewriter);
      Prop_Rewriter_destroy(rewriter);
      return 1;
    }
    const int cnf_alg = get_rbc2cnf_algorithm(opts);
    const SatSolverGroup permanent = SatSolver_get_permanent_group(SAT_SOLVER(solver));
    be_ptr init = Bmc_Model_GetInit0(fsm);
    Bmc_Utils_add_be_into_inc_solver_positively(solver, permanent, init, enc, cnf_alg);
    char loop_text[16];
    Bmc_Utils_ConvertLoopFromInteger(relative_loop, loop_text, sizeof(loop_text));
    // The time up to which transitions are already in the solver. Starting directly at bound 4
    // adds 0 to 4 in one piece; if bound 1 is skipped, bound 2 adds 0 to 2. Bound 0 adds none.
    int unrolled = 0;
    for (int i = must_inc_length ? 0 : k; i <= k; ++i) {
      const int l = Bmc_Utils_RelLoop2AbsLoop(relative_loop, i);
      log_generating(env, i, l, loop_text);
      if (skip_bound(env, i, l, loop_text)) continue;
      if (unrolled < i) {
        Bmc_Utils_add_be_into_inc_solver_positively(
            solver, permanent, Bmc_Model_GetUnrolling(fsm, unrolled, i), enc, cnf_alg);
        unrolled = i;
      }
      // The tableau holds for this bound and loopback alone. Left in the permanent group, an
      // unsatisfiable one would make all later bounds unsatisfiable too.
      const SatSolverGroup group = SatIncSolver_create_group(solver);
      be_ptr tableau = Bmc_Tableau_GetLtlTableau(fsm, negated, i, l);
      Bmc_Utils_add_be_into_inc_solver_positively(solver, group, tableau, enc, cnf_alg);
      const SatSolverResult answer = SatSolver_solve_all_groups(SAT_SOLVER(solver));
      if (answer == SAT_SOLVER_SATISFIABLE_PROBLEM) {
        // The solver received these parts separately, so they are joined here to give the trace
        // code one formula. The group is destroyed after the report, while the answer is still
        // needed.
        report_counterexample(env, prop, checked, enc, SAT_SOLVER(solver),
                              Be_And(BeEnc_get_be_manager(enc), init, tableau), i);
        SatIncSolver_destroy_group(solver, group);
        break;
      }
      if (answer != SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
        char text[256];
        snprintf(text, sizeof text, "%s:%d:%s: Unexpected value in satResult (%d)", __FILE__,
                 __LINE__, __func__, static_cast<int>(answer));
        Bmc_Utils_solver_failure(env, answer, text);
      }
      report_no_counterexample(env, prop, i, l, loop_text);
      SatIncSolver_destroy_group(solver, group);
    }
  } catch (...) {
    if (solver != nullptr) SatIncSolver_destroy(solver);
    Prop_Rewriter_update_original_property(rewriter);
    Prop_Rewriter_destroy(rewriter);
    throw;
  }
  SatIncSolver_destroy(solver);
  Prop_Rewriter_update_original_property(rewriter);
  Prop_Rewriter_destroy(rewriter);
  return 0;
}

int Bmc_Gen_check_psl_property(KorvuEnv_ptr env, Prop_ptr prop, bool dump_prob, bool inc_sat,
                               bool single_prob, int k, int rel_loop) {
  if (Prop_get_type(prop) != Prop_Psl || !Prop_is_psl_ltl(prop)) {
    StreamMgr_print_error(node_env_streams(env), "BMC can be used only with Psl/ltl properties.\n");
    return 1;
  }
  // single_prob is the opposite of must_inc_length: with k = 10 it checks bound 10 alone,
  // otherwise 0 to 10. The incremental check takes no dump arguments, so dump_prob matters just
  // for the other path.
  if (inc_sat) return Bmc_GenSolveLtlInc(env, prop, k, rel_loop, !single_prob);
  return Bmc_GenSolveLtl(env, prop, k, rel_loop, !single_prob, true,
                         dump_prob ? BMC_DUMP_DIMACS : BMC_DUMP_NONE,
                         get_bmc_dimacs_filename(node_env_options(env)));
}
