// The model-side parts of SMT bounded model checking: initial condition,
// invariants with the legal-code masks of finite variables, transitions,
// paths, fairness of lassos and loop conditions, as expressions put at
// time steps (e[t] is ATTIME(e, t); inside it next(x) is x at t + 1).
// Nothing here talks to the solver; every result is a hash-consed
// expression of the environment's expression manager, owned by it.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_MODEL_H
#define TABRI_CORE_QUENDLE_BMC_BMC_MODEL_H

#include "korvu/core/utils/node_fwd.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

node_ptr BroxBmc_untimed_expr_to_time(ExprMgr_ptr mgr, node_ptr e, int t);
node_ptr BroxBmc_shift_curr_to_next(ExprMgr_ptr mgr, node_ptr e);
// e[a] & ... & e[b] (TRUE when b < a) and e[a] | ... | e[b] (FALSE).
node_ptr BroxBmc_untimed_to_timed_and_interval(ExprMgr_ptr mgr, node_ptr e, int a, int b);
node_ptr BroxBmc_untimed_to_timed_or_interval(ExprMgr_ptr mgr, node_ptr e, int a, int b);

// The masks of every finite state or frozen variable with several bits.
node_ptr brox_bmc_model_generate_bitmasks_invar(BoolEnc_ptr enc, SexpFsm_ptr fsm);
node_ptr BroxBmc_Model_GetInit0(BroxEnc_ptr enc, SexpFsm_ptr fsm);
node_ptr BroxBmc_Model_GetInitI(BroxEnc_ptr enc, SexpFsm_ptr fsm, int i);
node_ptr BroxBmc_Model_GetInvarAtTime(BroxEnc_ptr enc, SexpFsm_ptr fsm, int i);
node_ptr BroxBmc_Model_GetTransAtTime(BroxEnc_ptr enc, SexpFsm_ptr fsm, int i);
// The path from time j to time k: its states j .. k and transitions.
node_ptr BroxBmc_Model_GetUnrolling(BroxEnc_ptr enc, SexpFsm_ptr fsm, int j, int k);
node_ptr BroxBmc_Model_GetPathNoInit(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k);
node_ptr BroxBmc_Model_GetPathWithInit(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k);
// Every propositional justice constraint holds somewhere in l .. k-1.
node_ptr BroxBmc_Model_GetFairness(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k, int l);
// A new list (the caller's) of the machine's state variables.
NodeList_ptr Brox_Bmc_Model_GetStateVars(BroxEnc_ptr enc, SexpFsm_ptr fsm);
// Every variable of the list equal at times i and j.
node_ptr BroxBmc_GetLoopCondition(SymbTable_ptr st, NodeList_ptr vars, int i, int j);

#endif
