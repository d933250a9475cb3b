// The candidate next states of one simulation step, each with the inputs
// that lead to it from the from-state. Items are numbered from 0 over the
// states in order: a state without inputs is one item, a state with k
// inputs is k consecutive items.
#ifndef KORVU_CORE_SIMULATE_SIMULATE_TRANS_SET_H
#define KORVU_CORE_SIMULATE_SIMULATE_TRANS_SET_H

#include "korvu/core/dd/dd.h"

typedef struct SimulateTransSet_TAG* SimulateTransSet_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct OStream_TAG* OStream_ptr;

#define SIMULATE_TRANS_SET(x) (reinterpret_cast<SimulateTransSet_ptr>(x))

// from_state may be null (no predecessor: no inputs). num_of_states is the
// number of states in next_states.
SimulateTransSet_ptr SimulateTransSet_create(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr from_state,
                                             bdd_ptr next_states, double num_of_states);
void SimulateTransSet_destroy(SimulateTransSet_ptr self);

// BDD results are new references.
bdd_ptr SimulateTransSet_get_from_state(const SimulateTransSet_ptr self);
int SimulateTransSet_get_next_state_num(const SimulateTransSet_ptr self);
bdd_ptr SimulateTransSet_get_next_state(const SimulateTransSet_ptr self, int state_index);
int SimulateTransSet_get_inputs_num_at_state(const SimulateTransSet_ptr self, int state_index);
bdd_ptr SimulateTransSet_get_input_at_state(const SimulateTransSet_ptr self, int state_index,
                                            int input_index);

// The state and input of an item: the input is null for a state without
// inputs, both are null past the last item.
void SimulateTransSet_get_state_input_at(const SimulateTransSet_ptr self, int index, bdd_ptr* state,
                                         bdd_ptr* input);
void SimulateTransSet_get_state_input_rand(const SimulateTransSet_ptr self, bdd_ptr* state,
                                           bdd_ptr* input);
void SimulateTransSet_get_state_input_det(const SimulateTransSet_ptr self, bdd_ptr* state,
                                          bdd_ptr* input);

// Prints the items; the highest item number, -1 when there is none.
int SimulateTransSet_print(const SimulateTransSet_ptr self, bool changes_only, OStream_ptr stream);

#endif
