/*
 * Runs the SMT searches for invariants and fair paths that build a separate problem for each bound
 * or range, and chooses the engine for an invariant command. An invariant engine opens a check,
 * generates, dumps and solves its problems inside the guard, records the verdict on the check's
 * rewritten property and closes the check, which carries the verdict back. The fair-path search
 * has no property: it works on the environment's machine under error protection of its own.
 * Quendle_bmc_check_invar creates the encoders for one property and destroys them after an error
 * too, while the fair-path functions use the caller's encoder.
 */
#include "tabri/core/quendle/bmc/bmcNonInc.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcGen.h"
#include "tabri/core/quendle/bmc/bmcInc.h"
#include "tabri/core/quendle/bmc/bmcInterpolation.h"
#include "tabri/core/quendle/bmc/bmcInvarCheck.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

// Null parts are left out, and the closing newline appears only if some part was given. Three
// nulls therefore print nothing, which is how the een-sorensson base case stays silent when it
// finds no counterexample.
void print_texts(KorvuEnv_ptr env, const char* text1, Prop_ptr prop, const char* text2) {
  StreamMgr_ptr streams = node_env_streams(env);
  if (text1 != nullptr) StreamMgr_print_output(streams, "%s", text1);
  if (prop != nullptr) brox_bmc_print_invar(env, prop);
  if (text2 != nullptr) StreamMgr_print_output(streams, "%s", text2);
  if (text1 != nullptr || prop != nullptr || text2 != nullptr) {
    StreamMgr_print_output(streams, "\n");
  }
}

// Does nothing without a template, so the engines call it unconditionally. The loop argument is
// fixed at 0, as these problems have no loopback.
void dump(const BroxInvarCheck& check, BroxEnc_ptr enc, node_ptr problem, int k,
          const char* dump_template, int format, const char* suffix) {
  if (dump_template == nullptr) return;
  char path[BROX_BMC_DUMP_PATH_SIZE];
  brox_bmc_dump_expand_filename(check.env, k, 0, Prop_get_index(check.prop), dump_template, suffix,
                                brox_bmc_dump_format_to_string(check.env, format), path,
                                sizeof(path));
  brox_bmc_dump_to_file(enc, problem, path, format);
}

// A failed induction step shown changes-only from a manager of its own, so
// it never lands among the user's traces.
void show_failed_induction(const BroxInvarCheck& check, BroxEnc_ptr enc) {
  // Reads a single step from the solver's current model, so it must run while the solved problem
  // is still asserted.
  Trace_ptr trace = Brox_create_trace_from_brox_model(enc, SexpFsm_get_symbols_list(check.fsm),
                                                      TRACE_TYPE_INDUCTION, "Failed induction", 1);
  if (trace == nullptr) return;
  TraceMgr_ptr shown = TraceMgr_create(check.env);
  TraceMgr_register_plugin(shown, TRACE_PLUGIN(TraceExplainer_create(true)));
  TraceMgr_register_trace(shown, trace);
  StreamMgr_print_output(node_env_streams(check.env),
                         "-- as demonstrated by the following induction step sequence\n");
  // Plugin 0 is the explainer registered above, and the last index is the trace just added.
  TraceMgr_execute_plugin(shown, nullptr, 0, TraceMgr_get_size(shown) - 1);
  TraceMgr_destroy(shown);
}

}  // namespace

// Asserts the problem in the encoder's current frame and leaves it there, so that the caller can
// still read a model when the result is true. A caller that solves more than one problem has to
// push before the call and pop after it, or reset the assertions.
bool brox_bmc_invoke_sat_solver_for_problem(BroxEnc_ptr enc, node_ptr problem,
                                            const char* sat_text1, Prop_ptr sat_prop,
                                            const char* sat_text2, const char* unsat_text1,
                                            Prop_ptr unsat_prop, const char* unsat_text2) {
  BroxEnc_assert_expr(enc, problem);
  const bool sat = BroxEnc_solve(enc) == 1;
  if (sat) {
    print_texts(brox_enc_env(enc), sat_text1, sat_prop, sat_text2);
  } else {
    print_texts(brox_enc_env(enc), unsat_text1, unsat_prop, unsat_text2);
  }
  return sat;
}

// Tries a single induction problem, so it takes no bound and needs no backtrack point. A
// satisfiable problem shows just that the induction failed, not that the invariant is false: the
// status then stays Unchecked, and this engine never sets Prop_False.
int BroxBmc_GenSolveInvar(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, bool solve,
                          const char* dump_template, int dump_format) {
  const bool hidden = brox_bmc_traces_hidden(env);
  BroxInvarCheck check;
  if (!brox_invar_check_open(env, prop, enc, nullptr,
                             "\nGenerating BMC invariant problem for classic algorithm\n",
                             &check)) {
    return 0;
  }
  brox_invar_check_guarded(&check, [&] {
    node_ptr problem = BroxBmc_Gen_InvarProblem(enc, check.fsm, check.invariant);
    dump(check, enc, problem, 1, dump_template, dump_format, "_bmc_classic");
    // Leaves only the guarded work, which counts as success, so a dump-only run still closes the
    // check below.
    if (!solve) return;
    const bool failed = brox_bmc_invoke_sat_solver_for_problem(
        enc, problem, "-- cannot prove the ", check.prop,
        " is true or false : the induction failed", "-- ", check.prop, " is true\n");
    if (!failed) {
      Prop_set_status(check.prop, Prop_True);
    } else if (opt_counter_examples(node_env_options(env)) && !hidden) {
      // The encoder still holds the problem and its model here, as nothing was popped.
      show_failed_induction(check, enc);
    }
  });
  brox_invar_check_close(&check);
  return 0;
}

// For each bound i it first looks for a counterexample in the base problem and then tries to prove
// the invariant by the step problem, with the extra step as a second chance. It ends at the first
// verdict; when bound k passes without one, the status stays Unchecked.
int BroxBmc_GenSolveInvar_EenSorensson(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int k,
                                       bool solve, bool extra_step, const char* dump_template,
                                       int dump_format) {
  const bool hidden = brox_bmc_traces_hidden(env);
  BroxInvarCheck check;
  if (!brox_invar_check_open(env, prop, enc, nullptr,
                             "\nGenerating BMC invariant problems for een-sorensson algorithm\n",
                             &check)) {
    return 0;
  }
  bool proved = false, refuted = false;
  int trace_index = -1;
  brox_invar_check_guarded(&check, [&] {
    for (int i = 0; i <= k && !proved && !refuted; ++i) {
      node_ptr base, step, extra = nullptr;
      // The generator gets a null pointer when no extra step is wanted, so extra stays null and is
      // neither dumped nor solved.
      BroxBmc_Gen_InvarProblem_EenSorensson(check.fsm, enc, check.invariant, i, &base, &step,
                                            extra_step ? &extra : nullptr);
      // Any bound has its text: no fixed buffer limits it.
      const std::string no_proof =
          "-- no proof or counterexample found with bound " + std::to_string(i);
      dump(check, enc, base, i, dump_template, dump_format, "_bmc_base_");
      dump(check, enc, step, i, dump_template, dump_format, "_bmc_step_");
      if (extra != nullptr)
        dump(check, enc, extra, i, dump_template, dump_format, "_bmc_extra_step_");
      if (!solve) continue;
      BroxEnc_push_backtrack_point(enc);
      // The base comes before the step because an induction step proves the invariant only if no
      // counterexample exists up to the same bound.
      if (brox_bmc_invoke_sat_solver_for_problem(enc, base, "-- ", check.prop, " is false", nullptr,
                                                 nullptr, nullptr)) {
        refuted = true;
        // Taken before the pop, while the model is there; it is -1 when counterexamples are
        // switched off.
        trace_index = brox_bmc_counterexample(&check, enc, "BROX BMC counterexample", i);
        BroxEnc_pop_backtrack_point(enc);
        break;
      }
      // The base must be gone before the step is asserted: an unsatisfiable base left in place
      // would make the step unsatisfiable as well and prove the invariant wrongly.
      BroxEnc_pop_backtrack_point(enc);
      BroxEnc_push_backtrack_point(enc);
      proved = !brox_bmc_invoke_sat_solver_for_problem(enc, step, no_proof.c_str(), nullptr,
                                                       nullptr, "-- ", check.prop, "  is true\n");
      // The failed step is withdrawn first, so the extra step is solved on its own and not
      // together with it. The last pop then matches whichever push is still open.
      if (!proved && extra != nullptr) {
        BroxEnc_pop_backtrack_point(enc);
        BroxEnc_push_backtrack_point(enc);
        proved = !brox_bmc_invoke_sat_solver_for_problem(enc, extra, no_proof.c_str(), nullptr,
                                                         nullptr, "-- ", check.prop, "  is true\n");
      }
      BroxEnc_pop_backtrack_point(enc);
    }
  });
  // The verdict is recorded after the guard, on the rewritten property, and before the close that
  // copies it. At most one of the two flags is set, since a refuted base leaves the loop before
  // the step is tried.
  if (proved) Prop_set_status(check.prop, Prop_True);
  if (refuted) {
    Prop_set_status(check.prop, Prop_False);
    if (trace_index >= 0) {
      Prop_set_trace(check.prop, trace_index + 1);
      // The hidden option suppresses just this printout: the trace stays registered and linked to
      // the property.
      if (!hidden) brox_bmc_print_counterexample(env, trace_index);
    }
  }
  brox_invar_check_close(&check);
  return 0;
}

// Covers the bounds 0 .. k in windows of step bounds, one problem per window. It can only refute:
// with no counterexample up to k the status stays Unchecked.
int BroxBmc_GenSolveInvar_falsification(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int k,
                                        int step, bool solve, const char* dump_template,
                                        int dump_format) {
  const bool shown = !brox_bmc_traces_hidden(env);
  BroxInvarCheck check;
  if (!brox_invar_check_open(env, prop, enc, nullptr,
                             "\nGenerating BMC invariant problem for falsification algorithm.\n",
                             &check)) {
    return 0;
  }
  // A step below 1 would never advance: it is taken as 1.
  if (step < 1) step = 1;
  bool found = false;
  int last = 0, trace_index = -1;
  brox_invar_check_guarded(&check, [&] {
    BroxEnc_reset_assertions(enc);
    StreamMgr_ptr streams = node_env_streams(env);
    for (int first = 0; first <= k && !found;) {
      // The last window is cut at k: with k = 10 and step = 4 the windows are 0..3, 4..7 and
      // 8..10.
      last = std::min(first + step - 1, k);
      node_ptr problem =
          Brox_Bmc_Gen_InvarProblem_Falsification(enc, check.fsm, check.invariant, first, last);
      dump(check, enc, problem, first, dump_template, dump_format, "_bmc_falsification");
      if (solve) {
        BroxEnc_push_backtrack_point(enc);
        BroxEnc_assert_expr(enc, problem);
        if (BroxEnc_solve(enc) == 1) {
          found = true;
          // The trace runs to the end of the window, and last is also the size reported below;
          // which bound inside the window was violated is not worked out.
          trace_index = brox_bmc_counterexample(&check, enc, "BROX BMC counterexample", last);
        } else {
          if (step == 1) {
            StreamMgr_print_output(streams, "-- no counterexample found with bound %d", first);
          } else {
            StreamMgr_print_output(
                streams, "-- no counterexample found with bound between %d and %d", first, last);
          }
          brox_bmc_log_for_invar(env, check.prop);
          StreamMgr_print_output(streams, "\n");
        }
        BroxEnc_pop_backtrack_point(enc);
      }
      first = found ? last : first + step;
    }
  });
  // Here the hidden option holds back the verdict line as well as the trace, while the
  // een-sorensson engine prints its verdict in any case.
  if (found) brox_bmc_report_false(&check, trace_index, last, shown, shown);
  brox_invar_check_close(&check);
  return 0;
}

namespace {

// One bound of a fair-path search; true when it found a fair path. A
// bound has its text whatever its length: no fixed buffer limits it.
bool fair_path_bound(KorvuEnv_ptr env, BroxEnc_ptr enc, SexpFsm_ptr fsm, int j, bool solve,
                     const char* dump_prefix, int dump_format, bool whole_search) {
  // Generated and dumped outside the protection below, which covers just the solving and the
  // printing.
  node_ptr problem = BroxBmc_Gen_FP(fsm, enc, j, nullptr);
  if (dump_prefix != nullptr) {
    // The name is put together directly, without the template expansion used for properties:
    // prefix "m" and j = 3 give "m_bmc_3".
    const std::string path = std::string(dump_prefix) + "_bmc_" + std::to_string(j);
    brox_bmc_dump_to_file(enc, problem, path.c_str(), dump_format);
  }
  // False also in a dump-only run, so the search over all bounds goes on and writes each of them.
  if (!solve) return false;
  bool found = false;
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (!ErrorMgr_protect(errors, [&] {
        StreamMgr_ptr streams = node_env_streams(env);
        StreamMgr_print_output(streams, "Considering path of length = %d\n", j);
        // A problem that is already TRUE needs no solver. The return skips the reset below, which
        // is fine as nothing has been asserted.
        if (whole_search && node_get_type(problem) == TRUE) {
          StreamMgr_print_output(streams, "-- the model has a trivial fair path\n");
          found = true;
          return;
        }
        found = brox_bmc_invoke_sat_solver_for_problem(enc, problem, "-- the model ", nullptr,
                                                       "has a fair path\n", "-- the model ",
                                                       nullptr, "has no fair path\n");
        if (found && opt_counter_examples(node_env_options(env))) {
          const int index =
              Brox_Bmc_Utils_extract_register_trace(fsm, enc, 0, "BROX BMC counterexample", j);
          if (index >= 0) {
            TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, index);
          }
        }
        // The problem was asserted without a backtrack point, so it is cleared here; an
        // unsatisfiable length j left in place would make every longer one unsatisfiable too.
        // After a hit in a whole search no further bound follows, and the assertions stay.
        if (!found || !whole_search) BroxEnc_reset_assertions(enc);
      })) {
    ErrorMgr_korvu_exit(errors, 1);
  }
  return found;
}

void announce_fair_path(KorvuEnv_ptr env) {
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env),
               "\nGenerating BMC invariant problems for fair path detection\n");
  }
}

}  // namespace

// Tries the lengths 0 .. k and stops at the first fair path. The result is 0 whether or not one
// was found; the outcome is seen in the output and the registered trace.
int BroxBmc_GenSolveFP(KorvuEnv_ptr env, BroxEnc_ptr enc, int k, bool solve,
                       const char* dump_prefix, int dump_format) {
  announce_fair_path(env);
  for (int j = 0; j <= k; ++j) {
    if (fair_path_bound(env, enc, fsm_env_sexp_fsm(env), j, solve, dump_prefix, dump_format,
                        true)) {
      break;
    }
  }
  return 0;
}

// Examines length k alone. A negative k does nothing beyond the announcement, and a TRUE problem
// goes to the solver here, since the shortcut belongs to the whole search.
int BroxBmc_GenSolveFPOnePb(KorvuEnv_ptr env, BroxEnc_ptr enc, int k, bool solve,
                            const char* dump_prefix, int dump_format) {
  announce_fair_path(env);
  if (k >= 0)
    fair_path_bound(env, enc, fsm_env_sexp_fsm(env), k, solve, dump_prefix, dump_format, false);
  return 0;
}

// Creates the encoder the chosen algorithm needs, runs it under error protection and frees
// everything afterwards. The result tells whether the engine ran, not what it found: 0 also covers
// an invariant that is false or still undecided, so callers read the verdict from the property's
// status.
int Quendle_bmc_check_invar(KorvuEnv_ptr env, Prop_ptr prop, int k, int step, int algorithm,
                            bool incremental, bool dump_only, bool extra_step, int dump_format,
                            const char* dump_template) {
  // Checked before any encoder exists. It is also what lets the default case of the switch stand
  // for the interpolants algorithm.
  if (algorithm < BROX_BMC_INVAR_CLASSIC || algorithm > BROX_BMC_INVAR_INTERPOLANTS) {
    fprintf(stderr, "%s:%d:%s: reached invalid code\n", __FILE__, __LINE__, __func__);
    exit(4);
  }
  auto* bdd_enc = enc_env_bdd_encoder(env);
  BroxEnc_ptr enc = nullptr, step_enc = nullptr;
  const bool solve = !dump_only;
  bool refused = false;  // an interpolation engine refused the model's theories
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    switch (algorithm) {
      case BROX_BMC_INVAR_CLASSIC:
        enc = brox_bmc_new_encoder(bdd_enc);
        BroxBmc_GenSolveInvar(env, enc, prop, solve, dump_template, dump_format);
        break;
      case BROX_BMC_INVAR_EEN_SORENSSON:
        enc = brox_bmc_new_encoder(bdd_enc);
        BroxBmc_GenSolveInvar_EenSorensson(env, enc, prop, k, solve, extra_step, dump_template,
                                           dump_format);
        break;
      case BROX_BMC_INVAR_FALSIFICATION: {
        // Options are pairs of name and value, ended by a null pointer.
        const char* options[] = {"model_generation", "true", nullptr};
        enc = brox_bmc_new_encoder_ext(bdd_enc, false, options);
        // The incremental engine takes neither solve nor the dump arguments, so those matter only
        // in the other branch.
        if (incremental) {
          BroxBmc_SolveInvar_falsification_incremental(env, enc, prop, k, step);
        } else {
          BroxBmc_GenSolveInvar_falsification(env, enc, prop, k, step, solve, dump_template,
                                              dump_format);
        }
        break;
      }
      case BROX_BMC_INVAR_DUAL:
        enc = brox_bmc_new_encoder(bdd_enc);
        // The dual engine works on two encoders, so the second is created only here and stays null
        // for the other algorithms.
        step_enc = brox_bmc_new_encoder(bdd_enc);
        BroxBmc_SolveInvar_Dual(env, enc, step_enc, prop, k);
        break;
      case BROX_BMC_INVAR_ZIGZAG:
        enc = brox_bmc_new_encoder(bdd_enc);
        BroxBmc_SolveInvar_ZigZag(env, prop, enc, k);
        break;
      case BROX_BMC_INVAR_INTERP_SEQ:
        enc = brox_bmc_new_encoder(bdd_enc);
        // A result other than 0 means the engine declined, and it must be turned into status 1
        // below; the results of the other engines are not looked at.
        refused = BroxBmc_SolveInvar_interpolation_sequence(env, enc, prop, k) != 0;
        break;
      default: {
        const char* none[] = {nullptr};
        enc = brox_bmc_new_encoder_ext(bdd_enc, true, none);
        refused = BroxBmc_SolveInvar_interpolants(env, enc, prop, k) != 0;
      }
    }
  });
  // Both pointers live outside the protected work, so whatever was created before an error is
  // still destroyed; null marks one never created.
  if (enc != nullptr) BroxEnc_destroy(enc);
  if (step_enc != nullptr) BroxEnc_destroy(step_enc);
  return completed && !refused ? 0 : 1;
}

int Quendle_bmc_check_invar_props(KorvuEnv_ptr env, NodeList_ptr props, int k, int step,
                                  int algorithm, bool incremental, bool dump_only, bool extra_step,
                                  int dump_format, const char* dump_template) {
  // Every call makes fresh encoders, so nothing asserted for one invariant is left for the next.
  return brox_bmc_check_each_prop(props, [&](Prop_ptr prop) {
    return Quendle_bmc_check_invar(env, prop, k, step, algorithm, incremental, dump_only,
                                   extra_step, dump_format, dump_template);
  });
}
