/*
 * Replays traces step by step over a BDD machine: one executor checks that a complete trace is a
 * run, the other fills in a partial trace until it is one. The entry points at the end reach the
 * matching BDD function through an execute slot in the executor record. Both functions start from
 * the constrained initial states and take one forward image per transition; the partial one then
 * walks back through the stored images to pick a concrete path. The loopback check comes last and
 * can still turn a finished replay into a failure.
 */
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/exec/TraceExecutor.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor_private.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

static KorvuEnv_ptr env_of(const BaseTraceExecutor_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// ---------------------------------------------------------------------------
// Base classes

static bool abstract_complete(const CompleteTraceExecutor_ptr, const Trace_ptr, int*) {
  // Fills the slot until a create function overwrites it, so running an executor through the slot
  // of the other kind ends here and not in a call through null.
  UTIL_REACHED_INVALID_CODE();
}

static Trace_ptr abstract_partial(const PartialTraceExecutor_ptr, const Trace_ptr, NodeList_ptr,
                                  int*) {
  UTIL_REACHED_INVALID_CODE();
}

// Reached from Object_destroy through the finalize slot. Streams, machine and encoding are
// borrowed, so the record alone is freed.
static void trace_executor_finalize(Object_ptr object, void*) {
  BaseTraceExecutor_ptr self = TRACE_EXECUTOR(object);
  trace_executor_deinit(self);
  FREE(self);
}

// Gives every field a value, since the create functions take the record straight from ALLOC and
// then overwrite just what their kind needs.
void trace_executor_init(BaseTraceExecutor_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = trace_executor_finalize;
  OBJECT(self)->copy = nullptr;
  self->verbosity = 0;
  self->output = nullptr;
  self->error = nullptr;
  self->execute_complete = abstract_complete;
  self->execute_partial = abstract_partial;
  self->fsm = nullptr;
  self->enc = nullptr;
  self->be_fsm = nullptr;
  self->be_enc = nullptr;
  self->restart = false;
}

void trace_executor_deinit(BaseTraceExecutor_ptr self) {
  env_object_deinit(ENV_OBJECT(self));
}

void complete_trace_executor_init(CompleteTraceExecutor_ptr self, KorvuEnv_ptr env) {
  trace_executor_init(self, env);
}
void complete_trace_executor_deinit(CompleteTraceExecutor_ptr self) {
  trace_executor_deinit(self);
}
void partial_trace_executor_init(PartialTraceExecutor_ptr self, KorvuEnv_ptr env) {
  trace_executor_init(self, env);
}
void partial_trace_executor_deinit(PartialTraceExecutor_ptr self) {
  trace_executor_deinit(self);
}

int BaseTraceExecutor_get_verbosity(const BaseTraceExecutor_ptr self) {
  return self->verbosity;
}
void BaseTraceExecutor_set_verbosity(BaseTraceExecutor_ptr self, int verbosity) {
  self->verbosity = verbosity;
}
// The fallback is looked up at each call and not cached, so handing null to the setter brings the
// environment's stream back.
FILE* BaseTraceExecutor_get_output_stream(const BaseTraceExecutor_ptr self) {
  return self->output != nullptr ? self->output
                                 : StreamMgr_get_output_stream(node_env_streams(env_of(self)));
}
void BaseTraceExecutor_set_output_stream(BaseTraceExecutor_ptr self, FILE* file) {
  self->output = file;
}
FILE* BaseTraceExecutor_get_error_stream(const BaseTraceExecutor_ptr self) {
  return self->error != nullptr ? self->error
                                : StreamMgr_get_error_stream(node_env_streams(env_of(self)));
}
void BaseTraceExecutor_set_error_stream(BaseTraceExecutor_ptr self, FILE* file) {
  self->error = file;
}
void BaseTraceExecutor_destroy(BaseTraceExecutor_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

bool CompleteTraceExecutor_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                                   int* n_steps) {
  return self->execute_complete(self, trace, n_steps);
}

Trace_ptr PartialTraceExecutor_execute(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                                       NodeList_ptr language, int* n_steps) {
  return self->execute_partial(self, trace, language, n_steps);
}

// ---------------------------------------------------------------------------
// Checks shared by the executors

static bool same_state_at(const Trace_ptr t, TraceIter a, TraceIter b) {
  // Values are compared by pointer, so equal values match only when they are the same node, and
  // two nulls match. Just the variables in this list take part: steps that differ in other symbols
  // still count as the same state.
  for (ListIter_ptr it = NodeList_get_first_iter(Trace_get_s_vars(t)); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr v = NodeList_get_elem_at(Trace_get_s_vars(t), it);
    if (Trace_step_get_value(t, a, v) != Trace_step_get_value(t, b, v)) return false;
  }
  return true;
}

// A loopback mark claims that the last state of the trace is the marked state again, so each
// marked step is compared with the last one. A mark on the last step itself passes trivially. The
// first mismatch is reported, counting steps from 1, and ends the check.
bool complete_trace_executor_check_loopbacks(const CompleteTraceExecutor_ptr self,
                                             const Trace_ptr trace) {
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 4, "now checking loopbacks...\n");
  int i = 1;
  for (TraceIter s = Trace_first_iter(trace); s != nullptr; s = TraceIter_get_next(s), ++i) {
    if (Trace_step_is_loopback(trace, s) && !same_state_at(trace, s, Trace_last_iter(trace))) {
      fprintf(BaseTraceExecutor_get_error_stream(self),
              "*** Error ***\nInconsistent loopback information found at step %d.\n", i);
      return false;
    }
  }
  return true;
}

bool partial_trace_executor_check_loopbacks(const PartialTraceExecutor_ptr self,
                                            const Trace_ptr partial, const Trace_ptr complete) {
  int i = 1;
  TraceIter c = Trace_first_iter(complete);
  // Both traces are walked in lockstep, so step i of one is matched with step i of the other; the
  // walk stops at the end of the shorter one.
  for (TraceIter p = Trace_first_iter(partial); p != nullptr && c != nullptr;
       p = TraceIter_get_next(p), c = TraceIter_get_next(c), ++i) {
    // The mark is read from the partial trace but the states from the completed one, because a
    // variable left open in the partial trace has no value to compare.
    if (Trace_step_is_loopback(partial, p) &&
        !same_state_at(complete, c, Trace_last_iter(complete))) {
      fprintf(BaseTraceExecutor_get_error_stream(self),
              "*** Error ***\nInconsistent loopback information found at step %d.\n", i);
      return false;
    }
  }
  return true;
}

// True when the step assigns each frozen and state variable; the first unassigned one settles the
// answer, and a trace without such variables counts as complete.
bool partial_trace_executor_is_complete_state(const PartialTraceExecutor_ptr, const Trace_ptr trace,
                                              const TraceIter step) {
  TraceSymbolsIter it;
  node_ptr sym;
  Trace_symbols_iter(&it, trace, TRACE_ITER_SF_VARS);
  while (Trace_symbols_iter_fetch(&it, &sym)) {
    if (!Trace_symbol_is_assigned(trace, step, sym)) return false;
  }
  return true;
}

// Goes through the whole trace even after a failure, so one call reports the bad steps together;
// the result is false if there was at least one. The wording is a warning, and the caller decides
// what a false result means.
bool trace_executor_check_defines(const BaseTraceExecutor_ptr self, Trace_ptr trace) {
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 4, "checking defines...\n");
  bool ok = true;
  int i = 1;
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  for (TraceIter s = Trace_first_iter(trace); s != nullptr; s = TraceIter_get_next(s), ++i) {
    // A fresh list per step keeps the messages of one step from being printed again under the
    // next.
    NodeList_ptr failures = NodeList_create();
    if (!trace_step_check_defines(trace, s, failures)) {
      FILE* err = BaseTraceExecutor_get_error_stream(self);
      fprintf(err,
              "*** Warning ***\nInconsistencies detected while analyzing the trace (step %d)\n\n",
              i);
      for (ListIter_ptr it = NodeList_get_first_iter(failures); !ListIter_is_end(it);
           it = ListIter_get_next(it)) {
        fprintf(err, "%s\n", ErrorMgr_failure_get_msg(errmgr, NodeList_get_elem_at(failures, it)));
      }
      ok = false;
    }
    NodeList_destroy(failures);
  }
  return ok;
}

// ---------------------------------------------------------------------------
// BDD executors

namespace {

using Bdd = BddRef;

}  // namespace

// Leaves the line open for say() to finish with "done" or "failed!". The flush makes the step
// number visible while the image is still being computed.
static void announce_executor(const BaseTraceExecutor_ptr self, int step) {
  if (self->verbosity <= 0) return;
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  fprintf(out, "-- executing step %d ... ", step);
  fflush(out);
}

static void say(const BaseTraceExecutor_ptr self, const char* text) {
  if (self->verbosity > 0) fputs(text, BaseTraceExecutor_get_output_stream(self));
}

// Initial states that also satisfy the state constraints. The result is a new reference, which
// both callers wrap in a Bdd so that it is released on each way out.
static bdd_ptr initial_states(const BaseTraceExecutor_ptr self, DDMgr_ptr dd) {
  Bdd init(dd, BddFsm_get_init(self->fsm));
  Bdd inv(dd, BddFsm_get_state_constraints(self->fsm));
  return bdd_and(dd, init.get(), inv.get());
}

// Keeps in `state` the BDD of the step last accepted and asks, for each following step, whether
// its state lies in the forward image under that step's inputs and combinatorial values. Stops at
// the first transition that is not possible.
static bool bdd_complete_execute(const CompleteTraceExecutor_ptr self, const Trace_ptr trace,
                                 int* n_steps) {
  KorvuEnv_ptr env = env_of(self);
  if (!Trace_is_complete(trace, Trace_get_sf_vars(trace), false) ||
      !Trace_is_complete(trace, Trace_get_i_vars(trace), false)) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "This executor does not support partial traces.");
  }
  DDMgr_ptr dd = BddEnc_get_dd_manager(self->enc);
  // Stays -1 when the starting state is refused, so that a bad start differs from a good start
  // without transitions, which gives 0.
  int steps = -1;
  TraceIter step = Trace_first_iter(trace);
  Bdd state(dd, TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_SF_SYMBOLS, self->enc));
  Bdd init(dd, initial_states(self, dd));
  if (!bdd_entailed(dd, state.get(), init.get())) {
    fputs("Error: starting state is not initial state.\n",
          BaseTraceExecutor_get_error_stream(self));
  } else {
    steps = 0;
    if (TraceIter_get_next(step) == nullptr) {
      fputs("Warning: trace has no transitions.\n", BaseTraceExecutor_get_error_stream(self));
    }
    for (step = TraceIter_get_next(step); step != nullptr; step = TraceIter_get_next(step)) {
      announce_executor(self, steps + 1);
      // Inputs and combinatorial values are stored with the step they lead into: those of step 2
      // label the transition from state 1 to state 2. Hence they are read from the same step as
      // `next`.
      Bdd inputs(dd, TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_I_SYMBOLS, self->enc));
      Bdd comb(dd, TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_COMBINATORIAL, self->enc));
      Bdd constraint(dd, bdd_and(dd, inputs.get(), comb.get()));
      Bdd next(dd, TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_SF_SYMBOLS, self->enc));
      Bdd image(
          dd, BddFsm_get_sins_constrained_forward_image(self->fsm, state.get(), constraint.get()));
      // The false BDD entails everything, so an empty state would pass the first test; the second
      // one catches it.
      if (!bdd_entailed(dd, next.get(), image.get()) || bdd_is_false(dd, next.get())) {
        say(self, "failed!\n");
        break;
      }
      say(self, "done\n");
      ++steps;
      // Ownership moves from `next` to `state`; without the release both wrappers would free the
      // same BDD.
      state.reset(next.release());
    }
  }
  bool ok = false;
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  // The length counts transitions, so a trace of three states has length 2 and needs steps == 2. A
  // start that was refused (-1) or a break halfway falls short of it.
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

// Works in two passes. Forward, it stores for each step the set of states reachable within what
// the trace fixes. Backward, it picks one state from the last set and then, set by set, a
// predecessor and an input, which gives one concrete run. The returned trace is new; null means
// that no completion was found or that the loopbacks do not fit.
static Trace_ptr bdd_partial_execute(const PartialTraceExecutor_ptr self, const Trace_ptr trace,
                                     NodeList_ptr language, int* n_steps) {
  KorvuEnv_ptr env = env_of(self);
  DDMgr_ptr dd = BddEnc_get_dd_manager(self->enc);
  FILE* out = BaseTraceExecutor_get_output_stream(self);
  std::vector<bdd_ptr> reached;  // owned
  // The vector holds raw BDD pointers that no wrapper frees, so this must run both on the normal
  // way out and before an exception is passed on.
  auto release = [&] {
    for (bdd_ptr b : reached) bdd_free(dd, b);
  };
  int steps = -1;
  Trace_ptr result = nullptr;
  try {
    TraceIter step = Trace_first_iter(trace);
    Bdd first(dd, TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_SF_SYMBOLS, self->enc));
    Bdd init(dd, initial_states(self, dd));
    bdd_ptr r0 = bdd_and(dd, first.get(), init.get());
    // Stored before it is tested, so that release() frees it even when it is the false BDD; the
    // same holds for each later image.
    reached.push_back(r0);
    bool completed = false;
    if (bdd_is_false(dd, r0)) {
      fputs("Error: starting state is not initial state.\n",
            BaseTraceExecutor_get_error_stream(self));
    } else {
      steps = 0;
      completed = true;
      if (TraceIter_get_next(step) == nullptr) {
        fputs("Warning: trace has no transitions.\n", BaseTraceExecutor_get_error_stream(self));
      }
      for (step = TraceIter_get_next(step); step != nullptr; step = TraceIter_get_next(step)) {
        announce_executor(self, steps + 1);
        Bdd inputs(dd, TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_I_SYMBOLS, self->enc));
        Bdd comb(dd, TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_COMBINATORIAL, self->enc));
        Bdd st(dd, TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_SF_SYMBOLS, self->enc));
        // The trace describes the step's state over current variables, but in the transition it is
        // the target. Renamed to next-state variables it can be joined with inputs and
        // combinatorial values into one constraint.
        Bdd next(dd, BddEnc_state_var_to_next_state_var(self->enc, st.get()));
        Bdd c1(dd, bdd_and(dd, inputs.get(), comb.get()));
        Bdd constraint(dd, bdd_and(dd, c1.get(), next.get()));
        bdd_ptr rk =
            BddFsm_get_sins_constrained_forward_image(self->fsm, reached.back(), constraint.get());
        reached.push_back(rk);
        if (bdd_is_false(dd, rk)) {
          say(self, "failed!\n");
          completed = false;
          break;
        }
        say(self, "done\n");
        ++steps;
      }
    }
    if (completed) {
      std::vector<bdd_ptr> path;  // newest first, owned
      // Picking starts at the end because not every state of an earlier set leads on to the last
      // one. Each state of reached[k] was reached from reached[k - 1], so going backward a
      // predecessor can be found.
      bdd_ptr chosen = BddEnc_pick_one_state_rand(self->enc, reached.back());
      path.push_back(chosen);
      for (int k = static_cast<int>(reached.size()) - 1; k >= 1; --k) {
        Bdd pre(dd, BddFsm_get_backward_image(self->fsm, chosen));
        Bdd there(dd, bdd_and(dd, pre.get(), reached[k - 1]));
        bdd_ptr prev = BddEnc_pick_one_state(self->enc, there.get());
        Bdd ins(dd, BddFsm_states_to_states_get_inputs(self->fsm, prev, chosen));
        path.push_back(BddEnc_pick_one_input(self->enc, ins.get()));
        path.push_back(prev);
        chosen = prev;
      }
      NodeMgr_ptr nodes = node_env_node_mgr(env);
      node_ptr list = nullptr;
      // Consing reverses the order: a path pushed as s2, i2, s1, i1, s0 becomes the list s0, i1,
      // s1, i2, s2, oldest state first, with each input before the state it leads to.
      for (bdd_ptr b : path) list = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(b), list);
      result = Mc_create_trace_from_bdd_state_input_list(self->enc, language, "BDD Execution",
                                                         TRACE_TYPE_EXECUTION, list);
      free_list(nodes, list);
      // The list cells only borrowed these BDDs, so they are freed once the trace has been built
      // from them.
      for (bdd_ptr b : path) bdd_free(dd, b);
      // Loopbacks are not part of the constraints above, so the chosen run may break a mark of the
      // partial trace; it is then thrown away and no other run is tried.
      if (steps != static_cast<int>(Trace_get_length(trace)) ||
          !partial_trace_executor_check_loopbacks(self, trace, result)) {
        Trace_destroy(result);
        result = nullptr;
      }
    }
  } catch (...) {
    release();
    throw;
  }
  release();
  fputs(result != nullptr ? "-- Trace was successfully completed.\n"
                          : "-- Trace could not be completed.\n",
        out);
  if (n_steps != nullptr) *n_steps = steps;
  return result;
}

// The environment comes from the encoding, so `enc` must not be null. Both arguments are stored as
// they are and have to outlive the executor.
CompleteTraceExecutor_ptr BDDCompleteTraceExecutor_create(BddFsm_ptr fsm, BddEnc_ptr enc) {
  CompleteTraceExecutor_ptr self = ALLOC(BaseTraceExecutor_TAG, 1);
  complete_trace_executor_init(self, EnvObject_get_environment(ENV_OBJECT(enc)));
  self->fsm = fsm;
  self->enc = enc;
  self->execute_complete = bdd_complete_execute;
  return self;
}

PartialTraceExecutor_ptr BDDPartialTraceExecutor_create(BddFsm_ptr fsm, BddEnc_ptr enc) {
  PartialTraceExecutor_ptr self = ALLOC(BaseTraceExecutor_TAG, 1);
  partial_trace_executor_init(self, EnvObject_get_environment(ENV_OBJECT(enc)));
  self->fsm = fsm;
  self->enc = enc;
  self->execute_partial = bdd_partial_execute;
  return self;
}

void BDDCompleteTraceExecutor_destroy(CompleteTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}

void BDDPartialTraceExecutor_destroy(PartialTraceExecutor_ptr self) {
  BaseTraceExecutor_destroy(self);
}

// ---------------------------------------------------------------------------
// Entry points

int Trace_execute_trace(KorvuEnv_ptr env, const Trace_ptr trace,
                        const CompleteTraceExecutor_ptr executor) {
  // The completeness check needs the variable list of the SEXP machine, so it is skipped when the
  // environment holds none; the BDD executor makes its own check of state and input variables.
  SexpFsm_ptr sexp = KorvuEnv_has_value(env, ENV_SEXP_FSM) ? fsm_env_sexp_fsm(env) : nullptr;
  if (sexp != nullptr && !Trace_is_complete(trace, SexpFsm_get_vars_list(sexp), true)) {
    StreamMgr_print_error(node_env_streams(env), "Error: cannot execute incomplete trace.\n");
    return 1;
  }
  if (get_verbose_level(node_env_options(env)) > 0) {
    Logger_log(node_env_logger(env), "Executing trace of length %d\n", Trace_get_length(trace));
  }
  // Turns the bool into a command status: true becomes 0. The step count is not wanted here, and
  // the BDD executor accepts null for it.
  return CompleteTraceExecutor_execute(executor, trace, nullptr) ? 0 : 1;
}

// No completeness check is made, as gaps are expected here. A completed trace goes into the trace
// manager, while a null result registers nothing and gives status 1.
int Trace_execute_partial_trace(KorvuEnv_ptr env, const Trace_ptr trace,
                                const PartialTraceExecutor_ptr executor, NodeList_ptr language) {
  if (get_verbose_level(node_env_options(env)) > 0) {
    Logger_log(node_env_logger(env), "Executing trace of length %d\n", Trace_get_length(trace));
  }
  Trace_ptr completed = PartialTraceExecutor_execute(executor, trace, language, nullptr);
  if (completed == nullptr) return 1;
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  int index = TraceMgr_register_trace(mgr, completed);
  // The manager's index is shown one higher, so the trace registered at index 0 is announced as 1.
  StreamMgr_print_output(node_env_streams(env), "-- New complete trace is stored at %d index.\n",
                         index + 1);
  return 0;
}
