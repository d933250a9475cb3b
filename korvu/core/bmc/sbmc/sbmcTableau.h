// The simple-bounded (SBMC) tableau of an LTL formula with past operators
// in negation normal form: one BE over the timed variables of a BE
// encoding for a bound and a loopback (none, one position, or all through
// the loop-selector variable).
#ifndef KORVU_CORE_BMC_SBMC_SBMC_TABLEAU_H
#define KORVU_CORE_BMC_SBMC_SBMC_TABLEAU_H

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"

typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;

be_ptr Bmc_SBMCTableau_GetNoLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k);
be_ptr Bmc_SBMCTableau_GetSingleLoop(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                     const int l);
be_ptr Bmc_SBMCTableau_GetAllLoops(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                                   const int l);
be_ptr Bmc_SBMCTableau_GetLoopCondition(const BeEnc_ptr be_enc, const int k, const int l);
be_ptr BmcInt_SBMCTableau_GetAtTime(const BeEnc_ptr be_enc, const node_ptr ltl_wff, const int time,
                                    const int k, const int l);
unsigned bmc_past_depth(const node_ptr ltl_wff);

#endif
