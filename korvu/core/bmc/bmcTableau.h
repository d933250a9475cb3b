// Tableaux of LTL formulas (negation normal form) for bounded model
// checking: a BE true exactly on the paths of bound k with the given
// loopback that satisfy the formula at position 0.
#ifndef KORVU_CORE_BMC_BMC_TABLEAU_H
#define KORVU_CORE_BMC_BMC_TABLEAU_H

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"

typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct ErrorMgr_TAG* ErrorMgr_ptr;

be_ptr Bmc_Tableau_GetLtlTableau(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                 const int l);
be_ptr Bmc_Tableau_GetNoLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k);
be_ptr Bmc_Tableau_GetSingleLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                 const int l);
be_ptr Bmc_Tableau_GetAllLoops(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                               const int l);
be_ptr Bmc_Tableau_GetAllLoopsDepth1(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k);
be_ptr Bmc_Tableau_GetLoopCondition(const BeEnc_ptr be_enc, const int k, const int l);
be_ptr BmcInt_Tableau_GetAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                const int k, const int l);
be_ptr Bmc_GetTestTableau(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int k, const int l);
hash_ptr Bmc_Tableau_get_handled_hash(SymbTable_ptr symb_table, const char* hash_str);

// Past-time tableau.
be_ptr Bmc_TableauPLTL_GetTableau(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int k,
                                  const int l);
be_ptr Bmc_TableauPLTL_GetAllTimeTableau(const BeEnc_ptr be_enc, const node_ptr ltl_wff,
                                         const int k);

// Shared by both tableaux.
node_ptr bmc_tableau_memoization_get_key(BeEnc_ptr be_enc, node_ptr wff, int time, int k, int l);
be_ptr bmc_tableau_memoization_lookup(hash_ptr memo, node_ptr key);
void bmc_tableau_memoization_insert(hash_ptr memo, node_ptr key, be_ptr be);
// The variable (or its negation) at a position, after the checks of
// array elements; false for an input variable at position k.
be_ptr bmc_tableau_literal(BeEnc_ptr be_enc, node_ptr wff, int time, int k);
// Stops with an internal error on a kind no LTL tableau translates: a CTL
// operator or an atom (the message led by `who`), or an implication, which
// the negation normal form removes. Returns on every other kind.
void bmc_tableau_check_ltl_kind(ErrorMgr_ptr errmgr, int kind, const char* who);

#endif
