// Simulation of the BDD model of an environment: picking a current state
// (from the initial states or from a state of an existing trace) and
// extending the current trace from it step by step, choosing each next
// state and its input deterministically, at random or by asking the user.
// Every execution is a trace of the environment's trace manager.
#ifndef KORVU_CORE_SIMULATE_SIMULATE_H
#define KORVU_CORE_SIMULATE_SIMULATE_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/trace/TraceMgr.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

typedef enum Simulation_Mode {
  SIMULATION_MODE_DETERMINISTIC = 0,
  SIMULATION_MODE_RANDOM = 1,
  SIMULATION_MODE_INTERACTIVE = 2,
} Simulation_Mode;

void Simulate_Pkg_init(KorvuEnv_ptr env);
// Removes and destroys the environment's simulation state.
void Simulate_Pkg_quit(KorvuEnv_ptr env);

// One state chosen from the set (a new reference), or null when the choice
// gave none. Modes other than random and interactive are deterministic.
bdd_ptr Simulate_ChooseOneState(KorvuEnv_ptr env, BddFsm_ptr fsm, bdd_ptr states,
                                Simulation_Mode mode, int display_all);
// One next state of from_state among next_states and an input leading to
// it (new references; the input is null when none was chosen).
void Simulate_ChooseOneStateInput(KorvuEnv_ptr env, BddFsm_ptr fsm, bdd_ptr from_state,
                                  bdd_ptr next_states, Simulation_Mode mode, int display_all,
                                  bdd_ptr* input, bdd_ptr* state);

// Picks an initial state of the machine, conjoined with the constraint when
// given, and starts a new current trace with it; the trace's 0-based
// number, or -1.
int Simulate_CmdPickOneState(KorvuEnv_ptr env, BddFsm_ptr fsm, Simulation_Mode mode,
                             int display_all, bdd_ptr constraint);
// Picks the current state from a label text ("t.s") or, without one, from
// the initial states of "+7_bdd_fsm"; 0, or 1 on failure.
int Simulate_pick_state(KorvuEnv_ptr env, const char* label, Simulation_Mode mode, int display_all,
                        bool print, bdd_ptr constraint);
// Copies the labelled trace up to the labelled step as a new current
// simulation trace; the parsed label, or null (trace number -1).
TraceLabel Simulate_get_new_trace_no_from_label(KorvuEnv_ptr env, TraceMgr_ptr mgr,
                                                const char* label, int* trace_no);
// The label must be valid for the trace manager.
int Simulate_goto_state(KorvuEnv_ptr env, TraceLabel label);
int Simulate_print_current_state(KorvuEnv_ptr env, bool label_only);

// The path from the current state: a CONS list of new BDD references in
// execution order (state, input, state, ...). The constraint may be null.
node_ptr Simulate_MultipleSteps(KorvuEnv_ptr env, BddFsm_ptr fsm, bdd_ptr constraint,
                                bool time_shift, Simulation_Mode mode, int steps, int display_all);
// Extends the current trace by up to steps steps; 0, or 1 when no path
// came back (no current state).
int Simulate_simulate(KorvuEnv_ptr env, bool time_shift, Simulation_Mode mode, int steps,
                      int display_all, bool printrace, bool only_changes, bdd_ptr constraint);

// The BDD of a constraint text over the encoding, or null after a message
// when the text is no constraint of the allowed kind.
bdd_ptr simulate_get_constraints_from_string(KorvuEnv_ptr env, const char* text, BddEnc_ptr enc,
                                             bool allow_nexts, bool allow_inputs);

#endif
