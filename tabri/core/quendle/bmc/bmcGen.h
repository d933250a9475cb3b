// The problems the SMT invariant and LTL engines solve, as timed
// expressions over the model (an SexpFsm) and an untimed property P:
// whole problems of one bound, and the increments that extend an
// incremental problem from bound k-1 to bound k (the caller asserts the
// increments of 0, 1, ..., k in turn). Pure functions: nothing is
// asserted; results belong to the expression manager.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_GEN_H
#define TABRI_CORE_QUENDLE_BMC_BMC_GEN_H

#include "korvu/core/utils/node_fwd.h"

typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;

// !( ((Init0 & Invar(0)) -> P[0]) & ((Path(1) & P[0]) -> P[1]) ).
node_ptr BroxBmc_Gen_InvarProblem(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop);
node_ptr BroxBmc_Gen_InvarBaseStep(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop);
node_ptr BroxBmc_Gen_InvarInductStep(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop);
// The base, step and (when extra is not null) extra problems of bound k.
void BroxBmc_Gen_InvarProblem_EenSorensson(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr prop, int k,
                                           node_ptr* base, node_ptr* step, node_ptr* extra);
// An initial path of length last keeping P before first and violating it
// somewhere in first .. last.
node_ptr Brox_Bmc_Gen_InvarProblem_Falsification(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop,
                                                 int first, int last);
// The LTL tableau of f for bound k and loopback l, with (or without) the
// initial path of length k.
node_ptr Brox_Bmc_Gen_LtlProblem(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr f, int k, int l);
node_ptr Brox_Bmc_Gen_LtlProblem_nopath(SexpFsm_ptr fsm, BroxEnc_ptr enc, node_ptr f, int k, int l);

// PathInit(k) & (some loop back from k to i < k visiting every justice
// constraint); FALSE for k = 0. Also stored through out when not null.
node_ptr BroxBmc_Gen_FP(SexpFsm_ptr fsm, BroxEnc_ptr enc, int k, node_ptr* out);

// Increments.
node_ptr Brox_Bmc_Gen_unrolling_fragment(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k);
node_ptr Brox_Bmc_Gen_InvarProblem_Falsification_incremental(BroxEnc_ptr enc, SexpFsm_ptr fsm,
                                                             node_ptr prop, int k);
node_ptr Brox_Bmc_Gen_InvarProblem_Dual_base(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop,
                                             int k);
node_ptr Brox_Bmc_Gen_InvarProblem_Dual_step(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop,
                                             int k);
node_ptr Brox_Bmc_Gen_InvarProblem_Zigzag_common(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr prop,
                                                 int k);
// The state at k differs from every earlier state (TRUE for k = 0).
node_ptr Brox_Bmc_Gen_InvarProblem_Zigzag_uniqueness(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k);
// INIT alone at time 0 (masks and INVAR come with the common increment).
node_ptr Brox_Bmc_Gen_InvarProblem_Zigzag_base_init(BroxEnc_ptr enc, SexpFsm_ptr fsm);
node_ptr Brox_Bmc_Gen_LtlProblem_unrolling_step(BroxEnc_ptr enc, SexpFsm_ptr fsm, int k);

#endif
