// Simulation of infinite-state models with the SMT solver: an initial state
// meeting a constraint, then steps whose next state meets a constraint, one
// at a time (from the solver's model or chosen by the user) or a whole
// look-ahead at once, and which constraints a state can meet. The
// simulation state (the current simulation trace, the monitor of a
// property) is one per environment, made by init and freed by quit.
//
// A solver answer other than sat or unsat fails the running command through
// the error manager; it never ends the program.
#ifndef TABRI_CORE_QUENDLE_SIMULATE_QUENDLE_SIMULATE_H
#define TABRI_CORE_QUENDLE_SIMULATE_QUENDLE_SIMULATE_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct TraceMgr_TAG* TraceMgr_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;

// Simulation modes: the user chooses among the states, or the solver's
// model is taken as it comes.
enum { BROX_SIMULATE_RANDOM = 0, BROX_SIMULATE_INTERACTIVE = 2 };

void brox_simulate_init(KorvuEnv_ptr env);
void brox_simulate_quit(KorvuEnv_ptr env);
// The trace is not owned here (the trace manager owns registered ones).
void brox_simulate_set_curr_sim_trace(KorvuEnv_ptr env, Trace_ptr trace);
Trace_ptr brox_simulate_get_curr_sim_trace(KorvuEnv_ptr env);

// expr with every state variable replaced by its next-state copy; ATTIME
// and NEXT nodes are internal errors.
node_ptr brox_simulate_shift_state_to_next(BroxEnc_ptr enc, node_ptr expr);

// The trace-manager index of a new one-state simulation trace meeting init,
// invar and constr (which becomes the current simulation trace), or -1 when
// there is none.
int brox_pick_state_from_constr(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr constr, int mode,
                                bool show_all);
// Extends the current simulation trace by up to steps steps whose
// transitions meet constr (over the current state when constr_is_curr, else
// over both states). Deadlocks are reported on the error stream. prop (or
// null): an LTL property monitored from the next state on, through its
// tableau declared in a simulation layer of its own (BroxSimLayer_1, 2, ...,
// each replacing the previous one); step by step only its initial condition
// constrains the current state.
void brox_simulate(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr constr, bool constr_is_curr,
                   Prop_ptr prop, int steps, int mode, bool show_all);
// The same, solving up to steps transitions as one unrolling, the monitor
// running along.
void brox_simulate_look_ahead(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr constr,
                              bool constr_is_curr, Prop_ptr prop, int steps);
// A new list (the caller's) of TRUE or FALSE, one per constraint: whether a
// transition from state (init when null) meets it.
NodeList_ptr brox_simulate_check_feasible_constraints(SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                                      NodeList_ptr constraints, node_ptr state);

// ---- text entry points, over the environment's scalar machine ----
// A new simulation trace from the labelled step of a trace ("t.s"), or from
// an initial state meeting the constraint text (null: TRUE) picked over the
// global SMT encoder; printed with the default plugin when print. 0, or 1
// (a bad label or constraint, no such initial state).
int Quendle_simulate_pick_state(KorvuEnv_ptr env, TraceMgr_ptr traces, const char* label,
                                const char* constraint, int mode, bool show_all, bool print);
// Extends the current simulation trace; the property text (null: none) is
// monitored unless no_property. 0, or 1 when a text does not compile.
int Quendle_simulate(KorvuEnv_ptr env, const char* property, const char* constraint, int mode,
                     int steps, bool no_property, bool look_ahead, bool constr_is_curr,
                     bool show_all, bool print);
// Prints, for the last state of the current simulation trace (the initial
// states without one), which constraints a transition can meet: as a table
// or as one line of 1 and 0. 0.
int Quendle_simulate_check_feasable_constraints(KorvuEnv_ptr env, NodeList_ptr constraints,
                                                StreamMgr_ptr streams, bool as_table);

#endif
