/*
 * Finds the cut sets of a failure by searching for failing runs of bounded length.
 * ComputeFaultsDeps_DBMC and ComputeFaultsDeps_HBMC share one scheme: find a failing run, read the
 * failure variables that are true in its last state, forbid that set and search again, until no
 * run is found or one fails without any fault. The former keeps one encoder through all rounds and
 * searches with bmc_search, which calls prefer_no_failure at its bounds; the latter adds its
 * exclusions to a copy of the specification. ComputeFaultsDeps_DBMC_BDD instead takes a first
 * result from the parameter regions and hands it to the BDD search to complete.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "fenk/core/sa/saCutSets.h"
#include "fenk/core/sa/saParam.h"
#include "fenk/core/sa/saUtils.h"
#include "fenk/core/sa/saVars.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlSat.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/reqan/reqan.h"

namespace {

// The failure variables at every time the encoder has reached are decided
// first, false first: a path then fails no more of them than it must. The
// solver keeps its preferred variables across bounds and rounds, so only the
// times above preferred_through are handed to it (the solver walks that list
// at every decision); every time is still reported.
void prefer_no_failure(KorvuEnv_ptr env, BroxEnc_ptr enc, const std::vector<node_ptr>& vars,
                       int& preferred_through) {
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 0);
  const int max_time = BroxEnc_get_max_time(enc);
  for (int j = 0; j <= max_time; ++j) {
    for (node_ptr v : vars) {
      if (verbose) {
        StreamMgr_nprint_output(node_env_streams(env), node_env_wff_printer(env),
                                "Adding preferred variable %N at k=%d\n", v, j);
      }
      // With preferred_through at 1 and the encoder at time 2, only j = 2 reaches the solver. In a
      // later round that starts again at k = 0, the encoder's times are already covered, so
      // nothing is added twice. The message above is printed in either case.
      if (j <= preferred_through) continue;
      brox_add_preferred_for_branching(
          BroxEnc_get_environment(enc),
          BroxEnc_expr_to_term(enc, BroxEnc_expr_to_timed_expr(enc, v, j)), 0);
    }
  }
  preferred_through = std::max(preferred_through, max_time);
}

// A counterexample to prop of k = 0 .. bound steps, with the loopback of the
// options, by SMT bounded model checking: the trace manager's index of its
// trace, which also becomes the property's, or -1 when there is none within
// the bound.
int bmc_search(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int bound, int loopback,
               const std::vector<node_ptr>& vars, int& preferred_through) {
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  auto* st = compile_env_symb_table(env);
  const bool verbose = opt_verbose_level_gt(opts, 0);
  const int method = get_prop_print_method(opts);
  SexpFsm_ptr fsm = Prop_compute_ground_sexp_fsm(env, prop);
  // The search looks for a run that satisfies the negation of the property, in negation normal
  // form. It does not depend on k, so it is built once for all bounds.
  node_ptr wff =
      brox_bmc_make_nnf(st, ExprMgr_not(wff_env_expr_mgr(env), Prop_get_flattened_expr(prop, st)));
  for (int k = 0; k <= bound; ++k) {
    node_ptr problem = BroxBmc_ltl_bound_problem(env, fsm, enc, wff, k, loopback);
    // A bound for which no problem is built is passed over without a solver call and without a
    // message.
    if (problem == nullptr) continue;
    // The preferences are handed over before the backtrack point is set, so they lie outside what
    // the pop undoes. preferred_through relies on this: it records them as lasting.
    prefer_no_failure(env, enc, vars, preferred_through);
    // The problem of one bound must not constrain the next, so it is asserted between a push and a
    // pop; both the branch that finds a run and the one that does not do the pop.
    BroxEnc_push_backtrack_point(enc);
    BroxEnc_assert_expr(enc, problem);
    const int answer = BroxEnc_solve(enc);
    // The solver answers 1 when a run exists and 0 when there is none; any other value is reported
    // as an internal error below.
    if (answer == 1) {
      if (opt_verbose_level_eq(opts, 0)) {
        StreamMgr_print_output(streams, "+");
        StreamMgr_flush_streams(streams);
      }
      // The cut set is read off the path, so its trace is kept whether or
      // not counterexamples are asked for.
      const int trace =
          Brox_Bmc_Utils_extract_register_trace(fsm, enc, 0, "BROX BMC counterexample", k);
      BroxEnc_pop_backtrack_point(enc);
      if (verbose) {
        StreamMgr_print_output(streams, "-- ");
        print_spec(StreamMgr_get_output_ostream(streams), prop, method);
        StreamMgr_print_output(streams, "is false\n");
      }
      if (trace >= 0 && opt_verbose_level_gt(opts, 1)) {
        auto* mgr = trace_env_trace_mgr(env);
        StreamMgr_print_output(streams, "-- as demonstrated by the following execution sequence\n");
        TraceMgr_execute_plugin(mgr, nullptr, TraceMgr_get_default_plugin(mgr), trace);
      }
      // The trace manager counts from 0 and the property's trace number from 1, so index 0 is
      // stored as 1.
      if (trace >= 0) Prop_set_trace(prop, trace + 1);
      Prop_set_status(prop, Prop_False);
      return trace;
    }
    BroxEnc_pop_backtrack_point(enc);
    if (answer != 0) {
      ErrorMgr_internal_error(node_env_error_mgr(env), "Unexpected result from Quendle (%d)",
                              answer);
    }
    if (verbose) {
      StreamMgr_print_output(streams, "-- no counterexample found with bound %d%s", k,
                             BroxBmc_loop_suffix(k, loopback).c_str());
      Logger_log(logger, " for ");
      print_spec(Logger_get_ostream(logger), prop, method);
      StreamMgr_print_output(streams, "\n");
    }
  }
  return -1;
}

}  // namespace

std::optional<std::vector<std::vector<std::string>>> ComputeFaultsDeps_DBMC(
    KorvuEnv_ptr env, node_ptr formula, int bound, SaVarPredicate predicate) {
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  auto* exprs = wff_env_expr_mgr(env);
  auto* printer = node_env_wff_printer(env);
  auto* enc = enc_env_bdd_encoder(env);
  auto* st = compile_env_symb_table(env);
  const bool marks = opt_verbose_level_eq(opts, 0);
  if (opt_verbose_level_gt(opts, 0))
    StreamMgr_nprint_output(streams, printer, "%s: %N\n", "ComputeFaultsDeps_DBMC", formula);
  const std::vector<node_ptr> vars = get_failure_variables(env, enc, predicate);
  const int loopback = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), nullptr);
  // The first requirement is the failure formula itself; each round appends one invariant that
  // rules out the last cut set. The list owns these properties, and release destroys them on the
  // normal path and on an exception alike.
  std::vector<Prop_ptr> requirements{Prop_create_partial(env, formula, Prop_Ltl)};
  // One encoder serves all rounds, which is why preferred_through is declared outside the loop as
  // well: the two must live equally long.
  std::unique_ptr<BroxEnc_TAG, void (*)(BroxEnc_ptr)> smt(brox_bmc_new_encoder(enc),
                                                          BroxEnc_destroy);
  auto release = [&] {
    for (Prop_ptr r : requirements) Prop_destroy(r);
  };
  if (marks) {
    StreamMgr_print_output(streams, "[");
    StreamMgr_flush_streams(streams);
  }
  std::vector<std::vector<std::string>> found;
  int preferred_through = -1;  // the last time whose failure variables the solver prefers
  try {
    // The loop ends because a new run never has an earlier set true in full, so no set is found
    // twice and the subsets of the failure variables are finite. A smaller set may still follow a
    // larger one, such as {a} after {a, b}.
    for (node_ptr blocked = nullptr;;) {
      if (blocked != nullptr) {
        // As an invariant, the negation must hold in each state of the run, not just in the last.
        // After {a, b} a run may still fail a or b, but not both in the same state.
        requirements.push_back(Prop_create_partial(env, ExprMgr_not(exprs, blocked), Prop_Invar));
      }
      Set_t set = Set_MakeEmpty();
      for (Prop_ptr r : requirements) set = Set_AddMember(set, reinterpret_cast<Set_Element_t>(r));
      // The combined property is rebuilt each round from all requirements and destroyed at the end
      // of the round, while the requirements stay for the next one.
      std::unique_ptr<Prop_TAG, void (*)(Prop_ptr)> property(Reqan_get_conjunction(env, set),
                                                             Prop_destroy);
      Set_ReleaseSet(set);
      const int trace =
          bmc_search(env, smt.get(), property.get(), bound, loopback, vars, preferred_through);
      if (trace < 0) break;
      // The failure variables that are true in the path's last state.
      Trace_ptr path = TraceMgr_get_trace_at_index(trace_env_trace_mgr(env), trace);
      const TraceIter last = Trace_last_iter(path);
      std::vector<std::string> names;
      node_ptr cutset = ExprMgr_true(exprs);
      for (node_ptr v : vars) {
        // Input variables are passed over, so a cut set found here names state and frozen
        // variables only.
        if (SymbTable_is_symbol_input_var(st, v)) continue;
        node_ptr value = Trace_step_get_value(path, last, v);
        // A variable without a value in the last state counts as not failed.
        if (value == nullptr || !ExprMgr_is_true(exprs, value)) continue;
        names.push_back(my_sprint_node(env, v));
        cutset = ExprMgr_and(exprs, cutset, v);
      }
      found.push_back(names);
      // The failure happens without any fault: nothing smaller exists.
      if (names.empty()) break;
      if (opt_verbose_level_gt(opts, 0))
        StreamMgr_nprint_output(streams, printer, "Cut Set: %N\n", cutset);
      blocked = cutset;
    }
  } catch (...) {
    release();
    throw;
  }
  release();
  if (marks) {
    StreamMgr_print_output(streams, "]\n");
    StreamMgr_flush_streams(streams);
  }
  // Sets come in the order of discovery and may contain one another; {a, b} followed by {a} is
  // reduced to {a} here.
  return minimal_cutsets(found);
}

std::optional<std::vector<std::vector<std::string>>> ComputeFaultsDeps_DBMC_BDD(
    KorvuEnv_ptr env, BddFsm_ptr fsm, node_ptr condition, int bound, SaVarPredicate predicate) {
  StreamMgr_ptr streams = node_env_streams(env);
  OptsHandler_ptr opts = node_env_options(env);
  auto* printer = node_env_wff_printer(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The condition describes a failure state, so the region engine gets it as "eventually
  // condition", while the BDD search below takes the bare condition.
  node_ptr formula = Wff_make_eventually(nodes, condition);
  if (opt_verbose_level_gt(opts, 0)) {
    StreamMgr_nprint_output(streams, printer, "%s: %N\n", "ComputeFaultsDeps_DBMC_BDD", formula);
  } else {
    StreamMgr_print_output(streams, "\n");
    StreamMgr_flush_streams(streams);
  }
  // The Boolean model has to exist before the bounded model checking set-up that follows, and it
  // is built only if that has not been done yet.
  if (!cmp_struct_get_build_bool_model(Compile_get_state(env)) &&
      Compile_create_boolean_model(env) != 0) {
    return std::nullopt;
  }
  if (Bmc_Pkg_bmc_setup(env, false) != 0) return std::nullopt;
  // The region engine reads its bound from the option.
  node_ptr found = nullptr;
  {
    // The braces tie this object's life to the region computation, so it must stay in the same
    // block as the call.
    const BmcLengthScope length(opts, bound);
    auto* enc = enc_env_bdd_encoder(env);
    const std::vector<node_ptr> faults = get_failure_variables(env, enc, predicate);
    found = ComputeFaultsDeps_DPARAM(env, formula, bound, predicate, 7, &faults);
  }
  if (found == nullptr) return std::nullopt;
  if (opt_verbose_level_ge(opts, 2))
    StreamMgr_nprint_output(streams, printer, "BMC: Cut Sets: %N\n", found);
  // The regions cover runs up to the bound only. The BDD search works on all reachable states, so
  // it adds the cut sets that need longer runs and drops those that are no longer minimal.
  std::vector<std::vector<std::string>> all =
      ComputeFaultsDeps_DBDD(env, fsm, condition, predicate, found);
  if (opt_verbose_level_ge(opts, 2))
    StreamMgr_nprint_output(streams, printer, "BDD: Cut Sets: %N\n", construct_dnf(env, all));
  return all;
}

node_ptr ComputeFaultsDeps_HBMC(KorvuEnv_ptr env, Hreltl_ptr spec, SaVarPredicate predicate) {
  auto* exprs = wff_env_expr_mgr(env);
  auto* tm = trace_env_trace_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr all = ExprMgr_true(exprs);
  for (Oiter it = Hreltl_get_hreltl_properties_iter(spec); !Oiter_is_end(it); it = Oiter_next(it)) {
    all = ExprMgr_and(exprs, all, car(static_cast<node_ptr>(Oiter_element(it))));
  }
  auto* st = compile_env_symb_table(env);
  std::vector<node_ptr> listed;
  // Only failure variables that occur in the flattened properties are considered, not all those of
  // the model. The list may name one several times, so the loop below keeps the first occurrence
  // of each.
  ComputeVariableListExpr(env, Compile_FlattenSexp(st, all, nullptr), predicate, &listed);
  std::vector<node_ptr> vars;
  for (node_ptr v : listed) {
    if (std::find(vars.begin(), vars.end(), v) == vars.end()) vars.push_back(v);
  }
  node_ptr preferred = nullptr;
  // Cons puts its element in front, so walking backwards keeps the order: a, b becomes the list (a
  // b).
  for (auto it = vars.rbegin(); it != vars.rend(); ++it) {
    preferred = NodeMgr_cons(nodes, *it, preferred);
  }
  std::unique_ptr<Hreltl_TAG, void (*)(Hreltl_ptr)> copy(Hreltl_copy(spec), Hreltl_destroy);
  std::vector<std::vector<std::string>> found;
  node_ptr result = nullptr;
  try {
    for (;;) {
      // The witness the check prints is not part of the answer.
      FILE* out = StreamMgr_reset_output_stream(streams);
      try {
        hreltl_check_satisfiability(env, copy.get(), false, true, HRELTL_SAT_BMC, preferred, true);
      } catch (...) {
        StreamMgr_set_output_stream(streams, out);
        throw;
      }
      StreamMgr_set_output_stream(streams, out);
      if (Hreltl_get_status(copy.get()) != HRELTL_STATUS_SAT || TraceMgr_get_size(tm) == 0) break;
      // The witness of the check just made is the newest trace, hence the last index.
      Trace_ptr trace = TraceMgr_get_trace_at_index(tm, TraceMgr_get_size(tm) - 1);
      const TraceIter last = Trace_last_iter(trace);
      std::vector<std::string> cutset;
      node_ptr failed = ExprMgr_true(exprs);
      for (node_ptr v : vars) {
        node_ptr value = Trace_step_get_value(trace, last, v);
        // When the last step holds no value for the variable, the first step is asked; with none
        // there either, the variable counts as not failed.
        if (value == nullptr) value = Trace_step_get_value(trace, Trace_first_iter(trace), v);
        if (value == nullptr || !ExprMgr_is_true(exprs, value)) continue;
        cutset.push_back(my_sprint_node(env, v));
        failed = ExprMgr_and(exprs, failed, v);
      }
      // A run that fails without any fault makes every other cut set superfluous, so TRUE is
      // returned and the sets found before are ignored.
      if (cutset.empty()) {
        result = ExprMgr_true(exprs);
        break;
      }
      found.push_back(cutset);
      // The exclusion goes into the copy, so the caller's specification stays as it was. After {a,
      // b} the invariant !(a & b) holds for all later searches.
      HrcNode_add_invar_expr(HRC_NODE(copy.get()), ExprMgr_not(exprs, failed));
    }
  } catch (...) {
    free_list(nodes, preferred);
    throw;
  }
  free_list(nodes, preferred);
  // If the first check finds no run, found is empty and construct_dnf gives FALSE.
  return result != nullptr ? result : construct_dnf(env, minimal_cutsets(found));
}
