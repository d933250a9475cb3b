/*
 * Answers questions about a state machine by building Boolean problems over its BE encoding and
 * giving each to a fresh SAT solver. One search looks for a state without a successor, one
 * procedure tries a single induction proof of an invariant, and one alternates base and step
 * problems for growing bounds. They share a helper that solves, lets a callback read the model and
 * then destroys the solver. Since no solver outlives its question, what one round learns reaches
 * the next only as formulas.
 */
#include "korvu/core/bmc/bmcBmc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/bmc/bmcGen.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTrace.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

// Returned in place of a SAT result when no solver could be created. Callers test for it before
// they look at the answer, and Bmc_solve_problem passes it on to its own callers.
constexpr int kNoSolver = -2;

// The comparison is strict: with above at 0 the message appears from verbosity 1 on. The format
// must take exactly one int.
void log_at(KorvuEnv_ptr env, int above, const char* fmt, int value) {
  if (!opt_verbose_level_gt(node_env_options(env), above)) return;
  Logger_log(node_env_logger(env), fmt, value);
}

}  // namespace

namespace {

// Solves on a fresh solver; on_sat reads the model before the solver goes.
int solve_with(KorvuEnv_ptr env, BeFsm_ptr be_fsm, be_ptr problem,
               const std::function<void(SatSolver_ptr)>& on_sat) {
  OptsHandler_ptr opts = node_env_options(env);
  SatSolver_ptr solver = Sat_CreateNonIncSolver(env, get_sat_solver(opts));
  if (solver == nullptr) {
    StreamMgr_print_error(node_env_streams(env),
                          "Non-incremental sat solver '%s' is not available.\n",
                          get_sat_solver(opts));
    return kNoSolver;
  }
  // Asserts the problem as true, so a satisfying assignment of the clauses is one that makes the
  // formula hold.
  Bmc_Utils_add_be_into_non_inc_solver_positively(solver, problem, BeFsm_get_be_encoding(be_fsm),
                                                  get_rbc2cnf_algorithm(opts));
  const SatSolverResult result = SatSolver_solve_all_groups(solver);
  if (result == SAT_SOLVER_SATISFIABLE_PROBLEM && on_sat) on_sat(solver);
  SatSolver_destroy(solver);
  // Only the two definite answers are returned. The default branch has no return of its own and so
  // relies on the failure call not coming back.
  switch (result) {
    case SAT_SOLVER_SATISFIABLE_PROBLEM:
    case SAT_SOLVER_UNSATISFIABLE_PROBLEM:
      return result;
    default:
      Bmc_Utils_solver_failure(env, result, "Bmc_GenSolveLtl: Unexpected value in sat result");
  }
}

// A trace needs both a place to put it and the user's option for counterexamples; otherwise the
// answer alone is reported.
bool wants_trace(KorvuEnv_ptr env, Trace_ptr* trace_out) {
  return trace_out != nullptr && opt_counter_examples(node_env_options(env));
}

}  // namespace

// Passes an empty callback, for callers that need the answer but not the model. The result can
// also be the no-solver code.
int Bmc_solve_problem(KorvuEnv_ptr env, BeFsm_ptr be_fsm, be_ptr problem) {
  return solve_with(env, be_fsm, problem, nullptr);
}

namespace {

// (BE encoding variable index, value) pairs of a satisfying assignment.
using Assignment = std::vector<std::pair<int, bool>>;

// Takes each model literal from CNF to BE literal, then to the encoding's variable index, and lets
// keep choose by that index. Variables absent from the model get no entry, so a cube built from
// the result leaves them free.
Assignment model_values(BeEnc_ptr enc, SatSolver_ptr solver, const std::function<bool(int)>& keep) {
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  Assignment values;
  Slist_ptr model = SatSolver_get_model(solver);
  SLIST_FOREACH(model, it) {
    const int cnf_lit = static_cast<int>(reinterpret_cast<intptr_t>(Siter_element(it)));
    const int be_lit = Be_CnfLiteral2BeLiteral(be, cnf_lit);
    // The conversion to CNF can bring in variables that stand for no BE variable; they say nothing
    // about the machine's state.
    if (be_lit == 0) continue;
    const int index = Be_BeLiteral2BeIndex(be, be_lit);
    const int var_index = BeEnc_var_to_index(enc, Be_Index2Var(be, index));
    if (keep(var_index)) values.emplace_back(var_index, Be_BeLiteral_IsSignPositive(be, be_lit));
  }
  return values;
}

// Conjoins one literal per pair: (4, true) and (9, false) give var_of(4) AND NOT var_of(9). Since
// var_of supplies the variable, the same values can be placed at another time. No pairs give the
// constant true.
be_ptr assignment_cube(BeEnc_ptr enc, const Assignment& values,
                       const std::function<be_ptr(int)>& var_of) {
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  be_ptr cube = Be_Truth(be);
  for (const auto& [index, positive] : values) {
    be_ptr var = var_of(index);
    cube = Be_And(be, cube, positive ? var : Be_Not(be, var));
  }
  return cube;
}

}  // namespace

// For all successors inside an exists over states, by refinement: a
// candidate state comes from the invariants minus the states known to have
// a successor; a successor of the candidate, if any, then rules out every
// state that reaches the same input and next state. Each round's copy of the
// step uses fresh time frames for its input and next state, so the
// candidate search stays one SAT problem.
int Bmc_find_state_without_successor(KorvuEnv_ptr env, BeFsm_ptr be_fsm, int max_rounds) {
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  be_ptr invar = BeFsm_get_invar(be_fsm);
  // The invariants are added on both sides of the transition, so a move into a state that breaks
  // them does not count as a successor.
  be_ptr step =
      Be_And(be, Be_And(be, BeFsm_get_trans(be_fsm), invar), BeEnc_shift_curr_to_next(enc, invar));
  be_ptr first_step = Bmc_Model_GetUnrolling(be_fsm, 0, 1);
  be_ptr candidates = Bmc_Model_GetInvarAtTime(be_fsm, 0);
  // Each round costs up to two SAT calls and adds one constraint to candidates. The limit is
  // needed because the refinement may take many rounds to finish.
  for (int round = 0; round < max_rounds; ++round) {
    Assignment state;
    int answer = solve_with(env, be_fsm, candidates, [&](SatSolver_ptr solver) {
      state = model_values(enc, solver, [&](int v) {
        // Picks out just the candidate state. After the first round the model also assigns inputs
        // and next states in later frames, which belong to earlier refinements. Frozen variables
        // are accepted before the time test because they are part of the state without belonging
        // to a time frame.
        return BeEnc_is_index_frozen_var(enc, v) ||
               (BeEnc_is_index_state_var(enc, v) && BeEnc_index_to_time(enc, v) == 0);
      });
    });
    if (answer == kNoSolver) return -1;
    // No candidate is left, so every state that meets the invariants has a successor.
    if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) return 0;
    be_ptr at_state =
        assignment_cube(enc, state, [&](int v) { return BeEnc_index_to_var(enc, v); });
    Assignment successor;
    // Fixes time 0 to the candidate and asks for one step from it.
    answer = solve_with(env, be_fsm, Be_And(be, first_step, at_state), [&](SatSolver_ptr solver) {
      successor = model_values(enc, solver, [&](int v) {
        // Leaves untimed variables out before their time is asked for.
        if (BeEnc_is_index_untimed(enc, v)) return false;
        const int time = BeEnc_index_to_time(enc, v);
        return (BeEnc_is_index_state_var(enc, v) && time == 1) ||
               (BeEnc_is_index_input_var(enc, v) && time == 0);
      });
    });
    if (answer == kNoSolver) return -1;
    // The candidate has no successor, which settles the search with a positive answer.
    if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) return 1;
    // Frame 0 holds the candidate, so round 0 uses frame 1, round 1 frame 2 and so on. Sharing a
    // frame between rounds would force two different successors onto the same variables.
    const int frame = round + 1;
    // Moves the successor found at times 0 (inputs) and 1 (state) onto the round's own frame, by
    // way of each variable's untimed index.
    be_ptr fixed = assignment_cube(enc, successor, [&](int v) {
      return BeEnc_index_to_timed(enc, BeEnc_index_to_untimed_index(enc, v), frame);
    });
    // The current state stays at time 0, shared by all rounds, while input and next state both sit
    // at the round's frame.
    be_ptr reaches = BeEnc_untimed_expr_to_times(enc, step, 0, 0, frame, frame);
    candidates = Be_And(be, candidates, Be_And(be, fixed, Be_Not(be, reaches)));
  }
  // The rounds ran out without a decision. Callers get the same value as for a missing solver.
  return -1;
}

// Solves one problem in which a satisfying assignment is a failure of the base or the step. An
// unsatisfiable answer proves P, while a satisfiable one leaves it undecided, with a trace if one
// is wanted.
int Bmc_induction_algorithm(KorvuEnv_ptr env, BeFsm_ptr be_fsm, node_ptr P, Trace_ptr* trace_out,
                            NodeList_ptr symbols) {
  // Cleared first, so that on each path without a trace the caller finds null and not an old
  // pointer.
  if (trace_out != nullptr) *trace_out = nullptr;
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  be_ptr problem = Bmc_Utils_apply_inlining(be, Bmc_Gen_InvarProblem(be_fsm, P));
  const int answer = solve_with(env, be_fsm, problem, [&](SatSolver_ptr solver) {
    if (!wants_trace(env, trace_out)) return;
    *trace_out =
        Bmc_Utils_generate_cntexample(enc, solver, problem, 1, "BMC Failed Induction", symbols);
    // Marks the trace as a failed induction, since its first state need not be reachable and it
    // must not be taken for a real counterexample.
    Trace_set_type(*trace_out, TRACE_TYPE_INDUCTION);
  });
  if (answer == kNoSolver) return BMC_INVAR_ERROR;
  // A failing base or induction step proves nothing either way.
  return answer == SAT_SOLVER_SATISFIABLE_PROBLEM ? BMC_INVAR_UNKNOWN : BMC_INVAR_TRUE;
}

// Without range only first is printed and last is ignored. The property is added through the
// logger, and only above verbosity 2; prop may be null.
void Bmc_print_open_bound(KorvuEnv_ptr env, Prop_ptr prop, int first, int last, bool range) {
  auto streams = node_env_streams(env);
  if (range) {
    StreamMgr_print_output(
        streams, "-- no proof or counterexample found with bound between %d and %d", first, last);
  } else {
    StreamMgr_print_output(streams, "-- no proof or counterexample found with bound %d", first);
  }
  if (prop != nullptr && opt_verbose_level_gt(node_env_options(env), 2)) {
    auto logger = node_env_logger(env);
    Logger_log(logger, " for ");
    print_invar(Logger_get_ostream(logger), prop, get_prop_print_method(node_env_options(env)));
  }
  StreamMgr_print_output(streams, "\n");
}

namespace {

// Writes one problem of the algorithm under the template with its suffix.
void dump_problem(BeFsm_ptr be_fsm, be_ptr problem, Prop_ptr prop, Bmc_DumpType dump_type,
                  const char* templ, const char* suffix, int cnf_alg) {
  // The writer needs the property, so a null prop turns dumping off whatever the dump type.
  if (dump_type == BMC_DUMP_NONE || prop == nullptr) return;
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  // The template keeps room for the suffix in a name of 4096 characters.
  std::string name(templ != nullptr ? templ : "");
  if (name.size() > 4094) name.resize(4094);
  name += suffix;
  // The problem is converted separately for the dump, and this CNF is freed once written; the
  // solver gets its own conversion.
  Be_Cnf_ptr cnf = Be_ConvertToCnf(BeEnc_get_be_manager(enc), problem, 1, cnf_alg);
  Bmc_Dump_WriteProblem(enc, cnf, prop, 1, Bmc_Utils_GetNoLoopback(), dump_type, name.c_str());
  Be_Cnf_Delete(cnf);
}

}  // namespace

// For each k the base looks for a violation k steps from an initial state, and the step problems
// try to show that larger bounds cannot bring one. A satisfiable base gives FALSE, an
// unsatisfiable step TRUE, and a missing solver ERROR. If max_k is used up or negative, the result
// is UNKNOWN.
int Bmc_een_sorensson_algorithm(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm,
                                node_ptr P, int max_k, Bmc_DumpType dump_type,
                                const char* dump_fname_template, Prop_ptr prop, int /*ignored*/,
                                bool print_steps, bool extra_step, Trace_ptr* trace_out) {
  if (trace_out != nullptr) *trace_out = nullptr;
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env), "\nGenerating invariant problem (Een/Sorensson)\n");
  }
  if (max_k < 0) return BMC_INVAR_UNKNOWN;
  BeEnc_ptr enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  const int cnf_alg = get_rbc2cnf_algorithm(node_env_options(env));
  be_ptr pb = Bmc_Conv_Bexp2Be(enc, P);
  be_ptr init0 = Bmc_Model_GetInit0(be_fsm);
  // Describes an initial state that also meets the invariants; the extra step forbids it after
  // time 0.
  be_ptr init_invar = Be_And(be, BeFsm_get_init(be_fsm), BeFsm_get_invar(be_fsm));
  std::vector<be_ptr> unique;
  lsList vars = Bmc_Utils_get_vars_list_for_uniqueness_fsm(enc, sexp_fsm);
  lsGen gen = lsStart(vars);
  for (lsGeneric v; lsNext(gen, &v, nullptr) == LS_OK;) unique.push_back(static_cast<be_ptr>(v));
  lsFinish(gen);
  // Only the list is destroyed. The null free function leaves its elements alone, and unique still
  // refers to them.
  lsDestroy(vars, nullptr);

  int result = BMC_INVAR_UNKNOWN;
  be_ptr p_before = Be_Truth(be);  // PB(0) AND ... AND PB(k-1)
  be_ptr uniq = Be_Truth(be);      // states 0 .. k-1 pairwise different
  // States 1 .. k are not initial.
  be_ptr not_init_after_0 = Be_Truth(be);
  for (int k = 0; k <= max_k && result == BMC_INVAR_UNKNOWN; ++k) {
    log_at(env, 1, "\nBuilding the base for k=%d\n", k);
    be_ptr unrolling = Bmc_Model_GetUnrolling(be_fsm, 0, k);
    be_ptr not_p_k = Be_Not(be, BeEnc_untimed_expr_to_timed(enc, pb, k));
    // P is assumed before k because the bases of smaller k have already excluded an earlier
    // violation. The assumption only narrows the search.
    be_ptr base = Bmc_Utils_apply_inlining(
        be, Be_And(be, Be_And(be, Be_And(be, unrolling, init0), p_before), not_p_k));
    dump_problem(be_fsm, base, prop, dump_type, dump_fname_template, "_base", cnf_alg);
    int answer = solve_with(env, be_fsm, base, [&](SatSolver_ptr solver) {
      if (!wants_trace(env, trace_out)) return;
      *trace_out = Bmc_Utils_generate_cntexample(enc, solver, base, k, "BMC Counterexample",
                                                 SexpFsm_get_symbols_list(sexp_fsm));
    });
    if (answer == kNoSolver) return BMC_INVAR_ERROR;
    // The path starts in an initial state, so this is a real violation. The base must be settled
    // before the step, whose proof counts only if no violation exists up to k.
    if (answer == SAT_SOLVER_SATISFIABLE_PROBLEM) return BMC_INVAR_FALSE;

    log_at(env, 0, "\nBuilding the step for k=%d\n", k);
    // Below k = 2 there is no pair to compare. At k = 2 the pair (0, 1) is added, at k = 3 the
    // pairs (0, 2) and (1, 2); earlier pairs are already in uniq.
    if (k >= 2) {
      // Add the pairs (i, k-1) for i < k-1.
      const int j = k - 1;
      for (int i = 0; i < j; ++i) {
        // False is the neutral start for the OR: two states differ if at least one variable does.
        // With no variables listed it stays false, which makes uniq and so each step formula false
        // from k = 2 on.
        be_ptr differ = Be_Falsity(be);
        for (be_ptr u : unique) {
          differ = Be_Or(be, differ,
                         Be_Xor(be, BeEnc_untimed_expr_to_timed(enc, u, j),
                                BeEnc_untimed_expr_to_timed(enc, u, i)));
        }
        uniq = Be_And(be, uniq, differ);
      }
    }
    if (k >= 1) {
      not_init_after_0 =
          Be_And(be, not_init_after_0, Be_Not(be, BeEnc_untimed_expr_to_timed(enc, init_invar, k)));
    }
    // This step has no initial condition: it asks for any path of different states where P holds
    // up to k-1 and fails at k. If there is none, no longer path can reach a first violation
    // either.
    std::vector<be_ptr> steps = {
        Be_And(be, Be_And(be, Be_And(be, unrolling, p_before), not_p_k), uniq)};
    if (extra_step) {
      // The second step follows paths from an initial state that meet no other initial state
      // later. If none of length k exists, the bases checked so far cover what can be reached.
      steps.push_back(Be_And(be, Be_And(be, Be_And(be, unrolling, init0), not_init_after_0), uniq));
    }
    for (be_ptr step : steps) {
      step = Bmc_Utils_apply_inlining(be, step);
      dump_problem(be_fsm, step, prop, dump_type, dump_fname_template, "_step", cnf_alg);
      answer = Bmc_solve_problem(env, be_fsm, step);
      if (answer == kNoSolver) return BMC_INVAR_ERROR;
      // One unsatisfiable step is enough, so the remaining one is skipped; setting result also
      // ends the outer loop.
      if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
        result = BMC_INVAR_TRUE;
        break;
      }
      // A satisfiable step only means that this k proves nothing. With the extra step the message
      // can appear twice for one k.
      if (print_steps) Bmc_print_open_bound(env, prop, k, k, false);
    }
    // Extended only after base and steps are done: at bound k they may assume P up to k-1. Adding
    // it earlier would contradict the negated P at k and make each of them unsatisfiable.
    p_before = Be_And(be, p_before, BeEnc_untimed_expr_to_timed(enc, pb, k));
  }
  return result;
}

// Runs the same algorithm with no property, so neither dumps nor step messages are produced.
int Bmc_een_sorensson_algorithm_without_dump(KorvuEnv_ptr env, BeFsm_ptr be_fsm,
                                             SexpFsm_ptr sexp_fsm, node_ptr P, int max_k,
                                             bool extra_step, Trace_ptr* trace_out) {
  return Bmc_een_sorensson_algorithm(env, be_fsm, sexp_fsm, P, max_k, BMC_DUMP_NONE, nullptr,
                                     nullptr, 0, false, extra_step, trace_out);
}
