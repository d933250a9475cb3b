// Fair states and fair lassos under justice and compassion constraints.
#ifndef KORVU_CORE_LTL_LTLCOMPASSION_H
#define KORVU_CORE_LTL_LTLCOMPASSION_H

#include "korvu/core/utils/node_fwd.h"

typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BdpNode* bdd_ptr;

bdd_ptr feasible(BddFsm_ptr fsm, BddEnc_ptr enc);
// A lasso (state, input, state, ..., state, oldest first) ending in the
// state where its cycle starts.
node_ptr witness(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr fair_states);
bdd_ptr successors(BddEnc_ptr enc, bdd_ptr states, bdd_ptr relation);
bdd_ptr predecessors(BddEnc_ptr enc, bdd_ptr relation, bdd_ptr states);

#endif
