// Helpers shared by the simulation's files.
#ifndef KORVU_CORE_SIMULATE_SIMULATE_INT_H
#define KORVU_CORE_SIMULATE_SIMULATE_INT_H

#include <cstdio>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct OStream_TAG* OStream_ptr;

// Prints the values of a BDD through an indenting stream: the argument of
// simulate_print_value given to BddEnc_print_bdd.
struct SimulatePrintArg {
  OStream_ptr stream;
  MasterPrinter_ptr printer;
};
void simulate_print_value(BddEnc_ptr enc, FILE* out, node_ptr symbol, node_ptr value, void* arg);

// The valid inputs that lead from the from-set into the state. The from-set
// may also constrain inputs and next-state variables (a simulation
// constraint conjoined with the current state); such constraints then
// restrict the inputs offered, not only the next states.
bdd_ptr simulate_inputs_to_state(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr from, bdd_ptr state);

#endif
