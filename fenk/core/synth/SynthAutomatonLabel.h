// The label of a transition of a synthesis automaton: the observations seen
// in the current state, in the next state and on the input. The base
// expression is not used: it must not be set.
//
// Ownership: the observations are expressions of the node manager, never
// owned by the label.
#ifndef FENK_CORE_SYNTH_SYNTH_AUTOMATON_LABEL_H
#define FENK_CORE_SYNTH_SYNTH_AUTOMATON_LABEL_H

#include "korvu/core/utils/node_fwd.h"

typedef struct SynthAutomatonLabel_TAG* SynthAutomatonLabel_ptr;

#define SYNTH_AUTOMATON_LABEL(x) (reinterpret_cast<SynthAutomatonLabel_ptr>(x))

// A label of label type 0 with no observations.
SynthAutomatonLabel_ptr SynthAutomatonLabel_create();
void SynthAutomatonLabel_destroy(SynthAutomatonLabel_ptr self);

node_ptr SynthAutomatonLabel_get_curr_obs(SynthAutomatonLabel_ptr self);
node_ptr SynthAutomatonLabel_get_next_obs(SynthAutomatonLabel_ptr self);
node_ptr SynthAutomatonLabel_get_input_obs(SynthAutomatonLabel_ptr self);
void SynthAutomatonLabel_set_curr_obs(SynthAutomatonLabel_ptr self, node_ptr obs);
void SynthAutomatonLabel_set_next_obs(SynthAutomatonLabel_ptr self, node_ptr obs);
void SynthAutomatonLabel_set_input_obs(SynthAutomatonLabel_ptr self, node_ptr obs);

#endif
