// The fixed problems of bounded model checking: the invariant base and
// induction steps and the LTL problem of a bound and loopback.
#ifndef KORVU_CORE_BMC_BMC_GEN_H
#define KORVU_CORE_BMC_BMC_GEN_H

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"

typedef struct BeFsm_TAG* BeFsm_ptr;

be_ptr Bmc_Gen_InvarBaseStep(const BeFsm_ptr be_fsm, const node_ptr wff);
be_ptr Bmc_Gen_InvarInductStep(const BeFsm_ptr be_fsm, const node_ptr wff);
be_ptr Bmc_Gen_InvarProblem(const BeFsm_ptr be_fsm, const node_ptr wff);
be_ptr Bmc_Gen_LtlProblem(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k, const int l);
be_ptr Bmc_Gen_UnrollingFragment(const BeFsm_ptr be_fsm, const int i);

#endif
