// Simulation of infinite-state models with the SMT solver: an initial state
// meeting a constraint, then steps whose next state meets a constraint, one
// at a time (from the solver's model or chosen by the user) or a whole
// look-ahead at once, and which constraints a state can meet. The
// simulation state (the current simulation trace) is one per process.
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

// Simulation modes: the user chooses among the states, or the solver's
// model is taken as it comes.
enum { BROX_SIMULATE_RANDOM = 0, BROX_SIMULATE_INTERACTIVE = 2 };

void brox_simulate_init(KorvuEnv_ptr env);
void brox_simulate_quit(KorvuEnv_ptr env);
// The trace is not owned here (the trace manager owns registered ones).
void brox_simulate_set_curr_sim_trace(Trace_ptr trace);
Trace_ptr brox_simulate_get_curr_sim_trace();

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
// over both states). Deadlocks are reported on the error stream.
void brox_simulate(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr constr, bool constr_is_curr,
                   int steps, int mode, bool show_all);
// The same, solving up to steps transitions as one unrolling.
void brox_simulate_look_ahead(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr constr,
                              bool constr_is_curr, int steps);
// A new list (the caller's) of TRUE or FALSE, one per constraint: whether a
// transition from state (init when null) meets it.
NodeList_ptr brox_simulate_check_feasible_constraints(SexpFsm_ptr fsm, BroxEnc_ptr enc,
                                                      NodeList_ptr constraints, node_ptr state);

#endif
