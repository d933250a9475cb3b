// Services of bounded model checking shared with the state machines.
#ifndef KORVU_CORE_BMC_BMC_UTILS_H
#define KORVU_CORE_BMC_BMC_UTILS_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// A new list (order kept) of the propositional formulae of a fairness list;
// the others are reported in a warning when verbose.
node_ptr Bmc_CheckFairnessListForPropositionalFormulae(KorvuEnv_ptr env, node_ptr wffList);

#endif
