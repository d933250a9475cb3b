// Non-incremental invariant algorithms over a BE state machine: one-step
// induction and the Een-Sorensson method.
#ifndef KORVU_CORE_BMC_BMC_BMC_H
#define KORVU_CORE_BMC_BMC_BMC_H

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmcDump.h"
#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Prop_TAG* Prop_ptr;

// Results of the invariant algorithms.
enum {
  BMC_INVAR_TRUE = 0,
  BMC_INVAR_FALSE = 1,
  BMC_INVAR_UNKNOWN = 2,
  BMC_INVAR_ERROR = 3,
};

// P is a Boolean expression of the model. trace_out may be null; with
// "counter_examples" it receives the failed induction step (induction,
// result 2) or the counterexample (Een-Sorensson, result 1), else null.
int Bmc_induction_algorithm(KorvuEnv_ptr env, BeFsm_ptr be_fsm, node_ptr P, Trace_ptr* trace_out,
                            NodeList_ptr symbols);
// The Een-Sorensson method with dumps: every problem, when dump_type asks
// for it and prop is given, goes to the template followed by "_base" or
// "_step". With print_steps each satisfiable step problem prints the line
// of an open bound. ignored has no effect.
int Bmc_een_sorensson_algorithm(KorvuEnv_ptr env, BeFsm_ptr be_fsm, SexpFsm_ptr sexp_fsm,
                                node_ptr P, int max_k, Bmc_DumpType dump_type,
                                const char* dump_fname_template, Prop_ptr prop, int ignored,
                                bool print_steps, bool extra_step, Trace_ptr* trace_out);
int Bmc_een_sorensson_algorithm_without_dump(KorvuEnv_ptr env, BeFsm_ptr be_fsm,
                                             SexpFsm_ptr sexp_fsm, node_ptr P, int max_k,
                                             bool extra_step, Trace_ptr* trace_out);

// "-- no proof or counterexample found with bound %d" with first, or with
// range "... with bound between %d and %d"; at verbose level 3 the logger
// adds " for " and the invariant prop (when given); then a newline.
void Bmc_print_open_bound(KorvuEnv_ptr env, Prop_ptr prop, int first, int last, bool range);

// The SAT answer of a problem on a fresh non-incremental solver: 2
// satisfiable, 3 unsatisfiable; -2 when no solver of the configured kind
// exists (the message is printed). Other answers end the command.
int Bmc_solve_problem(KorvuEnv_ptr env, BeFsm_ptr be_fsm, be_ptr problem);

// Searches for a state satisfying the invariants that has no successor (no
// input and next state satisfying the transition relation and the
// invariants): 1 when one is found, 0 when every state has a successor, -1
// when max_rounds candidate states were refuted without an answer or no
// solver exists (its message is printed).
int Bmc_find_state_without_successor(KorvuEnv_ptr env, BeFsm_ptr be_fsm, int max_rounds);

#endif
