/*
 * Replays a trace against a symbolic state machine with an SMT solver, in one of two ways. The
 * complete executor wants a value for each state and input variable and checks transitions one by
 * one over current and next variables. The partial executor unrolls the machine over time steps,
 * lets earlier steps stay asserted and reads missing values from the solver's model. Both first
 * check the starting state, then count the steps that succeed and check loopbacks last. The init
 * functions choose the way by installing the execute hook.
 */
#include "tabri/core/quendle/exec/SMTTraceExecutor_private.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/exec/TraceExecutor_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

typedef SMTTraceExecutor_TAG SmtExecutor;

const SmtExecutor* smt(const BaseTraceExecutor_ptr self) {
  // The executor functions receive a pointer to the base part; casting it back is valid only while
  // base stays the first member of the record.
  return reinterpret_cast<const SmtExecutor*>(self);
}
ExprMgr_ptr exprs_of(const BaseTraceExecutor_ptr self) {
  return wff_env_expr_mgr(EnvObject_get_environment(ENV_OBJECT(self)));
}

node_ptr fetch(const Trace_ptr trace, TraceIter step, TraceIteratorType mask) {
  return TraceUtils_fetch_as_sexp(trace, step, mask);
}
node_ptr state_part(const Trace_ptr trace, TraceIter step) {
  return fetch(trace, step, TRACE_ITER_SF_SYMBOLS);
}
node_ptr input_part(const Trace_ptr trace, TraceIter step) {
  return fetch(trace, step, TRACE_ITER_I_SYMBOLS);
}
node_ptr mixed_part(const Trace_ptr trace, TraceIter step) {
  return fetch(trace, step, TRACE_ITER_COMBINATORIAL);
}

node_ptr or_true(const BaseTraceExecutor_ptr self, node_ptr e) {
  // A missing constraint restricts nothing, so it reads as TRUE and can be conjoined without
  // further tests.
  return e == nullptr ? ExprMgr_true(exprs_of(self)) : e;
}

node_ptr rigid_part(const BaseTraceExecutor_ptr self, const Trace_ptr trace) {
  ExprMgr_ptr m = exprs_of(self);
  // Starting from TRUE makes the result neutral when the trace has no rigid function values. Only
  // the list is destroyed below; its elements live on in the conjunction.
  node_ptr res = ExprMgr_true(m);
  NodeList_ptr values = Trace_rigidfunctions_get_values(trace);
  for (ListIter_ptr it = NodeList_get_first_iter(values); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    res = ExprMgr_and(m, res, NodeList_get_elem_at(values, it));
  }
  NodeList_destroy(values);
  return res;
}

// (invar & trans) & next(invar).
node_ptr transition(const BaseTraceExecutor_ptr self) {
  ExprMgr_ptr m = exprs_of(self);
  SexpFsm_ptr fsm = smt(self)->sexp_fsm;
  // The invariant is needed on both sides of the step. Without the shifted copy, a move into a
  // state that violates it could be accepted, because the complete executor does not check the
  // target state separately.
  node_ptr invar = or_true(self, SexpFsm_get_invar(fsm));
  return ExprMgr_and(m, ExprMgr_and(m, invar, or_true(self, SexpFsm_get_trans(fsm))),
                     BroxBmc_shift_curr_to_next(m, invar));
}

void announce(const BaseTraceExecutor_ptr self, int step) {
  if (self->verbosity <= 0) return;
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  fprintf(out, "-- executing step %d ... ", step);
  // The line is still open while the solver runs, so it is flushed to be visible; progress later
  // completes it.
  fflush(out);
}
void progress(const BaseTraceExecutor_ptr self, const char* text) {
  if (self->verbosity <= 0) return;
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  fputs(text, out);
  fflush(out);
}

bool complete_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace, int* n_steps) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  // With a value missing, the solver would be free to pick one, and success would no longer speak
  // for the trace as given.
  if (!Trace_is_complete(trace, Trace_get_sf_vars(trace), false) ||
      !Trace_is_complete(trace, Trace_get_i_vars(trace), false)) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "%s:%d:%s: This executor does not support partial traces.", __FILE__,
                            __LINE__, __func__);
  }
  ExprMgr_ptr m = exprs_of(self);
  BroxEnc_ptr enc = smt(self)->brox;
  SexpFsm_ptr fsm = smt(self)->sexp_fsm;
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  node_ptr rigid = rigid_part(self, trace);
  TraceIter step = Trace_first_iter(trace);

  // The first check covers the starting state alone: rigid values, initial constraint, invariant
  // and the trace's first state, over current variables.
  BroxEnc_reset_assertions(enc);
  BroxEnc_assert_expr(enc, rigid);
  node_ptr init =
      ExprMgr_and(m, or_true(self, SexpFsm_get_init(fsm)), or_true(self, SexpFsm_get_invar(fsm)));
  BroxEnc_assert_expr(enc, ExprMgr_and(m, init, state_part(trace, step)));
  // Stays -1 when the starting state is rejected, which no trace length can equal, so the
  // comparison after the loop reports failure.
  int steps = -1;
  if (BroxEnc_solve(enc) == 0) {
    fputs("Error: starting state is not initial state\n", BaseTraceExecutor_get_error_stream(self));
  } else {
    steps = 0;
    // The initial constraint has to go, since later steps need not start in an initial state.
    // Rigid values and the transition relation are asserted before the backtrack point, so that a
    // pop removes only the values of one step.
    BroxEnc_reset_assertions(enc);
    BroxEnc_assert_expr(enc, rigid);
    BroxEnc_assert_expr(enc, transition(self));
    BroxEnc_push_backtrack_point(enc);
    if (TraceIter_get_next(step) == nullptr) {
      fputs("Warning: trace has no transitions.\n", BaseTraceExecutor_get_error_stream(self));
    }
    for (TraceIter next = TraceIter_get_next(step); next != nullptr;
         step = next, next = TraceIter_get_next(next)) {
      announce(self, steps + 1);
      // Inputs and combinatorial values are read at the target position next, together with the
      // target state, which is shifted to next variables. The source state is added below over
      // current variables.
      node_ptr move =
          ExprMgr_and(m, input_part(trace, next),
                      ExprMgr_and(m, mixed_part(trace, next),
                                  BroxBmc_shift_curr_to_next(m, state_part(trace, next))));
      BroxEnc_assert_expr(enc, ExprMgr_and(m, state_part(trace, step), move));
      const int sat = BroxEnc_solve(enc);
      // Each transition is checked alone against the relation.
      BroxEnc_pop_backtrack_point(enc);
      BroxEnc_push_backtrack_point(enc);
      if (sat == 0) {
        progress(self, "failed!\n");
        break;
      }
      progress(self, "ok\n");
      ++steps;
    }
  }
  bool ok = false;
  // Each transition must have passed: for a trace of length 3 whose second transition fails, steps
  // is 1 and the run ends here. Loopbacks are checked only when the counts match.
  if (steps != static_cast<int>(Trace_get_length(trace))) {
    fprintf(out, "-- Trace execution failed!(%d steps performed).\n", steps);
  } else if (complete_trace_executor_check_loopbacks(self, trace)) {
    fprintf(out, "-- Trace execution completed succesfully(%d steps performed).\n", steps);
    ok = true;
  }
  if (n_steps != nullptr) *n_steps = steps;
  return ok;
}

// F(j) = (I(j) & next(S(j))) & (T & M(j)).
node_ptr step_formula(const BaseTraceExecutor_ptr self, const Trace_ptr trace, TraceIter step) {
  ExprMgr_ptr m = exprs_of(self);
  // The source state is left out because the previous step, or the assertion at time 0, already
  // fixes it. The result is untimed; the caller moves it to time i, so for i = 2 current variables
  // land at time 2 and next variables at time 3.
  return ExprMgr_and(m,
                     ExprMgr_and(m, input_part(trace, step),
                                 BroxBmc_shift_curr_to_next(m, state_part(trace, step))),
                     ExprMgr_and(m, transition(self), mixed_part(trace, step)));
}

Trace_ptr partial_execute(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                          NodeList_ptr language, int* n_steps) {
  ExprMgr_ptr m = exprs_of(self);
  BroxEnc_ptr enc = smt(self)->brox;
  SexpFsm_ptr fsm = smt(self)->sexp_fsm;
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  FILE* err = BaseTraceExecutor_get_error_stream(self);
  node_ptr rigid = rigid_part(self, trace);
  TraceIter step = Trace_first_iter(trace);

  BroxEnc_reset_assertions(enc);
  BroxEnc_assert_expr(enc, rigid);
  // The starting state may be incomplete; the solver fills its open variables within the initial
  // constraints at time 0.
  BroxEnc_assert_expr(enc,
                      ExprMgr_and(m, BroxBmc_untimed_expr_to_time(m, state_part(trace, step), 0),
                                  BroxBmc_Model_GetInit0(enc, fsm)));
  if (BroxEnc_solve(enc) == 0) {
    fputs("Error: starting state is not initial state\n", err);
    fputs("-- Trace could not be completed.\n", out);
    // Tells a rejected starting state (-1) from an accepted one whose first transition fails,
    // which gives 0.
    if (n_steps != nullptr) *n_steps = -1;
    return nullptr;
  }
  Trace_ptr result = nullptr;
  int done = 0;  // steps of the finished segments
  int i = 0;     // steps of the current segment
  bool failed = false;
  // Turns times 0 to length of the solver's current model into a trace. The first segment becomes
  // the result and later ones are joined to its end. It must run after a satisfiable solve and
  // before the assertions are reset, since it reads that model.
  auto take_segment = [&](int length, int type, const char* desc) {
    Trace_ptr segment = Brox_create_trace_from_brox_model(enc, language, type, desc, length);
    if (segment == nullptr) return false;
    if (result == nullptr) {
      result = segment;
    } else {
      Trace_concat(result, &segment);
    }
    return true;
  };
  for (TraceIter next = TraceIter_get_next(step); next != nullptr;
       step = next, next = TraceIter_get_next(next)) {
    announce(self, done + i + 1);
    BroxEnc_assert_expr(enc, rigid);
    // Nothing is popped between steps here: a value the solver picks for an open variable must
    // also suit the steps that follow, so the formulas of earlier times stay asserted.
    BroxEnc_assert_expr(enc, BroxBmc_untimed_expr_to_time(m, step_formula(self, trace, next), i));
    if (BroxEnc_solve(enc) == 0) {
      progress(self, "failed!\n");
      failed = true;
      break;
    }
    progress(self, "ok\n");
    ++i;
    // A complete state leaves no open value to carry across it, so the steps before it can be cut
    // off and the formula starts small again.
    if (self->restart && partial_trace_executor_is_complete_state(self, trace, next)) {
      progress(self, "-- complete state found, performing restart.\n");
      if (!take_segment(i, TRACE_TYPE_UNSPECIFIED, nullptr)) {
        failed = true;
        break;
      }
      // With two steps done in the first segment, done becomes 2 and i returns to 0: the next step
      // is announced as 3 but encoded at time 0.
      done += i;
      i = 0;
      // Comes after the segment has been read from the model. The complete state then takes the
      // place of the initial constraints as time 0 of the new segment.
      BroxEnc_reset_assertions(enc);
      BroxEnc_assert_expr(enc, rigid);
      BroxEnc_assert_expr(enc, BroxBmc_untimed_expr_to_time(m, state_part(trace, next), 0));
    }
  }
  // Adds the steps of the segment still open, so that done counts the successful steps after a
  // failure as well.
  done += i;
  if (done == 0 && !failed) fputs("Warning: trace has no transitions.\n", err);
  if (!failed) {
    // Without restarts one formula holds the whole run, so the model covers it from 0 to done.
    // With restarts only the tail since the last cut remains, and i = 0 means that the cut fell on
    // the last state.
    if (!self->restart) {
      take_segment(done, TRACE_TYPE_EXECUTION, "SMT Execution");
    } else if (i > 0) {
      take_segment(i, TRACE_TYPE_UNSPECIFIED, nullptr);
    }
  }
  if (result != nullptr) {
    // Segments cut at restarts carry an unspecified type and no description, so the joined trace
    // gets both here.
    Trace_set_type(result, TRACE_TYPE_EXECUTION);
    Trace_set_desc(result, "SMT Execution");
  }
  // The order of the tests matters: the loopback check comes last and so never receives a null
  // result.
  const bool ok = !failed && result != nullptr &&
                  done == static_cast<int>(Trace_get_length(trace)) &&
                  partial_trace_executor_check_loopbacks(self, trace, result);
  // Segments collected before a failed step or check are not handed out; the caller gets null
  // instead.
  if (!ok && result != nullptr) {
    Trace_destroy(result);
    result = nullptr;
  }
  if (ok) {
    fputs(self->restart ? "-- Trace was succesfully completed.\n"
                        : "-- Trace was successfully completed.\n",
          out);
  } else {
    fputs("-- Trace could not be completed.\n", out);
  }
  if (n_steps != nullptr) *n_steps = done;
  return result;
}

KorvuEnv_ptr env_of(BroxEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(enc));
}

}  // namespace

void smt_complete_trace_executor_init(SMTTraceExecutor_TAG* self, SexpFsm_ptr fsm,
                                      BroxEnc_ptr enc) {
  complete_trace_executor_init(&self->base, env_of(enc));
  // Only the pointers are stored and they are used at each execution, so the machine and the
  // encoder must outlive the executor.
  self->sexp_fsm = fsm;
  self->brox = enc;
  self->base.execute_complete = complete_execute;
}

void smt_partial_trace_executor_init(SMTTraceExecutor_TAG* self, SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                     bool restart) {
  partial_trace_executor_init(&self->base, env_of(enc));
  self->sexp_fsm = fsm;
  self->brox = enc;
  // Read during execution to choose between one growing formula and segments cut at complete
  // states.
  self->base.restart = restart;
  self->base.execute_partial = partial_execute;
}

CompleteTraceExecutor_ptr SMTCompleteTraceExecutor_create(SexpFsm_ptr fsm, BroxEnc_ptr enc) {
  SmtExecutor* self = ALLOC(SmtExecutor, 1);
  smt_complete_trace_executor_init(self, fsm, enc);
  // Callers hold only the base part; smt recovers the full record when the execute hook runs.
  return &self->base;
}

void SMTCompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}

PartialTraceExecutor_ptr SMTPartialTraceExecutor_create(SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                                        bool restart) {
  SmtExecutor* self = ALLOC(SmtExecutor, 1);
  smt_partial_trace_executor_init(self, fsm, enc, restart);
  return &self->base;
}

void SMTPartialTraceExecutor_destroy(PartialTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}
