// Trace execution with the SAT solver over the BE machine: complete traces
// are replayed step by step, partial ones are completed into a run.

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/bmcTrace.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/exec/TraceExecutor_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"

namespace {

// One incremental solver for one execution, destroyed with the run.
struct SatRun {
  // Null when the solver could not be created. The other fields then keep their defaults, so test
  // this one before using the run.
  SatIncSolver_ptr inc = nullptr;
  // The same solver as inc seen through its base type, hence not destroyed separately.
  SatSolver_ptr solver = nullptr;
  Be_Manager_ptr be = nullptr;
  int cnf_alg = 0;

  // Creates the solver named by "sat_solver"; without one the message is
  // written to err and the run is not usable.
  SatRun(const BaseTraceExecutor_ptr self, FILE* err) {
    KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    auto* opts = node_env_options(env);
    inc = Sat_CreateIncSolver(env, get_sat_solver(opts));
    if (inc == nullptr) {
      fprintf(err, "Incremental sat solver '%s' is not available.\n", get_sat_solver(opts));
      return;
    }
    solver = SAT_SOLVER(inc);
    be = BeEnc_get_be_manager(self->be_enc);
    cnf_alg = get_rbc2cnf_algorithm(opts);
  }
  ~SatRun() {
    if (inc != nullptr) SatIncSolver_destroy(inc);
  }
  // A copy would destroy the same solver twice.
  SatRun(const SatRun&) = delete;
  SatRun& operator=(const SatRun&) = delete;

  // Asserts f in the group: the CNF is built for polarity 1 and the same polarity is set in the
  // solver, so f has to hold, not its negation.
  void add(SatSolverGroup group, be_ptr f) const {
    Be_Cnf_ptr cnf = Be_ConvertToCnf(be, Bmc_Utils_apply_inlining4inc(be, f), 1, cnf_alg);
    SatSolver_add(solver, cnf, group);
    SatSolver_set_polarity(solver, cnf, 1, group);
    Be_Cnf_Delete(cnf);
  }
  // Only a model counts: an answer cut short by the solver's limits
  // neither accepts a step nor yields values.
  bool satisfiable() const {
    return SatSolver_solve_all_groups(solver) == SAT_SOLVER_SATISFIABLE_PROBLEM;
  }
  // Solves the permanent group together with f, which is then dropped.
  bool satisfiable_with(be_ptr f) const {
    // The temporary group keeps f from constraining later queries; what is in the permanent group
    // stays for the next call.
    SatSolverGroup group = SatIncSolver_create_group(inc);
    add(group, f);
    const bool sat = satisfiable();
    SatIncSolver_destroy_group(inc, group);
    return sat;
  }
};

// Leaves the line open for the caller's "ok" or "failed!"; the flush makes the step number visible
// while the solver is still working.
void announce(const BaseTraceExecutor_ptr self, int step) {
  if (self->verbosity == 0) return;
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  fprintf(out, "-- executing step %d ... ", step);
  fflush(out);
}

// The result is untimed and speaks of current-state variables; callers shift it to the next state
// or place it at a time themselves.
be_ptr fetch(const BaseTraceExecutor_ptr self, const Trace_ptr trace, TraceIter step,
             TraceIteratorType mask) {
  return TraceUtils_fetch_as_be(trace, step, mask, self->be_enc, self->enc);
}

// The inputs, the transition defines and the state of a step, as a
// constraint on the transition into it (the state over next-state
// variables).
be_ptr step_constraint(const BaseTraceExecutor_ptr self, Be_Manager_ptr be, const Trace_ptr trace,
                       TraceIter step) {
  be_ptr f = Be_And(be, fetch(self, trace, step, TRACE_ITER_COMBINATORIAL),
                    fetch(self, trace, step, TRACE_ITER_I_SYMBOLS));
  // Only the state part is shifted. Inputs and transition defines belong to the transition itself
  // and keep their variables.
  return Be_And(
      be, f,
      BeEnc_shift_curr_to_next(self->be_enc, fetch(self, trace, step, TRACE_ITER_SF_SYMBOLS)));
}

}  // namespace

// Since the trace fixes every state and input, each transition is checked alone: the state before
// it, the machine's transition and the step's values must hold together. Nothing is unrolled, so
// the formula does not grow with the trace. On return n_steps, if given, is -1 when the run never
// started, otherwise the number of transitions accepted.
static bool sat_complete_trace_executor_execute(const CompleteTraceExecutor_ptr self,
                                                const Trace_ptr trace, int* n_steps) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  if (!Trace_is_complete(trace, Trace_get_sf_vars(trace), false) ||
      !Trace_is_complete(trace, Trace_get_i_vars(trace), false)) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "This executor does not support partial traces.");
  }
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  FILE* err = BaseTraceExecutor_get_error_stream(self);
  int steps = -1;
  {
    // The inner block bounds the solver's life: it is destroyed before the loopbacks are checked.
    SatRun run(self, err);
    TraceIter step = Trace_first_iter(trace);
    be_ptr state = nullptr;
    be_ptr invar = BeFsm_get_invar(self->be_fsm);
    if (run.inc != nullptr) {
      state = fetch(self, trace, step, TRACE_ITER_SF_SYMBOLS);
      // The permanent group is still empty here, so the first state is judged by the initial
      // condition and the invariant alone, not by whether it has a successor.
      if (!run.satisfiable_with(
              Be_And(run.be, state, Be_And(run.be, BeFsm_get_init(self->be_fsm), invar)))) {
        fputs("Error: starting state is not initial state\n", err);
        state = nullptr;
      }
    }
    // Null stands for both a missing solver and a refused first state; steps then stays at -1.
    if (state != nullptr) {
      steps = 0;
      if (TraceIter_get_next(step) == nullptr) fputs("Warning: trace has no transitions.\n", err);
      const SatSolverGroup permanent = SatSolver_get_permanent_group(run.solver);
      // The permanent group describes one transition, with the invariant on both its sides; all
      // steps reuse it.
      run.add(permanent, invar);
      run.add(permanent, BeFsm_get_trans(self->be_fsm));
      run.add(permanent, BeEnc_shift_curr_to_next(self->be_enc, invar));
      for (step = TraceIter_get_next(step); step != nullptr; step = TraceIter_get_next(step)) {
        announce(self, steps + 1);
        if (!run.satisfiable_with(
                Be_And(run.be, state, step_constraint(self, run.be, trace, step)))) {
          if (self->verbosity > 0) fputs("failed!\n", out);
          break;
        }
        if (self->verbosity != 0) fputs("ok\n", out);
        ++steps;
        // The next transition starts from the state the trace gives, not from a solver model.
        state = fetch(self, trace, step, TRACE_ITER_SF_SYMBOLS);
      }
    }
  }

  bool ok = false;
  // A trace with three transitions whose second is refused leaves steps at 1, which differs from
  // its length 3. The loopbacks are looked at only after every step was accepted.
  if (steps != static_cast<int>(Trace_get_length(trace))) {
    fputs("Trace execution failed!\n", out);
  } else if (complete_trace_executor_check_loopbacks(self, trace)) {
    fprintf(out, "Trace %d execution completed successfully.\n%d steps performed.\n",
            Trace_get_id(trace), steps);
    ok = true;
  }
  if (n_steps != nullptr) *n_steps = steps;
  return ok;
}

// The path is unrolled step by step on one solver from the first state,
// which must be initial; each step adds the transition at its time with
// what the trace fixes of its inputs, defines and state. With restart the
// time counts from the last complete state, whose past is dropped: the
// run is then made of segments joined at those states.
static Trace_ptr sat_partial_trace_executor_execute(const PartialTraceExecutor_ptr self,
                                                    const Trace_ptr trace, NodeList_ptr language,
                                                    int* n_steps) {
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  FILE* err = BaseTraceExecutor_get_error_stream(self);
  BeEnc_ptr enc = self->be_enc;
  int steps = -1;
  Trace_ptr result = nullptr;
  // Segments already joined in result would be lost if a later call threw; the handler destroys
  // them. The solver is released by SatRun's destructor.
  try {
    SatRun run(self, err);
    Be_Manager_ptr be = run.be;
    be_ptr transition = nullptr;
    if (run.inc != nullptr) {
      be_ptr invar = BeFsm_get_invar(self->be_fsm);
      // Kept untimed, with the invariant on both sides, so that the loop can place it at any time.
      transition = Be_And(be, Be_And(be, invar, BeFsm_get_trans(self->be_fsm)),
                          BeEnc_shift_curr_to_next(enc, invar));
    }
    SatSolverGroup group = 0;
    // The segment of the steps since the last restart, from the model.
    auto take_segment = [&](int length) {
      // Reads the values from the solver's last model, so it must run after a successful solve and
      // before the group is destroyed. Only the first segment carries a description, as later ones
      // are appended to it.
      Trace_ptr segment =
          Bmc_Utils_generate_cntexample(enc, run.solver, nullptr, length,
                                        result == nullptr ? "BMC Execution" : nullptr, language);
      if (result == nullptr) {
        result = segment;
      } else {
        Trace_concat(result, &segment);
      }
    };
    TraceIter step = Trace_first_iter(trace);
    bool started = false;
    if (run.inc != nullptr) {
      // A restart has to drop the past, which needs a group that can be destroyed; without
      // restarts the permanent group is enough.
      group = self->restart ? SatIncSolver_create_group(run.inc)
                            : SatSolver_get_permanent_group(run.solver);
      // Only the trace's values are put at time 0 here; the initial condition is added as
      // Bmc_Model_GetInit0 returns it.
      run.add(group, Be_And(be,
                            BeEnc_untimed_expr_to_timed(
                                enc, fetch(self, trace, step, TRACE_ITER_SF_SYMBOLS), 0),
                            Bmc_Model_GetInit0(self->be_fsm)));
      started = run.satisfiable();
      if (!started) fputs("Error: starting state is not initial state\n", err);
    }
    if (started) {
      steps = 0;
      int since_restart = 0;
      bool completed = true;
      if (TraceIter_get_next(step) == nullptr) fputs("Warning: trace has no transitions.\n", err);
      for (step = TraceIter_get_next(step); step != nullptr; step = TraceIter_get_next(step)) {
        announce(self, steps + 1);
        // Constraints pile up in the group, so each solve covers the whole segment and may choose
        // other values for earlier unassigned variables. The time is that of the state being left:
        // without a restart the third transition is added at time 2; if a restart followed the
        // second, it is added at time 0.
        run.add(group, BeEnc_untimed_expr_to_timed(
                           enc, Be_And(be, transition, step_constraint(self, be, trace, step)),
                           since_restart));
        if (!run.satisfiable()) {
          if (self->verbosity > 0) fputs("failed!\n", out);
          completed = false;
          break;
        }
        if (self->verbosity > 0) fputs("ok\n", out);
        ++steps;
        ++since_restart;
        // Once a state is fully assigned, how it was reached no longer restricts what follows, so
        // the path can be cut there.
        if (self->restart && partial_trace_executor_is_complete_state(self, trace, step)) {
          if (self->verbosity > 0) fputs("-- complete state found, performing restart.\n", out);
          // Must come before the group is destroyed, while the model of the finished segment is
          // still there.
          take_segment(since_restart);
          SatIncSolver_destroy_group(run.inc, group);
          group = SatIncSolver_create_group(run.inc);
          // The new segment begins with the complete state alone. The initial condition is left
          // out, since a state in the middle of a run need not be initial.
          run.add(group, BeEnc_untimed_expr_to_timed(
                             enc, fetch(self, trace, step, TRACE_ITER_SF_SYMBOLS), 0));
          // When the restart falls on the last step, this zero also keeps the code after the loop
          // from adding an empty segment.
          since_restart = 0;
        }
      }
      // A trace without transitions still yields its single state.
      if (completed && (since_restart > 0 || result == nullptr)) take_segment(since_restart);
      // After a restart result may already hold the earlier segments; a run that failed later must
      // not return that prefix.
      if (!completed && result != nullptr) {
        Trace_destroy(result);
        result = nullptr;
      }
    }
  } catch (...) {
    if (result != nullptr) Trace_destroy(result);
    throw;
  }
  if (result != nullptr) {
    Trace_set_type(result, TRACE_TYPE_EXECUTION);
    // The loopbacks are checked against the completed trace as well, because the given one may
    // leave values open. A refusal here discards the whole result.
    if (steps != static_cast<int>(Trace_get_length(trace)) ||
        !partial_trace_executor_check_loopbacks(self, trace, result)) {
      Trace_destroy(result);
      result = nullptr;
    }
  }
  fputs(result != nullptr ? "-- Trace was successfully completed.\n"
                          : "-- Trace could not be completed.\n",
        out);
  // Set on failure too, so a caller that gets null can still see how far the run came.
  if (n_steps != nullptr) *n_steps = steps;
  return result;
}

CompleteTraceExecutor_ptr SATCompleteTraceExecutor_create(BeFsm_ptr fsm, BeEnc_ptr be_enc,
                                                          BddEnc_ptr bdd_enc) {
  CompleteTraceExecutor_ptr self = ALLOC(BaseTraceExecutor_TAG, 1);
  complete_trace_executor_init(self, EnvObject_get_environment(ENV_OBJECT(be_enc)));
  self->enc = bdd_enc;
  self->be_fsm = fsm;
  self->be_enc = be_enc;
  // Installed after complete_trace_executor_init; this function is what makes the executor a SAT
  // one.
  self->execute_complete = sat_complete_trace_executor_execute;
  return self;
}

void SATCompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}

// With restart the run is solved in segments cut at complete states, which keeps each formula
// short; without it the whole path is one growing problem. The environment is taken from be_enc.
PartialTraceExecutor_ptr SATPartialTraceExecutor_create(BeFsm_ptr fsm, BeEnc_ptr be_enc,
                                                        BddEnc_ptr bdd_enc, bool restart) {
  PartialTraceExecutor_ptr self = ALLOC(BaseTraceExecutor_TAG, 1);
  partial_trace_executor_init(self, EnvObject_get_environment(ENV_OBJECT(be_enc)));
  self->enc = bdd_enc;
  self->be_fsm = fsm;
  self->be_enc = be_enc;
  self->restart = restart;
  self->execute_partial = sat_partial_trace_executor_execute;
  return self;
}

void SATPartialTraceExecutor_destroy(PartialTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}
