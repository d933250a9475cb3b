// The LTL tableau of SMT bounded model checking: a future-time formula in
// negation normal form as one expression over timed copies of the model's
// variables, true exactly on the unrollings of length k that witness it,
// either without a loop or as a lasso whose state k is state l. Results
// are expressions of the expression manager; the solver is not touched.
// Pieces are memoised per environment (formula, time, bound, loopback)
// until brox_bmc_quit_tableau_memoization of that environment.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_TABLEAU_LTL_FORMULA_H
#define TABRI_CORE_QUENDLE_BMC_BMC_TABLEAU_LTL_FORMULA_H

#include "korvu/core/utils/node_fwd.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;

// l: a loopback 0 <= l < k, or the no-loopback or all-loopbacks marker.
node_ptr BroxBmc_Tableau_GetLtlTableau(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr wff, int k,
                                       int l);
// The parts; null when wff has a past operator or "bmc_force_pltl_tableau"
// is set.
node_ptr BroxBmc_Tableau_GetNoLoop(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k);
node_ptr BroxBmc_Tableau_GetSingleLoop(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k,
                                       int l);
node_ptr BroxBmc_Tableau_GetAllLoops(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k,
                                     int first_l);
node_ptr BroxBmc_Tableau_GetAllLoopsDepth1(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr wff, int k);
// State k equals state l (frozen variables left out).
node_ptr BroxBmc_Tableau_GetLoopCondition(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k, int l);
node_ptr BroxBmcInt_Tableau_GetAtTime(BroxEnc_ptr enc, node_ptr wff, int time, int k, int l);

node_ptr brox_bmc_tableauGetNextAtTime(BroxEnc_ptr enc, node_ptr p, int time, int k, int l);
node_ptr brox_bmc_tableauGetGloballyAtTime(BroxEnc_ptr enc, node_ptr p, int time, int k, int l);
node_ptr brox_bmc_tableauGetEventuallyAtTime(BroxEnc_ptr enc, node_ptr p, int time, int k, int l);
node_ptr brox_bmc_tableauGetUntilAtTime(BroxEnc_ptr enc, node_ptr p, node_ptr q, int time, int k,
                                        int l);
node_ptr brox_bmc_tableauGetReleasesAtTime(BroxEnc_ptr enc, node_ptr p, node_ptr q, int time, int k,
                                           int l);
// n: the number of steps still to unroll.
node_ptr brox_bmc_tableauGetUntilAtTime_aux(BroxEnc_ptr enc, node_ptr p, node_ptr q, int time,
                                            int k, int l, int n);
node_ptr brox_bmc_tableauGetReleasesAtTime_aux(BroxEnc_ptr enc, node_ptr p, node_ptr q, int time,
                                               int k, int l, int n);

// The environment's memo: an assoc table it owns, under this key.
#define BROX_BMC_TABLEAU_LTL_MEMO "brox_bmc_tableau_ltl_memo"

// Empties env's memo; other environments keep theirs.
void brox_bmc_quit_tableau_memoization(KorvuEnv_ptr env);

#endif
