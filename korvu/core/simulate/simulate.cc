/*
 * Keeps the current state in the environment and the current trace in the trace manager in step:
 * picking or going to a state sets both, and simulating extends the trace, then moves the state to
 * its new end. A step takes the constrained forward image of the current state and lets the choice
 * functions select one state and input from it. The chosen path is a CONS list of BDD references,
 * converted to a trace, joined to the current one and then freed. Simulating and printing need a
 * state picked earlier. Trace and state numbers are 0-based inside and printed from 1.
 */
#include "korvu/core/simulate/simulate.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/simulate/SimulateState.h"
#include "korvu/core/simulate/simulateInt.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

const char* const kSimulationTrace = "Simulation Trace";

// Null until a state has been picked; the functions that need a current state turn that null into
// a failure result.
SimulateState_ptr state_of(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_SIMULATE_STATE)) return nullptr;
  return SIMULATE_STATE(KorvuEnv_get_value(env, ENV_SIMULATE_STATE));
}

// Registers the trace and makes it the current one; its number.
int register_as_current(TraceMgr_ptr mgr, Trace_ptr trace) {
  const int number = TraceMgr_register_trace(mgr, trace);
  TraceMgr_set_current_trace_number(mgr, number);
  return number;
}

// A copy of the trace up to the step, as a simulation trace.
Trace_ptr simulation_copy(Trace_ptr trace, TraceIter step) {
  Trace_ptr copy = Trace_copy(trace, step, false);
  Trace_set_desc(copy, kSimulationTrace);
  Trace_set_type(copy, TRACE_TYPE_SIMULATION);
  return copy;
}

// Prints the state over the variables of "+5_sexp_fsm" on the output
// stream, one indentation level deeper when asked.
void print_state(KorvuEnv_ptr env, BddEnc_ptr enc, bdd_ptr state, bool changes_only, bool indent) {
  OStream_ptr out = StreamMgr_get_output_ostream(node_env_streams(env));
  // The argument lives on this stack frame, which is enough because it is only used while
  // BddEnc_print_bdd below runs.
  SimulatePrintArg arg{out, node_env_wff_printer(env)};
  BddEnc_print_bdd_begin(enc, SexpFsm_get_vars_list(fsm_env_sexp_fsm(env)), changes_only);
  // The indentation is a setting of the shared output stream, so the increase here must be matched
  // by the decrease after printing, or later output would stay shifted.
  if (indent) OStream_inc_indent_size(out);
  BddEnc_print_bdd(enc, state, simulate_print_value, OStream_get_stream(out), &arg);
  if (indent) OStream_dec_indent_size(out);
  BddEnc_print_bdd_end(enc);
}

// Makes the step of the trace the current simulation state.
void set_state_from_step(KorvuEnv_ptr env, Trace_ptr trace, TraceIter step, int trace_no,
                         int state_no) {
  // The BDD is rebuilt from the values stored in the trace, so the current state agrees with the
  // trace step that its label names. The label is built from the numbers passed in, which the
  // caller must make match that step.
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  BddRef state(BddEnc_get_dd_manager(enc),
               TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_SF_VARS, enc));
  SimulateState_set_in_env(env, state.get(),
                           TraceLabel_create(node_env_node_mgr(env), trace_no, state_no));
}

void log_step(KorvuEnv_ptr env, Simulation_Mode mode, int step) {
  OptsHandler_ptr opts = node_env_options(env);
  // Writes nothing unless the verbose level is at least 2.
  if (!opt_verbose_level_gt(opts, 1)) return;
  Logger_ptr logger = node_env_logger(env);
  switch (mode) {
    case SIMULATION_MODE_DETERMINISTIC:
      Logger_log(logger, "*******  Deterministic mode Simulation step %d  *******\n", step);
      break;
    case SIMULATION_MODE_RANDOM:
      Logger_log(logger, "**********  Random mode Simulation step %d  **********\n", step);
      break;
    case SIMULATION_MODE_INTERACTIVE:
      Logger_log(logger, "********  Interactive mode Simulation step %d  *********\n", step);
      break;
  }
}

// Each cell holds one BDD reference as its car. The references are given back first, while the
// cells can still be read, and the cells after them.
void free_path(DDMgr_ptr dd, NodeMgr_ptr nodes, node_ptr path) {
  for (node_ptr l = path; l != nullptr; l = cdr(l)) bdd_free(dd, reinterpret_cast<bdd_ptr>(car(l)));
  free_list(nodes, path);
}

}  // namespace

void Simulate_Pkg_init(KorvuEnv_ptr) {}

void Simulate_Pkg_quit(KorvuEnv_ptr env) {
  // Without a picked state there is nothing to destroy. Otherwise the entry leaves the environment
  // before the object is destroyed, so a later lookup cannot find a dead state.
  if (!KorvuEnv_has_value(env, ENV_SIMULATE_STATE)) return;
  SimulateState_destroy(SIMULATE_STATE(KorvuEnv_remove_value(env, ENV_SIMULATE_STATE)));
}

// Nothing is changed until a state has been chosen: both failure returns come before the
// simulation state and the trace manager are touched, so an earlier current state and trace
// survive a failed pick.
int Simulate_CmdPickOneState(KorvuEnv_ptr env, BddFsm_ptr fsm, Simulation_Mode mode,
                             int display_all, bdd_ptr constraint) {
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  StreamMgr_ptr streams = node_env_streams(env);

  BddRef init(dd, BddFsm_get_init(fsm));
  BddRef invar(dd, BddFsm_get_state_constraints(fsm));
  BddRef both(dd, bdd_and(dd, init.get(), invar.get()));
  BddRef candidates(dd, BddEnc_apply_state_frozen_vars_mask_bdd(enc, both.get()));
  // Conjoining can only shrink the set, so the emptiness test below covers both a model without
  // initial states and a constraint that excludes them all.
  if (constraint != nullptr) candidates.reset(bdd_and(dd, candidates.get(), constraint));
  if (bdd_is_false(dd, candidates.get())) {
    StreamMgr_print_error(streams, "The set of initial states is EMPTY. No state can be chosen.\n");
    return -1;
  }

  BddRef chosen(dd, Simulate_ChooseOneState(env, fsm, candidates.get(), mode, display_all));
  // The candidates are not empty here, but the choice can still give nothing, for instance when
  // the user interrupts an interactive one.
  if (chosen.get() == nullptr || bdd_is_false(dd, chosen.get())) {
    StreamMgr_print_error(streams, "Chosen state is the EMPTY set. No state has been chosen.\n");
    return -1;
  }

  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  // The label is made before the trace is registered and takes the manager's size as the number
  // the trace will get. With two traces held it names trace 2, state 0, shown as 3.1. Registering
  // first would make the size one too large.
  SimulateState_set_in_env(env, chosen.get(),
                           TraceLabel_create(node_env_node_mgr(env), TraceMgr_get_size(mgr), 0));
  SexpFsm_ptr sexp = fsm_env_sexp_fsm(env);
  Trace_ptr trace = Trace_create(SexpFsm_get_symb_table(sexp), kSimulationTrace,
                                 TRACE_TYPE_SIMULATION, SexpFsm_get_symbols_list(sexp), false);
  Mc_trace_step_put_state_from_bdd(trace, Trace_first_iter(trace), enc, chosen.get());
  return register_as_current(mgr, trace);
}

TraceLabel Simulate_get_new_trace_no_from_label(KorvuEnv_ptr env, TraceMgr_ptr mgr,
                                                const char* label, int* trace_no) {
  // The text can fail in two ways, by not parsing or by naming a trace or step that the manager
  // does not have; both give the same message and a null label.
  TraceLabel parsed = TraceLabel_create_from_string(node_env_node_mgr(env), label);
  if (parsed == nullptr || !TraceMgr_is_label_valid(mgr, parsed)) {
    StreamMgr_print_error(node_env_streams(env), "Label \"%s\" is invalid\n", label);
    *trace_no = -1;
    return nullptr;
  }
  Trace_ptr trace = TraceMgr_get_trace_at_index(mgr, TraceLabel_get_trace(parsed));
  TraceIter step = TraceMgr_get_iterator_from_label(mgr, parsed);
  *trace_no = register_as_current(mgr, simulation_copy(trace, step));
  // This label still names the source trace. The number of the copy goes out through trace_no, and
  // a caller needs both to label the new current state.
  return parsed;
}

int Simulate_pick_state(KorvuEnv_ptr env, const char* label, Simulation_Mode mode, int display_all,
                        bool print, bdd_ptr constraint) {
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  if (label != nullptr) {
    // An unreadable label has been reported as such; the constraint only
    // restricts initial states.
    int trace_no = -1;
    TraceLabel parsed = Simulate_get_new_trace_no_from_label(env, mgr, label, &trace_no);
    if (parsed == nullptr) return 1;
    Trace_ptr copy = TraceMgr_get_trace_at_index(mgr, trace_no);
    // The copy ends at the labelled step, so its last step is the picked state. The state index
    // found with the source label also holds in the copy, because the copy starts from the same
    // first state; only the trace number differs.
    set_state_from_step(env, copy, Trace_last_iter(copy), trace_no,
                        TraceMgr_get_abs_index_from_label(mgr, parsed));
  } else {
    BddFsm_ptr fsm = fsm_env_bdd_fsm(env);
    if (Simulate_CmdPickOneState(env, fsm, mode, display_all, constraint) == -1) {
      StreamMgr_print_error(node_env_streams(env),
                            constraint != nullptr
                                ? "No trace: constraint and initial state are inconsistent\n"
                                : "No trace: initial state is inconsistent\n");
      return 1;
    }
  }
  if (print) TraceMgr_execute_plugin(mgr, nullptr, -1, -1);
  return 0;
}

int Simulate_goto_state(KorvuEnv_ptr env, TraceLabel label) {
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  Trace_ptr trace = TraceMgr_get_trace_at_index(mgr, TraceLabel_get_trace(label));
  TraceIter step = TraceMgr_get_iterator_from_label(mgr, label);
  // Read before registering, while the size still equals the number the copy will get. With four
  // traces held, the copy becomes trace 4 and is printed as 5.
  const int trace_no = TraceMgr_get_size(mgr);
  const int state_no = TraceMgr_get_abs_index_from_label(mgr, label);
  Trace_ptr copy = simulation_copy(trace, step);
  register_as_current(mgr, copy);
  set_state_from_step(env, copy, Trace_last_iter(copy), trace_no, state_no);

  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "The current state for new trace is:\n");
  StreamMgr_print_output(streams, "-> State %d.%d <-\n", trace_no + 1, state_no + 1);
  SimulateState_ptr state = state_of(env);
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  // The state is read back from the environment, so what is printed is what was stored there and
  // not a separately computed value.
  BddRef bdd(BddEnc_get_dd_manager(enc), SimulateState_get_bdd(state));
  print_state(env, enc, bdd.get(), true, true);
  return 0;
}

int Simulate_print_current_state(KorvuEnv_ptr env, bool label_only) {
  SimulateState_ptr state = state_of(env);
  // Callers check for a current state first; without one nothing is shown.
  if (state == nullptr || SimulateState_get_trace_label(state) == nullptr) return 1;
  TraceLabel label = SimulateState_get_trace_label(state);
  StreamMgr_print_output(node_env_streams(env), "Current state is %d.%d\n",
                         TraceLabel_get_trace(label) + 1, TraceLabel_get_state(label) + 1);
  // The label line has been printed by now; the rest needs the encoder and prints the values of
  // the state in full, not just the changes.
  if (label_only) return 0;
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  BddRef bdd(BddEnc_get_dd_manager(enc), SimulateState_get_bdd(state));
  if (bdd.get() != nullptr) print_state(env, enc, bdd.get(), false, false);
  return 0;
}

// Collects the path by putting new cells at the front and reversing at the end. After n completed
// steps the list has 2n + 1 elements: the start state, then an input and a state per step. Running
// out of successors ends the loop early but keeps the path so far, so a stop at step 1 returns a
// list with the start state alone. Null means only that there was no current state.
node_ptr Simulate_MultipleSteps(KorvuEnv_ptr env, BddFsm_ptr fsm, bdd_ptr constraint,
                                bool time_shift, Simulation_Mode mode, int steps, int display_all) {
  SimulateState_ptr sim = state_of(env);
  if (sim == nullptr) return nullptr;
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);

  BddRef current(dd, SimulateState_get_bdd(sim));
  if (current.get() == nullptr) return nullptr;
  // A shifted constraint without next operators restricts the next state.
  BddRef used(dd, constraint == nullptr ? bdd_true(dd)
                  : time_shift          ? BddEnc_state_var_to_next_state_var(enc, constraint)
                                        : bdd_dup(constraint));

  // The list owns a reference of its own, apart from the one in current, which is replaced at each
  // step.
  node_ptr path = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(current.get())), nullptr);
  for (int i = 1; i <= steps; ++i) {
    log_step(env, mode, i);
    // The constraint is applied inside the image computation, so states reachable only by
    // transitions that violate it are not candidates.
    BddRef image(dd, BddFsm_get_constrained_forward_image(fsm, current.get(), used.get()));
    BddRef candidates(dd, BddEnc_apply_state_frozen_vars_mask_bdd(enc, image.get()));
    if (bdd_is_false(dd, candidates.get())) {
      StreamMgr_print_error(streams, "No future state exists");
      StreamMgr_print_error(streams, i == 1 ? ": trace not built.\n" : ".");
      StreamMgr_print_error(streams, "Simulation stopped at step %d.\n", i);
      break;
    }
    // The constraint goes with the from-state, so that it restricts the
    // inputs chosen as well as the next states.
    BddRef from(dd, bdd_and(dd, current.get(), used.get()));
    bdd_ptr input_bdd = nullptr;
    bdd_ptr state_bdd = nullptr;
    Simulate_ChooseOneStateInput(env, fsm, from.get(), candidates.get(), mode, display_all,
                                 &input_bdd, &state_bdd);
    // Both raw results are wrapped at once, so that leaving the loop below releases an input that
    // came without a usable state.
    BddRef input(dd, input_bdd);
    BddRef state(dd, state_bdd);
    if (state.get() == nullptr || bdd_is_false(dd, state.get())) {
      StreamMgr_print_error(streams,
                            "\nCan't find a future state. Simulation stopped at step %d.\n", i);
      break;
    }
    // A step without a chosen input gets the true BDD, which restricts nothing. The list must keep
    // alternating between inputs and states, so the place cannot be left out.
    if (input.get() == nullptr) input.reset(bdd_true(dd));
    path = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(input.release()), path);
    // The duplicate is taken before release() hands the original reference to the list; from then
    // on current and the list each free their own.
    current.reset(bdd_dup(state.get()));
    path = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(state.release()), path);
  }
  return reverse(path);
}

// The start state comes from the simulation state, while the extended trace is the manager's
// current one. The two fit together because picking and going to a state set both.
int Simulate_simulate(KorvuEnv_ptr env, bool time_shift, Simulation_Mode mode, int steps,
                      int display_all, bool printrace, bool only_changes, bdd_ptr constraint) {
  SimulateState_ptr sim = state_of(env);
  if (sim == nullptr || SimulateState_get_trace_label(sim) == nullptr) return 1;
  TraceLabel label = SimulateState_get_trace_label(sim);
  StreamMgr_print_output(node_env_streams(env),
                         "********  Simulation Starting From State %d.%d   ********\n",
                         TraceLabel_get_trace(label) + 1, TraceLabel_get_state(label) + 1);

  BddFsm_ptr fsm = fsm_env_bdd_fsm(env);
  node_ptr path =
      Simulate_MultipleSteps(env, fsm, constraint, time_shift, mode, steps, display_all);
  if (path == nullptr) return 1;

  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  TraceMgr_ptr mgr = trace_env_trace_mgr(env);
  const int trace_no = TraceMgr_get_current_trace_number(mgr);
  Trace_ptr trace = TraceMgr_get_trace_at_index(mgr, trace_no);
  Trace_ptr extension = Mc_create_trace_from_bdd_state_input_list(
      enc, SexpFsm_get_symbols_list(fsm_env_sexp_fsm(env)), nullptr, TRACE_TYPE_UNSPECIFIED, path);
  // Taken before the extension is joined on, since afterwards the length covers the new steps too.
  // For a trace of three states it is 2, so the printout below starts at state 3, the old last
  // state.
  const unsigned length = Trace_get_length(trace);
  Trace_concat(trace, &extension);

  if (printrace) {
    OptsHandler_ptr opts = node_env_options(env);
    if (opt_verbose_level_gt(opts, 1)) {
      Logger_log(node_env_logger(env),
                 "#####################################################\n"
                 "######         Print Of Current Trace         #######\n"
                 "#####################################################\n");
    }
    TraceOpt_ptr trace_opts = TraceOpt_create_from_env(env);
    // Printouts number states from 1 and a length counts transitions: the
    // printout starts at the state the simulation started from.
    TraceOpt_set_from_here(trace_opts, static_cast<int>(length) + 1);
    TraceMgr_execute_plugin(mgr, trace_opts, only_changes ? 0 : 1, trace_no);
    TraceOpt_destroy(trace_opts);
  }

  // With 0-based states the last index equals the number of transitions: a trace of length 2
  // extended by four steps has length 6, and its last state is labelled 6 and printed as 7.
  set_state_from_step(env, trace, Trace_last_iter(trace), trace_no,
                      static_cast<int>(Trace_get_length(trace)));
  // The list is still owned here after the trace has been built from it, so its references and
  // cells are given back last.
  free_path(BddEnc_get_dd_manager(enc), node_env_node_mgr(env), path);
  return 0;
}
