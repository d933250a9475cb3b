// Complete-trace execution with the SAT solver over the BE machine.

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/exec/TraceExecutor_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"

namespace {

struct SatRun {
  SatIncSolver_ptr inc;
  SatSolver_ptr solver;
  Be_Manager_ptr be;
  int cnf_alg;

  void add(SatSolverGroup group, be_ptr f) const {
    Be_Cnf_ptr cnf = Be_ConvertToCnf(be, Bmc_Utils_apply_inlining4inc(be, f), 1, cnf_alg);
    SatSolver_add(solver, cnf, group);
    SatSolver_set_polarity(solver, cnf, 1, group);
    Be_Cnf_Delete(cnf);
  }
  // Solves the permanent group together with f, which is then dropped.
  bool satisfiable_with(be_ptr f) const {
    SatSolverGroup group = SatIncSolver_create_group(inc);
    add(group, f);
    const bool sat = SatSolver_solve_all_groups(solver) != SAT_SOLVER_UNSATISFIABLE_PROBLEM;
    SatIncSolver_destroy_group(inc, group);
    return sat;
  }
};

}  // namespace

static bool sat_complete_trace_executor_execute(const CompleteTraceExecutor_ptr self,
                                                const Trace_ptr trace, int* n_steps) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  if (!Trace_is_complete(trace, Trace_get_sf_vars(trace), false) ||
      !Trace_is_complete(trace, Trace_get_i_vars(trace), false)) {
    ErrorMgr_internal_error(ERROR_MGR(KorvuEnv_get_value(env, ENV_ERROR_MANAGER)),
                            "This executor does not support partial traces.");
  }
  auto* opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  const char* solver_name = get_sat_solver(opts);
  SatRun run;
  run.inc = Sat_CreateIncSolver(env, solver_name);
  run.solver = SAT_SOLVER(run.inc);
  run.be = BeEnc_get_be_manager(self->be_enc);
  run.cnf_alg = get_rbc2cnf_algorithm(opts);
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  auto fetch = [&](TraceIter step, TraceIteratorType mask) {
    return TraceUtils_fetch_as_be(trace, step, mask, self->be_enc, self->enc);
  };

  int steps = -1;
  try {
    TraceIter step = Trace_first_iter(trace);
    be_ptr state = fetch(step, TRACE_ITER_SF_SYMBOLS);
    be_ptr invar = BeFsm_get_invar(self->be_fsm);
    if (!run.satisfiable_with(
            Be_And(run.be, state, Be_And(run.be, BeFsm_get_init(self->be_fsm), invar)))) {
      fputs("Error: starting state is not initial state\n",
            BaseTraceExecutor_get_error_stream(self));
    } else {
      steps = 0;
      if (TraceIter_get_next(step) == nullptr) {
        fputs("Warning: trace has no transitions.\n", BaseTraceExecutor_get_error_stream(self));
      }
      const SatSolverGroup permanent = SatSolver_get_permanent_group(run.solver);
      run.add(permanent, invar);
      run.add(permanent, BeFsm_get_trans(self->be_fsm));
      run.add(permanent, BeEnc_shift_curr_to_next(self->be_enc, invar));
      for (step = TraceIter_get_next(step); step != nullptr; step = TraceIter_get_next(step)) {
        if (self->verbosity != 0) {
          fprintf(out, "-- executing step %d ... ", steps + 1);
          fflush(out);
        }
        be_ptr next_state = fetch(step, TRACE_ITER_SF_SYMBOLS);
        be_ptr f = Be_And(run.be, state, fetch(step, TRACE_ITER_COMBINATORIAL));
        f = Be_And(run.be, f, fetch(step, TRACE_ITER_I_SYMBOLS));
        f = Be_And(run.be, f, BeEnc_shift_curr_to_next(self->be_enc, next_state));
        if (!run.satisfiable_with(f)) {
          if (self->verbosity > 0) fputs("failed!\n", out);
          break;
        }
        if (self->verbosity != 0) fputs("ok\n", out);
        ++steps;
        state = next_state;
      }
    }
  } catch (...) {
    SatIncSolver_destroy(run.inc);
    throw;
  }
  SatIncSolver_destroy(run.inc);

  bool ok = false;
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

CompleteTraceExecutor_ptr SATCompleteTraceExecutor_create(BeFsm_ptr fsm, BeEnc_ptr be_enc,
                                                          BddEnc_ptr bdd_enc) {
  CompleteTraceExecutor_ptr self = ALLOC(BaseTraceExecutor_TAG, 1);
  complete_trace_executor_init(self, EnvObject_get_environment(ENV_OBJECT(be_enc)));
  self->fsm = nullptr;
  self->enc = bdd_enc;
  self->be_fsm = fsm;
  self->be_enc = be_enc;
  self->execute_complete = sat_complete_trace_executor_execute;
  return self;
}

void SATCompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}
