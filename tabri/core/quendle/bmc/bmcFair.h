// The fair-lasso search: does the model have an infinite path from an
// initial state that meets every justice constraint infinitely often? An
// SMT query proposes one fair state per constraint (the skeleton);
// reachability checks then try to link the initial states to the first of
// them and the fair states to each other in a cycle. Failed links are
// learnt as constraints of the query, which is solved again. No path
// length is fixed.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_FAIR_H
#define TABRI_CORE_QUENDLE_BMC_BMC_FAIR_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct Prop_TAG* Prop_ptr;

// Answers of the search and of its reachability checks.
enum BroxFairStatus {
  BROX_FAIR_ERROR = -1,
  BROX_FAIR_NO_PATH = 0,  // reachability: not reachable
  BROX_FAIR_PATH = 1,     // reachability: reachable
  BROX_FAIR_UNDECIDED = 2,
};

// Reachability checks by type.
enum BroxFairReachType {
  BROX_FAIR_REACH_INTERPOLATION = 1,
  BROX_FAIR_REACH_BDD = 2,
};

// K: half the width of the window around each fair state (at least 1:
// below is an internal error). enc is an SMT encoder over the model; its
// assertions are cleared first and the search's constraints stay in it;
// the given machine is not changed. reach_bound: the bound of each
// reachability check; reach_type a BroxFairReachType (any other value
// leaves every check undecided).
int BroxFair_GenSolve(KorvuEnv_ptr env, SexpFsm_ptr fsm, BroxEnc_ptr enc, int K, int reach_bound,
                      int reach_type);

// An unchecked LTL property decided by the search on the product of its
// machine with the tableau of the negated formula: a fair path there is a
// counterexample. The property becomes False for BROX_FAIR_PATH, True for
// BROX_FAIR_NO_PATH and stays Unchecked otherwise; the search's answer is
// returned. A property already decided is left alone (BROX_FAIR_NO_PATH).
int BroxFair_GenSolveLtl(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int reach_type, int K,
                         int reach_bound);

// Is target reachable from from (null: the initial states) in the machine?
// On BROX_FAIR_NO_PATH *out receives an invariant of the states reachable
// from from that fails on target, or null. The machine's initial condition
// becomes from when from is given.
int fair_reach(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr from, node_ptr target, node_ptr* out,
               int reach_bound, int reach_type);
// The check by interpolation over the SMT solver (any type but
// BROX_FAIR_REACH_INTERPOLATION answers undecided).
int fair_reach_bmc(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr from, node_ptr target, node_ptr* out,
                   int reach_bound, int reach_type);

// The states at the times first .. last are pairwise distinct (TRUE for
// fewer than two times).
node_ptr fair_get_expr_no_loop(BroxEnc_ptr enc, SexpFsm_ptr fsm, int first, int last);

#endif
