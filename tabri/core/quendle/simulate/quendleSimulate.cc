/*
 * Builds simulation traces from solver models: it picks an initial state, extends the current
 * trace one transition at a time or by a single look-ahead unrolling, and tests which constraints
 * a next step could meet. The text entry points at the end compile their arguments and call the
 * brox_ functions, which reset the encoder's assertions, assert formulas, solve and turn the model
 * into a trace. A state kept in the environment carries the current trace and the property monitor
 * with its layer from one call to the next. A trace must be current before it can be extended, so
 * picking a state comes first.
 */
#include "tabri/core/quendle/simulate/quendleSimulate.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/simulate/simulate.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

// The environment's simulation: its current trace (the trace manager's),
// the monitored property's tableau, its layer and the symbol table holding
// it, and the layer numbers of step-by-step and look-ahead simulations.
struct SimulationState {
  Trace_ptr curr_trace = nullptr;
  // Owned by this state, unlike the trace: destroy_monitor frees it before a new one is built and
  // at the quit.
  SexpFsm_ptr monitor = nullptr;
  SymbLayer_ptr layer = nullptr;
  // Kept beside the layer because the quit has only the environment, not the encoder, to find the
  // table from.
  SymbTable_ptr layer_table = nullptr;
  // Indexed by STEP_BY_STEP and LOOK_AHEAD. A counter is raised before use, so the first layer of
  // either kind is "BroxSimLayer_1".
  int layer_counter[2] = {0, 0};
};
constexpr const char* kSimulationState = "brox_simulate_state";
enum { STEP_BY_STEP = 0, LOOK_AHEAD = 1 };

KorvuEnv_ptr simulate_env_of(BroxEnc_ptr enc) {
  return node_env_of(BroxEnc_get_bdd_enc(enc));
}

SimulationState* find_sim(KorvuEnv_ptr env) {
  // Null when no state is stored. The getter and the quit rely on this to look without creating
  // one, which sim() would do.
  return static_cast<SimulationState*>(KorvuEnv_get_value(env, kSimulationState));
}

// Made on first use when the package's init has not run.
SimulationState& sim(KorvuEnv_ptr env) {
  SimulationState* state = find_sim(env);
  if (state == nullptr) {
    state = new SimulationState;
    KorvuEnv_set_value(env, kSimulationState, state);
  }
  return *state;
}
SymbTable_ptr st_of(BroxEnc_ptr enc) {
  return compile_env_symb_table(simulate_env_of(enc));
}
FILE* err_of(KorvuEnv_ptr env) {
  return StreamMgr_get_error_stream(node_env_streams(env));
}
FILE* out_of(KorvuEnv_ptr env) {
  return StreamMgr_get_output_stream(node_env_streams(env));
}

// A null operand stands for TRUE, so the parts a machine lacks can be passed on untested.
node_ptr and_of(ExprMgr_ptr exprs, node_ptr a, node_ptr b) {
  return ExprMgr_and(exprs, a == nullptr ? ExprMgr_true(exprs) : a,
                     b == nullptr ? ExprMgr_true(exprs) : b);
}

// (invar and trans) and next(invar), TRUE for a missing part.
node_ptr transition_relation(SexpFsm_ptr fsm, ExprMgr_ptr exprs) {
  node_ptr invar = SexpFsm_get_invar(fsm);
  node_ptr res = and_of(exprs, invar, SexpFsm_get_trans(fsm));
  // Without an invariant there is nothing to shift, so the next-state half is left out.
  if (invar == nullptr) return res;
  return ExprMgr_and(exprs, res, BroxBmc_shift_curr_to_next(exprs, invar));
}

node_ptr state_of(Trace_ptr trace, TraceIter step) {
  return TraceUtils_fetch_as_sexp(trace, step, TRACE_ITER_SF_VARS);
}

// Makes the constraint speak about the transition. Defines are expanded first, so the shift meets
// the variables beneath them. One written about a single state moves to the state being entered: x
// = 1 becomes next(x) = 1. One that already relates two states stays as it is, and must, because
// the shift rejects next.
node_ptr constraint_over_transition(BroxEnc_ptr enc, node_ptr constr, bool constr_is_curr) {
  node_ptr flat = Compile_FlattenSexpExpandDefine(st_of(enc), constr, nullptr);
  return constr_is_curr ? brox_simulate_shift_state_to_next(enc, flat) : flat;
}

// ---- choosing among states ----

struct Chooser {
  SexpFsm_ptr fsm;
  BroxEnc_ptr enc;
  int time;  // 0: initial states; 1: next states
  bool show_all;
  KorvuEnv_ptr env;
  // The value last printed for each symbol, shared by all the candidates of one run. If x is 1 in
  // state 0 and again in state 1, the second listing leaves x out unless show_all is set. Values
  // are compared by node pointer.
  std::unordered_map<node_ptr, node_ptr> last_shown;

  // Reads the solver's present model, so the latest solve must have been satisfiable and nothing
  // may be asserted between that solve and this call.
  Trace_ptr candidate() const {
    return Brox_create_trace_from_brox_model(enc, SexpFsm_get_symbols_list(fsm),
                                             TRACE_TYPE_SIMULATION, "BROX Simulation", time);
  }

  // At time 1 the candidate trace covers a whole transition, and the state on offer is the one it
  // ends in.
  TraceIter step_of_interest(Trace_ptr trace) const {
    return time == 0 ? Trace_first_iter(trace) : Trace_last_iter(trace);
  }

  void print_assignments(Trace_ptr trace, TraceIter step, TraceIteratorType mask) {
    auto* printer = node_env_wff_printer(env);
    FILE* out = out_of(env);
    TraceStepIter it;
    Trace_step_iter(&it, trace, step, mask);
    node_ptr symbol = nullptr;
    node_ptr value = nullptr;
    while (Trace_step_iter_fetch(&it, &symbol, &value)) {
      auto seen = last_shown.find(symbol);
      if (!show_all && seen != last_shown.end() && seen->second == value) continue;
      last_shown[symbol] = value;
      fputs("   ", out);
      print_node(printer, out, symbol);
      fputs(" = ", out);
      print_node(printer, out, value);
      fputs("\n", out);
    }
  }

  void print_state(Trace_ptr trace, int number) {
    FILE* out = out_of(env);
    fprintf(out, "\n================= State =================\n%d) -------------------------\n",
            number);
    TraceIter step = step_of_interest(trace);
    print_assignments(trace, step, TRACE_ITER_SF_VARS);
    TraceSymbolsIter inputs;
    node_ptr any = nullptr;
    Trace_symbols_iter(&inputs, trace, TRACE_ITER_I_VARS);
    // The fetch only tests whether the trace has such symbols at all, so the heading is not
    // printed over an empty list. An initial state has no transition leading to it and skips this
    // part.
    if (time == 1 && Trace_symbols_iter_fetch(&inputs, &any)) {
      fputs("\nThis state is reachable through:\n", out);
      print_assignments(trace, step, TRACE_ITER_I_VARS);
    }
    fputs("\n", out);
  }

  // A line of standard input; false at its end.
  static bool read_line(std::string* line) {
    line->clear();
    // An int, so that EOF stays distinct from every character read.
    int c = 0;
    while ((c = getchar()) != EOF && c != '\n') line->push_back(static_cast<char>(c));
    // A last line without a newline still counts: "3" followed by the end of input returns true,
    // the end alone returns false.
    return c != EOF || !line->empty();
  }

  // Returns an index from 0 to highest, asking again until the line holds one.
  int ask(int highest) {
    FILE* out = out_of(env);
    std::string line;
    if (highest == 0) {
      fputs("\nThere's only one available state. Press Return to Proceed.", out);
      fflush(out);
      // The line's content is ignored; reading it only makes the user's Return the signal to go
      // on.
      read_line(&line);
      return 0;
    }
    fprintf(out, "\nChoose a state from the above (0-%d): ", highest);
    for (;;) {
      fflush(out);
      // At the end of input state 0 is taken, otherwise the loop would ask for ever.
      if (!read_line(&line)) return 0;
      char* end = nullptr;
      // A line of more than 7 characters is not converted and leaves end null, which the test
      // below refuses. What strtol does see is at most 9999999, so the cast to int loses nothing.
      const long choice = line.size() <= 7 ? strtol(line.c_str(), &end, 10) : -1;
      // The number must fill the line: with highest 3, "2" is taken, while "2x", an empty line and
      // "4" lead to another question.
      if (end != nullptr && end != line.c_str() && *end == '\0' && choice >= 0 &&
          choice <= highest) {
        return static_cast<int>(choice);
      }
      fprintf(out, "Choose a state from the above (0-%d): ", highest);
    }
  }

  // Lists distinct states and returns the trace of the chosen one. The caller must just have
  // solved with a satisfiable result, since the first candidate is read from that model before
  // anything else is asserted. So there is at least one candidate, whatever number is wanted. The
  // blocking formulas sit above a backtrack point and are popped at the end, which gives the
  // caller its own assertions back.
  Trace_ptr run() {
    const int wanted = opt_shown_states_level(node_env_options(env));
    std::vector<Trace_ptr> candidates{candidate()};
    BroxEnc_push_backtrack_point(enc);
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    while (static_cast<int>(candidates.size()) < wanted) {
      // Only the newest state has to be excluded here, because the earlier negations are still
      // asserted. What is blocked is the assignment state_of returns, not the whole model. With 3
      // states wanted and only 2 possible, the second solve in this loop returns 0 and 2 are
      // offered.
      node_ptr seen = state_of(candidates.back(), step_of_interest(candidates.back()));
      BroxEnc_assert_expr(enc, BroxEnc_expr_to_timed_expr(enc, ExprMgr_not(exprs, seen), time));
      // Anything but sat or unsat has failed the command in the solve.
      if (BroxEnc_solve(enc) == 0) break;
      candidates.push_back(candidate());
    }
    fputs("\n***************  AVAILABLE STATES  *************\n", out_of(env));
    for (size_t i = 0; i < candidates.size(); ++i) print_state(candidates[i], static_cast<int>(i));
    const int choice = ask(static_cast<int>(candidates.size()) - 1);
    fprintf(out_of(env), "\nChosen state is: %d\n", choice);
    for (size_t i = 0; i < candidates.size(); ++i) {
      // The rejected traces belong to this method and end here; the chosen one passes to the
      // caller, which registers it or joins it to the current trace.
      if (static_cast<int>(i) != choice) Trace_destroy(candidates[i]);
    }
    BroxEnc_pop_backtrack_point(enc);
    return candidates[choice];
  }
};

// Turns the model of the latest solve into a trace of one transition, which brox_simulate then
// joins to the current trace. In interactive mode the user chooses among several models; in the
// other modes the solver's model is taken as it is.
Trace_ptr next_step_trace(SexpFsm_ptr fsm, BroxEnc_ptr enc, int mode, bool show_all, int step,
                          int steps) {
  KorvuEnv_ptr env = simulate_env_of(enc);
  if (mode == BROX_SIMULATE_INTERACTIVE) return Chooser{fsm, enc, 1, show_all, env, {}}.run();
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env), "-- Simulated step %d of %d\n", step, steps);
  }
  return Brox_create_trace_from_brox_model(enc, SexpFsm_get_symbols_list(fsm), -1, nullptr, 1);
}

void report(KorvuEnv_ptr env, bool extendable, int reached) {
  if (extendable) {
    fputs("Simulation is SAT (can be extended)\n", err_of(env));
  } else {
    fprintf(err_of(env), "Simulation is UNSAT (deadlock found at step %d)\n", reached);
  }
}

// Leaving the symbol table, the layer leaves every encoding it was
// committed to that still exists: an encoder destroyed since (the global one
// replaced by another) is not reached.
void remove_sim_layer(SimulationState& state) {
  if (state.layer == nullptr) return;
  SymbTable_remove_layer(state.layer_table, state.layer);
  // Both pointers are cleared so that a second call stops at the test above and does not remove
  // the layer twice.
  state.layer = nullptr;
  state.layer_table = nullptr;
}

void destroy_monitor(SimulationState& state) {
  if (state.monitor != nullptr) SexpFsm_destroy(state.monitor);
  state.monitor = nullptr;
}

// The formula the monitor checks: X f, so that f is checked from the next
// state on; TRUE stays TRUE.
node_ptr monitored_formula(KorvuEnv_ptr env, Prop_ptr prop) {
  node_ptr f = Prop_get_expr_core(prop);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // Formulas are shared nodes, so TRUE is recognised by its pointer. A missing formula is treated
  // as TRUE too.
  if (f == nullptr || f == ExprMgr_true(exprs)) return ExprMgr_true(exprs);
  return NodeMgr_find_node(node_env_node_mgr(env), X, f, nullptr);
}

// The LTL tableau of the formula as a machine over its own variables,
// declared in the layer.
SexpFsm_ptr tableau_machine(KorvuEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer, node_ptr f) {
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  Ltl_spec_to_hierarchy(env, f, nullptr, ltl2smv, layer, fh);
  if (FlatHierarchy_get_spec(fh) != nullptr) {
    // Destroyed before the error is raised, because that call does not come back to the code
    // below.
    FlatHierarchy_destroy(fh);
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "Error: CTL specification in tableau construction (check version of "
                            "ltl2smv)\n");
  }
  SexpFsm_ptr monitor = SexpFsm_create(fh, FlatHierarchy_get_vars(fh));
  FlatHierarchy_destroy(fh);
  return monitor;
}

// A fresh simulation layer holding the tableau of the property, known to
// every encoding of enc.
void prepare_monitor(BroxEnc_ptr enc, Prop_ptr prop, int kind) {
  KorvuEnv_ptr env = simulate_env_of(enc);
  SimulationState& state = sim(env);
  // The old layer has to go before the new one is created. The two kinds count separately, so a
  // look-ahead run after a step-by-step run can ask for "BroxSimLayer_1" a second time.
  remove_sim_layer(state);
  SymbTable_ptr st = st_of(enc);
  const std::string name = "BroxSimLayer_" + std::to_string(++state.layer_counter[kind]);
  state.layer = SymbTable_create_layer(st, name.c_str(), SYMB_LAYER_POS_DEFAULT);
  state.layer_table = st;
  destroy_monitor(state);
  // Declares the tableau's variables in the new layer, so it has to come before the commits, which
  // hand the layer's variables to the encodings.
  state.monitor = tableau_machine(env, st, state.layer, monitored_formula(env, prop));
  BddEnc_ptr bdd_enc = BroxEnc_get_bdd_enc(enc);
  // The commits follow the way the encodings rest on each other: the Boolean one first, then the
  // BDD one that is its client, then the SMT one over the BDD one.
  BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc))),
                       name.c_str());
  BaseEnc_commit_layer(BASE_ENC(bdd_enc), name.c_str());
  BaseEnc_commit_layer(BASE_ENC(enc), name.c_str());
}

// The state with the monitor's initial condition when a property is
// monitored.
node_ptr with_monitor_init(const SimulationState& sim_state, ExprMgr_ptr exprs, Prop_ptr prop,
                           node_ptr state) {
  // With a property, prepare_monitor must have run before, because the monitor is used here
  // without a test.
  return prop == nullptr ? state : and_of(exprs, SexpFsm_get_init(sim_state.monitor), state);
}

// The current simulation trace, or the command fails.
Trace_ptr trace_to_extend(KorvuEnv_ptr env) {
  Trace_ptr trace = brox_simulate_get_curr_sim_trace(env);
  if (trace == nullptr) {
    ErrorMgr_error_msg(node_env_error_mgr(env), "No simulation trace to extend\n");
    // This call leaves the function, so callers use the returned trace without testing it for
    // null.
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  return trace;
}

}  // namespace

void brox_simulate_init(KorvuEnv_ptr env) {
  sim(env);
}

void brox_simulate_quit(KorvuEnv_ptr env) {
  // Taken out of the environment first, so no lookup can find the state while it is torn down. A
  // second quit finds nothing and returns. The symbol table that holds the layer must still exist
  // at this point.
  auto* state = static_cast<SimulationState*>(KorvuEnv_remove_value(env, kSimulationState));
  if (state == nullptr) return;
  destroy_monitor(*state);
  remove_sim_layer(*state);
  delete state;
}

void brox_simulate_set_curr_sim_trace(KorvuEnv_ptr env, Trace_ptr trace) {
  sim(env).curr_trace = trace;
}

Trace_ptr brox_simulate_get_curr_sim_trace(KorvuEnv_ptr env) {
  const SimulationState* state = find_sim(env);
  return state == nullptr ? nullptr : state->curr_trace;
}

// Rewrites an expression about one state so that it speaks about the next, by wrapping each state
// variable it reaches in next. With a state variable x and an input i, x + i = 3 becomes next(x) +
// i = 3. The argument must be flat and untimed, and free of next.
node_ptr brox_simulate_shift_state_to_next(BroxEnc_ptr enc, node_ptr expr) {
  // Also ends the recursion for operators with a single operand, whose other child is null.
  if (expr == nullptr) return nullptr;
  KorvuEnv_ptr env = simulate_env_of(enc);
  SymbTable_ptr st = st_of(enc);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  switch (node_get_type(expr)) {
    case ATOM:
    case DOT:
    case BIT:
      return SymbTable_is_symbol_state_var(st, expr) ? ExprMgr_next(exprs, expr, st) : expr;
    case FAILURE:
    case ARRAY:
    case TRUE:
    case FALSE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case WORDARRAY:
    case UWCONST:
    case SWCONST:
      return expr;
    case ATTIME:
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: invalid ATTIME node", __FILE__,
                              __LINE__, __func__);
    case NEXT:
      // Shifting next(x) once more would mean a state two steps ahead, which a single transition
      // cannot express.
      ErrorMgr_internal_error(node_env_error_mgr(env), "%s:%d:%s: invalid NEXT node", __FILE__,
                              __LINE__, __func__);
    default:
      return ExprMgr_resolve(exprs, st, node_get_type(expr),
                             brox_simulate_shift_state_to_next(enc, car(expr)),
                             brox_simulate_shift_state_to_next(enc, cdr(expr)));
  }
}

int brox_pick_state_from_constr(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr constr, int mode,
                                bool show_all) {
  KorvuEnv_ptr env = simulate_env_of(enc);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // Assertions left by an earlier command would otherwise restrict the choice of the initial
  // state.
  BroxEnc_reset_assertions(enc);
  node_ptr first =
      and_of(exprs, SexpFsm_get_init(fsm), and_of(exprs, SexpFsm_get_invar(fsm), constr));
  BroxEnc_assert_expr(enc, ExprMgr_attime(exprs, first, 0, st_of(enc)));
  SimulationState& state = sim(env);
  // Cleared before the solve, so after a failed pick no trace is current and a later extension
  // stops in trace_to_extend instead of continuing an old run.
  state.curr_trace = nullptr;
  if (BroxEnc_solve(enc) != 1) return -1;
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  int index = -1;
  if (mode == BROX_SIMULATE_INTERACTIVE) {
    // The Chooser starts from the model of the solve just above, so nothing may be asserted in
    // between.
    index = TraceMgr_register_trace(traces, Chooser{fsm, enc, 0, show_all, env, {}}.run());
  } else {
    index = Brox_Bmc_Utils_extract_register_trace(fsm, enc, TRACE_TYPE_SIMULATION,
                                                  "BROX Simulation", 0);
  }
  if (index < 0) return -1;
  // The choice is recorded twice: in the trace manager, whose current number Quendle_simulate
  // prints, and in the simulation state, which the extensions read.
  TraceMgr_set_current_trace_number(traces, index);
  state.curr_trace = TraceMgr_get_trace_at_index(traces, index);
  return index;
}

// Extends the current trace one transition at a time. The transition relation and the constraint
// are asserted once and stay; the state to leave from sits above a backtrack point and is replaced
// after each step. Each state is fixed before the next is sought, so a run may enter a dead end
// that another path would have avoided.
void brox_simulate(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr constr, bool constr_is_curr,
                   Prop_ptr prop, int steps, int mode, bool show_all) {
  KorvuEnv_ptr env = simulate_env_of(enc);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  Trace_ptr trace = trace_to_extend(env);
  if (prop != nullptr) prepare_monitor(enc, prop, STEP_BY_STEP);
  node_ptr current =
      with_monitor_init(sim(env), exprs, prop, state_of(trace, Trace_last_iter(trace)));
  node_ptr step_constr = constraint_over_transition(enc, constr, constr_is_curr);
  BroxEnc_reset_assertions(enc);
  BroxEnc_assert_expr(enc, ExprMgr_and(exprs, step_constr, transition_relation(fsm, exprs)));
  BroxEnc_push_backtrack_point(enc);
  BroxEnc_assert_expr(enc, current);
  for (int step = 1; step <= steps; ++step) {
    if (BroxEnc_solve(enc) != 1) {
      // The steps found before this one are already part of the trace and stay there.
      report(env, false, step);
      return;
    }
    Trace_ptr next = next_step_trace(fsm, enc, mode, show_all, step, steps);
    Trace_concat(trace, &next);
    // The order matters: the model must be read into a trace before the pop, and the trace joined
    // before its last state is asserted as the new start. The pop drops the state just left, which
    // would contradict the new one wherever the two differ.
    BroxEnc_pop_backtrack_point(enc);
    BroxEnc_push_backtrack_point(enc);
    BroxEnc_assert_expr(enc, state_of(trace, Trace_last_iter(trace)));
  }
  report(env, true, steps);
}

// Extends the current trace by one unrolling that grows a transition at a time. Earlier states
// remain open while later steps are added, so the solver can go back on a choice that leads
// nowhere, which brox_simulate cannot do. The trace itself is touched only at the end, when the
// longest satisfiable length is known.
void brox_simulate_look_ahead(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr constr,
                              bool constr_is_curr, Prop_ptr prop, int steps) {
  KorvuEnv_ptr env = simulate_env_of(enc);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  Trace_ptr trace = trace_to_extend(env);
  if (prop != nullptr) prepare_monitor(enc, prop, LOOK_AHEAD);
  const SimulationState& state = sim(env);
  node_ptr invar = SexpFsm_get_invar(fsm);
  node_ptr trans = SexpFsm_get_trans(fsm);
  if (state.monitor != nullptr) {
    invar = and_of(exprs, invar, SexpFsm_get_invar(state.monitor));
    trans = and_of(exprs, trans, SexpFsm_get_trans(state.monitor));
  }
  // The invariant is asserted here for time 0 because the formula repeated for every step states
  // it only for the state being entered.
  node_ptr first = and_of(
      exprs, with_monitor_init(state, exprs, prop, state_of(trace, Trace_last_iter(trace))), invar);
  node_ptr step_constr = constraint_over_transition(enc, constr, constr_is_curr);
  node_ptr each = ExprMgr_and(
      exprs, step_constr,
      and_of(exprs, trans, invar == nullptr ? nullptr : BroxBmc_shift_curr_to_next(exprs, invar)));
  BroxEnc_reset_assertions(enc);
  BroxEnc_assert_expr(enc, BroxEnc_expr_to_timed_expr(enc, first, 0));
  int reached = 0;
  for (int step = 1; step <= steps; ++step) {
    // Step 1 links times 0 and 1, so step k is asserted at time k - 1.
    BroxEnc_assert_expr(enc, BroxEnc_expr_to_timed_expr(enc, each, step - 1));
    if (BroxEnc_solve(enc) != 1) break;
    // Pushed only after a satisfiable solve, so each point marks an unrolling known to have a
    // model.
    BroxEnc_push_backtrack_point(enc);
    reached = step;
    if (opt_verbose_level_gt(node_env_options(env), 0)) {
      fprintf(out_of(env), "-- Simulated step %d of %d\n", step, steps);
    }
  }
  if (reached > 0) {
    // Past the last point pushed is at most the unsatisfiable step: the
    // longest satisfiable unrolling is solved again for its model.
    BroxEnc_pop_backtrack_point(enc);
    BroxEnc_solve(enc);
    Trace_ptr ahead =
        Brox_create_trace_from_brox_model(enc, SexpFsm_get_symbols_list(fsm), -1, nullptr, reached);
    BroxEnc_reset_assertions(enc);
    Trace_concat(trace, &ahead);
  }
  report(env, reached == steps, reached);
}

// Returns a list with TRUE or FALSE for each constraint, in the same order, which the caller
// destroys. A constraint is judged together with a whole transition from the given state, or from
// the initial condition when there is none. One that holds in the state is therefore still FALSE
// if the state has no successor.
NodeList_ptr brox_simulate_check_feasible_constraints(SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                                      NodeList_ptr constraints, node_ptr state) {
  KorvuEnv_ptr env = simulate_env_of(enc);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr from = state != nullptr ? state : SexpFsm_get_init(fsm);
  BroxEnc_reset_assertions(enc);
  BroxEnc_assert_expr(enc, BroxEnc_expr_to_timed_expr(
                               enc, and_of(exprs, from, transition_relation(fsm, exprs)), 0));
  NodeList_ptr res = NodeList_create();
  NODE_LIST_FOREACH(constraints, it) {
    // Each constraint gets its own backtrack point, so they are tested one by one and not as a
    // conjunction: a and !a can both come out TRUE.
    BroxEnc_push_backtrack_point(enc);
    BroxEnc_assert_expr(enc,
                        BroxEnc_expr_to_timed_expr(enc, NodeList_get_elem_at(constraints, it), 0));
    NodeList_append(res, BroxEnc_solve(enc) == 1 ? ExprMgr_true(exprs) : ExprMgr_false(exprs));
    BroxEnc_pop_backtrack_point(enc);
  }
  return res;
}

// ---- text entry points ----

namespace {

// The flattened expression of the text (simple or with next), or null
// when it does not compile.
node_ptr compile_text(KorvuEnv_ptr env, SymbTable_ptr st, const char* text, bool simple) {
  node_ptr e = nullptr;
  // An error raised while compiling ends inside the protected call and comes back as false, so the
  // caller gets null and can report it in its own way.
  const bool compiled = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    e = simple ? Compile_compile_simpwff_from_string(env, st, text)
               : Compile_compile_nextwff_from_string(env, st, text);
  });
  if (!compiled || e == nullptr) return nullptr;
  return Compile_FlattenSexp(st, e, nullptr);
}

int print_trace(KorvuEnv_ptr env, TraceMgr_ptr traces, int index) {
  bool printed = false;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    TraceMgr_execute_plugin(traces, nullptr, -1, index);
    // Reached only when the plugin returns normally; an error inside it leaves the flag false and
    // the result 1.
    printed = true;
  });
  return printed ? 0 : 1;
}

}  // namespace

// Makes a trace current for later simulation: an existing one named by its label, or a new one of
// a single state that meets the constraint. Returns 0 on success and 1 when the label, the
// constraint or the initial state yields nothing.
int Quendle_simulate_pick_state(KorvuEnv_ptr env, TraceMgr_ptr traces, const char* label,
                                const char* constraint, int mode, bool show_all, bool print) {
  int index = -1;
  if (label != nullptr) {
    Simulate_get_new_trace_no_from_label(env, traces, label, &index);
    if (index == -1) return 1;
    sim(env).curr_trace = TraceMgr_get_trace_at_index(traces, index);
  } else {
    BroxEnc_ptr enc = Brox_get_brox_encoding(env);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    node_ptr constr =
        constraint == nullptr ? ExprMgr_true(exprs) : compile_text(env, st, constraint, true);
    if (constr == nullptr) return 1;
    index = brox_pick_state_from_constr(fsm_env_sexp_fsm(env), enc, constr, mode, show_all);
    if (index == -1) {
      // TRUE is a shared node, so comparing pointers tells whether a constraint played a part in
      // the failure.
      fputs(constr == ExprMgr_true(exprs)
                ? "No trace: initial state is inconsistent\n"
                : "No trace: constraint and initial state are inconsistent\n",
            err_of(env));
      return 1;
    }
  }
  return print ? print_trace(env, traces, index) : 0;
}

int Quendle_simulate(KorvuEnv_ptr env, const char* property, const char* constraint, int mode,
                     int steps, bool no_property, bool look_ahead, bool constr_is_curr,
                     bool show_all, bool print) {
  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // A constraint about one state is compiled as a simple expression, which keeps out the next
  // operator that the later shift would reject. Without a text, TRUE is used, and the shift leaves
  // it unchanged.
  node_ptr constr = constraint == nullptr ? ExprMgr_true(exprs)
                                          : compile_text(env, st, constraint, constr_is_curr);
  if (constr == nullptr) {
    fputs("Parsing error: expected a simple expression.\n", err_of(env));
    return 1;
  }
  Prop_ptr prop = nullptr;
  if (!no_property) {
    // With no property text, and unless no_property is set, the run still gets a property, namely
    // TRUE.
    node_ptr f = ExprMgr_true(exprs);
    if (property != nullptr) {
      const bool compiled = ErrorMgr_protect(node_env_error_mgr(env), [&] {
        f = Compile_compile_spec_from_string(env, st, property, Prop_Ltl);
      });
      if (!compiled || f == nullptr) return 1;
    }
    if (f != ExprMgr_true(exprs)) {
      NodeMgr_ptr nodes = node_env_node_mgr(env);
      // Either way the result is a context node around the formula. An existing context is joined
      // to the empty one, and a formula without one gets a null context.
      f = node_get_type(f) == CONTEXT
              ? PslNode_new_context(nodes, CompileFlatten_concat_contexts(env, nullptr, car(f)),
                                    cdr(f))
              : PslNode_new_context(nodes, nullptr, f);
    }
    prop = Prop_create_partial(env, f, Prop_Ltl);
  }
  // Destroys the property when the function ends. It is needed only during the run: the monitor
  // built from its formula stays in the simulation state until the next monitored run or the quit.
  struct PropScope {
    Prop_ptr prop;
    ~PropScope() {
      if (prop != nullptr) Prop_destroy(prop);
    }
  } scope{prop};
  SexpFsm_ptr fsm = fsm_env_sexp_fsm(env);
  if (look_ahead) {
    brox_simulate_look_ahead(fsm, enc, constr, constr_is_curr, prop, steps);
  } else {
    brox_simulate(fsm, enc, constr, constr_is_curr, prop, steps, mode, show_all);
  }
  if (print) {
    TraceMgr_ptr traces = trace_env_trace_mgr(env);
    print_trace(env, traces, TraceMgr_get_current_trace_number(traces));
  }
  // A deadlock gives 0 as well; only the message on the error stream tells it from a full run.
  return 0;
}

int Quendle_simulate_check_feasable_constraints(KorvuEnv_ptr env, NodeList_ptr constraints,
                                                StreamMgr_ptr streams, bool as_table) {
  // A separate encoder, destroyed by the scope below, so the assertions made here do not disturb
  // the global one.
  BroxEnc_ptr enc = brox_bmc_new_encoder(enc_env_bdd_encoder(env));
  struct EncScope {
    BroxEnc_ptr enc;
    ~EncScope() { BroxEnc_destroy(enc); }
  } scope{enc};
  Trace_ptr trace = brox_simulate_get_curr_sim_trace(env);
  // Without a current trace the state is null, and the check starts from the initial condition.
  node_ptr state = trace == nullptr ? nullptr
                                    : TraceUtils_fetch_as_sexp(trace, Trace_last_iter(trace),
                                                               TRACE_ITER_SF_SYMBOLS);
  NodeList_ptr truths =
      brox_simulate_check_feasible_constraints(fsm_env_sexp_fsm(env), enc, constraints, state);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  StreamMgr_print_output(streams, "\n");
  if (NodeList_get_length(constraints) > 0) {
    if (as_table) StreamMgr_print_output(streams, "#num\ttruth\tconstraint\n");
    auto* printer = node_env_wff_printer(env);
    ListIter_ptr c = NodeList_get_first_iter(constraints);
    int number = 0;
    // The truths come in the order of the constraints, so the table form walks both lists in step.
    // For true, false, true the plain form prints 101, while the table prints one numbered row for
    // each constraint.
    NODE_LIST_FOREACH(truths, it) {
      const int truth = NodeList_get_elem_at(truths, it) == ExprMgr_true(exprs) ? 1 : 0;
      if (as_table) {
        StreamMgr_nprint_output(streams, printer, "%d\t%d\t%N\n", number++, truth,
                                NodeList_get_elem_at(constraints, c));
        c = ListIter_get_next(c);
      } else {
        StreamMgr_print_output(streams, "%d", truth);
      }
    }
  }
  StreamMgr_print_output(streams, "\n");
  NodeList_destroy(truths);
  return 0;
}
