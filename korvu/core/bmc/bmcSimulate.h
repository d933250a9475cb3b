// Simulation of the BE state machine with the SAT solver: a starting state
// picked from the initial states (under a constraint, at random or by the
// user), then the current simulation trace extended by k steps at once or
// step by step, and the constraints that can hold in the next step. The
// current simulation trace lives in the environment between operations.
#ifndef KORVU_CORE_BMC_BMC_SIMULATE_H
#define KORVU_CORE_BMC_BMC_SIMULATE_H

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"
#include "korvu/core/simulate/simulate.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct SatSolver_TAG* SatSolver_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

// The trace (null for none) and its index in the trace manager (-1 none).
void bmc_simulate_set_curr_sim_trace(KorvuEnv_ptr env, Trace_ptr trace, int index);
Trace_ptr bmc_simulate_get_curr_sim_trace(KorvuEnv_ptr env);
int bmc_simulate_get_curr_sim_trace_index(KorvuEnv_ptr env);

// A new current simulation trace of one initial state satisfying the
// untimed constraint; its trace-manager index, or -1 when there is none.
int Bmc_pick_state_from_constr(KorvuEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                               be_ptr constraint, Simulation_Mode mode, bool display_all);

// Starts a simulation trace from a trace label (a copy up to the labelled
// state) or, without one, from the initial states under the constraint
// (null for none; constraint_expr is not used). 0, or 1 when no trace came
// out.
int Bmc_Simulate_bmc_pick_state(KorvuEnv_ptr env, TraceLabel label, be_ptr constraint,
                                node_ptr constraint_expr, Simulation_Mode mode, bool display_all,
                                bool verbose);

// Extends the current simulation trace by k steps at once, each under the
// constraint (TRUE or null for none; with shift_to_next it is over current-state
// variables and applies to the next state). 0, or 1 when no solver exists
// or no simulation trace was started.
int Bmc_Simulate(KorvuEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc, be_ptr constraint,
                 bool shift_to_next, int k, bool print, bool changes_only, Simulation_Mode mode);

// Extends the current simulation trace step by step; the number of the last
// step tried, or -1 when steps is not positive, no solver exists or no
// simulation trace was started.
int Bmc_StepWiseSimulation(KorvuEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                           TraceMgr_ptr trace_mgr, int steps, be_ptr constraint, bool shift_to_next,
                           bool print, bool changes_only, Simulation_Mode mode, bool display_all);

// The solver has just found a model: the user chooses among up to
// "shown_states" distinct states (the state reached at time 1 in
// simulation, at time 0 otherwise); the chosen one as a new trace.
Trace_ptr bmc_simulate_interactive_step(SatSolver_ptr solver, BeEnc_ptr be_enc, BddEnc_ptr bdd_enc,
                                        NodeList_ptr symbols, bool in_simulation, bool display_all);

// Whether each untimed constraint (a next-state constraint at time 0) can
// hold in the first step from the state from (the initial states when
// null): a new list of Booleans (as pointers, null for false). bdd_enc is
// not used.
Olist_ptr Bmc_simulate_check_feasible_constraints(KorvuEnv_ptr env, BeFsm_ptr be_fsm,
                                                  BddEnc_ptr bdd_enc, Olist_ptr constraints,
                                                  be_ptr from);

// Parses the constraint texts (owned strings, consumed from the front) into
// constraints_out (BEs) and expressions_out, checks them from the last
// state of the current simulation trace and prints the answers. 0, or 1 on
// a parse error or without a simulation trace.
int Bmc_Simulate_bmc_simulate_check_feasible_constraints(KorvuEnv_ptr env, Olist_ptr texts,
                                                         Olist_ptr constraints_out,
                                                         Olist_ptr expressions_out,
                                                         bool human_readable);

// A candidate state: its frozen and state variables, and the inputs that
// reach it when with_inputs. The filter (may be null) shows a variable only
// where its value differs from the one last shown.
void bmc_simulate_print_state(KorvuEnv_ptr env, Trace_ptr trace, TraceIter step, int number,
                              bool with_inputs, hash_ptr filter);
void bmc_simulate_trace_step_print(KorvuEnv_ptr env, const Trace_ptr trace, const TraceIter step,
                                   TraceIteratorType mask, hash_ptr filter);

#endif
