// Helpers shared by the simulation's files.
#ifndef KORVU_CORE_SIMULATE_SIMULATE_INT_H
#define KORVU_CORE_SIMULATE_SIMULATE_INT_H

#include "korvu/core/dd/dd.h"

typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

// The valid inputs that lead from the from-set into the state. The from-set
// may also constrain inputs and next-state variables (a simulation
// constraint conjoined with the current state); such constraints then
// restrict the inputs offered, not only the next states.
bdd_ptr simulate_inputs_to_state(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr from, bdd_ptr state);

#endif
