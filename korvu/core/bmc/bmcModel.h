// The model side of the SAT problems: initial states, invariants and the
// transition relation of a BE state machine at given times, unrolled paths
// and the fairness of a loop.
#ifndef KORVU_CORE_BMC_BMC_MODEL_H
#define KORVU_CORE_BMC_BMC_MODEL_H

#include "korvu/core/be/be.h"

typedef struct BeFsm_TAG* BeFsm_ptr;

be_ptr Bmc_Model_GetInit0(const BeFsm_ptr be_fsm);
be_ptr Bmc_Model_GetInitI(const BeFsm_ptr be_fsm, const int i);
be_ptr Bmc_Model_GetInvarAtTime(const BeFsm_ptr be_fsm, const int time);
be_ptr Bmc_Model_GetTransAtTime(const BeFsm_ptr be_fsm, const int time);
// States j .. k and inputs j .. k-1; true when k <= j.
be_ptr Bmc_Model_GetUnrolling(const BeFsm_ptr be_fsm, const int j, const int k);
be_ptr Bmc_Model_GetPathNoInit(const BeFsm_ptr be_fsm, const int k);
be_ptr Bmc_Model_GetPathWithInit(const BeFsm_ptr be_fsm, const int k);
be_ptr Bmc_Model_Invar_Dual_forward_unrolling(const BeFsm_ptr be_fsm, const be_ptr invarspec,
                                              int i);
// Every fairness constraint holds somewhere on the loop l .. k-1.
be_ptr Bmc_Model_GetFairness(const BeFsm_ptr be_fsm, const int k, const int l);

#endif
