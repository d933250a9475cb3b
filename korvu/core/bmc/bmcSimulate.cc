/*
 * Simulates a model with a SAT solver: a start state is picked, and the trace holding it is then
 * extended, either by k steps in one problem or step by step. That trace and its index live in the
 * environment; picking sets them, and the extending functions refuse to run without them. Solver
 * models become trace steps, and the last state of the trace is turned back into a formula at time
 * 0 to go on from there. In interactive mode several models are drawn, each blocked before the
 * next, and the user chooses one.
 */
#include "korvu/core/bmc/bmcSimulate.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTrace.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr const char* kHasTraceFlag = "ebmcht";
constexpr const char* kTraceKey = "ebmcsimtr";
constexpr const char* kTraceIndexKey = "ebmcsimtridx";
constexpr const char* kSimulationDesc = "BMC Simulation";

KorvuEnv_ptr env_of_enc(BeEnc_ptr be_enc) {
  return node_env_of(BaseEnc_get_symb_table(BASE_ENC(be_enc)));
}
NodeList_ptr model_symbols(KorvuEnv_ptr env) {
  return SexpFsm_get_symbols_list(fsm_env_bool_fsm(env));
}
int cnf_algorithm(KorvuEnv_ptr env) {
  return get_rbc2cnf_algorithm(node_env_options(env));
}

// Random decisions start from a seed drawn from the process id, so every
// random run of one process starts alike.
void seed_randomly(SatSolver_ptr solver) {
  srandom(static_cast<unsigned>(getpid()));
  SatSolver_set_random_mode(solver, static_cast<double>(random()));
}

// The frozen and state variables of the step as an untimed BE.
be_ptr state_of(Trace_ptr trace, TraceIter step, BeEnc_ptr be_enc, BddEnc_ptr bdd_enc) {
  return TraceUtils_fetch_as_be(trace, step, TRACE_ITER_SF_VARS, be_enc, bdd_enc);
}

// Control does not come back from here, so callers release what they own before the call.
[[noreturn]] void solver_failure(KorvuEnv_ptr env, SatSolverResult result, const char* other) {
  Bmc_Utils_solver_failure(env, result, other);
}

// The current simulation trace, or null after a message: the extensions
// need a picked state to start from.
Trace_ptr current_or_complain(KorvuEnv_ptr env) {
  Trace_ptr trace = bmc_simulate_get_curr_sim_trace(env);
  if (trace == nullptr) {
    StreamMgr_print_error(node_env_streams(env),
                          "No simulation trace: a state must be picked first.\n");
  }
  return trace;
}

void print_simulation(KorvuEnv_ptr env, bool changes_only) {
  TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, changes_only ? 0 : 1,
                          bmc_simulate_get_curr_sim_trace_index(env));
}

// A candidate of the interactive choice from the solver's model.
Trace_ptr candidate(SatSolver_ptr solver, BeEnc_ptr be_enc, NodeList_ptr symbols,
                    bool in_simulation) {
  // A candidate in a simulation spans times 0 and 1, the state left and the state reached; a
  // candidate for the start is the single state at time 0.
  Trace_ptr trace = Trace_create(BaseEnc_get_symb_table(BASE_ENC(be_enc)), kSimulationDesc,
                                 TRACE_TYPE_SIMULATION, symbols, true);
  return Bmc_fill_trace_from_cnf_model(be_enc, SatSolver_get_model(solver), in_simulation ? 1 : 0,
                                       trace);
}

// Reads a line of at most max characters (the rest of a longer line is
// dropped); false at the end of the input.
bool read_line(FILE* in, std::string* line, size_t max) {
  line->clear();
  int ch;
  while ((ch = fgetc(in)) != EOF && ch != '\n') {
    if (line->size() < max) line->push_back(static_cast<char>(ch));
  }
  // An empty line is still a line and gives true with an empty text, and so does input that ends
  // in the middle of a line, with what was read.
  return ch != EOF || !line->empty();
}

// The user's choice among n candidates; at the end of the input the first
// one is taken.
int choose(KorvuEnv_ptr env, int n) {
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* in = StreamMgr_get_input_stream(streams);
  // With one candidate there is nothing to ask: the rest of the line is swallowed so that it does
  // not answer a later question.
  if (n == 1) {
    StreamMgr_print_output(streams, "\nThere's only one available state. Press Return to Proceed.");
    StreamMgr_flush_streams(streams);
    for (int ch; (ch = fgetc(in)) != EOF && ch != '\n';) {
    }
    return 0;
  }
  StreamMgr_print_output(streams, "\nChoose a state from the above (0-%d): ", n - 1);
  for (;;) {
    StreamMgr_flush_streams(streams);
    std::string line;
    // Seven characters are kept, which always fit a long, so strtol cannot overflow here.
    if (!read_line(in, &line, 7)) return 0;
    char* end = nullptr;
    const long choice = strtol(line.c_str(), &end, 10);
    // The whole line must be a number in range. With n = 3, "2" is taken, while "3", "-1", "1x"
    // and an empty line bring the question again.
    if (end != line.c_str() && *end == '\0' && choice >= 0 && choice < n) {
      return static_cast<int>(choice);
    }
    StreamMgr_print_output(streams, "Choose a state from the above (0-%d): ", n - 1);
  }
}

}  // namespace

// The environment holds a plain pointer. Setting null removes the entry without destroying the
// trace, so whoever owns the trace still has to care for it. Flag, trace and index are changed
// together here and should not be set one by one elsewhere.
void bmc_simulate_set_curr_sim_trace(KorvuEnv_ptr env, Trace_ptr trace, int index) {
  KorvuEnv_set_flag(env, kHasTraceFlag, trace != nullptr);
  if (trace != nullptr) {
    KorvuEnv_set_or_replace_value(env, kTraceKey, trace);
  } else if (KorvuEnv_has_value(env, kTraceKey)) {
    KorvuEnv_remove_value(env, kTraceKey);
  }
  // Stored two higher, so that a stored value is never null.
  KorvuEnv_set_or_replace_value(env, kTraceIndexKey,
                                reinterpret_cast<void*>(static_cast<intptr_t>(index) + 2));
}

Trace_ptr bmc_simulate_get_curr_sim_trace(KorvuEnv_ptr env) {
  // The flag is looked at first, since the trace key has no value while no trace is set.
  if (!KorvuEnv_has_flag(env, kHasTraceFlag) || !KorvuEnv_get_flag(env, kHasTraceFlag)) {
    return nullptr;
  }
  return static_cast<Trace_ptr>(KorvuEnv_get_value(env, kTraceKey));
}

int bmc_simulate_get_curr_sim_trace_index(KorvuEnv_ptr env) {
  // An index that was never stored reads as -1, the same as one stored for no trace. The shift by
  // two is undone below: -1 is kept as 1, and 0 as 2.
  if (!KorvuEnv_has_value(env, kTraceIndexKey)) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, kTraceIndexKey))) - 2;
}

// Returns the index of the new trace in the trace manager, or -1 when no state meets the initial
// condition, the invariant and the constraint together. The constraint is untimed and may be null,
// which stands for true.
int Bmc_pick_state_from_constr(KorvuEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                               be_ptr constraint, Simulation_Mode mode, bool display_all) {
  OptsHandler_ptr opts = node_env_options(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  SatSolver_ptr solver = Sat_CreateNonIncSolver(env, get_sat_solver(opts));
  if (solver == nullptr) {
    ErrorMgr_internal_error(errmgr, "Non-incremental sat solver '%s' is not available.",
                            get_sat_solver(opts));
  }
  if (mode == SIMULATION_MODE_RANDOM) {
    seed_randomly(solver);
  } else if (mode != SIMULATION_MODE_DETERMINISTIC && mode != SIMULATION_MODE_INTERACTIVE) {
    // The solver goes first, because the error call is not expected to return.
    SatSolver_destroy(solver);
    ErrorMgr_internal_error(errmgr, "%s: Invalid mode given", "Bmc_pick_state_from_constr");
  }
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  // Conjoined while untimed and moved to time 0 as a whole. No transition takes part, so a picked
  // state may turn out to have no successor.
  be_ptr start = Be_And(be, Be_And(be, BeFsm_get_init(be_fsm), BeFsm_get_invar(be_fsm)),
                        constraint != nullptr ? constraint : Be_Truth(be));
  Bmc_Utils_add_be_into_non_inc_solver_positively(
      solver, BeEnc_untimed_expr_to_timed(be_enc, start, 0), be_enc, cnf_algorithm(env));
  const SatSolverResult result = SatSolver_solve_all_groups(solver);
  Trace_ptr trace = nullptr;
  int index = -1;
  if (result == SAT_SOLVER_SATISFIABLE_PROBLEM) {
    if (mode == SIMULATION_MODE_INTERACTIVE) {
      // The solver still holds the first model here, and the interactive step starts from it. The
      // blocking formulas it adds stay in this solver, which does no harm since the solver is
      // destroyed below.
      trace = bmc_simulate_interactive_step(solver, be_enc, bdd_enc, model_symbols(env), false,
                                            display_all);
    } else {
      trace =
          Bmc_create_trace_from_cnf_model(be_enc, model_symbols(env), kSimulationDesc,
                                          TRACE_TYPE_SIMULATION, SatSolver_get_model(solver), 0);
    }
    auto tm = trace_env_trace_mgr(env);
    index = TraceMgr_register_trace(tm, trace);
    TraceMgr_set_current_trace_number(tm, index);
  } else if (result != SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
    SatSolver_destroy(solver);
    ErrorMgr_internal_error(errmgr, "%s: Unexpected value in sat result",
                            "Bmc_pick_state_from_constr");
  }
  // This also runs when nothing was found: trace is then null and index -1, so a failed pick drops
  // the previous current trace.
  bmc_simulate_set_curr_sim_trace(env, trace, index);
  SatSolver_destroy(solver);
  return index;
}

// Starts a simulation from a labelled state if a label is given, and then constraint, mode and
// display_all play no part; otherwise a state is picked by the solver. Returns 0 on success and 1
// when there is no start state.
int Bmc_Simulate_bmc_pick_state(KorvuEnv_ptr env, TraceLabel label, be_ptr constraint,
                                node_ptr /*constraint_expr*/, Simulation_Mode mode,
                                bool display_all, bool verbose) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto tm = trace_env_trace_mgr(env);
  int index = -1;
  if (label != nullptr) {
    // A label names a registered trace and one of its states: anything
    // else is refused before it is followed.
    if (!TraceMgr_is_label_valid(tm, label)) {
      StreamMgr_print_error(streams, "No trace: the label names no state of a trace\n");
      return 1;
    }
    Trace_ptr from = TraceMgr_get_trace_at_index(tm, TraceLabel_get_trace(label));
    // Work goes on with a copy, so that later extensions do not change the trace the label points
    // into.
    Trace_ptr copy = Trace_copy(from, TraceMgr_get_iterator_from_label(tm, label), false);
    Trace_set_desc(copy, kSimulationDesc);
    Trace_set_type(copy, TRACE_TYPE_SIMULATION);
    index = TraceMgr_register_trace(tm, copy);
    TraceMgr_set_current_trace_number(tm, index);
    bmc_simulate_set_curr_sim_trace(env, copy, index);
  } else {
    index = Bmc_pick_state_from_constr(env, fsm_env_be_fsm(env), enc_env_bdd_encoder(env),
                                       constraint, mode, display_all);
  }
  if (index < 0) {
    StreamMgr_print_error(streams, constraint != nullptr
                                       ? "No trace: constraint and initial state are inconsistent\n"
                                       : "No trace: initial state is inconsistent\n");
    return 1;
  }
  if (verbose) TraceMgr_execute_plugin(tm, nullptr, -1, -1);
  return 0;
}

// Extends the current trace by k steps with one call of the solver, so all the steps are found
// together or none is. Returns 1 without a current trace or a solver. An unsatisfiable problem
// gives a message and 0, with the trace left as it was.
int Bmc_Simulate(KorvuEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc, be_ptr constraint,
                 bool shift_to_next, int k, bool print, bool changes_only, Simulation_Mode mode) {
  OptsHandler_ptr opts = node_env_options(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  Trace_ptr current = current_or_complain(env);
  if (current == nullptr) return 1;
  if (opt_verbose_level_gt(opts, 0)) {
    Logger_log(node_env_logger(env), "Simulation of length %d (no loopback)\n", k);
  }
  SatSolver_ptr solver = Sat_CreateNonIncSolver(env, get_sat_solver(opts));
  if (solver == nullptr) {
    StreamMgr_print_error(streams, "Non-incremental sat solver '%s' is not available.\n",
                          get_sat_solver(opts));
    return 1;
  }
  if (mode == SIMULATION_MODE_RANDOM) {
    seed_randomly(solver);
  } else if (mode != SIMULATION_MODE_DETERMINISTIC) {
    SatSolver_destroy(solver);
    ErrorMgr_internal_error(errmgr,
                            mode == SIMULATION_MODE_INTERACTIVE
                                ? "%s: Interactive mode not supported yet"
                                : "%s: Invalid mode given",
                            "Bmc_Simulate");
  }
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  if (constraint == nullptr) constraint = Be_Truth(be);
  // The path is built without the initial condition, because it starts from the last state of the
  // current trace, which is fixed at time 0.
  be_ptr problem =
      Be_And(be, Bmc_Model_GetPathNoInit(be_fsm, k),
             BeEnc_untimed_expr_to_timed(
                 be_enc, state_of(current, Trace_last_iter(current), be_enc, bdd_enc), 0));
  // A constraint that is plainly true adds nothing, so the loop is skipped.
  if (!Be_IsTrue(be, constraint) && k >= 0) {
    be_ptr c = shift_to_next ? BeEnc_shift_curr_to_next(be_enc, constraint) : constraint;
    // Without the shift, k = 2 states the constraint at times 0, 1 and 2. Time 0 is the last state
    // already in the trace, so a constraint that state violates makes the problem unsatisfiable.
    for (int i = 0; i <= k; ++i) {
      problem = Be_And(be, problem, BeEnc_untimed_expr_to_timed(be_enc, c, i));
    }
  }
  Be_Cnf_ptr cnf =
      Be_ConvertToCnf(be, Bmc_Utils_apply_inlining(be, problem), 1, cnf_algorithm(env));
  // The clauses go in first, and polarity 1 then asks for the formula itself to hold. The
  // permanent group is enough, as this solver answers a single problem.
  SatSolver_add(solver, cnf, SatSolver_get_permanent_group(solver));
  SatSolver_set_polarity(solver, cnf, 1, SatSolver_get_permanent_group(solver));
  const SatSolverResult result = SatSolver_solve_all_groups(solver);
  if (result == SAT_SOLVER_SATISFIABLE_PROBLEM) {
    // The extension covers times 0 to k, and its first state repeats the last one of the current
    // trace. It has no description and is not registered, because it is joined to the current
    // trace right away.
    Trace_ptr extension =
        Bmc_create_trace_from_cnf_model(be_enc, model_symbols(env), nullptr, TRACE_TYPE_UNSPECIFIED,
                                        SatSolver_get_model(solver), k);
    Trace_concat(current, &extension);
    if (print) print_simulation(env, changes_only);
  } else if (result == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
    StreamMgr_print_output(streams, "The model deadlocks before requested length %d!\n", k);
  } else {
    // Solver and CNF are released here as well, since the failure call does not reach the cleanup
    // at the end.
    SatSolver_destroy(solver);
    Be_Cnf_Delete(cnf);
    solver_failure(env, result, " Bmc_Simulate: Unexpected value in sat result");
  }
  SatSolver_destroy(solver);
  Be_Cnf_Delete(cnf);
  return 0;
}

// Extends the current trace by one state per round, keeping a single incremental solver for all
// rounds. Returns -1 when it cannot start: no steps asked for, no current trace or no solver. With
// steps = 5 and a deadlock in the third round it returns 3, and the two states found before stay
// in the trace.
int Bmc_StepWiseSimulation(KorvuEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                           TraceMgr_ptr /*trace_mgr*/, int steps, be_ptr constraint,
                           bool shift_to_next, bool print, bool changes_only, Simulation_Mode mode,
                           bool display_all) {
  if (steps <= 0) return -1;
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  Logger_ptr logger = node_env_logger(env);
  Trace_ptr current = current_or_complain(env);
  if (current == nullptr) return -1;
  long start_time = util_cpu_time();
  // An incremental solver is needed because the start state changes in each round while the step
  // formula stays.
  SatIncSolver_ptr inc = Sat_CreateIncSolver(env, get_sat_solver(opts));
  if (inc == nullptr) {
    StreamMgr_print_error(streams, "Incremental sat solver '%s' is not available.\n",
                          get_sat_solver(opts));
    return -1;
  }
  SatSolver_ptr solver = SAT_SOLVER(inc);
  if (mode == SIMULATION_MODE_RANDOM) {
    seed_randomly(solver);
  } else if (mode != SIMULATION_MODE_DETERMINISTIC && mode != SIMULATION_MODE_INTERACTIVE) {
    SatIncSolver_destroy(inc);
    ErrorMgr_internal_error(node_env_error_mgr(env), "%s: Invalid mode given",
                            "Bmc_StepWiseSimulation");
  }
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  if (constraint == nullptr) constraint = Be_Truth(be);
  const int cnf_alg = cnf_algorithm(env);
  be_ptr invar = BeFsm_get_invar(be_fsm);
  // One step from time 0 to time 1, with the invariant on both ends. It is added once to the
  // permanent group and serves every round, because each round puts its own start state at time 0.
  be_ptr step_problem = Be_And(be, Be_And(be, BeFsm_get_trans(be_fsm), invar),
                               BeEnc_shift_curr_to_next(be_enc, invar));
  // Shifted, the constraint speaks of the state reached; unshifted, its current variables speak of
  // the state being left.
  step_problem = Be_And(be, step_problem,
                        shift_to_next ? BeEnc_shift_curr_to_next(be_enc, constraint) : constraint);
  Bmc_Utils_add_be_into_inc_solver_positively(inc, SatSolver_get_permanent_group(solver),
                                              BeEnc_untimed_expr_to_timed(be_enc, step_problem, 0),
                                              be_enc, cnf_alg);
  bool failed = false;
  int step = 1;
  for (; step <= steps; ++step) {
    if (opt_verbose_level_gt(opts, 1))
      Logger_log(logger, "Performing simulation step %d ...", step);
    // The start state gets a group of its own so that it can be withdrawn after the round.
    const SatSolverGroup group = SatIncSolver_create_group(inc);
    Bmc_Utils_add_be_into_inc_solver_positively(
        inc, group,
        BeEnc_untimed_expr_to_timed(
            be_enc, state_of(current, Trace_last_iter(current), be_enc, bdd_enc), 0),
        be_enc, cnf_alg);
    const SatSolverResult result = SatSolver_solve_all_groups(solver);
    if (result == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
      // Rounds count from 1 but iterations are printed from 0, so a deadlock in the first round is
      // reported as iteration 0.
      StreamMgr_print_error(streams, "The model reached a deadlock state: iteration %d.\n",
                            step - 1);
      if (!Be_IsTrue(be, constraint)) {
        StreamMgr_print_error(streams,
                              "This might be due to the constraints that are too strong.\n");
      }
      failed = true;
    } else if (result != SAT_SOLVER_SATISFIABLE_PROBLEM) {
      StreamMgr_print_error(streams,
                            "At iteration %d, the solver returned an unexpected value: %d\n",
                            step - 1, static_cast<int>(result));
      failed = true;
    } else if (mode == SIMULATION_MODE_INTERACTIVE) {
      // Called while the group with the start state is still in the solver, since the search for
      // further candidates must begin from that same state.
      Trace_ptr chosen = bmc_simulate_interactive_step(
          solver, be_enc, bdd_enc, Trace_get_symbols(current), true, display_all);
      Trace_concat(current, &chosen);
    } else {
      bmc_trace_utils_append_input_state(current, be_enc, SatSolver_get_model(solver));
    }
    // Without this, the next round would ask for two different states at time 0 and be
    // unsatisfiable. It is done after a failed round too.
    SatIncSolver_destroy_group(inc, group);
    if (opt_verbose_level_gt(opts, 1)) Logger_log(logger, "... done\n");
    if (opt_verbose_level_gt(opts, 0)) {
      const long now = util_cpu_time();
      Logger_log(logger, " -- simulation of step %d has finished in %2.1f seconds\n", step - 1,
                 static_cast<double>(now - start_time) / 1000.0);
      // The clock is moved on, so each round reports its own time; the first one also includes
      // setting up the solver.
      start_time = now;
    }
    // Leaves before the increment, so step still names the round that failed.
    if (failed) break;
  }
  SatIncSolver_destroy(inc);
  if (!failed && print) print_simulation(env, changes_only);
  return failed ? step : steps;
}

// The solver must just have answered satisfiable, because the first candidate is read from its
// model. In a simulation it must also be incremental. The chosen trace passes to the caller, and
// the solver stays the caller's in both cases.
Trace_ptr bmc_simulate_interactive_step(SatSolver_ptr solver, BeEnc_ptr be_enc, BddEnc_ptr bdd_enc,
                                        NodeList_ptr symbols, bool in_simulation,
                                        bool display_all) {
  KorvuEnv_ptr env = env_of_enc(be_enc);
  StreamMgr_ptr streams = node_env_streams(env);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  const int cnf_alg = cnf_algorithm(env);
  const int shown = opt_shown_states_level(node_env_options(env));
  auto inc = SAT_INC_SOLVER(solver);
  const int time = in_simulation ? 1 : 0;
  std::vector<Trace_ptr> candidates = {candidate(solver, be_enc, symbols, in_simulation)};
  std::vector<SatSolverGroup> blocking;
  // The state on offer is the last step of a simulation candidate and the first step of a start
  // candidate.
  auto shown_step = [&](Trace_ptr t) {
    return in_simulation ? Trace_last_iter(t) : Trace_first_iter(t);
  };
  // Each round blocks the newest candidate and solves again; the earlier ones stay blocked by what
  // was added before. With three states to show and two reachable, the second solve fails and two
  // are offered. A limit of 1 or less still offers the first.
  while (static_cast<int>(candidates.size()) < shown) {
    // Frozen and state variables are negated but inputs are not, so a state reachable through
    // several inputs is offered once. The time is 1 in a simulation, since time 0 is the state
    // being left.
    be_ptr other = BeEnc_untimed_expr_to_timed(
        be_enc,
        Be_Not(be, state_of(candidates.back(), shown_step(candidates.back()), be_enc, bdd_enc)),
        time);
    // In a simulation the solver is used again for later steps, so the blocking formulas go into
    // groups that can be removed.
    if (in_simulation) {
      blocking.push_back(SatIncSolver_create_group(inc));
      Bmc_Utils_add_be_into_inc_solver_positively(inc, blocking.back(), other, be_enc, cnf_alg);
    } else {
      Bmc_Utils_add_be_into_non_inc_solver_positively(solver, other, be_enc, cnf_alg);
    }
    const SatSolverResult result = SatSolver_solve_all_groups(solver);
    if (result == SAT_SOLVER_UNSATISFIABLE_PROBLEM) break;
    if (result != SAT_SOLVER_SATISFIABLE_PROBLEM) {
      // The candidates and groups made here are released before the failure call; the solver is
      // left to its owner.
      for (Trace_ptr t : candidates) Trace_destroy(t);
      for (SatSolverGroup g : blocking) SatIncSolver_destroy_group(inc, g);
      solver_failure(env, result, " Bmc_Simulate: Unexpected value in sat result");
    }
    candidates.push_back(candidate(solver, be_enc, symbols, in_simulation));
  }

  StreamMgr_print_output(streams, "\n***************  AVAILABLE STATES  *************\n");
  // One filter serves all candidates, so a later one shows just the values that differ from what
  // was last printed. With display_all there is no filter and each state is printed in full.
  hash_ptr filter = display_all ? nullptr : new_assoc();
  for (size_t j = 0; j < candidates.size(); ++j) {
    bmc_simulate_print_state(env, candidates[j], shown_step(candidates[j]), static_cast<int>(j),
                             in_simulation, filter);
  }
  if (filter != nullptr) free_assoc(filter);
  const int chosen = choose(env, static_cast<int>(candidates.size()));
  StreamMgr_print_output(streams, "\nChosen state is: %d\n", chosen);
  for (size_t j = 0; j < candidates.size(); ++j) {
    // Rejected candidates were never registered, so they have to be destroyed here.
    if (static_cast<int>(j) != chosen) Trace_destroy(candidates[j]);
  }
  // Left in place, these groups would keep the next step from reaching states that were merely
  // listed now.
  for (SatSolverGroup g : blocking) SatIncSolver_destroy_group(inc, g);
  return candidates[chosen];
}

// Tries each constraint alone on one step out of from, or out of the initial states when from is
// null. Two constraints answered with 1 may still exclude each other. The answers follow the order
// of the constraints, and the caller destroys the list.
Olist_ptr Bmc_simulate_check_feasible_constraints(KorvuEnv_ptr env, BeFsm_ptr be_fsm,
                                                  BddEnc_ptr /*bdd_enc*/, Olist_ptr constraints,
                                                  be_ptr from) {
  OptsHandler_ptr opts = node_env_options(env);
  SatIncSolver_ptr inc = Sat_CreateIncSolver(env, get_sat_solver(opts));
  if (inc == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "Incremental sat solver '%s' is not available.\n",
                            get_sat_solver(opts));
  }
  SatSolver_ptr solver = SAT_SOLVER(inc);
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  const int cnf_alg = cnf_algorithm(env);
  be_ptr invar = BeFsm_get_invar(be_fsm);
  be_ptr step = Be_And(be, from != nullptr ? from : BeFsm_get_init(be_fsm), invar);
  // The step is common to all constraints and goes into the permanent group; from is expected
  // untimed, as it is moved to time 0 here.
  step = Be_And(be, Be_And(be, step, BeFsm_get_trans(be_fsm)),
                BeEnc_shift_curr_to_next(be_enc, invar));
  Bmc_Utils_add_be_into_inc_solver_positively(inc, SatSolver_get_permanent_group(solver),
                                              BeEnc_untimed_expr_to_timed(be_enc, step, 0), be_enc,
                                              cnf_alg);
  Olist_ptr answers = Olist_create();
  for (Oiter it = Olist_first(constraints); !Oiter_is_end(it); it = Oiter_next(it)) {
    // A fresh group per constraint, removed after its answer, keeps one constraint from
    // influencing the next.
    const SatSolverGroup group = SatIncSolver_create_group(inc);
    Bmc_Utils_add_be_into_inc_solver_positively(
        inc, group, BeEnc_untimed_expr_to_timed(be_enc, static_cast<be_ptr>(Oiter_element(it)), 0),
        be_enc, cnf_alg);
    const SatSolverResult result = SatSolver_solve_all_groups(solver);
    if (result != SAT_SOLVER_SATISFIABLE_PROBLEM && result != SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
      UTIL_REACHED_INVALID_CODE();
    }
    // The answer itself is stored in the pointer: 1 for feasible and null for not, so the elements
    // must not be followed or freed.
    Olist_append(answers, reinterpret_cast<void*>(
                              static_cast<intptr_t>(result == SAT_SOLVER_SATISFIABLE_PROBLEM)));
    SatIncSolver_destroy_group(inc, group);
  }
  SatIncSolver_destroy(inc);
  return answers;
}

// Takes the texts off their list one by one and frees them. At the first one that does not parse
// it returns 1, with the remaining texts still in the list and the earlier results in the output
// lists.
int Bmc_Simulate_bmc_simulate_check_feasible_constraints(KorvuEnv_ptr env, Olist_ptr texts,
                                                         Olist_ptr constraints_out,
                                                         Olist_ptr expressions_out,
                                                         bool human_readable) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto be_enc = enc_env_be_encoder(env);
  auto bdd_enc = enc_env_bdd_encoder(env);
  while (!Olist_is_empty(texts)) {
    auto text = static_cast<char*>(Olist_delete_first(texts));
    be_ptr constraint = nullptr;
    node_ptr expr = nullptr;
    // A parsing error raised inside ends up here as false, so the text can still be reported and
    // freed.
    if (!ErrorMgr_protect(node_env_error_mgr(env), [&] {
          constraint = Bmc_Utils_next_costraint_from_string(be_enc, bdd_enc, text, &expr);
        })) {
      StreamMgr_print_error(streams, "In constraint: %s\n", text);
      StreamMgr_print_error(streams, "Parsing error: expected a next expression.\n");
      FREE(text);
      return 1;
    }
    Olist_append(constraints_out, constraint);
    Olist_append(expressions_out, expr);
    FREE(text);
  }
  // Looked for after the parsing, so the output lists are already filled when a missing trace
  // makes this return 1.
  Trace_ptr current = current_or_complain(env);
  if (current == nullptr) return 1;
  Olist_ptr answers = Bmc_simulate_check_feasible_constraints(
      env, fsm_env_be_fsm(env), bdd_enc, constraints_out,
      state_of(current, Trace_last_iter(current), be_enc, bdd_enc));
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  Oiter expr_it = Olist_first(expressions_out);
  int number = 0;
  // Both lists are walked in step. The output lists must therefore have equal lengths on entry, or
  // the expressions shown would not belong to the answers.
  for (Oiter it = Olist_first(answers); !Oiter_is_end(it);
       it = Oiter_next(it), expr_it = Oiter_next(expr_it), ++number) {
    const int truth = Oiter_element(it) != nullptr ? 1 : 0;
    if (!human_readable) {
      // The digits are printed without separators: answers 1, 0, 1 come out as 101 on one line.
      StreamMgr_print_output(streams, "%d", truth);
      continue;
    }
    // Printed with the first answer, so an empty list gives no heading, just the closing newline.
    if (number == 0) StreamMgr_print_output(streams, "#num\ttruth\tconstraint\n");
    StreamMgr_print_output(streams, "%d\t%d\t", number, truth);
    StreamMgr_nprint_output(streams, printer, "%N", static_cast<node_ptr>(Oiter_element(expr_it)));
    StreamMgr_print_output(streams, "\n");
  }
  StreamMgr_print_output(streams, "\n");
  Olist_destroy(answers);
  return 0;
}

void bmc_simulate_print_state(KorvuEnv_ptr env, Trace_ptr trace, TraceIter step, int number,
                              bool with_inputs, hash_ptr filter) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "\n================= State =================\n");
  StreamMgr_print_output(streams, "%d) -------------------------\n", number);
  bmc_simulate_trace_step_print(env, trace, step, TRACE_ITER_SF_VARS, filter);
  // The inputs are taken from the same step as the state: they are the ones that lead into it. The
  // heading is left out for a model without inputs.
  if (with_inputs && NodeList_get_length(Trace_get_i_vars(trace)) > 0) {
    StreamMgr_print_output(streams, "\nThis state is reachable through:\n");
    bmc_simulate_trace_step_print(env, trace, step, TRACE_ITER_I_VARS, filter);
  }
  StreamMgr_print_output(streams, "\n");
}

// With a filter, prints a symbol just when its value differs from the one last printed, and
// records the new value. If x is 1, 1, 2 in three candidates, x is printed for the first and the
// third.
void bmc_simulate_trace_step_print(KorvuEnv_ptr env, const Trace_ptr trace, const TraceIter step,
                                   TraceIteratorType mask, hash_ptr filter) {
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  TraceStepIter iter;
  Trace_step_iter(&iter, trace, step, mask);
  node_ptr symbol;
  node_ptr value;
  while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
    if (filter != nullptr) {
      // Values are compared as node pointers, not by content. A symbol not printed before has no
      // entry, and so it passes.
      if (find_assoc(filter, symbol) == value) continue;
      insert_assoc(filter, symbol, value);
    }
    StreamMgr_nprint_output(streams, printer, "   %N = %N\n", symbol, value);
  }
}
