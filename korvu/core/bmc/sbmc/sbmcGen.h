// Problems of the non-incremental SBMC engine.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_GEN_H
#define KORVU_CORE_BMC_SBMC_SBMC_GEN_H

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"

typedef struct BeFsm_TAG* BeFsm_ptr;

// The path of bound k from an initial state and the tableau of the formula
// for the loopback l (absolute, or a marker).
be_ptr Bmc_Gen_SBMCProblem(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                           const int l);

#endif
